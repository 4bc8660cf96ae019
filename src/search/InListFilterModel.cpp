#include "search/InListFilterModel.h"

#include "search/ResultListModel.h"

#include <QItemSelection>

#include <algorithm>
#include <string>
#include <string_view>

namespace qm {

namespace {

// The list's sub-items in the form the filter compares, kept beside the list (a child
// object of the model) so that typing in the filter box converts and folds each sub-item
// once, not on every keystroke. Rows added, removed, reordered or edited are folded or moved
// as the list changes (a search adds its rows one by one, a sort or a deletion reorders them),
// so the first keystroke after a change finds them ready; only a list replaced at once (a
// cache loaded) is folded again by the next run of the filter.
// Every row's sub-items in the compared form, one after another in list order: row r's texts
// are spans[rowFirst[r]] up to spans[rowFirst[r + 1]], each a piece of arena. Kept in list
// order, so a run of the filter reads them front to back.
struct Folds {
    struct Span {
        size_t at;
        uint32_t size;
    };
    std::string arena;
    std::vector<Span> spans;
    std::vector<uint32_t> rowFirst{0};

    size_t RowCount() const { return rowFirst.size() - 1; }
    void Clear() { *this = Folds(); }
    void Add(std::string_view folded) {
        spans.push_back({arena.size(), uint32_t(folded.size())});
        arena += folded;
    }
    void EndRow() { rowFirst.push_back(uint32_t(spans.size())); }
    void Truncate(size_t rows) {
        rowFirst.resize(rows + 1);
        spans.resize(rowFirst.back());
    }
    // The rows in the order oldAt gives (oldAt[new] = old row).
    Folds Reordered(const std::vector<int> &oldAt) const {
        Folds out;
        out.arena.reserve(arena.size());
        out.spans.reserve(spans.size());
        out.rowFirst.reserve(oldAt.size() + 1);
        for (int old : oldAt) {
            for (uint32_t k = rowFirst[size_t(old)]; k < rowFirst[size_t(old) + 1]; ++k)
                out.Add(std::string_view(arena).substr(spans[k].at, spans[k].size));
            out.EndRow();
        }
        return out;
    }
};

class FoldedRows : public QObject {
public:
    static constexpr const char *kName = "qm-filter-folded-rows";

    explicit FoldedRows(ResultListModel &model) : QObject(&model), model_(model) {
        setObjectName(kName);
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            if (!valid_) return;
            if (size_t(first) != folds_.RowCount()) return Drop();  // only rows added at the end are followed
            for (int i = first; i <= last; ++i) AppendFolded(i);
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            if (!valid_) return;
            if (size_t(last) + 1 != folds_.RowCount()) return Drop();  // only the last rows are cut off
            folds_.Truncate(size_t(first));
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this, [this] { Drop(); });
        // An empty list (a new search) is folded already.
        connect(&model, &QAbstractItemModel::modelReset, this, [this] {
            folds_.Clear();
            valid_ = model_.Count() == 0;
        });
        connect(&model, &ResultListModel::rowsPermuted, this, [this](const std::vector<int> &newPos) {
            if (!valid_ || newPos.size() != folds_.RowCount()) return Drop();
            std::vector<int> oldAt(size_t(model_.Count()), -1);
            for (size_t old = 0; old < newPos.size(); ++old)
                if (newPos[old] >= 0) oldAt[size_t(newPos[old])] = int(old);
            if (std::find(oldAt.begin(), oldAt.end(), -1) != oldAt.end()) return Drop();
            folds_ = folds_.Reordered(oldAt);
            permuted_ = true;
        });
        // A layout change the list did not describe (rowsPermuted) drops the folds.
        connect(&model, &QAbstractItemModel::layoutChanged, this, [this] {
            if (!permuted_) Drop();
            permuted_ = false;
        });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &to, const QList<int> &roles) {
                    // Icons and check marks change no text; column 0 (the number) is not compared.
                    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole)) return;
                    // Edited texts are rare: the list is folded again at the next run.
                    if (to.column() >= 1) Drop();
                });
    }

    static FoldedRows &Of(ResultListModel &model) {
        auto *found = model.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly);
        return found ? *static_cast<FoldedRows *>(found) : *new FoldedRows(model);
    }

    // Brings the folds up to date.
    void Refresh() {
        if (valid_) return;
        folds_.Clear();
        for (int i = 0; i < model_.Count(); ++i) AppendFolded(i);
        valid_ = true;
    }

    // The matching rows, ascending.
    std::vector<size_t> Matches(const InListFilter &filter) {
        Refresh();
        std::vector<size_t> out;
        std::vector<std::string_view> texts;
        for (size_t r = 0; r < folds_.RowCount(); ++r) {
            texts.clear();
            for (uint32_t k = folds_.rowFirst[r]; k < folds_.rowFirst[r + 1]; ++k)
                texts.push_back(std::string_view(folds_.arena).substr(folds_.spans[k].at, folds_.spans[k].size));
            if (filter.MatchesFolded(texts.data(), texts.size())) out.push_back(r);
        }
        return out;
    }

private:
    void Drop() {
        valid_ = false;
        folds_.Clear();
    }

    void AppendFolded(int row) {
        const auto &sub = model_.Row(row).subItems;
        const auto &only = model_.FilterColumns();
        if (only.empty()) {
            for (const auto &text : sub) folds_.Add(FoldForFilter(text));
        } else {
            for (size_t k : only)
                if (k < sub.size()) folds_.Add(FoldForFilter(sub[k]));
        }
        folds_.EndRow();
    }

    ResultListModel &model_;
    bool valid_ = false;
    bool permuted_ = false;
    Folds folds_;
};

}  // namespace

void SelectRowsAtOnce(ResultListModel &model, const std::vector<size_t> &rows) {
    QItemSelection selection;
    const int lastColumn = model.columnCount() - 1;
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.append(QItemSelectionRange(model.index(int(rows[i]), 0), model.index(int(rows[j]), lastColumn)));
        i = j + 1;
    }
    // The ranges already span whole rows: the Rows flag would merge them one by one.
    // Clearing first keeps the change notice cheap: comparing an old and a new selection of
    // many scattered ranges costs the product of their sizes.
    model.ClearSelection();
    if (!selection.isEmpty()) model.Selection()->select(selection, QItemSelectionModel::Select);
}

void KeepFilterFolds(ResultListModel &model) { FoldedRows::Of(model).Refresh(); }

size_t ApplyInListFilter(ResultListModel &model, std::string_view text, FilterMode mode) {
    std::vector<size_t> matches;
    if (!text.empty() && model.Count() > 0) {
        matches = FoldedRows::Of(model).Matches(InListFilter(text, mode));
    }
    SelectRowsAtOnce(model, matches);
    return matches.size();
}

MoveToTopResult MoveSelectedToTop(ResultListModel &model, bool verifying) {
    if (verifying) return MoveToTopResult::Beep;
    std::vector<int> selected = model.SelectedRows();
    if (model.Count() == 0 || selected.empty()) return MoveToTopResult::Nothing;
    const bool wasUpdating = model.Updating();
    model.SetUpdating(true);
    model.ClearSelection();
    std::vector<size_t> marked(selected.begin(), selected.end());
    std::vector<size_t> order = MoveToTopOrder(size_t(model.Count()), marked);
    model.ApplyOrder(std::vector<int>(order.begin(), order.end()));
    std::vector<size_t> top(selected.size());
    for (size_t i = 0; i < top.size(); ++i) top[i] = i;
    SelectRowsAtOnce(model, top);
    model.SetUpdating(wasUpdating);
    return MoveToTopResult::Moved;
}

}  // namespace qm
