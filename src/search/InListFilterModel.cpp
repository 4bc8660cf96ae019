#include "search/InListFilterModel.h"

#include "search/ResultListModel.h"

#include <QItemSelection>

namespace qm {

namespace {

// The list's sub-items in the form the filter compares, kept beside the list (a child
// object of the model) so that typing in the filter box converts and folds each sub-item
// once, not on every keystroke. Rows added, removed, reordered or edited are folded or moved
// as the list changes (a search adds its rows one by one, a sort or a deletion reorders them),
// so the first keystroke after a change finds them ready; only a list replaced at once (a
// cache loaded) is folded again by the next run of the filter.
class FoldedRows : public QObject {
public:
    static constexpr const char *kName = "qm-filter-folded-rows";

    explicit FoldedRows(ResultListModel &model) : QObject(&model), model_(model) {
        setObjectName(kName);
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            if (!valid_) return;
            if (size_t(first) > folded_.size()) return Drop();
            folded_.insert(folded_.begin() + first, size_t(last - first + 1), {});
            Fold(first, last);
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            if (!valid_) return;
            if (size_t(last) >= folded_.size()) return Drop();
            folded_.erase(folded_.begin() + first, folded_.begin() + last + 1);
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this, [this] { Drop(); });
        // An empty list (a new search) is folded already.
        connect(&model, &QAbstractItemModel::modelReset, this, [this] {
            folded_.clear();
            valid_ = model_.Count() == 0;
        });
        connect(&model, &ResultListModel::rowsPermuted, this, [this](const std::vector<int> &newPos) {
            if (!valid_ || newPos.size() != folded_.size()) return Drop();
            std::vector<std::vector<std::string>> moved(size_t(model_.Count()));
            for (size_t old = 0; old < newPos.size(); ++old)
                if (newPos[old] >= 0) moved[size_t(newPos[old])] = std::move(folded_[old]);
            folded_ = std::move(moved);
            permuted_ = true;
        });
        // A layout change the list did not describe (rowsPermuted) drops the folds.
        connect(&model, &QAbstractItemModel::layoutChanged, this, [this] {
            if (!permuted_) Drop();
            permuted_ = false;
        });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    // Icons and check marks change no text; column 0 (the number) is not compared.
                    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole)) return;
                    if (!valid_ || to.column() < 1) return;
                    if (!from.isValid() || !to.isValid()) return Drop();
                    if (size_t(to.row()) >= folded_.size()) return Drop();
                    Fold(from.row(), to.row());
                });
    }

    static FoldedRows &Of(ResultListModel &model) {
        auto *found = model.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly);
        return found ? *static_cast<FoldedRows *>(found) : *new FoldedRows(model);
    }

    const std::vector<std::vector<std::string>> &Rows() {
        if (!valid_) {
            folded_.assign(size_t(model_.Count()), {});
            if (!folded_.empty()) Fold(0, model_.Count() - 1);
            valid_ = true;
        }
        return folded_;
    }

private:
    void Drop() {
        valid_ = false;
        folded_.clear();
    }

    void Fold(int first, int last) {
        const auto &rows = model_.Rows();
        const auto &only = model_.FilterColumns();
        for (int i = first; i <= last; ++i) {
            const auto &sub = rows[size_t(i)].subItems;
            auto &out = folded_[size_t(i)];
            out.clear();
            if (only.empty()) {
                for (const auto &text : sub) out.push_back(FoldForFilter(text));
            } else {
                for (size_t k : only)
                    if (k < sub.size()) out.push_back(FoldForFilter(sub[k]));
            }
        }
    }

    ResultListModel &model_;
    bool valid_ = false;
    bool permuted_ = false;
    std::vector<std::vector<std::string>> folded_;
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

void KeepFilterFolds(ResultListModel &model) { FoldedRows::Of(model).Rows(); }

size_t ApplyInListFilter(ResultListModel &model, std::string_view text, FilterMode mode) {
    std::vector<size_t> matches;
    if (!text.empty() && model.Count() > 0) {
        const InListFilter filter(text, mode);
        const auto &rows = FoldedRows::Of(model).Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (filter.MatchesFolded(rows[i])) matches.push_back(i);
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
