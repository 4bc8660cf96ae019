// quillmar-cli favorites: the four favorites lists through the model the favorites page
// drives (list, add, remove, open). The browser is never started: addresses are printed.
#include "cli/VerticalCli.h"
#include "toolkit/AtomicFile.h"
#include "engines/vertical/Favorites.h"

#include <QEventLoop>
#include <iterator>

namespace {

// Usage text that Fail prints after "quillmar-cli favorites ". Its later lines therefore start
// with "favorites" themselves.
constexpr const char *kUsage =
    "list --list web|news|software|daily [--format tsv|json]\n"
    "       favorites add --list L (--from FILE --rows N[,N...] | --field KEY=VALUE... [--image N])\n"
    "       favorites remove --list L --rows N[,N...]\n"
    "       favorites open --list L --row N [--action view|open|cut|download|visit]";

// Usage errors exit with status 2. Failures after the options were accepted (a locked list, a
// failed save, no address) return 1 instead.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli favorites: %s\nusage: quillmar-cli favorites %s\n", message.c_str(), kUsage);
    return 2;
}

// Gives the column keys of each list, in the same order as a row's subItems. They name the JSON
// fields and the allowed --field keys. The return after the switch covers values outside the enum
// with the web keys.
const std::vector<const char *> &Keys(qm::FavoritesList list) {
    static const std::vector<const char *> web = {"site", "location", "source", "description", "url"};
    static const std::vector<const char *> daily = {"information", "country", "source", "date", "url"};
    switch (list) {
    case qm::FavoritesList::Web: return web;
    case qm::FavoritesList::News: return qm::cli::VerticalKeys(true);
    case qm::FavoritesList::Software: return qm::cli::VerticalKeys(false);
    case qm::FavoritesList::Daily: return daily;
    }
    return web;
}

using qm::cli::ParseRows;

// In TSV, each row gives its caption and image, then one field per key. In JSON, the list name,
// title and header come first, then the rows, with the caption under "number".
std::string FormatList(const qm::Favorites &f, qm::FavoritesList list, bool json) {
    const auto &keys = Keys(list);
    const auto &rows = f.List(list).Rows();
    std::string out;
    if (!json) {
        for (const auto &r : rows) {
            out += qm::cli::TsvField(r.caption) + "\t" + std::to_string(r.image);
            for (size_t i = 0; i < keys.size(); ++i)
                out += "\t" + qm::cli::TsvField(i < r.subItems.size() ? r.subItems[i] : std::string());
            out += "\n";
        }
        return out;
    }
    out = "{\"list\": " + qm::cli::JsonString(qm::FavoritesListName(list)) +
          ", \"title\": " + qm::cli::JsonString(f.Title(list)) + ", \"header\": " + qm::cli::JsonString(f.Header(list)) +
          ",\n \"rows\": [";
    bool first = true;
    for (const auto &r : rows) {
        out += first ? "\n  {" : ",\n  {";
        out += "\"number\": " + qm::cli::JsonString(r.caption) + ", \"image\": " + std::to_string(r.image);
        for (size_t i = 0; i < keys.size(); ++i)
            out += std::string(", \"") + keys[i] + "\": " +
                   qm::cli::JsonString(i < r.subItems.size() ? r.subItems[i] : std::string());
        out += "}";
        first = false;
    }
    // An empty list ends as "rows": [].
    out += first ? "]}\n" : "\n ]}\n";
    return out;
}

int RunFavorites(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    if (args.empty()) return Fail("a subcommand is needed");
    const std::string sub = args[0];
    args.erase(args.begin());
    if (sub != "list" && sub != "add" && sub != "remove" && sub != "open") return Fail("unknown subcommand " + sub);

    // The defaults are JSON output and the view action. Every option except --field keeps its last
    // value.
    std::string listName, format = "json", from, rowsText, rowText, actionName = "view", imageText;
    std::vector<std::string> fields, words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--list", "--format", "--from", "--rows", "--row", "--action", "--field", "--image"}, {},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--list") listName = v;
            if (a == "--format") format = v;
            if (a == "--from") from = v;
            if (a == "--rows") rowsText = v;
            if (a == "--row") rowText = v;
            if (a == "--action") actionName = v;
            // --field can be repeated, and each KEY=VALUE is kept in order.
            if (a == "--field") fields.push_back(v);
            if (a == "--image") imageText = v;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (!words.empty()) return Fail("unexpected " + words[0]);
    if (format != "tsv" && format != "json") return Fail("unknown format " + format);
    qm::FavoritesList list;
    // An empty --list gets its own message, distinct from a misspelt list name.
    if (!qm::FavoritesListByName(listName, list)) return Fail(listName.empty() ? "--list is needed" : "unknown list " + listName);

    qm::cli::WebCliSession session;
    if (!session.Open(g, "favorites")) return 1;
    const std::string cache = qm::DataRoot(session.Root()).cacheDir();
    qm::Favorites::Host host;
    host.cacheFolder = [cache] { return cache; };
    // confirm always answers yes, so no question can stop a command-line run.
    host.confirm = [] { return true; };
    host.alert = [](const std::string &m) { std::fprintf(stderr, "quillmar-cli favorites: %s\n", m.c_str()); };
    qm::Favorites favorites(host);
    // The favorites are loaded before Locked and List are asked.
    favorites.Load();
    // A locked list refuses add and remove with status 1 and is left unchanged, while list and
    // open still read it.
    if (favorites.Locked(list) && sub != "list" && sub != "open") return 1;
    // shown refers to the model held by favorites, and remove and open select and read rows
    // through it.
    qm::ResultListModel &shown = favorites.List(list);

    if (sub == "list") {
        const std::string out = FormatList(favorites, list, format == "json");
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }

    if (sub == "add") {
        const qm::RecordKind kind = qm::FavoritesRecordKind(list);
        if (!from.empty()) {
            std::vector<int> wanted;
            // The file and the field forms of add cannot be mixed.
            if (!fields.empty()) return Fail("--from and --field exclude each other");
            if (!ParseRows(rowsText, wanted)) return Fail("--rows needs row numbers");
            std::string bytes;
            if (!qm::ReadWholeFile(from, bytes)) return Fail("cannot read " + from);
            // The file as a result list of that kind, the rows selected, then "Add selection".
            qm::ResultListModel source({}, 0, 0);
            std::vector<qm::ResultRow> rows;
            for (auto &rec : qm::ParseListFile(bytes, kind)) {
                qm::ResultRow r;
                if (kind != qm::RecordKind::DailyNews) r.caption = std::to_string(rows.size() + 1);
                r.image = rec.image;
                r.subItems = std::move(rec.texts);
                rows.push_back(std::move(r));
            }
            source.ResetRows(std::move(rows));
            // Every row number is checked against the row count before any row is selected, so one
            // bad number adds nothing.
            for (int n : wanted)
                if (n > source.Count()) return Fail("no row " + std::to_string(n) + " in " + from);
            // Row numbers are 1-based on the command line, so row 1 selects index 0. AddSelection
            // then takes the selected rows of source.
            for (int n : wanted) source.SelectRow(n - 1);
            favorites.AddSelection(list, source);
        } else {
            if (fields.empty()) return Fail("--from FILE --rows N or --field KEY=VALUE is needed");
            const auto &keys = Keys(list);
            qm::ResultRow r;
            // Keys that no --field names keep an empty value. The new row's caption is "0".
            r.subItems.assign(keys.size(), std::string());
            r.caption = "0";
            for (const auto &f : fields) {
                // The split is at the first '=', so "url=a=b" sets url to "a=b". A field without
                // '=' keeps the whole text as its key, which then fails the check. A repeated key
                // keeps its last value.
                const size_t eq = f.find('=');
                const std::string key = f.substr(0, eq);
                size_t i = 0;
                while (i < keys.size() && key != keys[i]) ++i;
                if (eq == std::string::npos || i == keys.size()) return Fail("unknown field " + f);
                r.subItems[i] = f.substr(eq + 1);
            }
            // The image number is parsed by CStyleNumber and cast to int.
            if (!imageText.empty()) r.image = int(qm::CStyleNumber(imageText));
            favorites.AddRows(list, {r});
        }
        // Only the changed list is saved, and the exit status is 0 on success and 1 on failure.
        return favorites.Save(list) ? 0 : 1;
    }

    if (sub == "remove") {
        std::vector<int> wanted;
        if (!ParseRows(rowsText, wanted)) return Fail("--rows needs row numbers");
        // As with add, every number is checked before any row is selected.
        for (int n : wanted)
            if (n > shown.Count()) return Fail("no row " + std::to_string(n));
        for (int n : wanted) shown.SelectRow(n - 1);
        favorites.RemoveSelected(list);
        return favorites.Save(list) ? 0 : 1;
    }

    // open
    std::vector<int> wanted;
    // Open takes exactly one row, so "--row 2,3" is refused.
    if (!ParseRows(rowText, wanted) || wanted.size() != 1) return Fail("--row needs one row number");
    if (wanted[0] > shown.Count()) return Fail("no row " + rowText);
    qm::FavoriteAction action;
    if (actionName == "view") action = qm::FavoriteAction::View;
    else if (actionName == "open") action = qm::FavoriteAction::Open;
    else if (actionName == "cut") action = qm::FavoriteAction::Cut;
    else if (actionName == "download") action = qm::FavoriteAction::Download;
    else if (actionName == "visit") action = qm::FavoriteAction::Visit;
    else return Fail("unknown action " + actionName);

    // The target's address depends on both the row and the chosen action.
    const qm::FavoriteTarget t = qm::FavoriteAddress(list, shown.Row(wanted[0] - 1), action);
    std::string address = t.address;
    // For a detail target, the address is cleared and comes from the software search instead. The
    // loop runs until the search enables its items again, and open fills address in the meantime.
    if (t.viaDetail) {
        // The software search's detail-page client reads the catalogue page first.
        qm::SoftwareSearch software(qm::cli::CliVerticalHost(session, "favorites"));
        QEventLoop loop;
        bool done = false;
        address.clear();
        software.Act().open = [&](const std::string &a) { address = a; };
        // itemsEnabled(false) is ignored. Only the re-enabling call ends the wait.
        software.Act().itemsEnabled = [&](bool enabled) {
            if (!enabled) return;
            done = true;
            loop.quit();
        };
        software.RequestDetail(t.address, t.detail);
        // If the search finished during RequestDetail, quit was called before any loop ran and
        // would not stop exec, so done skips the loop.
        if (!done) loop.exec();
    }
    // A detail request that yields no address exits 1 without this message.
    if (address.empty()) {
        if (!t.viaDetail) std::fprintf(stderr, "quillmar-cli favorites: there is no address to open in this row\n");
        return 1;
    }
    // Only the address is printed, and no browser is started.
    std::printf("%s\n", address.c_str());
    return 0;
}

const qm::cli::CommandRegistration kRegistration("favorites", kUsage, RunFavorites);

}  // namespace
