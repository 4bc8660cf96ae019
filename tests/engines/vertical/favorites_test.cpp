// The favorites model: adding from every list, removal, duplicates, headers, the address of
// each action, and the files across several runs.
#include "engines/vertical/Favorites.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace qm {
namespace {

// Builds a row with a caption of "7" by default, a value the favorites never keep: added rows get
// their list number or, in the daily list, no caption.
ResultRow Row(std::vector<std::string> subs, int image = -1, std::string caption = "7") {
    ResultRow r;
    r.caption = std::move(caption);
    r.image = image;
    r.subItems = std::move(subs);
    return r;
}

// Each Run builds a fresh Favorites over the same temporary folder, as a new program run would,
// with host callbacks that record what they are asked instead of acting.
class FavoritesTest : public ::testing::Test {
protected:
    std::unique_ptr<Favorites> Run() {
        Favorites::Host h;
        const std::string cache = dir.path().toStdString();
        // The cache folder is the temporary folder itself, so Favorites_WEB.INI and the other
        // files lie directly in it.
        h.cacheFolder = [cache] { return cache; };
        // The answer is read at each confirmation, so a test can set answer between calls to
        // refuse or allow a removal.
        h.confirm = [this] { return answer; };
        h.alert = [this](const std::string &m) { alerts.push_back(m); };
        h.open = [this](const std::string &a) { opened.push_back("open " + a); };
        h.copy = [this](const std::string &a) { opened.push_back("copy " + a); };
        h.requestDetail = [this](const std::string &a, DetailAction d) {
            opened.push_back("detail" + std::to_string(int(d)) + " " + a);
        };
        auto f = std::make_unique<Favorites>(h);
        // Loading happens here, so each Run sees whatever the previous runs wrote.
        f->Load();
        return f;
    }
    // Reads a file of the cache folder as raw bytes for comparison.
    std::string FileBytes(const char *name) {
        std::stringstream s;
        s << std::ifstream(dir.path().toStdString() + "/" + name, std::ios::binary).rdbuf();
        return s.str();
    }
    QTemporaryDir dir;
    bool answer = true;
    std::vector<std::string> alerts, opened;
};

TEST_F(FavoritesTest, AddFromEveryListAndHeaders) {
    auto f = Run();
    struct Case {
        FavoritesList list;
        ResultListModel *source;
        std::vector<std::string> subs;
        const char *empty, *one, *two;
    };
    std::unique_ptr<ResultListModel> web(ResultListModel::CreateWebList()), news(CreateNewsList()),
        prg(CreateSoftwareList());
    // Each case gives the header for zero, one and two rows; the wording differs per list, as
    // "Site", "1 Site", "2 Sites" against "software", "1 software", "2 softwares".
    const std::vector<Case> cases = {
        {FavoritesList::Web, web.get(), {"Site", "http://a.example/", "Altavista", "d", ""}, "Site", "1 Site", "2 Sites"},
        {FavoritesList::News, news.get(), {"T", "alt.cats", "GoogleNews", "d", "http://n.example/1"}, "Articles",
         "1 Article", "2 Articles"},
        {FavoritesList::Software, prg.get(), {"N", "Free", "1M", "c", "TuCows", "d", "http://u/", "http://h/"},
         "software", "1 software", "2 softwares"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(f->Header(c.list), c.empty);
        // The real row carries image 3, which must reach the favorite unchanged.
        c.source->AppendRow(Row(c.subs, 3));
        // The "Nothing found for" notice has no number and is never added.
        c.source->AppendRowAsIs(Row({"Nothing found for < x >..."}, -1, ""));
        // Both the row and the notice are selected, yet only the row is added.
        c.source->SelectRow(0);
        c.source->SelectRow(1);
        EXPECT_EQ(f->AddSelection(c.list, *c.source), 1);
        EXPECT_EQ(f->Header(c.list), c.one);
        // The same row again: no duplicate test, numbered on.
        EXPECT_EQ(f->AddSelection(c.list, *c.source), 1);
        EXPECT_EQ(f->Header(c.list), c.two);
        const auto &rows = f->List(c.list).Rows();
        ASSERT_EQ(rows.size(), 2u);
        // The caption "7" is replaced by the list number, here "2", while the image and columns
        // are kept.
        EXPECT_EQ(rows[1].caption, "2");
        EXPECT_EQ(rows[1].image, 3);
        EXPECT_EQ(rows[1].subItems, c.subs);
    }
    // Daily-news rows carry no number.
    EXPECT_EQ(f->AddRows(FavoritesList::Daily, {Row({"Headline", "FR", "Le Monde", "12/05", "http://d/"})}), 1);
    EXPECT_EQ(f->List(FavoritesList::Daily).Row(0).caption, "");
    EXPECT_EQ(f->Title(FavoritesList::Daily), "My Favorites : daily news articles");
}

TEST_F(FavoritesTest, RemoveToggleAndSort) {
    auto f = Run();
    auto &web = f->List(FavoritesList::Web);
    // Rows go in as e, d, c, b, a, numbered 1 to 5.
    for (const char *s : {"e", "d", "c", "b", "a"})
        f->AddRows(FavoritesList::Web, {Row({s, std::string("http://") + s + "/", "", "", ""})});
    // Zero-based rows 1 and 2 are "d" and "c".
    web.SelectRow(1);
    web.SelectRow(2);
    // A refused confirmation removes nothing and returns false.
    answer = false;
    EXPECT_FALSE(f->RemoveSelected(FavoritesList::Web));
    EXPECT_EQ(web.Count(), 5);
    answer = true;
    EXPECT_TRUE(f->RemoveSelected(FavoritesList::Web));
    // Removing "d" and "c" leaves e, b, a, renumbered 1 to 3 with "b" in the middle.
    ASSERT_EQ(web.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(web.Row(i).caption, std::to_string(i + 1));
    EXPECT_EQ(web.Row(1).subItems[0], "b");
    f->ToggleAll(FavoritesList::Web);
    EXPECT_EQ(web.SelectedRows().size(), 3u);
    // Column 1 is the first column after the caption, so the sort is by site name, "a" first, and
    // the numbers follow the new order.
    f->SortByColumn(FavoritesList::Web, 1);
    EXPECT_EQ(web.Row(0).subItems[0], "a");
    EXPECT_EQ(web.Row(0).caption, "1");
    // The sort was written at once.
    EXPECT_EQ(FileBytes("Favorites_WEB.INI").substr(0, 3), "a\r\n");
}

TEST_F(FavoritesTest, AddressOfEachAction) {
    const ResultRow sponsored = Row({"S", "http://loc.example/", "Src", "D", "http://click.example/?u=1"});
    // The C|NET source is given in lower case; the download address is the seventh column.
    const ResultRow cnet = Row({"N", "", "", "", "c|net", "", "http://dl.example/0-1.html", ""});
    const ResultRow cows = Row({"N", "", "", "", "TuCows", "", "http://t.example/f.zip", "http://home.example/"});
    // A javascript: location yields no address at all.
    const ResultRow hostile = Row({"S", "javascript:alert(1)", "", "", ""});
    // Rows of engines defined by file: their own page stands in for a missing home page.
    const ResultRow github = Row({"a/b", "C", "", "", "GitHub", "", "https://github.com/a/b", "https://b.example/"});
    const ResultRow flathub = Row({"B", "", "", "", "Flathub", "", "https://flathub.org/apps/org.b", ""});
    // TuCows in lower case with no home page.
    const ResultRow bareCows = Row({"N", "", "", "", "tucows", "", "http://t.example/g.zip", ""});
    struct Case {
        FavoritesList list;
        ResultRow row;
        FavoriteAction action;
        std::string address;
        bool viaDetail;
    };
    const std::vector<Case> cases = {
        {FavoritesList::Web, sponsored, FavoriteAction::View, "http://loc.example/", false},
        {FavoritesList::Web, sponsored, FavoriteAction::Open, "http://click.example/?u=1", false},
        {FavoritesList::Web, sponsored, FavoriteAction::Cut, "http://click.example/?u=1", false},
        {FavoritesList::Web, hostile, FavoriteAction::View, "", false},
        {FavoritesList::Software, cnet, FavoriteAction::Download, "http://dl.example/0-1.html", true},
        {FavoritesList::Software, cnet, FavoriteAction::Visit, "http://dl.example/0-1.html", true},
        {FavoritesList::Software, cows, FavoriteAction::Download, "http://t.example/f.zip", false},
        {FavoritesList::Software, cows, FavoriteAction::Visit, "http://home.example/", false},
        {FavoritesList::Software, cows, FavoriteAction::View, "http://t.example/f.zip", false},
        {FavoritesList::Software, bareCows, FavoriteAction::Visit, "", false},
        {FavoritesList::Software, github, FavoriteAction::Download, "https://github.com/a/b", false},
        {FavoritesList::Software, github, FavoriteAction::Visit, "https://b.example/", false},
        {FavoritesList::Software, flathub, FavoriteAction::Download, "https://flathub.org/apps/org.b", false},
        {FavoritesList::Software, flathub, FavoriteAction::Visit, "https://flathub.org/apps/org.b", false},
        {FavoritesList::News, Row({"T", "g", "", "", "http://n.example/a"}), FavoriteAction::View,
         "http://n.example/a", false},
        {FavoritesList::Daily, Row({"I", "", "", "", "http://d.example/"}), FavoriteAction::View, "http://d.example/",
         false},
    };
    // Sponsored web rows view their location but open and cut the click address; C|NET rows go
    // through the detail page for both download and visit; a TuCows row without a home page visits
    // nothing, while Flathub's own page stands in for its missing one.
    for (const auto &c : cases) {
        const FavoriteTarget t = FavoriteAddress(c.list, c.row, c.action);
        EXPECT_EQ(t.address, c.address) << int(c.list) << " " << int(c.action);
        EXPECT_EQ(t.viaDetail, c.viaDetail) << int(c.list) << " " << int(c.action);
    }
    // Perform: nothing without a selection; a C|NET row goes to the detail client.
    auto f = Run();
    f->AddRows(FavoritesList::Software, {cnet, cows});
    // With nothing selected nothing is performed and nothing is recorded.
    EXPECT_FALSE(f->Perform(FavoritesList::Software, FavoriteAction::Visit));
    f->List(FavoritesList::Software).SelectRow(0);
    // The C|NET row goes to the detail callback rather than to open.
    EXPECT_TRUE(f->Perform(FavoritesList::Software, FavoriteAction::Visit));
    f->List(FavoritesList::Software).ClearSelection();
    f->List(FavoritesList::Software).SelectRow(1);
    // Cut on the TuCows row copies its download address.
    EXPECT_TRUE(f->Perform(FavoritesList::Software, FavoriteAction::Cut));
    EXPECT_EQ(opened, (std::vector<std::string>{"detail2 http://dl.example/0-1.html", "copy http://t.example/f.zip"}));
}

TEST_F(FavoritesTest, FilesAcrossRuns) {
    {
        auto f = Run();
        // A web row with image 3 and Latin-1 bytes in two columns.
        f->AddRows(FavoritesList::Web, {Row({"Caf\xe9", "http://c.example/", "Src", "D\xe9", ""}, 3)});
        f->AddRows(FavoritesList::News, {Row({"T", "alt.x", "G", "D", "http://n/"})});
    }  // no end-of-run write: the adds were written already
    // One record is the five columns and the image, each on a CRLF line; the caption is not
    // written.
    EXPECT_EQ(FileBytes("Favorites_WEB.INI"), "Caf\xe9\r\nhttp://c.example/\r\nSrc\r\nD\xe9\r\n\r\n3\r\n");
    // Three load-and-save cycles keep the file byte for byte and both lists intact.
    for (int run = 0; run < 3; ++run) {
        auto f = Run();
        ASSERT_EQ(f->List(FavoritesList::News).Count(), 1);
        EXPECT_EQ(f->List(FavoritesList::Web).Row(0).image, 3);
        EXPECT_TRUE(f->Save());
    }
    EXPECT_EQ(FileBytes("Favorites_WEB.INI"), "Caf\xe9\r\nhttp://c.example/\r\nSrc\r\nD\xe9\r\n\r\n3\r\n");
    // A last record without its image line is lost on loading.
    std::ofstream(dir.path().toStdString() + "/Favorites_NEWS.INI", std::ios::binary)
        << "A\r\nB\r\nC\r\nD\r\nE\r\n-1\r\nF\r\nG\r\nH\r\nI\r\nJ\r\n";
    // The first record is six lines, A to E and -1; the second stops after J with no image line,
    // so only one row loads.
    EXPECT_EQ(Run()->List(FavoritesList::News).Count(), 1);
}

TEST_F(FavoritesTest, UnreadableFileIsReportedAndKept) {
    const std::string path = dir.path().toStdString() + "/Favorites_PRG.INI";
    // A directory at the file's path.
    std::filesystem::create_directory(path);  // exists, cannot be read as a file
    auto f = Run();
    // Loading reports the file once and locks the Software list.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(f->Locked(FavoritesList::Software));
    f->AddRows(FavoritesList::Software, {Row({"N", "", "", "", "", "", "http://u/", ""})});
    // Saving a locked list fails and leaves the directory in place, even after a row was added.
    EXPECT_FALSE(f->Save(FavoritesList::Software));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The other lists are not locked by the Software file's trouble.
    EXPECT_FALSE(f->Locked(FavoritesList::Web));
}

}  // namespace
}  // namespace qm
