/*
 * Builds the forum and MP3 kinds once each and turns a kind into a working search.
 * PlainVerticalSearch makes a result list from the kind's headers, count words and filter columns.
 * It then builds a VerticalSearchController whose per-slot callbacks look up the table row's
 * selector before calling the kind's host and readers. The file also lists the built-in rows of
 * the software, forum, MP3 and newsgroup searches for the engine list. It runs a one-off probe of
 * live engines against a throwaway list and controller.
 */
#include "engines/vertical/ForumMp3Search.h"

#include "toolkit/Misc.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

namespace qm {

const PlainVerticalKind &ForumKind() {
    // Built on first call and kept for the whole run. PlainVerticalSearch stores a reference to
    // this object in kind_, so it must outlive every search.
    static const PlainVerticalKind k = [] {
        PlainVerticalKind k;
        k.kind = SearchKind::Forum;
        k.table = BuildForumEngineTable;
        k.headers = {"Forum / List", "Type", "Source", "Description", "URL"};
        k.one = "Forum";
        k.many = "Forums";
        k.filterColumns = {kFrmName, kFrmType, kFrmSource, kFrmDescription};
        k.cacheFolder = kForumCacheFolder;
        k.cacheExtension = kForumCacheExtension;
        k.searchHost = ForumSearchHost;
        // Adapts the forum readers to the kind's three-argument signature by passing
        // DelphiForumHost() as their fourth argument. The MP3 readers already match and are
        // assigned directly.
        k.readers = [](int selector, std::string_view page, ReaderSink &sink) {
            RunForumReaders(selector, page, sink, DelphiForumHost());
        };
        k.keys = {"forum", "type", "source", "description", "url"};
        return k;
    }();
    return k;
}

const PlainVerticalKind &Mp3Kind() {
    static const PlainVerticalKind k = [] {
        PlainVerticalKind k;
        k.kind = SearchKind::Mp3;
        k.table = BuildMp3EngineTable;
        k.headers = {"Title", "Size", "Description", "Source", "URL"};
        k.one = "Title";
        k.many = "Titles";
        k.filterColumns = {kMp3Title, kMp3Size, kMp3Description, kMp3Source, kMp3Url};
        k.cacheFolder = kMp3CacheFolder;
        k.cacheExtension = kMp3CacheExtension;
        k.searchHost = Mp3HomeAddress;
        k.readers = RunMp3Readers;
        k.keys = {"title", "size", "description", "source", "url"};
        return k;
    }();
    return k;
}

// Each table row becomes one entry, with its index in `row`. Its switch is the given flag AND the
// row's default, so with newsEnabled false every news entry is off whatever its default. `retired`
// is judged from the row's search host: software asks by row index, forum and MP3 by the row's
// selector, and news uses one host for all rows.
std::vector<EngineListEntry> VerticalEngineEntries(bool newsEnabled) {
    std::vector<EngineListEntry> out;
    auto add = [&out](DefinitionKind kind, const std::vector<EngineDescriptor> &table,
                      const std::function<std::string(const EngineDescriptor &, int row)> &host, bool enabled) {
        for (size_t i = 0; i < table.size(); ++i) {
            EngineListEntry e;
            e.name = table[i].name;
            e.kind = kind;
            e.enabled = enabled && table[i].defaultEnabled;
            e.retired = IsRetiredAddress(host(table[i], int(i)));
            e.row = int(i);
            out.push_back(std::move(e));
        }
    };
    add(DefinitionKind::Software, BuildSoftwareEngineTable(),
        [](const EngineDescriptor &, int row) { return SoftwareSearchHost(row); }, true);
    add(DefinitionKind::Forum, ForumKind().table(),
        [](const EngineDescriptor &d, int) { return ForumKind().searchHost(d.selector); }, true);
    add(DefinitionKind::Mp3, Mp3Kind().table(),
        [](const EngineDescriptor &d, int) { return Mp3Kind().searchHost(d.selector); }, true);
    add(DefinitionKind::News, BuildNewsEngineTable(), [](const EngineDescriptor &, int) { return NewsSearchHost(); },
        newsEnabled);
    return out;
}

std::vector<EngineReport> ProbeLiveEngines(DefinitionKind kind, const VerticalHost &host, const std::vector<int> &only,
                                           const std::string &query) {
    // Chooses the list shape by kind; any kind other than Software, News or Mp3 gets the forum
    // headers. The unique_ptr keeps the list alive until after the probe block below has been torn
    // down.
    std::unique_ptr<ResultListModel> list(
        kind == DefinitionKind::Software ? CreateSoftwareList()
        : kind == DefinitionKind::News   ? CreateNewsList()
        : new ResultListModel((kind == DefinitionKind::Mp3 ? Mp3Kind() : ForumKind()).headers, kFrmUrl, kFrmUrl));
    // The probe controller gets an empty built-in table, so only the live engines take part.
    std::vector<EngineDescriptor> none;  // no built-in row
    VerticalKind k;
    k.columns = ColumnNames(*list);
    VerticalEnvironment env;
    env.makeClient = host.makeClient;
    env.settings = [] {
        VerticalSettings s;
        s.maximum = 10;  // per engine: one page is enough to tell
        s.resultMode = 1;
        s.mute = true;
        s.pushHistory = false;
        return s;
    };
    std::vector<EngineReport> reports;
    {
        VerticalSearchController probe(std::move(k), none, *list, env);
        VerticalHost liveHost = host;
        LiveKindEngines live(kind, liveHost, probe);
        std::vector<int> chosen = only;
        // An empty `only` means every index of the live table, e.g. a table of 3 gives {0, 1, 2}.
        if (chosen.empty())
            for (size_t i = 0; i < live.Table().Count(); ++i) chosen.push_back(int(i));
        live.Only(chosen);
        probe.Start(query);
        // The report is read as soon as Start returns; engines not enabled in it are dropped.
        for (const auto &r : live.Engines().Report())
            if (r.enabled) reports.push_back(r);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return reports;
}

PlainVerticalSearch::PlainVerticalSearch(const PlainVerticalKind &kind, VerticalHost host, QObject *parent)
    : QObject(parent), kind_(kind), host_(std::move(host)), table_(kind.table()) {
    list_ = new ResultListModel(kind_.headers, kFrmUrl, kFrmUrl, this);
    list_->SetCountWords(kind_.one, kind_.many);
    list_->SetFilterColumns(kind_.filterColumns);

    VerticalKind v;
    v.kind = kind_.kind;
    // A slot past the end of the table yields an empty host instead of indexing out of range.
    v.searchHost = [this](int slot) {
        return size_t(slot) < table_.size() ? kind_.searchHost(table_[size_t(slot)].selector) : std::string();
    };
    v.firstAddress = [](int, const EngineDescriptor &row, const std::string &query, std::string &expanded) {
        // The query is used as typed, so the expanded text is the query itself.
        expanded = query;
        return PlainFirstAddress(row, query);
    };
    v.readers = [this](int slot, std::string_view page, ReaderSink &sink) {
        if (size_t(slot) < table_.size()) kind_.readers(table_[size_t(slot)].selector, page, sink);
    };
    v.columns = ColumnNames(*list_);
    v.retiresPlaceholders = true;
    VerticalEnvironment env;
    static_cast<SearchHooks &>(env) = host_;
    env.makeClient = host_.makeClient;
    env.settings = [this] {
        VerticalSettings s;
        s.maximum = kForumMp3MaxRows + 1;  // the search ends once the list holds more than 500 rows
        s.resultMode = 0;
        s.mute = host_.mute && host_.mute();
        s.pushHistory = true;
        // One switch per table row, in table order, so slot i reads row i's default.
        for (const auto &row : table_) s.engineEnabled.push_back(row.defaultEnabled);
        return s;
    };
    // Forum and MP3 always write their cache at finish (third argument true).
    env.saveCache = [this](const std::string &query) { Cache().Write(list_->Rows(), query, true); };
    controller_ = new VerticalSearchController(std::move(v), table_, *list_, std::move(env), this);
    // Built after the controller because it installs itself as the controller's partner; skipped
    // when the host supplies no liveEngines.
    if (host_.liveEngines)
        live_ = std::make_unique<LiveKindEngines>(kind_.kind == SearchKind::Mp3 ? DefinitionKind::Mp3 : DefinitionKind::Forum,
                                                  host_, *controller_);
}

SearchResultCache PlainVerticalSearch::Cache() const {
    // Without a dataRoot the cache lives under "./Cache". Both forum and MP3 store their records
    // as the Web record kind.
    return SearchResultCache((host_.dataRoot ? host_.dataRoot() : std::string(".")) + "/Cache", kind_.cacheFolder,
                             kind_.cacheExtension, RecordKind::Web);
}

SearchResultCache::Recall PlainVerticalSearch::Recall(const std::string &boxText) {
    SearchResultCache::Hooks hooks;
    hooks.searching = [this] { return controller_->Running(); };
    hooks.endSearch = [this] { controller_->End(); };
    hooks.show = [this](std::vector<ResultRow> &&rows) { list_->ShowRows(std::move(rows)); };
    return Cache().OnQueryBoxChanged(boxText, CacheMode::Always, hooks);
}

std::string PlainVerticalSearch::RowAddress(int row) const {
    if (row < 0 || row >= list_->Count()) return {};
    const ResultRow &r = list_->Row(row);
    // Reads the kFrmUrl column, which both kinds use for the URL. A short row, an empty URL or one
    // that fails IsSafeToOpen all give "".
    const std::string a = kFrmUrl < r.subItems.size() ? r.subItems[kFrmUrl] : std::string();
    return !a.empty() && IsSafeToOpen(a) ? a : std::string();
}

}  // namespace qm
