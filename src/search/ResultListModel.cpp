/*
 * A table model of result rows for a view. Column 0 holds the caption (row number, check box,
 * image) and columns 1 onward hold the sub-items named by the headers. Each row's address is kept
 * in AddressIndex, a case-insensitive counted hash, so duplicate checks don't scan the rows. Every
 * path that adds, removes or edits rows or their address columns updates it. Appends can be paced:
 * rows that arrive soon after the last announcement are stored but hidden from rowCount until
 * Announce publishes them as one insert. For this reason, nearly every mutator calls Announce
 * first.
 */
#include "search/ResultListModel.h"
#include "toolkit/Outputs.h"
#include "search/SiteMerge.h"

#include <QCollator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/DisplayText.h"
#include "toolkit/Misc.h"

namespace qm {

namespace {

QString Shown(std::string_view bytes) { return DisplayText(bytes); }

// The stable order of `texts` by the platform's text comparison (that of
// QString::localeAwareCompare). Each text's collation key is made once, so the sort compares
// keys instead of collating both texts at every step; `before` decides first when given.
std::vector<int> LocaleOrder(const std::vector<QString> &texts, const std::function<int(int, int)> &before = {}) {
    QCollator collator;
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // `before` decides when it returns a non-zero value (negative puts a first). Zero falls
    // through to the text comparison.
    auto sortBy = [&](auto compare) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (before)
                if (int d = before(a, b)) return d < 0;
            return compare(size_t(a), size_t(b)) < 0;
        });
    };
    if (collator.locale().language() == QLocale::C) {
        // The C locale compares UTF-16 code units (its collation keys would not).
        sortBy([&](size_t a, size_t b) { return texts[a].compare(texts[b]); });
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const auto &t : texts) keys.push_back(collator.sortKey(t));
        sortBy([&](size_t a, size_t b) { return keys[a].compare(keys[b]); });
    }
    return order;
}

// C-style decimal conversion: leading blanks, optional sign, leading digits; 0 when none.
unsigned long LeadingNumber(const std::string &text) {
    // Example: "12abc" gives 12, and "abc" gives 0.
    long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<unsigned long>(v);
}

}  // namespace

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    // Only A to Z change. Bytes of 128 and up pass unchanged, so UTF-8 text is not altered.
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

ResultListModel::ResultListModel(std::vector<QString> headers, size_t urlColumn, size_t locationColumn,
                                 QObject *parent)
    : QAbstractTableModel(parent),
      headers_(std::move(headers)),
      urlColumn_(urlColumn),
      locationColumn_(locationColumn),
      selection_(this) {
    // Until SetCountWords is called, the count header uses the first header's word.
    if (!headers_.empty()) singular_ = headers_[0];
    // Single-shot: one firing publishes every row that is waiting.
    paceTimer_.setSingleShot(true);
    connect(&paceTimer_, &QTimer::timeout, this, &ResultListModel::Announce);
}

ResultListModel *ResultListModel::CreateWebList(QObject *parent) {
    return new ResultListModel({QStringLiteral("Site"), QStringLiteral("Location"), QStringLiteral("Source"),
                                QStringLiteral("Description"), QStringLiteral("URL")},
                               kUrl, kLocation, parent);
}

int ResultListModel::rowCount(const QModelIndex &parent) const {
    // Waiting rows are left out, so a view never sees a row before Announce has reported its
    // insertion.
    return parent.isValid() ? 0 : Count() - waiting_;
}

int ResultListModel::columnCount(const QModelIndex &parent) const {
    // There is one more column than headers: column 0 is the caption, and header i is shown in
    // column i + 1.
    return parent.isValid() ? 0 : int(headers_.size()) + 1;
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ResultRow &r = rows_[size_t(index.row())];
    const int col = index.column();
    // Columns beyond the row's sub-items read as an empty string. The static lets the lambda
    // return a reference in that case too.
    auto text = [&]() -> const std::string & {
        static const std::string empty;
        if (col == 0) return r.caption;
        size_t sub = size_t(col - 1);
        return sub < r.subItems.size() ? r.subItems[sub] : empty;
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Shown(text());
    case RawTextRole:
        return QByteArray(text().data(), qsizetype(text().size()));
    case ImageRole:
        return r.image;
    case AddressRole: {
        const auto &a = AddressOf(index.row());
        return QByteArray(a.data(), qsizetype(a.size()));
    }
    case Qt::CheckStateRole:
        if (col == 0 && checkBoxes_) return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        // The decorator is shared by all models. A negative image number shows no picture.
        if (col == 0 && r.image >= 0 && Decorator()) return Decorator()(r.image);
        return {};
    case Qt::TextAlignmentRole:
        // Only in five-header lists, the web list's shape, is the Source column centred. The
        // column is kSource + 1 because column 0 is the caption.
        if (col == int(kSource) + 1 && headers_.size() == 5) return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The caption column has no title, and section 1 shows the result count instead of
    // headers_[0].
    if (section == 0) return QString();
    if (section == 1) return CountHeaderText();
    if (section - 1 < int(headers_.size())) return headers_[size_t(section - 1)];
    return {};
}

bool ResultListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) {
    // Sections 0 and 1 are refused because their titles come from the caption and the count, not
    // from headers_.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 2 || section - 1 >= int(headers_.size()))
        return false;
    headers_[size_t(section - 1)] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 0 && checkBoxes_)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // cells are not editable by the user
}

bool ResultListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Announcing first lets edits reach rows that were waiting, which is why the bound is Count
    // and not rowCount.
    Announce();
    if (!index.isValid() || index.row() >= Count()) return false;
    if (role == ImageRole) {
        SetImage(index.row(), value.toInt());
        return true;
    }
    if (role == Qt::CheckStateRole && index.column() == 0 && checkBoxes_) {
        SetChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != RawTextRole && role != Qt::EditRole) return false;
    // RawTextRole stores the bytes as given; EditRole stores the text as UTF-8.
    QByteArray bytes = role == RawTextRole ? value.toByteArray() : value.toString().toUtf8();
    std::string s(bytes.constData(), size_t(bytes.size()));
    if (index.column() == 0)
        SetCaption(index.row(), std::move(s));
    else
        SetSubItem(index.row(), size_t(index.column() - 1), std::move(s));
    return true;
}

// ---- address index ----

namespace {

// Lower-cases the ASCII letters among 8 bytes at once; other bytes (UTF-8 included) stay.
inline uint64_t LowerWord(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    // For each byte with its high bit cleared, adding 0x3F sets bit 7 exactly when the byte is at
    // least 'A'. Adding 0x25 sets it exactly when the byte is above 'Z'. Neither sum passes 0xFF,
    // so no carry crosses into the next byte. Example: 'A' (0x41) gives 0x80 and 0x66, so it is
    // upper case and becomes 0x61. '[' (0x5B) gives 0x80 on both sums, so it stays.
    const uint64_t low7 = x & ~kHigh;
    const uint64_t atLeastA = low7 + kOnes * (0x80 - 'A');
    const uint64_t aboveZ = low7 + kOnes * (0x80 - 'Z' - 1);
    // The ~x term excludes bytes whose own high bit was set. Shifting 0x80 right by 2 gives 0x20,
    // the ASCII case bit.
    const uint64_t upper = atLeastA & ~aboveZ & ~x & kHigh;
    return x | (upper >> 2);
}

inline uint64_t Combine(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0x9FB21C651E98DF25ULL;
    return h ^ (h >> 29);
}

inline uint64_t Finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// `lowerKey` is lower-cased already.
bool EqualsIgnoringCase(std::string_view lowerKey, std::string_view text) {
    // Lengths must match before any byte is compared. The words of the text are lowered, while the
    // key is lowered already.
    if (lowerKey.size() != text.size()) return false;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t k, t;
        std::memcpy(&k, lowerKey.data() + i, 8);
        std::memcpy(&t, text.data() + i, 8);
        if (k != LowerWord(t)) return false;
    }
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != lowerKey[i]) return false;
    }
    return true;
}

}  // namespace

uint64_t AddressIndex::Hash(std::string_view address) {
    // The length seeds the hash because the tail word is padded with zero bytes. "ab" and "ab\0"
    // share their padded word but differ in length. LowerWord leaves zero bytes as zero.
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ address.size();
    size_t i = 0;
    for (; i + 8 <= address.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, address.data() + i, 8);
        h = Combine(h, LowerWord(w));
    }
    if (i < address.size()) {
        uint64_t w = 0;
        std::memcpy(&w, address.data() + i, address.size() - i);
        h = Combine(h, LowerWord(w));
    }
    return Finish(h);
}

uint32_t AddressIndex::Find(std::string_view address, uint64_t hash) const {
    // Linear probing starts from Home(hash), and an empty slot (tag 0) ends the search. That is
    // why Remove shifts slots back instead of leaving holes. The loop always ends because the
    // table is never more than half full. The tag filters slots cheaply before the full hash and
    // the text are compared. The result is a slot index, not an entry index.
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = Tag(hash);
    for (size_t i = Home(hash);; i = (i + 1) & mask) {
        const Slot &s = slots_[i];
        if (s.tag == 0) return kNone;
        if (s.tag == tag) {
            const Entry &e = entries_[s.entry];
            if (e.hash == hash && EqualsIgnoringCase(e.key, address)) return uint32_t(i);
        }
    }
}

void AddressIndex::Grow(size_t slotCount) {
    // `slotCount` must be a power of two for the mask. Entries stay where they are; only the slots
    // are placed again, using the stored hashes, so no key is hashed again.
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
        if (s.tag == 0) continue;
        size_t i = Home(entries_[s.entry].hash);
        while (slots_[i].tag != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void AddressIndex::Reserve(size_t count) {
    // Starts at 16 slots and doubles until there are at least twice `count`. Example: count 100
    // goes 16, 32, 64, 128, 256 and stops at 256. The table never shrinks here.
    size_t n = slots_.empty() ? 16 : slots_.size();
    while (n < 2 * count) n *= 2;
    if (n != slots_.size()) Grow(n);
    entries_.reserve(count);
}

void AddressIndex::Add(std::string_view address) {
    const uint64_t hash = Hash(address);
    // The index counts repeats: adding an address already present, even in a different case, only
    // raises its count.
    if (const uint32_t found = Find(address, hash); found != kNone) {
        ++entries_[slots_[found].entry].count;
        return;
    }
    // The table grows before inserting, so at least half the slots stay empty. Example: with 16
    // slots, the 8th distinct address fits (2 × 8 = 16), while the 9th gives 18 > 16 and the table
    // grows to 32.
    if (2 * (used_ + 1) > slots_.size()) Grow(slots_.empty() ? 16 : 2 * slots_.size());
    uint32_t entry;
    // Freed entries are reused, so the entry numbers held by other slots never move.
    if (!freeEntries_.empty()) {
        entry = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        entry = uint32_t(entries_.size());
        entries_.emplace_back();
    }
    Entry &e = entries_[entry];
    // The key is stored lower-cased, as EqualsIgnoringCase expects.
    e.key = AsciiLower(address);
    e.hash = hash;
    e.count = 1;
    const size_t mask = slots_.size() - 1;
    size_t i = Home(hash);
    while (slots_[i].tag != 0) i = (i + 1) & mask;
    slots_[i] = Slot{Tag(hash), entry};
    ++used_;
}

void AddressIndex::Remove(std::string_view address) {
    const uint32_t found = Find(address, Hash(address));
    if (found == kNone) return;
    Entry &e = entries_[slots_[found].entry];
    // While other rows share the address, only its count drops.
    if (--e.count > 0) return;
    std::string().swap(e.key);
    freeEntries_.push_back(slots_[found].entry);
    // Backward-shift deletion: pull later slots of the probe run into the hole, so that no
    // tombstones are left behind.
    const size_t mask = slots_.size() - 1;
    size_t hole = found;
    for (size_t j = (hole + 1) & mask; slots_[j].tag != 0; j = (j + 1) & mask) {
        const size_t home = Home(entries_[slots_[j].entry].hash);
        // The slot at j may fill the hole only if its home is not cyclically after the hole.
        // Example: with 16 slots, hole 5 and j 7: home 6 gives 1 < 2, so it stays, because at 5 it
        // would sit before its home. Home 4 gives 3 ≥ 2, so it moves to 5 and 7 becomes the hole.
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = Slot{};
    --used_;
}

void AddressIndex::Clear() {
    // Assigning empty containers releases their memory as well as their contents.
    slots_ = {};
    entries_ = {};
    freeEntries_ = {};
    used_ = 0;
}

const std::string &ResultListModel::AddressOf(int row) const {
    return rows_[size_t(row)].Address(urlColumn_, locationColumn_);
}

void ResultListModel::IndexAdd(const ResultRow &row) { addressIndex_.Add(row.Address(urlColumn_, locationColumn_)); }

void ResultListModel::IndexRemove(const ResultRow &row) {
    addressIndex_.Remove(row.Address(urlColumn_, locationColumn_));
}

bool ResultListModel::IsDuplicateUrl(std::string_view address) const { return addressIndex_.Contains(address); }

// ---- rows ----

void ResultListModel::NormaliseSubItems(ResultRow &row) const {
    // Short rows are padded to the header count, which lets SetSubItem index any header column.
    // Longer rows are kept as they are.
    if (row.subItems.size() < headers_.size()) row.subItems.resize(headers_.size());
}

void ResultListModel::HeaderMayHaveChanged(int oldCount) {
    // The count header's wording differs for 0, 1 and many. At two or more the number itself
    // changes, so the header is always refreshed.
    auto bucket = [](int n) { return n >= 2 ? 2 : n; };
    if (bucket(oldCount) != bucket(Count()) || Count() >= 2) emit headerDataChanged(Qt::Horizontal, 1, 1);
    if (!updating_) emit listChanged();
}

void ResultListModel::AppendRow(ResultRow row) {
    // The number counts waiting rows too, since they are already in rows_.
    row.caption = std::to_string(rows_.size() + 1);
    AppendRowAsIs(std::move(row));
}

void ResultListModel::AppendRowAsIs(ResultRow row) {
    NormaliseSubItems(row);
    // A paced row arriving within kPaceMs of the last announcement is indexed and stored but kept
    // hidden, and the timer is set for the rest of the interval (at least 1 ms). Because the row
    // is indexed at once, duplicate checks see it before a view does.
    if (paced_ && rowCount() > 0 && sinceAnnounced_.isValid() && sinceAnnounced_.elapsed() < kPaceMs) {
        IndexAdd(row);
        rows_.push_back(std::move(row));
        ++waiting_;
        if (!paceTimer_.isActive()) paceTimer_.start(int(std::max<qint64>(1, kPaceMs - sinceAnnounced_.elapsed())));
        return;
    }
    // Waiting rows are published first so this insert stays at the end, right after them.
    Announce();
    const int old = Count();
    beginInsertRows({}, old, old);
    IndexAdd(row);
    rows_.push_back(std::move(row));
    endInsertRows();
    if (paced_) sinceAnnounced_.start();
    HeaderMayHaveChanged(old);
}

void ResultListModel::Announce() {
    paceTimer_.stop();
    if (waiting_ == 0) return;
    // Waiting rows are always the last waiting_ rows, so they go out as one range. Example: Count
    // 10 with 3 waiting inserts rows 7 to 9. waiting_ is zeroed before endInsertRows so that
    // rowCount already includes them.
    const int first = Count() - waiting_;
    beginInsertRows({}, first, Count() - 1);
    waiting_ = 0;
    endInsertRows();
    sinceAnnounced_.start();
    HeaderMayHaveChanged(first);
}

void ResultListModel::SetPaced(bool paced) {
    // Turning pacing off publishes what waits. The invalidated timer makes the next paced append
    // show at once.
    if (!paced) Announce();
    paced_ = paced;
    sinceAnnounced_.invalidate();
}

void ResultListModel::InsertRowAt(int pos, ResultRow row) {
    Announce();
    // Out-of-range positions are clamped: -3 inserts at the front, past the end appends. Captions
    // are not renumbered.
    pos = std::clamp(pos, 0, Count());
    NormaliseSubItems(row);
    const int old = Count();
    beginInsertRows({}, pos, pos);
    IndexAdd(row);
    rows_.insert(rows_.begin() + pos, std::move(row));
    endInsertRows();
    HeaderMayHaveChanged(old);
}

void ResultListModel::RemoveRowAt(int row) {
    Announce();
    if (row < 0 || row >= Count()) return;
    const int old = Count();
    beginRemoveRows({}, row, row);
    IndexRemove(rows_[size_t(row)]);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    HeaderMayHaveChanged(old);
}

void ResultListModel::RemoveRowList(std::vector<int> rowList) {
    Announce();
    // Rows out of range are ignored, duplicates count once.
    const size_t old = rows_.size();
    // Flags make each row count once however often it is listed.
    std::vector<char> doomed(old, 0);
    bool any = false;
    for (int r : rowList)
        if (r >= 0 && size_t(r) < old) {
            doomed[size_t(r)] = 1;
            any = true;
        }
    if (!any) return;
    // One pass and one layout change, however scattered the rows: the kept rows move up in
    // place, the persistent indexes (selection, current row, the view's) follow them and those
    // of removed rows become invalid. One removal per run of rows would cost the vector, the
    // selection and an attached view a pass each, quadratic in the list.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // newPos maps each old row to its new row, or to -1 when the row is removed.
    std::vector<int> newPos(old, -1);
    size_t kept = 0;
    for (size_t r = 0; r < old; ++r) {
        if (doomed[r]) {
            IndexRemove(rows_[r]);
            continue;
        }
        newPos[r] = int(kept);
        if (kept != r) rows_[kept] = std::move(rows_[r]);
        ++kept;
    }
    rows_.erase(rows_.begin() + ptrdiff_t(kept), rows_.end());
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const auto &i : from) {
        // Persistent indexes outside the old range, and those of removed rows, become invalid.
        const int moved = i.row() >= 0 && size_t(i.row()) < old ? newPos[size_t(i.row())] : -1;
        to.append(moved < 0 ? QModelIndex() : index(moved, i.column()));
    }
    changePersistentIndexList(from, to);
    // Listeners receive the whole map, with -1 for removed rows.
    emit rowsPermuted(newPos);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    HeaderMayHaveChanged(int(old));
}

void ResultListModel::Clear() {
    const int old = Count();
    paceTimer_.stop();
    beginResetModel();
    // Waiting rows are dropped inside the reset, so no later Announce reports them.
    waiting_ = 0;
    rows_.clear();
    addressIndex_.Clear();
    endResetModel();
    HeaderMayHaveChanged(old);
}

void ResultListModel::ResetRows(std::vector<ResultRow> rows) {
    const int old = Count();
    paceTimer_.stop();
    beginResetModel();
    waiting_ = 0;
    rows_ = std::move(rows);
    addressIndex_.Clear();
    // Reserving first avoids growing once per row. Rows sharing an address raise its count instead
    // of taking new slots.
    addressIndex_.Reserve(rows_.size());
    for (auto &r : rows_) {
        NormaliseSubItems(r);
        IndexAdd(r);
    }
    endResetModel();
    HeaderMayHaveChanged(old);
}

void ResultListModel::ShowRows(std::vector<ResultRow> rows) {
    // updating_ silences listChanged inside ResetRows, so exactly one listChanged is emitted.
    SetUpdating(true);
    ResetRows(std::move(rows));
    SetUpdating(false);
    emit listChanged();
}

void ResultListModel::SetSubItem(int row, size_t subItem, std::string value) {
    Announce();
    // Bounds are checked against the headers; NormaliseSubItems keeps every row at least that
    // long.
    if (row < 0 || row >= Count() || subItem >= headers_.size()) return;
    ResultRow &r = rows_[size_t(row)];
    const bool affectsAddress = subItem == urlColumn_ || subItem == locationColumn_;
    // The address is removed under its old text and added under its new one. Remove hashes the
    // current text, so the order around the assignment matters.
    if (affectsAddress) IndexRemove(r);
    r.subItems[subItem] = std::move(value);
    if (affectsAddress) IndexAdd(r);
    auto i = index(row, int(subItem) + 1);
    emit dataChanged(i, i);
    if (!updating_) emit listChanged();
}

void ResultListModel::SetImage(int row, int image) {
    Announce();
    if (row < 0 || row >= Count()) return;
    rows_[size_t(row)].image = image;
    auto i = index(row, 0);
    emit dataChanged(i, i, {Qt::DecorationRole, ImageRole});
}

void ResultListModel::SetCaption(int row, std::string caption) {
    Announce();
    if (row < 0 || row >= Count()) return;
    rows_[size_t(row)].caption = std::move(caption);
    auto i = index(row, 0);
    emit dataChanged(i, i);
}

// ---- verification marks ----

ResultListModel::ImageDecorator &ResultListModel::Decorator() {
    // One decorator serves every model in the process.
    static ImageDecorator decorator;
    return decorator;
}

void ResultListModel::SetImageDecorator(ImageDecorator decorator) { Decorator() = std::move(decorator); }

void ResultListModel::SetCheckBoxesShown(bool shown) {
    Announce();
    if (checkBoxes_ == shown) return;
    checkBoxes_ = shown;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
}

void ResultListModel::SetChecked(int row, bool checked) {
    Announce();
    if (row < 0 || row >= Count() || rows_[size_t(row)].checked == checked) return;
    rows_[size_t(row)].checked = checked;
    auto i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

// ---- list operations ----

void ResultListModel::RenumberItems() {
    Announce();
    // Captions become the row positions again, from "1"; only column 0 is reported as changed.
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i].caption = std::to_string(i + 1);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(Count() - 1, 0));
}

void ResultListModel::Reorder(const std::vector<int> &order) {
    Announce();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order[n] is the old row placed at n, and it must name each row once. Example: order {2,0,1}
    // gives newPos {1,2,0}.
    std::vector<int> newPos(order.size());
    std::vector<ResultRow> sorted;
    sorted.reserve(rows_.size());
    for (size_t n = 0; n < order.size(); ++n) {
        newPos[size_t(order[n])] = int(n);
        sorted.push_back(std::move(rows_[size_t(order[n])]));
    }
    rows_ = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const auto &i : from) to.append(index(newPos[size_t(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit rowsPermuted(newPos);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::SortByColumn(int column, SortMode mode) {
    Announce();
    if (rows_.empty()) return;
    // Each row's key is made once (the caption it would carry in a list view sorting by
    // captions); the rows are renumbered afterwards.
    std::vector<QString> keys;
    keys.reserve(rows_.size());
    for (const auto &r : rows_) {
        std::string key;
        if (column <= 0)
            key = mode == SortMode::Text ? std::to_string(r.image) : r.caption;
        else if (size_t(column - 1) < r.subItems.size())
            key = r.subItems[size_t(column - 1)];
        // Numeric keys are the low 32 bits zero-padded to 16 digits, so comparing text gives
        // numeric order. Example: 9 becomes "0000000000000009", which sorts before
        // "0000000000000010".
        if (mode == SortMode::Numeric) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%016lu", LeadingNumber(key) & 0xffffffffUL);
            key = buf;
        }
        keys.push_back(Shown(key));
    }
    // The sort is stable: rows with equal keys keep their current order.
    const std::vector<int> order = LocaleOrder(keys);
    Reorder(order);
    RenumberItems();
}

void ResultListModel::SortByEngineCount(size_t sourceSubItem) {
    Announce();
    if (rows_.empty()) return;
    std::vector<int> counts;
    std::vector<QString> names;
    counts.reserve(rows_.size());
    names.reserve(rows_.size());
    for (const auto &r : rows_) {
        const std::string source = sourceSubItem < r.subItems.size() ? r.subItems[sourceSubItem] : std::string();
        counts.push_back(SourceEngineCount(source));
        names.push_back(Shown(SourceEngineName(source)));
    }
    // Most engines first, then by name.
    const std::vector<int> order =
        LocaleOrder(names, [&](int a, int b) { return counts[size_t(b)] - counts[size_t(a)]; });
    Reorder(order);
    RenumberItems();
}

void ResultListModel::ReverseItems() {
    Announce();
    std::vector<int> order(rows_.size());
    // Reversing keeps the captions, so the numbers then run backwards.
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(order.size() - 1 - i);
    Reorder(order);
}

// Returns the first exact, case-sensitive match, or -1. Rows shorter than subItem are skipped.
int ResultListModel::FindItem(std::string_view text, size_t subItem, bool byCaption) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto &r = rows_[i];
        if (byCaption) {
            if (r.caption == text) return int(i);
        } else if (subItem < r.subItems.size() && r.subItems[subItem] == text) {
            return int(i);
        }
    }
    return -1;
}

void ResultListModel::ToggleSelectAll() {
    Announce();
    const bool wasUpdating = updating_;
    updating_ = true;
    const int selected = int(SelectedRows().size());
    if (!ToggleSelectsAll(selected, Count())) {
        selection_.clearSelection();
        selection_.clearCurrentIndex();
    } else if (Count() > 0) {
        // Selects the whole rectangle of rows and columns, caption column included.
        QItemSelection all(index(0, 0), index(Count() - 1, columnCount() - 1));
        selection_.select(all, QItemSelectionModel::Select);
    }
    updating_ = wasUpdating;
}

bool ResultListModel::DeleteSelectedItems(const std::function<bool()> &confirm) {
    Announce();
    auto rows = SelectedRows();
    if (rows.empty()) return false;
    if (confirm && !confirm()) return false;
    // Every selected row goes: the selection need not follow them through the removal.
    selection_.clearSelection();
    RemoveRowList(rows);
    RenumberItems();
    return true;
}

// ---- selection ----

std::vector<int> ResultListModel::SelectedRows() const {
    // Ranges may repeat a row, one range per column for example. Sorting and unique give each row
    // once, in ascending order.
    std::vector<int> out;
    for (const auto &range : selection_.selection())
        for (int r = range.top(); r <= range.bottom(); ++r) out.push_back(r);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int ResultListModel::FirstSelectedRow() const {
    int first = -1;
    for (const auto &range : selection_.selection())
        if (first < 0 || range.top() < first) first = range.top();
    return first;
}

void ResultListModel::SelectRow(int row, bool selected) {
    Announce();
    if (row < 0 || row >= Count()) return;
    selection_.select(index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                         QItemSelectionModel::Rows);
}

void ResultListModel::ClearSelection() { selection_.clearSelection(); }

// ---- page texts ----

int ResultListModel::ResultCount() const {
    // The "Nothing found for" notice (no number, no address) is not a result.
    const int n = Count();
    // A lone row with neither a number nor an address is the "nothing found" notice, which the
    // cache also refuses to keep.
    return n == 1 && rows_[0].caption.empty() && AddressOf(0).empty() ? 0 : n;
}

QString ResultListModel::CountHeaderText() const {
    const int n = ResultCount();
    // Example: 5 gives "5 " plus the plural word. With no empty word set, 0 shows the singular
    // word alone.
    if (n >= 2) return QString::number(n) + QLatin1Char(' ') + plural_;
    if (n == 1) return QStringLiteral("1 ") + singular_;
    return emptyWord_.isEmpty() ? singular_ : emptyWord_;
}

void ResultListModel::SetCountWords(QString singular, QString plural) {
    singular_ = std::move(singular);
    plural_ = std::move(plural);
    emit headerDataChanged(Qt::Horizontal, 1, 1);
}

void ResultListModel::SetEmptyCountWord(QString word) {
    emptyWord_ = std::move(word);
    emit headerDataChanged(Qt::Horizontal, 1, 1);
}

std::string ResultListModel::HintText(size_t descriptionColumn) const {
    int r = FirstSelectedRow();
    if (r < 0 || descriptionColumn >= rows_[size_t(r)].subItems.size()) return {};
    return rows_[size_t(r)].subItems[descriptionColumn];
}

std::string ResultListModel::SelectedAddress() const {
    int r = FirstSelectedRow();
    return r < 0 ? std::string() : AddressOf(r);
}

bool ResultListModel::CutSelectedToClipboard() const {
    int r = FirstSelectedRow();
    if (r < 0) return false;
    // Copies the first selected row's address as displayed text; the row itself stays in the list.
    WriteClipboard(Shown(AddressOf(r)).toStdString());
    return true;
}

}  // namespace qm
