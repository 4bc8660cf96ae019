/*
 * Manages four favorites lists (web, news, software and daily), each held in its own
 * ResultListModel and stored in a per-kind file inside a folder supplied by the host. The Host
 * callbacks supply messages, the folder, alerts, confirmation, copying, opening and detail
 * requests; each may be absent, and the code then falls back or skips that step. Load should run
 * first: a list whose file exists but cannot be read is locked, and a locked list is never saved,
 * so that file is not overwritten. Adding, removing and sorting each save the affected list at
 * once. FavoriteAddress picks the address column for each list and action and filters it before
 * Perform passes it to a host callback.
 */
#include "engines/vertical/Favorites.h"

#include "search/Export.h"
#include "toolkit/Misc.h"

#include <filesystem>

namespace qm {

namespace {

// An out-of-range index returns a reference to a function-local static empty string, so callers
// get a valid const reference without a temporary.
const std::string &Sub(const ResultRow &r, size_t i) {
    static const std::string empty;
    return i < r.subItems.size() ? r.subItems[i] : empty;
}

// FavoriteAddress reads sub-item 4 of daily rows as their address.
ResultListModel *CreateDailyFavorites(QObject *parent) {
    // Information, an untitled column, Source, Date, URL.
    auto *m = new ResultListModel({"Information", "", "Source", "Date", "URL"}, 4, 4, parent);
    return m;
}

// An empty address stays empty, and a non-empty one that IsSafeToOpen rejects also becomes empty.
// Callers therefore only need to test for empty.
std::string Safe(const std::string &address) { return !address.empty() && IsSafeToOpen(address) ? address : ""; }

}  // namespace

// A linear search comparing exactly with FavoritesListName, so "web" matches but "Web" does not.
// list is written only when a name matches.
bool FavoritesListByName(const std::string &name, FavoritesList &list) {
    for (int k = 0; k < kFavoritesLists; ++k)
        if (name == FavoritesListName(FavoritesList(k))) {
            list = FavoritesList(k);
            return true;
        }
    return false;
}

const char *FavoritesListName(FavoritesList list) {
    switch (list) {
    case FavoritesList::Web: return "web";
    case FavoritesList::News: return "news";
    case FavoritesList::Software: return "software";
    case FavoritesList::Daily: return "daily";
    }
    return "";
}

// Chooses the kind that LoadFavorites, SaveFavorites and FavoritesFileName use for each list's
// file. The news list is stored as Newsgroup records.
RecordKind FavoritesRecordKind(FavoritesList list) {
    switch (list) {
    case FavoritesList::Web: return RecordKind::Web;
    case FavoritesList::News: return RecordKind::Newsgroup;
    case FavoritesList::Software: return RecordKind::Software;
    case FavoritesList::Daily: return RecordKind::DailyNews;
    }
    return RecordKind::Web;
}

const char *FavoritesTitle(FavoritesList list) {
    switch (list) {
    case FavoritesList::Web: return "My Favorites : WEB sites";
    case FavoritesList::News: return "My Favorites : NEWS articles";
    case FavoritesList::Software: return "My Favorites : Software titles";
    case FavoritesList::Daily: return "My Favorites : daily news articles";
    }
    return "";
}

// Picks the address for a row from a column that depends on the list and the action. Actions not
// handled for a list leave the address empty, for example Download on a web list. For web, View
// reads only kLocation, while Open and Cut use row.Address(kUrl, kLocation). For software,
// Download and Visit are resolved by SoftwareActionAddress, which can route the request through a
// detail page.
FavoriteTarget FavoriteAddress(FavoritesList list, const ResultRow &row, FavoriteAction action) {
    FavoriteTarget t;
    switch (list) {
    case FavoritesList::Web:
        if (action == FavoriteAction::View)
            t.address = Sub(row, kLocation);
        else if (action == FavoriteAction::Open || action == FavoriteAction::Cut)
            t.address = row.Address(kUrl, kLocation);
        break;
    case FavoritesList::News:
        if (action == FavoriteAction::View || action == FavoriteAction::Open || action == FavoriteAction::Cut)
            t.address = Sub(row, kNewsAddress);
        break;
    case FavoritesList::Software:
        if (action == FavoriteAction::View || action == FavoriteAction::Cut) {
            t.address = Sub(row, kPrgUrl);
        } else if (action == FavoriteAction::Download || action == FavoriteAction::Visit) {
            t.detail = action == FavoriteAction::Download ? DetailAction::Download : DetailAction::Visit;
            const SoftwareActionTarget s = SoftwareActionAddress(row, t.detail);
            t.viaDetail = s.viaDetail;
            t.address = s.address;
        }
        break;
    case FavoritesList::Daily:
        if (action == FavoriteAction::View || action == FavoriteAction::Open || action == FavoriteAction::Cut)
            t.address = Sub(row, 4);
        break;
    }
    t.address = Safe(t.address);
    // When the address was rejected or missing, viaDetail is cleared, so Perform never sends an
    // empty detail request.
    if (t.address.empty()) t.viaDetail = false;
    return t;
}

// Creates the four models as children of this object, in the enum order that lists_ is indexed by.
// The count words are passed through Text, so they follow the host's message table.
Favorites::Favorites(Host host, QObject *parent) : QObject(parent), host_(std::move(host)) {
    auto *web = ResultListModel::CreateWebList(this);
    lists_ = {web, CreateNewsList(this), CreateSoftwareList(this), CreateDailyFavorites(this)};
    // The header words come from the message table; the empty newsgroup list says "Articles".
    auto words = [this](FavoritesList l, const char *one, const char *many) {
        List(l).SetCountWords(QString::fromStdString(Text(one)), QString::fromStdString(Text(many)));
    };
    words(FavoritesList::Web, "Site", "Sites");
    words(FavoritesList::News, "Article", "Articles");
    words(FavoritesList::Software, "software", "softwares");
    words(FavoritesList::Daily, "Information", "Information");
    List(FavoritesList::News).SetEmptyCountWord(QString::fromStdString(Text("Articles")));
}

// Without a message callback, the English text is returned unchanged.
std::string Favorites::Text(const char *english) const {
    return host_.message ? host_.message(english) : std::string(english);
}

// For each list, reads its file from the host's cache folder, using an empty folder string when no
// callback is set. A missing file gives an empty list and leaves that list's lock as it was. A
// file that exists but fails to load locks the list, raises an alert and makes the result false. A
// successful read unlocks the list. The model is reset in every case.
bool Favorites::Load() {
    const std::string folder = host_.cacheFolder ? host_.cacheFolder() : std::string();
    bool ok = true;
    for (int k = 0; k < kFavoritesLists; ++k) {
        const RecordKind kind = FavoritesRecordKind(FavoritesList(k));
        const std::string path = ListFilePath(folder, FavoritesFileName(kind));
        std::vector<ResultRow> rows;
        std::error_code ec;
        // Checked with an error_code before loading, so a filesystem error counts as "absent"
        // instead of throwing.
        const bool exists = std::filesystem::exists(path, ec);
        if (!LoadFavorites(folder, kind, rows)) {
            if (exists) {
                // Keep the user's file: nothing is written over it in this run.
                locked_[size_t(k)] = true;
                ok = false;
                if (host_.alert) host_.alert(Text("This favorites file cannot be read:") + " " + path);
            }
            rows.clear();
        } else {
            locked_[size_t(k)] = false;
        }
        lists_[size_t(k)]->ResetRows(std::move(rows));
    }
    return ok;
}

// A locked list returns false without touching its file.
bool Favorites::Save(FavoritesList list) {
    if (locked_[size_t(list)]) return false;
    const std::string folder = host_.cacheFolder ? host_.cacheFolder() : std::string();
    return SaveFavorites(folder, FavoritesRecordKind(list), List(list).Rows());
}

bool Favorites::Save() {
    bool ok = true;
    for (int k = 0; k < kFavoritesLists; ++k)
        if (!locked_[size_t(k)]) ok = Save(FavoritesList(k)) && ok;
    return ok;
}

// Copies rows in with checked cleared. For non-daily lists, it skips notice rows, meaning rows
// with an empty caption and no address in any of the address columns. Daily rows lose their
// caption and are appended as they are, while other rows are numbered by AppendRow. The updating
// flag brackets the batch. listChanged is emitted and the list saved once, and only if something
// was added. Returns the number added.
int Favorites::AddRows(FavoritesList list, const std::vector<ResultRow> &rows) {
    ResultListModel &m = List(list);
    m.SetUpdating(true);
    int added = 0;
    for (const ResultRow &r : rows) {
        // A notice ("Nothing found for ...") has neither number nor address: no title.
        if (list != FavoritesList::Daily && r.caption.empty() && r.Address(kUrl, kLocation).empty() &&
            Sub(r, kNewsAddress).empty() && Sub(r, kPrgUrl).empty())
            continue;
        ResultRow copy = r;
        copy.checked = false;
        if (list == FavoritesList::Daily) {
            copy.caption.clear();
            m.AppendRowAsIs(std::move(copy));
        } else {
            m.AppendRow(std::move(copy));  // numbered n + 1
        }
        ++added;
    }
    m.SetUpdating(false);
    if (added) {
        emit m.listChanged();
        Save(list);
    }
    return added;
}

int Favorites::AddSelection(FavoritesList list, const ResultListModel &from) {
    std::vector<ResultRow> rows;
    // Rows are collected in the order SelectedRows returns them.
    for (int r : from.SelectedRows()) rows.push_back(from.Row(r));
    return AddRows(list, rows);
}

bool Favorites::RemoveSelected(FavoritesList list) {
    ResultListModel &m = List(list);
    // When there is no confirm callback, the deletion goes ahead without asking.
    const bool removed = m.DeleteSelectedItems([this] { return !host_.confirm || host_.confirm(); });
    if (removed) {
        // Clearing the captions again keeps daily rows unnumbered after the deletion.
        if (list == FavoritesList::Daily)
            for (int i = 0; i < m.Count(); ++i) m.SetCaption(i, "");
        Save(list);
    }
    return removed;
}

void Favorites::ToggleAll(FavoritesList list) { List(list).ToggleSelectAll(); }

// An empty list returns without saving. Otherwise the rows are sorted as text, daily captions are
// cleared, and the new order is saved.
void Favorites::SortByColumn(FavoritesList list, int column) {
    ResultListModel &m = List(list);
    if (m.Count() == 0) return;
    m.SortByColumn(column, ResultListModel::SortMode::Text);
    if (list == FavoritesList::Daily)
        for (int i = 0; i < m.Count(); ++i) m.SetCaption(i, "");
    Save(list);
}

std::string Favorites::Header(FavoritesList list) const {
    return List(list).CountHeaderText().toStdString();
}

std::string Favorites::Hint(FavoritesList list) const {
    switch (list) {
    case FavoritesList::Web: return List(list).HintText(kDescription);
    case FavoritesList::News: return List(list).HintText(kNewsDescription);
    case FavoritesList::Software: return List(list).HintText(kPrgDescription);
    // Daily rows have no description column to show as a hint.
    case FavoritesList::Daily: return {};
    }
    return {};
}

std::string Favorites::Title(FavoritesList list) const { return Text(FavoritesTitle(list)); }

// Acts only on the first selected row, and returns false when nothing is selected or no usable
// address results. A detail-page target goes to requestDetail, Cut copies the address, and
// anything else opens it. Returns true even when the matching callback is missing.
bool Favorites::Perform(FavoritesList list, FavoriteAction action) {
    const ResultListModel &m = List(list);
    const int row = m.FirstSelectedRow();
    if (row < 0) return false;
    const FavoriteTarget t = FavoriteAddress(list, m.Row(row), action);
    if (t.address.empty()) return false;
    if (t.viaDetail) {
        if (host_.requestDetail) host_.requestDetail(t.address, t.detail);
    } else if (action == FavoriteAction::Cut) {
        if (host_.copy) host_.copy(t.address);
    } else if (host_.open) {
        host_.open(t.address);
    }
    return true;
}

}  // namespace qm
