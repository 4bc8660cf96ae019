/*
 * Tests the in-list filter and move-to-top on a web ResultListModel. It checks which rows the
 * filter selects in All, Any and Exact modes, and how moving selected rows keeps captions,
 * selection and persistent indexes. It also checks that the texts the filter keeps in compared
 * form between runs follow every change to the list. The last test sets the model's selection
 * after each change beside a fresh FilterMatches over the rows' own texts, so a change the kept
 * folds miss shows up as a mismatch.
 */
#include "search/InListFilterModel.h"
#include "search/ResultListModel.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>
#include <functional>
#include <memory>

using namespace qm;

namespace {

// AppendRow numbers each row, so captions run "1", "2" and so on in title order.
std::unique_ptr<ResultListModel> WebList(const std::vector<std::string> &titles) {
    std::unique_ptr<ResultListModel> m(ResultListModel::CreateWebList());
    for (const auto &t : titles) {
        ResultRow r;
        r.subItems = {t, "http://" + t + ".example/", "Lycos", "desc " + t, ""};
        m->AppendRow(std::move(r));
    }
    return m;
}

// Pairs caption and site so a test sees both the number and the row it belongs to after a reorder.
std::vector<std::string> Titles(const ResultListModel &m) {
    std::vector<std::string> out;
    for (const auto &r : m.Rows()) out.push_back(r.caption + ":" + r.subItems[0]);
    return out;
}

}  // namespace

TEST(ListtoolsFilterModel, SelectsMatchesAndClearsOnEmptyText) {
    auto m = WebList({"red car", "blue car", "red bus", "car red"});
    // The filter below replaces this selection rather than adding to it.
    m->SelectRow(1);
    // All requires every word in any order, so "red car" and "car red" match; "red bus" lacks
    // "car". The return value is the number of rows selected.
    EXPECT_EQ(ApplyInListFilter(*m, "red car", FilterMode::All), 2u);
    EXPECT_EQ(m->SelectedRows(), std::vector<int>({0, 3}));
    // Any needs one word: rows 1 ("blue") and 2 ("bus").
    EXPECT_EQ(ApplyInListFilter(*m, "bus blue", FilterMode::Any), 2u);
    EXPECT_EQ(m->SelectedRows(), std::vector<int>({1, 2}));
    // Empty text selects nothing and clears the earlier selection.
    EXPECT_EQ(ApplyInListFilter(*m, "", FilterMode::All), 0u);
    EXPECT_TRUE(m->SelectedRows().empty());
    // A lone blank behaves as zero words: All is then met by all four rows, while Any can find no
    // word.
    EXPECT_EQ(ApplyInListFilter(*m, " ", FilterMode::All), 4u);
    EXPECT_EQ(ApplyInListFilter(*m, " ", FilterMode::Any), 0u);
    EXPECT_TRUE(m->SelectedRows().empty());
}

TEST(ListtoolsFilterModel, MoveToTopKeepsNumbersAndSelection) {
    auto m = WebList({"a", "b", "c", "d", "e", "f"});
    QPersistentModelIndex rowC(m->index(2, 0));
    m->SelectRow(1);
    m->SelectRow(4);
    // With b and e selected, passing true yields Beep and leaves the order unchanged.
    EXPECT_EQ(MoveSelectedToTop(*m, true), MoveToTopResult::Beep);
    EXPECT_EQ(Titles(*m)[0], "1:a");
    EXPECT_EQ(MoveSelectedToTop(*m, false), MoveToTopResult::Moved);
    // The two selected rows come first, e before b, and the rest keep their order. Every row keeps
    // its caption, so numbers no longer run in sequence.
    EXPECT_EQ(Titles(*m), std::vector<std::string>({"5:e", "2:b", "1:a", "3:c", "4:d", "6:f"}));
    EXPECT_EQ(m->SelectedRows(), std::vector<int>({0, 1}));
    EXPECT_EQ(rowC.row(), 3);  // a row held elsewhere (a running check) follows the move
    // The move leaves the model out of its updating state, so later changes are not kept quiet.
    EXPECT_FALSE(m->Updating());
    m->ClearSelection();
    // With no selection there is nothing to move.
    EXPECT_EQ(MoveSelectedToTop(*m, false), MoveToTopResult::Nothing);
    // The address index still finds moved rows.
    EXPECT_TRUE(m->IsDuplicateUrl("HTTP://E.example/"));
}

// The list's texts are kept in the compared form between runs of the filter; every change
// of the list must be seen by the next run.
TEST(ListtoolsFilterModel, FindsAccentedRowsAndFollowsEveryChangeOfTheList) {
    auto m = WebList({"caf\xE9", "caf\xC3\xA9 au lait", "tea"});  // Windows-1252, UTF-8, plain
    const std::string cafe = "caf\xC3\xA9";
    // The UTF-8 query matches row 0 stored single-byte and row 1 stored as UTF-8, so both forms
    // reach one compared form; "tea" doesn't match.
    EXPECT_EQ(ApplyInListFilter(*m, cafe, FilterMode::Exact), 2u);
    EXPECT_EQ(m->SelectedRows(), std::vector<int>({0, 1}));
    // Row 2 now holds single-byte text with a capital first letter. The next run finds it, so the
    // match ignores that case difference and the kept form was refreshed.
    m->SetSubItem(2, 0, "Caf\xE9 cr\xE8me");  // edited
    EXPECT_EQ(ApplyInListFilter(*m, cafe, FilterMode::Exact), 3u);
    m->SetImage(0, 1);  // no text changes
    EXPECT_EQ(ApplyInListFilter(*m, "cr\xC3\xA8me", FilterMode::Any), 1u);
    EXPECT_EQ(m->SelectedRows(), std::vector<int>({2}));
    m->ReverseItems();  // reordered: the match is now the first row
    EXPECT_EQ(ApplyInListFilter(*m, "cr\xC3\xA8me", FilterMode::Any), 1u);
    EXPECT_EQ(m->SelectedRows(), std::vector<int>({0}));
    m->RemoveRowAt(0);
    // Removing the first row leaves the two matching rows.
    EXPECT_EQ(ApplyInListFilter(*m, cafe, FilterMode::Exact), 2u);
    ResultRow r;
    r.subItems = {"d\xE9j\xE0 caf\xE9", "http://x.example/", "Lycos", "", ""};
    // An appended row holding the word must be seen by the next run: 2 becomes 3.
    m->AppendRow(std::move(r));
    EXPECT_EQ(ApplyInListFilter(*m, cafe, FilterMode::Exact), 3u);
    // An empty reset leaves nothing to match.
    m->ResetRows({});
    EXPECT_EQ(ApplyInListFilter(*m, cafe, FilterMode::Exact), 0u);
}

// The folds kept beside the list follow every change: after each step the filter selects
// exactly the rows a fresh comparison of the list's own texts finds.
TEST(ListtoolsFilterModel, FoldsFollowEveryChangeOfTheList) {
    auto m = WebList({"red car", "blue car", "Red bus", "car red", "green van"});
    // From here the model keeps folded texts beside its rows, which every step below must keep in
    // step.
    KeepFilterFolds(*m);
    auto add = [&](const std::string &t) {
        ResultRow r;
        r.subItems = {t, "http://" + t + ".example/", "Lycos", "desc " + t, ""};
        m->AppendRow(std::move(r));
    };
    // The steps run in order on one model, each starting from the list the previous one left:
    // append, sort, reverse, scattered and edge removals, insert, edit, move to top, whole
    // replacement and clear.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"nothing", [] {}},
        {"rows added", [&] { add("red van"); add("blue bus"); }},
        {"sorted", [&] { m->SortByColumn(1); }},
        {"reversed", [&] { m->ReverseItems(); }},
        {"scattered rows removed", [&] { m->RemoveRowList({0, 3, 5}); }},
        {"last row removed", [&] { m->RemoveRowAt(m->Count() - 1); }},
        {"first row removed", [&] { m->RemoveRowAt(0); }},
        {"row inserted at the top", [&] { ResultRow r; r.subItems = {"red top", "http://t/", "X", "", ""}; m->InsertRowAt(0, r); }},
        {"title edited", [&] { m->SetSubItem(1, kSite, "purple car"); }},
        {"moved to the top", [&] { m->SelectRow(2); MoveSelectedToTop(*m, false); }},
        {"more rows added", [&] { add("car red blue"); }},
        {"replaced at once", [&] { m->ShowRows({m->Row(1), m->Row(0)}); }},
        {"emptied and filled", [&] { m->Clear(); add("red new"); add("old car"); }},
    };
    const std::vector<std::pair<std::string, FilterMode>> filters = {
        {"red", FilterMode::All}, {"car red", FilterMode::All}, {"bus van", FilterMode::Any}, {"d c", FilterMode::Exact}};
    for (const auto &[name, step] : steps) {
        step();
        for (const auto &[text, mode] : filters) {
            ApplyInListFilter(*m, text, mode);
            // FilterMatches reads the rows' current texts directly, giving the selection the kept
            // folds must reproduce.
            const auto want = FilterMatches(m->Rows(), text, mode);
            EXPECT_EQ(m->SelectedRows(), std::vector<int>(want.begin(), want.end())) << name << " / " << text;
        }
    }
}
