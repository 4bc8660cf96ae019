// quillmar-cli catalogue: the software catalogue's tree, its sub-category caches and adding
// cached titles to the software favorites, through the pieces the catalogue page uses.
#include "cli/VerticalCli.h"
#include "toolkit/AtomicFile.h"
#include "engines/vertical/Catalogue.h"
#include "engines/vertical/CatalogueBrowser.h"
#include "engines/vertical/Favorites.h"
#include "engines/vertical/VerticalReaders.h"

#include <iterator>

namespace {

// The first usage line lacks the "catalogue " prefix because Fail prints it after "quillmar-cli
// catalogue ". The later lines repeat "catalogue" so that every form lines up under the first.
constexpr const char *kUsage =
    "tree [--format tsv|json]\n"
    "       catalogue parse [--popular] [--host PREFIX] [--format tsv|json] FILE\n"
    "       catalogue update --category C --sub S [--format tsv|json]\n"
    "       catalogue show --category C --sub S [--sort name|type|size|rated|downloads|date] [--format tsv|json]\n"
    "       catalogue remove --category C --sub S\n"
    "       catalogue favorite --category C --sub S --rows N[,N...]";

// JSON keys for the first eight subItems of a row, in this order. They also fix the column order
// of the TSV form.
const std::vector<const char *> kKeys = {"name", "type", "size", "rated", "downloads", "date", "description", "url"};

// Exit status 2 marks bad arguments, kept apart from the 1 that failed work returns.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli catalogue: %s\nusage: quillmar-cli catalogue %s\n", message.c_str(), kUsage);
    return 2;
}

// Writes one object {"rows": [...]} in JSON, or one tab-separated line per row. The JSON text
// always ends in "}\n", and the parse and update callers rely on that when they cut off those two
// characters to add more fields. With no rows the result is "{\"rows\": []}\n".
std::string Rows(const std::vector<qm::ResultRow> &rows, bool json) {
    std::string out = json ? "{\"rows\": [" : "";
    bool first = true;
    for (const auto &r : rows) {
        // Notice rows are skipped before `first` changes, so the separator and closing logic only
        // count rows that were written.
        if (qm::IsCatalogueNotice(r)) continue;
        if (json) out += first ? "\n  {" : ",\n  {";
        for (size_t i = 0; i < kKeys.size(); ++i) {
            // A row with fewer subItems gets empty strings for the rest, so every row carries all
            // eight keys or columns.
            const std::string v = i < r.subItems.size() ? r.subItems[i] : std::string();
            out += json ? std::string(i ? ", " : "") + "\"" + kKeys[i] + "\": " + qm::cli::JsonString(v)
                        : (i ? "\t" : "") + qm::cli::TsvField(v);
        }
        out += json ? "}" : "\n";
        first = false;
    }
    // `first` still true means nothing was written, so the array closes on the same line.
    if (json) out += first ? "]}\n" : "\n ]}\n";
    return out;
}

// Dispatches the subcommand. Parse works on a file without opening a session. Every other
// subcommand opens the web session and its data root. Argument errors return 2 and failed work
// returns 1.
int RunCatalogue(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    if (args.empty()) return Fail("a subcommand is needed");
    const std::string sub = args[0];
    args.erase(args.begin());
    if (sub != "tree" && sub != "show" && sub != "remove" && sub != "favorite" && sub != "parse" &&
        sub != "update")
        return Fail("unknown subcommand " + sub);
    // The format defaults to json. Its value, like the sort column, is checked only after all
    // arguments are split.
    std::string format = "json", category, subcategory, sort, rowsText, host;
    bool popular = false;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--format", "--category", "--sub", "--sort", "--rows", "--host"}, {"--popular"},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--popular") popular = true;
            if (a == "--host") host = v;
            if (a == "--format") format = v;
            if (a == "--category") category = v;
            if (a == "--sub") subcategory = v;
            if (a == "--sort") sort = v;
            if (a == "--rows") rowsText = v;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "tsv" && format != "json") return Fail("unknown format " + format);
    // Parses a saved page offline. With no --host, the catalogue's own host is passed to the
    // reader.
    if (sub == "parse") {
        if (words.size() != 1) return Fail(words.empty() ? "a file is needed" : "more than one file");
        std::string page;
        if (!qm::ReadWholeFile(words[0], page)) return Fail("cannot read " + words[0]);
        const qm::VerticalParsed parsed =
            qm::ParseCataloguePage(popular, host.empty() ? qm::CatalogueHost() : host, page);
        std::string out = Rows(parsed.rows, format == "json");
        if (format == "json") {
            // Drops the "}\n" that Rows ends with, so "pages" joins the same object. For example,
            // "{\"rows\": []}\n" becomes "{\"rows\": []" before ",\n \"pages\": [" is added.
            out.resize(out.size() - 2);  // the closing "}\n"
            out += ",\n \"pages\": [";
            for (size_t i = 0; i < parsed.pages.size(); ++i)
                out += (i ? ",\n  " : "\n  ") + qm::cli::JsonString(parsed.pages[i]);
            out += parsed.pages.empty() ? "]}\n" : "\n ]}\n";
        } else {
            // In TSV the page lines follow the row lines, each holding one field where a row line
            // holds eight.
            for (const auto &p : parsed.pages) out += qm::cli::TsvField(p) + "\n";
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    // Only parse takes a bare word, so any word left over here is an error.
    if (!words.empty()) return Fail("unexpected " + words[0]);

    qm::cli::WebCliSession session;
    if (!session.Open(g, "catalogue")) return 1;
    const std::string root = session.Root();
    const bool json = format == "json";

    // Lists every category with its sub-categories, their addresses and whether each has a cache
    // in the data root. TSV gives four columns per sub-category.
    if (sub == "tree") {
        std::string out = json ? "[" : "";
        bool firstCat = true;
        for (const auto &c : qm::CatalogueCategories()) {
            if (json) out += std::string(firstCat ? "\n" : ",\n") + " {\"category\": " + qm::cli::JsonString(c) +
                             ", \"subcategories\": [";
            bool first = true;
            // The sub-categories come as indices into CatalogueTable, not as names.
            for (int i : qm::CatalogueSubcategories(c)) {
                const auto &e = qm::CatalogueTable()[size_t(i)];
                const bool cached = qm::IsCatalogueCached(root, c, e.subcategory);
                if (json)
                    out += std::string(first ? "\n" : ",\n") + "  {\"name\": " + qm::cli::JsonString(e.subcategory) +
                           ", \"url\": " + qm::cli::JsonString(qm::CatalogueAddress(e)) +
                           ", \"cached\": " + (cached ? "true" : "false") + "}";
                else
                    out += qm::cli::TsvField(c) + "\t" + qm::cli::TsvField(e.subcategory) + "\t" +
                           qm::cli::TsvField(qm::CatalogueAddress(e)) + "\t" + (cached ? "true" : "false") + "\n";
                first = false;
            }
            if (json) out += "]}";
            firstCat = false;
        }
        if (json) out += "\n]\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }

    // Every subcommand still left needs a pair that names an existing table entry.
    if (qm::FindCatalogueEntry(category, subcategory) < 0)
        return Fail("unknown category or sub-category: " + category + " / " + subcategory);

    if (sub == "update") {
        qm::CatalogueBrowser browser(qm::cli::CliVerticalHost(session, "catalogue"));
        browser.Update(category, subcategory);
        // Runs the deletions that deleteLater queued during the update, since no event loop runs
        // here to process them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto &rows = browser.List().Rows();
        const auto &report = browser.Controller().Report();
        const std::string status = report.empty() ? std::string() : report[0].status;
        // No page came back: the update failed, and says why.
        const bool failed = report.empty() || report[0].pages == 0;
        const std::string reason = !failed ? std::string()
                                   : report.empty() ? std::string("not started")
                                   : !report[0].error.empty() ? report[0].error : report[0].status;
        std::string out = Rows(rows, json);
        if (json) {
            // The same trim as in parse, so that pages and status join the rows object.
            out.resize(out.size() - 2);
            out += ",\n \"pages\": " + std::to_string(browser.PagesFetched()) +
                   ", \"status\": " + qm::cli::JsonString(status);
            if (failed) out += ", \"error\": " + qm::cli::JsonString(reason);
            out += "}\n";
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (failed) {
            std::fprintf(stderr, "quillmar-cli catalogue: update failed: %s\n", reason.c_str());
            return 1;
        }
        // A list holding only a notice is still exit 0. Rows() left the notice out of the output,
        // so its text goes to stderr.
        if (rows.size() == 1 && qm::IsCatalogueNotice(rows[0]))
            std::fprintf(stderr, "%s\n", qm::cli::Shown(rows[0].subItems[0]).c_str());
        return 0;
    }

    if (sub == "remove") {
        // A false result is treated as nothing cached. Both paths exit 0, and the message appears
        // only when a cache was removed.
        if (!qm::RemoveCatalogueCache(root, category, subcategory)) return 0;  // nothing cached
        std::fprintf(stderr, "Subcategory removed from cache\n");
        return 0;
    }

    std::vector<qm::ResultRow> rows;
    // Show and favorite both read the cache, but they react differently when it is missing: show
    // exits 1 and favorite exits 2 through Fail.
    const bool loaded = qm::LoadCatalogueCache(root, category, subcategory, rows);

    if (sub == "show") {
        static const std::vector<std::string> columns = {"name", "type", "size", "rated", "downloads", "date"};
        // columns.size() means "no sort". The std::find below turns a name into its index, for
        // example "size" into 2.
        size_t column = columns.size();
        if (!sort.empty()) {
            column = size_t(std::find(columns.begin(), columns.end(), sort) - columns.begin());
            if (column == columns.size()) return Fail("unknown sort column " + sort);
        }
        if (!loaded) {
            std::fprintf(stderr, "quillmar-cli catalogue: no cached list for %s / %s\n", category.c_str(),
                         subcategory.c_str());
            return 1;
        }
        if (column < columns.size()) {
            // As a column click: numeric columns largest first, the others as text; then the
            // cache holds the new order.
            qm::ResultListModel list({}, 0, 0);
            list.ResetRows(std::move(rows));
            // The model's column is the index plus one, so "name" sorts model column 1. Numeric
            // columns sort ascending, are reversed to put the largest first, and are then
            // renumbered.
            if (column == qm::kCatRated || column == qm::kCatDownloads) {
                list.SortByColumn(int(column) + 1, qm::ResultListModel::SortMode::Numeric);
                list.ReverseItems();
                list.RenumberItems();
            } else {
                list.SortByColumn(int(column) + 1, qm::ResultListModel::SortMode::Text);
            }
            rows = list.Rows();
            // The sorted order replaces the cache, so a later show without --sort keeps it. If the
            // write fails, the command exits 1 and prints nothing.
            if (!qm::WriteCatalogueCache(root, category, subcategory, rows)) return 1;
        }
        const std::string out = Rows(rows, json);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }

    // favorite
    if (!loaded) return Fail("no cached list for " + category + " / " + subcategory);
    std::vector<int> wanted;
    if (!qm::cli::ParseRows(rowsText, wanted)) return Fail("--rows needs row numbers");
    // Row numbers count from 1. Any number above the cached row count fails with 2 before anything
    // is changed.
    for (int n : wanted)
        if (size_t(n) > rows.size()) return Fail("no row " + std::to_string(n));
    // "Add selection to my favorites": the selected rows in list order, once each.
    std::vector<bool> selected(rows.size(), false);
    // One flag per row merges duplicates and restores list order. For example, --rows 3,1,3 adds
    // rows 1 and 3, in that order.
    for (int n : wanted) selected[size_t(n - 1)] = true;
    std::vector<qm::ResultRow> chosen;
    for (size_t i = 0; i < rows.size(); ++i)
        if (selected[i]) chosen.push_back(qm::CatalogueToFavorite(rows[i]));
    // Favorites read their cache folder from the data root, and their alerts go to stderr.
    qm::Favorites::Host fav;
    const std::string cache = qm::DataRoot(root).cacheDir();
    fav.cacheFolder = [cache] { return cache; };
    fav.alert = [](const std::string &m) { std::fprintf(stderr, "quillmar-cli catalogue: %s\n", m.c_str()); };
    qm::Favorites favorites(fav);
    favorites.Load();
    // A locked software list exits 1 without adding rows. Otherwise the exit status follows the
    // result of Save.
    if (favorites.Locked(qm::FavoritesList::Software)) return 1;
    favorites.AddRows(qm::FavoritesList::Software, chosen);
    return favorites.Save(qm::FavoritesList::Software) ? 0 : 1;
}

const qm::cli::CommandRegistration kRegistration("catalogue", kUsage, RunCatalogue);

}  // namespace
