/*
 * Tests ResultListModel as the web result list. It covers row numbering and the counted header,
 * and the address index behind IsDuplicateUrl with how it follows each change. It also covers
 * removal of scattered rows, sorting by collation keys and by column, toggling select-all,
 * deleting, hints, cutting to the clipboard, finding items, and the quiet period while updating.
 * Web builds rows in sub-item order site, location, source, description and URL. Model column n
 * shows sub-item n-1 (the source, sub-item 2, is read at column 3), so tests pass int(kX) + 1 when
 * they mean a model column.
 */
#include "search/ResultListModel.h"
#include "toolkit/Outputs.h"
#include "toolkit/DisplayText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace qm {
namespace {

ResultRow Web(std::string site, std::string location, std::string source = "E", std::string url = "",
              std::string description = "") {
    ResultRow r;
    r.subItems = {std::move(site), std::move(location), std::move(source), std::move(description), std::move(url)};
    return r;
}

// Reads one sub-item from every row, in list order.
std::vector<std::string> Column(const ResultListModel &m, size_t sub) {
    std::vector<std::string> out;
    for (const auto &r : m.Rows()) out.push_back(r.subItems[sub]);
    return out;
}

TEST(ResultList, AppendNumbersRowsAndCountsInTheHeader) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    // With no rows the header is the bare singular word.
    EXPECT_EQ(m->CountHeaderText(), "Site");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Site");
    ResultRow notice;
    notice.subItems = {"Nothing found for < q >...", "", "", "", ""};
    m->AppendRowAsIs(notice);
    EXPECT_EQ(m->CountHeaderText(), "Site");  // the notice is not a site
    m->Clear();
    m->AppendRow(Web("a", "http://a/"));
    // The count prefixes the singular word for one row and the plural for two.
    EXPECT_EQ(m->CountHeaderText(), "1 Site");
    m->AppendRow(Web("b", "http://b/"));
    EXPECT_EQ(m->CountHeaderText(), "2 Sites");
    // Both words are replaced; the header is compared as UTF-8 text.
    m->SetCountWords("Site", "Sites trouv\xc3\xa9s");
    EXPECT_EQ(m->CountHeaderText(), QString::fromUtf8("2 Sites trouv\xc3\xa9s"));
    EXPECT_EQ(m->Row(0).caption, "1");
    EXPECT_EQ(m->Row(1).caption, "2");
    EXPECT_EQ(m->Row(1).image, -1);
    EXPECT_EQ(m->data(m->index(1, 3), Qt::DisplayRole).toString(), "E");
    // The source column is centred.
    EXPECT_EQ(m->data(m->index(0, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(m->columnCount(), 6);
    // Cells are not editable from the view.
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
}

TEST(ResultList, DuplicateTestUsesUrlElseLocationIgnoringCase) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    m->AppendRow(Web("a", "http://Example.org/A"));
    m->AppendRow(Web("b", "http://shown.example/", "E", "http://click.example/go?x=1"));
    // The address is the URL when set, else the Location, and both sides are compared ignoring
    // ASCII case.
    EXPECT_TRUE(m->IsDuplicateUrl("HTTP://example.ORG/a"));
    EXPECT_TRUE(m->IsDuplicateUrl("http://CLICK.example/go?x=1"));
    // The Location of a row whose URL is set is not its address.
    EXPECT_FALSE(m->IsDuplicateUrl("http://shown.example/"));
    // Case folding is ASCII only.
    m->AppendRow(Web("c", "http://x/\xc9"));
    // The two non-ASCII bytes differ, so no match; upper-casing only the ASCII part still matches.
    EXPECT_FALSE(m->IsDuplicateUrl("http://x/\xe9"));
    EXPECT_TRUE(m->IsDuplicateUrl("HTTP://X/\xc9"));
}

TEST(ResultList, DuplicateIndexFollowsEveryChange) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    m->AppendRow(Web("a", "http://a/"));
    m->AppendRow(Web("b", "http://b/"));
    // Two rows share one address ignoring case, so the index must count entries rather than just
    // mark them present.
    m->AppendRow(Web("a2", "http://A/"));  // two rows with one address
    m->RemoveRowAt(0);
    EXPECT_TRUE(m->IsDuplicateUrl("http://a/"));  // the second one is still there
    // The rows are now b and a2, so this removes a2, the last holder of the address.
    m->RemoveRowAt(1);
    EXPECT_FALSE(m->IsDuplicateUrl("http://a/"));
    // Editing URL or Location moves the row's address.
    m->SetSubItem(0, kUrl, "http://u/");
    EXPECT_FALSE(m->IsDuplicateUrl("http://b/"));
    EXPECT_TRUE(m->IsDuplicateUrl("http://u/"));
    // Clearing the URL through RawTextRole on its model column makes the Location the address
    // again.
    m->setData(m->index(0, int(kUrl) + 1), QByteArray(""), ResultListModel::RawTextRole);
    EXPECT_TRUE(m->IsDuplicateUrl("http://b/"));
    m->SetSubItem(0, kLocation, "http://c/");
    EXPECT_TRUE(m->IsDuplicateUrl("http://c/"));
    EXPECT_FALSE(m->IsDuplicateUrl("http://b/"));
    // Other columns leave it alone; sorting and reversing keep it.
    m->SetSubItem(0, kSite, "http://c/x");
    m->AppendRow(Web("z", "http://z/"));
    m->SortByColumn(1);
    m->ReverseItems();
    EXPECT_TRUE(m->IsDuplicateUrl("http://c/"));
    EXPECT_TRUE(m->IsDuplicateUrl("http://z/"));
    m->SelectRow(0);
    ASSERT_TRUE(m->DeleteSelectedItems());
    EXPECT_EQ(m->Count(), 1);
    // Sorting and reversing left either c or z in row 0. Deleting it keeps exactly one of the two
    // addresses.
    EXPECT_NE(m->IsDuplicateUrl("http://c/"), m->IsDuplicateUrl("http://z/"));
    std::vector<ResultRow> rows{Web("q", "http://q/")};
    // A reset replaces the rows, so old addresses leave the index.
    m->ResetRows(rows);
    EXPECT_TRUE(m->IsDuplicateUrl("http://q/"));
    EXPECT_FALSE(m->IsDuplicateUrl("http://z/") || m->IsDuplicateUrl("http://c/"));
    m->Clear();
    EXPECT_FALSE(m->IsDuplicateUrl("http://q/"));
    EXPECT_EQ(m->CountHeaderText(), "Site");
}

// Removing scattered rows in one pass: the kept rows keep their order, the address index,
// the selection and persistent indexes follow them; deleting renumbers from 1.
TEST(ResultList, RemovingScatteredRowsKeepsIndexSelectionAndNumbers) {
    struct Case {
        std::vector<int> remove;
        std::string kept;  // sites left, in order
    };
    // The last case repeats index 4 and adds -2 and 12 out of range, so only e goes.
    const std::vector<Case> cases = {
        {{0}, "bcdefghij"},
        {{9, 0, 5}, "bcdeghi"},
        {{1, 3, 5, 7, 9}, "acegi"},
        {{2, 3, 4, 8}, "abfghj"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
        {{4, 4, -2, 12}, "abcdfghij"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
        for (char ch = 'a'; ch <= 'j'; ++ch) m->AppendRow(Web(std::string(1, ch), std::string("http://") + ch + "/"));
        // Rows c, f and i selected; the current row is h.
        for (int r : {2, 5, 8}) m->SelectRow(r);
        // Sets the current row without changing the selection, so removal must carry both
        // separately.
        m->Selection()->setCurrentIndex(m->index(7, 1), QItemSelectionModel::NoUpdate);
        // A persistent index on g, which the removal must move or invalidate.
        QPersistentModelIndex g(m->index(6, 2));
        m->RemoveRowList(c.remove);
        std::string kept, selected;
        for (const auto &r : m->Rows()) kept += r.subItems[kSite];
        for (int r : m->SelectedRows()) selected += m->Row(r).subItems[kSite];
        std::string wantSelected;
        for (char ch : std::string("cfi"))
            if (c.kept.find(ch) != std::string::npos) wantSelected += ch;
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(selected, wantSelected);
        // Every kept address must still be found and every removed one gone, checked ignoring
        // case.
        for (char ch = 'a'; ch <= 'j'; ++ch)
            EXPECT_EQ(m->IsDuplicateUrl(std::string("HTTP://") + ch + "/"), c.kept.find(ch) != std::string::npos) << ch;
        const bool hKept = c.kept.find('h') != std::string::npos, gKept = c.kept.find('g') != std::string::npos;
        const QModelIndex current = m->Selection()->currentIndex();
        EXPECT_EQ(current.isValid(), hKept);
        if (hKept) EXPECT_EQ(m->Row(current.row()).subItems[kSite], "h");
        EXPECT_EQ(g.isValid(), gKept);
        if (gKept) EXPECT_EQ(m->Row(g.row()).subItems[kSite], "g");
        EXPECT_EQ(m->rowCount(), int(c.kept.size()));
    }
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    for (char ch = 'a'; ch <= 'f'; ++ch) m->AppendRow(Web(std::string(1, ch), std::string("http://") + ch + "/"));
    for (int r : {0, 2, 3}) m->SelectRow(r);
    // Deleting a, c and d renumbers the rest 1 to 3, clears the selection and updates the header.
    ASSERT_TRUE(m->DeleteSelectedItems());
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"b", "e", "f"}));
    for (int r = 0; r < m->Count(); ++r) EXPECT_EQ(m->Row(r).caption, std::to_string(r + 1));
    EXPECT_TRUE(m->SelectedRows().empty());
    EXPECT_EQ(m->CountHeaderText(), "3 Sites");
}

// Sorting compares made-once collation keys: the order must be the one the platform's text
// comparison gives pair by pair, ties kept in list order.
TEST(ResultList, SortOrderIsThePlatformTextComparisonOrder) {
    const std::vector<std::string> titles = {
        "beta",  "Alpha", "alpha", "",      "\xc3\xa9clair", "eclair", "Eclair", "10 items", "9 items",
        "z\xe9", "Zeta",  "beta",  "a-b",   "ab",           "a b",    "\xc3\x85ngstr\xc3\xb6m", "Angstrom",
        "\xf0\x9f\x98\x80 smile", "\xef\xbc\xa1 wide", "_under", "MiXeD", "mixed"};
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    for (size_t i = 0; i < titles.size(); ++i) m->AppendRow(Web(titles[i], "http://" + std::to_string(i) + "/"));
    // Builds the expected order by a stable sort of indexes using localeAwareCompare on
    // DisplayText. Stability keeps equal titles, such as the two "beta", in list order.
    std::vector<size_t> want(titles.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = i;
    std::stable_sort(want.begin(), want.end(), [&](size_t a, size_t b) {
        return QString::localeAwareCompare(DisplayText(titles[a]), DisplayText(titles[b])) < 0;
    });
    // Sorts by the Site sub-item.
    m->SortByColumn(int(kSite) + 1);
    for (size_t n = 0; n < want.size(); ++n) {
        // Each row carries its original index in its address, so the address identifies which
        // title landed at position n.
        EXPECT_EQ(m->AddressOf(int(n)), "http://" + std::to_string(want[n]) + "/") << n;
        EXPECT_EQ(m->Row(int(n)).caption, std::to_string(n + 1));
    }
}

TEST(ResultList, SortByColumnRenumbersAndKeepsTheSelection) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    m->AppendRow(Web("t1", "http://1/", "Sprinks"));
    m->AppendRow(Web("t2", "http://2/", "Altavista"));
    m->AppendRow(Web("t3", "http://3/", "Sprinks"));
    m->AppendRow(Web("t4", "http://4/", "Altavista"));
    m->SelectRow(2);  // t3
    // Equal sources keep their list order (t2 before t4, t1 before t3), and the selection follows
    // t3 to row 3.
    m->SortByColumn(int(kSource) + 1);
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"t2", "t4", "t1", "t3"}));
    EXPECT_EQ(m->Row(0).caption, "1");
    EXPECT_EQ(m->Row(3).caption, "4");
    ASSERT_EQ(m->SelectedRows(), std::vector<int>{3});
    // Sorting again by the same column is ascending again.
    m->SortByColumn(int(kSource) + 1);
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"t2", "t4", "t1", "t3"}));
}

TEST(ResultList, NumericAndTextOrderAndColumnZero) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    m->AppendRow(Web("10", "http://a/"));
    m->AppendRow(Web("9", "http://b/"));
    // As text, "10" sorts before "9".
    m->SortByColumn(1, ResultListModel::SortMode::Text);
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"10", "9"}));
    m->SortByColumn(1, ResultListModel::SortMode::Numeric);
    // In numeric mode 9 comes before 10.
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"9", "10"}));
    m->ReverseItems();
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"10", "9"}));
    // Column 0 in text mode sorts by the icon index.
    m->SetImage(0, 3);
    m->SetImage(1, 1);
    // Images 3 on "10" and 1 on "9" put "9" first, and it is renumbered "1".
    m->SortByColumn(0);
    EXPECT_EQ(Column(*m, kSite), (std::vector<std::string>{"9", "10"}));
    EXPECT_EQ(m->Row(0).caption, "1");
}

TEST(ResultList, ToggleSelectAllByMajority) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    for (int i = 0; i < 4; ++i) m->AppendRow(Web("t", "http://" + std::to_string(i) + "/"));
    m->SelectRow(0);
    m->SelectRow(1);
    m->ToggleSelectAll();  // 2 of 4 is not more than half
    EXPECT_EQ(m->SelectedRows().size(), 4u);
    m->ClearSelection();
    m->SelectRow(0);
    m->SelectRow(1);
    m->SelectRow(2);
    // Three of four is more than half, so the toggle clears.
    m->ToggleSelectAll();
    EXPECT_TRUE(m->SelectedRows().empty());
    // Twice with nothing selected: all, then none.
    m->ToggleSelectAll();
    EXPECT_EQ(m->SelectedRows().size(), 4u);
    m->ToggleSelectAll();
    EXPECT_TRUE(m->SelectedRows().empty());
    // Toggling leaves the model out of its updating state.
    EXPECT_FALSE(m->Updating());
}

TEST(ResultList, DeleteFindHintAndCut) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    m->AppendRow(Web("a", "http://a/", "E", "", "first"));
    m->AppendRow(Web("b", "http://b/", "E", "http://click/b", "second"));
    m->AppendRow(Web("c", "http://c/", "E", "", "third"));
    // With no selection there is no hint, and both cut and delete refuse.
    EXPECT_EQ(m->HintText(), "");
    EXPECT_FALSE(m->CutSelectedToClipboard());
    EXPECT_FALSE(m->DeleteSelectedItems());
    m->SelectRow(1);
    // The hint is the selected row's description.
    EXPECT_EQ(m->HintText(), "second");
    // The URL takes precedence over the Location when set.
    EXPECT_EQ(m->SelectedAddress(), "http://click/b");
    std::string clipboard;
    // Redirects clipboard output to a capture and restores it afterwards, so no system clipboard
    // is needed.
    SetClipboardOutput([&clipboard](const std::string &text) { clipboard = text; });
    ASSERT_TRUE(m->CutSelectedToClipboard());
    SetClipboardOutput({});
    EXPECT_EQ(clipboard, "http://click/b");
    EXPECT_FALSE(m->DeleteSelectedItems([] { return false; }));  // answered No
    EXPECT_EQ(m->Count(), 3);
    // This adds row 2 to the selection already holding row 1, so both are deleted.
    m->SelectRow(2);
    ASSERT_TRUE(m->DeleteSelectedItems([] { return true; }));
    ASSERT_EQ(m->Count(), 1);
    EXPECT_EQ(m->Row(0).caption, "1");
    EXPECT_EQ(m->FindItem("a", kSite), 0);
    EXPECT_EQ(m->FindItem("A", kSite), -1);  // exact comparison
    // With the third argument true, column 0 matches on the caption.
    EXPECT_EQ(m->FindItem("1", 0, true), 0);
    EXPECT_EQ(m->FindItem("http://a/", kLocation), 0);
    // An out-of-range column finds nothing.
    EXPECT_EQ(m->FindItem("x", 99), -1);
}

TEST(ResultList, ListChangedIsQuietWhileUpdating) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    int changes = 0;
    QObject::connect(m.get(), &ResultListModel::listChanged, [&] { ++changes; });
    m->AppendRow(Web("a", "http://a/"));
    EXPECT_EQ(changes, 1);
    // While updating, listChanged stays silent, and ending the update emits nothing either: the
    // count stays 1.
    m->SetUpdating(true);
    m->AppendRow(Web("b", "http://b/"));
    m->SetUpdating(false);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace qm
