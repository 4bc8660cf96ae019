/*
 * Holds one progress row per engine as a Qt table model, plus free functions that turn the model
 * into status-bar text. Reset builds the rows and starts the search's clock. Each report method
 * changes one row and, through Changed, emits dataChanged and statusChanged; some counter updates
 * emit nothing. The counting methods scan every row. SearchFailure sorts the failure reasons into
 * a cause. StatusText translates through a process-wide lookup and then fills in placeholders.
 */
#include "search/EngineStatusModel.h"

#include "net/HttpCli.h"

#include <QColor>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace qm {

// SearchStatusText compares SearchFailure's result with these by content, so a changed text must
// stay identical on both sides.
const char *const kNameNotResolved = "name not resolved";
const char *const kRefusedTlsProxy = "refused / TLS / proxy failed";
const char *const kBlockedOrUnreadable = "blocked or unreadable answers";

// Examples: HttpOk with status 200 gives an empty reason, and HttpOk with status 404 gives "HTTP
// 404". Unlisted codes fall back to HttpErrorText.
std::string FailureReason(int error, int status) {
    switch (error) {
    case HttpOk: return status == 200 ? std::string() : "HTTP " + std::to_string(status);
    case HttpTimedOut: return "time-out";
    case HttpConnectionRefused: return "refused";
    // SearchFailure matches "name not resolved", "refused", "TLS", "proxy failed" and the "HTTP "
    // prefix literally; renaming any of them changes how failures are classified.
    case HttpNameNotResolved: return "name not resolved";
    case HttpProxyFailed: return "proxy failed";
    case HttpTlsFailed: return "TLS";
    case HttpConnectionLost: return "connection lost";
    case HttpBadUrl: return "bad address";
    case HttpAborted: return "aborted";
    case HttpTooLarge: return "answer too large";
    case HttpIdleTimeout: return "time-out (no data)";
    default: return HttpErrorText(error);
    }
}

EngineStatusModel::EngineStatusModel(QObject *parent) : QAbstractTableModel(parent) {}

int EngineStatusModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count(); }

int EngineStatusModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString EngineStatusModel::StateText(const EngineStatus &s) {
    // Each state word goes through StatusText, so it is shown in the language that is set.
    auto shown = [](const char *english, std::initializer_list<std::string> args = {}) {
        return QString::fromStdString(StatusText(english, args));
    };
    switch (s.state) {
    case EngineState::Waiting: return shown("waiting");
    case EngineState::Fetching: return shown("page %1", {std::to_string(s.page)});
    case EngineState::Done: return shown("done");
    case EngineState::Failed: return shown("failed");
    case EngineState::Stopped: return shown("stopped");
    case EngineState::Off: return shown("off");
    }
    // Reached only for a value outside the enum; it shows as empty.
    return {};
}

QString EngineStatusModel::TimeText(int64_t ms) {
    if (ms < 0) return {};
    // Example: 1234 ms gives "1.2 s". A negative time gives an empty cell.
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

QVariant EngineStatusModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const EngineStatus &s = rows_[size_t(index.row())];
    // Any column answers StateRole with the state as an int.
    if (role == StateRole) return int(s.state);
    if (role == Qt::DecorationRole && index.column() == ColName) {
        // The icons are indexed by the state's enum value, so the enum order and kEngineStateCount
        // must stay in step.
        const QIcon &icon = icons_[size_t(s.state)];
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    if (role == Qt::ForegroundRole && s.state == EngineState::Off) return QColor(Qt::gray);  // greyed
    if (role == Qt::TextAlignmentRole && (index.column() == ColRows || index.column() == ColPages ||
                                          index.column() == ColTime))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The breakdown tooltip appears only when something was refused or merged.
    if (role == Qt::ToolTipRole && index.column() == ColRows && (s.duplicates || s.merged))
        return QStringLiteral("%1 added, %2 already listed, %3 counted on a listed site")
            .arg(s.rows)
            .arg(s.duplicates)
            .arg(s.merged);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case ColName: return QString::fromStdString(s.name);
    case ColState: return StateText(s);
    case ColRows: return s.state == EngineState::Off ? QVariant() : QVariant(s.rows);
    case ColPages: return s.state == EngineState::Off ? QVariant() : QVariant(s.pages);
    case ColTime:
        if (s.state == EngineState::Off || s.state == EngineState::Waiting) return {};
        // While a row runs (ms is -1), it shows the time since Started on the shared monotonic
        // clock.
        return TimeText(s.ms >= 0 ? s.ms : Now() - s.startMs);
    case ColReason:
        // Why it failed, and what follows from it ("resting until 14:20") when there is a note.
        return QString::fromStdString(s.reason.empty() ? s.note : s.note.empty() ? s.reason : s.reason + "; " + s.note);
    default: return {};
    }
}

QVariant EngineStatusModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles start in English and setHeaderData replaces them.
    return section >= 0 && section < ColumnCount ? titles_[size_t(section)] : QVariant();
}

bool EngineStatusModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return false;
    titles_[size_t(section)] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

int64_t EngineStatusModel::Now() {
    // One monotonic timer is started on first use and shared by every model, so all startMs values
    // and search start times come from the same clock.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void EngineStatusModel::Reset(const std::vector<std::pair<std::string, bool>> &engines) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(engines.size());
    for (const auto &[name, takesPart] : engines) {
        EngineStatus s;
        s.name = name;
        s.state = takesPart ? EngineState::Waiting : EngineState::Off;
        rows_.push_back(std::move(s));
    }
    startMs_ = Now();
    endMs_ = -1;
    ended_ = false;
    // This clears the previous search's end, so ElapsedMs counts live again from startMs_.
    end_ = SearchEnd::AllDone;
    endResetModel();
    emit statusChanged();
}

void EngineStatusModel::Clear() { Reset({}); }

EngineStatus *EngineStatusModel::RowAt(int row) {
    return row >= 0 && row < Count() ? &rows_[size_t(row)] : nullptr;
}

void EngineStatusModel::Changed(int row, int firstColumn, int lastColumn) {
    emit dataChanged(index(row, firstColumn), index(row, lastColumn));
    emit statusChanged();
}

// Started resets the page and the timer but not the counters, which come fresh only from Reset.
void EngineStatusModel::Started(int row) {
    EngineStatus *s = RowAt(row);
    if (!s) return;
    s->state = EngineState::Fetching;
    s->page = 1;
    s->startMs = Now();
    s->ms = -1;
    Changed(row);
}

void EngineStatusModel::Fetching(int row, int page) {
    EngineStatus *s = RowAt(row);
    // Reports for a row that is no longer fetching are ignored, so a late page report cannot undo
    // an end state.
    if (!s || s->state != EngineState::Fetching) return;
    s->page = page;
    Changed(row, ColState, ColState);
}

void EngineStatusModel::Received(int row, int64_t bytes) {
    if (EngineStatus *s = RowAt(row)) s->bytes += bytes;  // not shown: no signal for every piece
}

void EngineStatusModel::PageRead(int row) {
    EngineStatus *s = RowAt(row);
    if (!s) return;
    ++s->pages;
    // PageRead marks the row as answered, while readable is set by the later reports.
    s->answered = true;
    Changed(row, ColPages, ColPages);
}

void EngineStatusModel::PageReadable(int row) {
    if (EngineStatus *s = RowAt(row)) s->readable = true;
}

void EngineStatusModel::RowAdded(int row) {
    EngineStatus *s = RowAt(row);
    if (!s) return;
    ++s->rows;
    s->readable = true;  // also when the search ends before the page's end is judged
    Changed(row, ColRows, ColRows);
}

void EngineStatusModel::DuplicateRefused(int row) {
    if (EngineStatus *s = RowAt(row)) {
        // The counts change without a signal; they appear in the tooltip after the row's next
        // signalled change.
        ++s->duplicates;
        s->readable = true;
    }
}

void EngineStatusModel::MergedIntoListed(int row) {
    if (EngineStatus *s = RowAt(row)) {
        ++s->merged;
        s->readable = true;
    }
}

void EngineStatusModel::Done(int row, const std::string &note) {
    EngineStatus *s = RowAt(row);
    // A row that is off never changes state. ms is set only by the first end report, so a second
    // report keeps the first duration.
    if (!s || s->state == EngineState::Off) return;
    s->state = EngineState::Done;
    if (!note.empty()) s->note = note;
    if (s->ms < 0) s->ms = Now() - s->startMs;
    Changed(row);
}

void EngineStatusModel::Failed(int row, const std::string &reason) {
    EngineStatus *s = RowAt(row);
    if (!s || s->state == EngineState::Off) return;
    s->state = EngineState::Failed;
    // A failure replaces the reason but keeps any earlier note.
    s->reason = reason;
    if (s->ms < 0) s->ms = Now() - s->startMs;
    Changed(row);
}

void EngineStatusModel::Stopped(int row, const std::string &note) {
    EngineStatus *s = RowAt(row);
    if (!s || s->state == EngineState::Off) return;
    s->state = EngineState::Stopped;
    if (!note.empty()) s->note = note;
    if (s->ms < 0) s->ms = Now() - s->startMs;
    Changed(row);
}

// SetNote is the only report that also changes an off row, and NoneCouldRun reads that note.
void EngineStatusModel::SetNote(int row, const std::string &note) {
    EngineStatus *s = RowAt(row);
    if (!s) return;
    s->note = note;
    Changed(row, ColReason, ColReason);
}

int EngineStatusModel::Taking() const {
    int n = 0;
    // Each bool adds 0 or 1.
    for (const auto &s : rows_) n += s.state != EngineState::Off;
    return n;
}

int EngineStatusModel::Finished() const {
    int n = 0;
    for (const auto &s : rows_)
        n += s.state == EngineState::Done || s.state == EngineState::Failed || s.state == EngineState::Stopped;
    return n;
}

int EngineStatusModel::Answered() const {
    int n = 0;
    for (const auto &s : rows_) n += s.answered;
    return n;
}

int EngineStatusModel::TotalRows() const {
    int n = 0;
    for (const auto &s : rows_) n += s.rows;
    return n;
}

int EngineStatusModel::Readable() const {
    int n = 0;
    for (const auto &s : rows_) n += s.readable;
    return n;
}

bool EngineStatusModel::NoneReached() const { return Taking() > 0 && Readable() == 0; }

// True only when no engine takes part and at least one off row carries a note.
bool EngineStatusModel::NoneCouldRun() const {
    if (Taking() > 0) return false;
    for (const EngineStatus &s : Rows())
        if (s.state == EngineState::Off && !s.note.empty()) return true;
    return false;
}

void EngineStatusModel::SetEnd(SearchEnd end) {
    end_ = end;
    ended_ = true;
    endMs_ = Now();
    emit statusChanged();
}

// After SetEnd the time stays fixed at the end; before that it grows with the clock.
int64_t EngineStatusModel::ElapsedMs() const { return (ended_ && endMs_ >= 0 ? endMs_ : Now()) - startMs_; }

void EngineStatusModel::SetStateIcons(std::array<QIcon, kEngineStateCount> icons) {
    icons_ = std::move(icons);
    // Only the name column carries icons, and nothing is emitted for an empty model.
    if (Count() > 0) emit dataChanged(index(0, ColName), index(Count() - 1, ColName));
}

std::string SearchFailure(const EngineStatusModel &m) {
    if (m.Taking() == 0 || m.Readable() > 0) return {};
    int names = 0, connection = 0, answers = 0, failed = 0;
    std::string only;  // the reason, while every failed engine gave the same one
    for (const auto &s : m.Rows()) {
        if (s.state == EngineState::Off) continue;
        if (s.state != EngineState::Failed) {
            answers += s.answered;  // done without a readable page: its pages gave nothing
            continue;
        }
        // A sponsored engine's reason names its step first ("affiliate serve: refused").
        const size_t colon = s.reason.rfind(": ");
        // Only the text after the last ": " is kept; for example, "affiliate serve: refused"
        // becomes "refused".
        const std::string why = colon == std::string::npos ? s.reason : s.reason.substr(colon + 2);
        // Two failures with "refused" leave "refused". A different second reason gives "no engine
        // reached", which stays for the rest of the loop.
        only = failed++ == 0 || only == why ? why : std::string("no engine reached");
        if (why == "name not resolved") ++names;
        else if (why == "refused" || why == "TLS" || why == "proxy failed") ++connection;
        else if (s.answered || why.rfind("HTTP ", 0) == 0 || why == kUnreadableReason) ++answers;
    }
    // Example: three failed rows, all with "name not resolved", give kNameNotResolved. Two such
    // rows plus one "refused" give kRefusedTlsProxy instead.
    if (names > 0 && names == failed) return kNameNotResolved;
    if (connection > 0 && names + connection == failed) return kRefusedTlsProxy;
    // Any engine that answered or sent an HTTP status makes the cause a refusal, whatever the
    // other failures were.
    if (answers > 0) return kBlockedOrUnreadable;
    // only stays empty when no engine failed, for example when every engine ended done without a
    // readable page.
    return only.empty() ? std::string("no engine reached") : only;
}

namespace {
// The function-local static is built on first use, so a call to SetStatusWords before main cannot
// find it unconstructed.
StatusWords &Words() {
    static StatusWords words;
    return words;
}
}  // namespace

void SetStatusWords(StatusWords words) { Words() = std::move(words); }

std::string StatusText(const char *english, std::initializer_list<std::string> args) {
    // When no lookup is set, the English text is used.
    std::string text = Words() ? Words()(english) : std::string(english);
    // Placeholders are replaced in one pass, so a value holding "%2" stays as it is.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only %1 to %9 with a matching argument are replaced; "%3" with two arguments stays as it
        // is.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            size_t(text[i + 1] - '1') < args.size()) {
            out += *(args.begin() + (text[i + 1] - '1'));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string CountedWord(int n, const char *one, const char *many) {
    // Example: n 1 gives "1 site" and n 0 gives "0 sites". Only the word is translated, not the
    // number.
    return std::to_string(n) + " " + StatusText(n == 1 ? one : many);
}

std::string SearchStatusText(const EngineStatusModel &m, bool running, int sites) {
    if (running)
        return StatusText("Searching: %1 of %2 done, %3", {std::to_string(m.Finished()), CountedWord(m.Taking(), "engine", "engines"),
                                                          CountedWord(sites, "site", "sites")});
    if (m.Taking() == 0) {
        // Not the user's switches: every engine is off for one reason (the page's services no
        // longer exist), which is said instead.
        const std::string why = m.Count() > 0 ? m.At(0).note : std::string();
        const bool one = !why.empty() && std::all_of(m.Rows().begin(), m.Rows().end(),
                                                     [&why](const EngineStatus &s) { return s.note == why; });
        return one ? StatusText("No engine takes part: %1", {why})
                   : StatusText("No engine takes part: switch engines on in the options");
    }
    if (m.NoneReached()) {
        const std::string why = SearchFailure(m);
        if (why == kNameNotResolved) return StatusText("No engine could be reached: name not resolved, check the network connection");
        if (why == kRefusedTlsProxy) return StatusText("No engine could be reached: refused / TLS / proxy failed, check the proxy settings");
        if (why == kBlockedOrUnreadable) return StatusText("No engine gave a readable page: blocked or unreadable answers");
        return StatusText("No engine could be reached: check the connection or the proxy settings");
    }
    std::string text = StatusText("%1 from %2 in %3", {CountedWord(sites, "site", "sites"), CountedWord(m.Answered(), "engine", "engines"),
                                                       EngineStatusModel::TimeText(m.ElapsedMs()).toStdString()});
    // Closed and AllDone add nothing to the text.
    if (m.Ended()) {
        switch (m.End()) {
        case SearchEnd::Limit: text = StatusText("%1: result limit reached", {text}); break;
        case SearchEnd::Stopped: text = StatusText("Stopped: %1", {text}); break;
        case SearchEnd::Closed:
        case SearchEnd::AllDone: break;
        }
    }
    int failed = 0;
    for (const auto &s : m.Rows()) failed += s.state == EngineState::Failed;
    // Example: two failed engines give "..., 2 engines failed".
    if (failed > 0) text = StatusText("%1, %2 failed", {text, CountedWord(failed, "engine", "engines")});
    return text;
}

}  // namespace qm
