/*
 * Builds the newsgroup and software searches on VerticalSearchController, plus LiveKindEngines,
 * which attaches a TemplateSearchController of user-defined engines as that controller's partner.
 * Each search constructor makes its result list and fills a VerticalKind with host, first-address,
 * reader and engine-factory callbacks. It also fills a VerticalEnvironment whose settings and
 * cache-save callbacks read options at call time, then builds the controller. For some rows the
 * software search fetches a detail page with its own HTTP client, disabling the action items until
 * DetailDone re-enables them. The row-address helpers return "" for anything not openable.
 */
#include "engines/vertical/VerticalFeatures.h"

#include "search/EngineStatusModel.h"
#include "settings/Opt.h"
#include "toolkit/Misc.h"
#include "engines/web/EngineList.h"

#include <algorithm>

#include <QTimer>

namespace qm {

namespace {

// Returns a static empty string for a missing column, so callers can bind a const reference
// without a dangling temporary.
const std::string &Sub(const ResultRow &r, size_t i) {
    static const std::string empty;
    return i < r.subItems.size() ? r.subItems[i] : empty;
}

// Every address these lists open came from a remote page.
bool Openable(const std::string &address) { return !address.empty() && IsSafeToOpen(address); }

}  // namespace

NewsOptions NewsOptionsFrom(const Options &o) {
    NewsOptions n;
    n.maximum = o.news.maxResults;
    // Any stored mode other than 1 becomes 0.
    n.resultMode = o.news.resultMode == 1 ? 1 : 0;
    n.cacheMode = o.news.cacheMode;
    n.useDiskCache = o.news.useDiskCache;
    n.mute = o.muteWav;
    n.engineEnabled = o.newsEngineEnabled(kNewsEngineName);
    return n;
}

std::vector<std::string> ColumnNames(const ResultListModel &list) {
    std::vector<std::string> names;
    for (const QString &h : list.Headers()) names.push_back(h.toStdString());
    return names;
}

ResultListModel *CreateNewsList(QObject *parent) {
    auto *m = new ResultListModel({"Title", "Newsgroups", "Source", "Description", "Address"}, kNewsAddress,
                                  kNewsAddress, parent);
    m->SetCountWords("Article", "Articles");
    // The in-list filter compares only title and description, although the list has five columns.
    m->SetFilterColumns({kNewsTitle, kNewsDescription});
    return m;
}

ResultListModel *CreateSoftwareList(QObject *parent) {
    auto *m = new ResultListModel(
        {"Name", "Type", "Size", "Comments", "Source", "Description", "URL", "HomePage"}, kPrgName, kPrgName, parent);
    m->SetCountWords("software", "softwares");
    m->SetFilterColumns({kPrgName, kPrgType, kPrgSize, kPrgComments, kPrgSource, kPrgDescription});
    return m;
}

// ---------------------------------------------------------------- live engines of a kind

LiveKindEngines::LiveKindEngines(DefinitionKind kind, const VerticalHost &host, VerticalSearchController &controller)
    : kind_(kind), controller_(&controller), root_(host.dataRoot), rest_(RestFile(host.dataRoot ? host.dataRoot() : std::string("."))) {
    // The reload callback clears the table and loads this kind's live definitions from the data
    // root. It then applies the switches file and reloads the rest file. Once Only has been
    // called, a definition is included only if its index is listed: with only {0, 2} and four
    // definitions, rows 0 and 2 are included and 1 and 3 are not. The same callback goes to
    // TemplateSearchController, so the restriction is reapplied on each of its reloads.
    auto reload = [this](TemplateEngineTable &table) {
        const std::string root = root_ ? root_() : std::string(".");
        table.Clear();
        LoadLiveEngines(table, root, kind_);
        DefinitionSwitches(SwitchesFile(root)).ApplyTo(table);
        rest_.Load();
        if (hasOnly_)
            for (size_t i = 0; i < table.Count(); ++i)
                table.Definitions()[i].included = std::find(only_.begin(), only_.end(), int(i)) != only_.end();
    };
    reload(table_);
    engines_ = std::make_unique<TemplateSearchController>(table_, host.makeClient, reload);
    engines_->SetOrigin("live");
    engines_->SetRest(&rest_);
    // Becomes the vertical controller's partner. The destructor clears the partner only while it
    // is still this object's engines, so another partner set later is left in place.
    controller.SetPartner(engines_.get());
}

LiveKindEngines::~LiveKindEngines() {
    if (controller_ && controller_->Partner() == engines_.get()) controller_->SetPartner(nullptr);
}

// Only records the indices; the inclusion flags are set by the reload callback, not here. Each
// in-range index clears that engine's entry in the rest file, and out-of-range or negative indices
// are skipped.
void LiveKindEngines::Only(std::vector<int> only) {
    only_ = std::move(only);
    hasOnly_ = true;
    for (int i : only_)
        if (i >= 0 && size_t(i) < table_.Count()) rest_.Clear(table_.Definitions()[size_t(i)].engineName);
}

// ---------------------------------------------------------------- newsgroups

NewsSearch::NewsSearch(VerticalHost host, std::function<NewsOptions()> options, QObject *parent)
    : QObject(parent), host_(std::move(host)), options_(std::move(options)), table_(BuildNewsEngineTable()),
      list_(CreateNewsList(this)) {
    VerticalKind kind;
    kind.kind = SearchKind::News;
    kind.searchHost = [](int) { return NewsSearchHost(); };
    // restriction_ is read through `this` at each call, so a change takes effect on the next
    // search.
    kind.firstAddress = [this](int, const EngineDescriptor &row, const std::string &query, std::string &expanded) {
        return NewsFirstAddress(row, query, restriction_, &expanded);
    };
    kind.readers = [](int, std::string_view page, ReaderSink &sink) {
        RunVerticalReaders(VerticalEngine::News, page, sink);
    };
    kind.create = [](VerticalSearchController &c, int slot, const EngineDescriptor &row, bool enabled,
                     const std::string &query) -> TVerticalEngine * {
        return new TNewsEngine(c, slot, row, enabled, query);
    };
    kind.columns = ColumnNames(*list_);
    kind.retiresPlaceholders = true;
    kind.retiredNote = kNoNewsServiceText;
    VerticalEnvironment env;
    static_cast<SearchHooks &>(env) = host_;
    env.makeClient = host_.makeClient;
    // Options are fetched on every settings call, so a change in the options applies to the next
    // search without rebuilding.
    env.settings = [this] {
        const NewsOptions o = options_ ? options_() : NewsOptions{};
        VerticalSettings s;
        s.maximum = o.maximum;
        s.resultMode = o.resultMode;
        s.mute = o.mute;
        // History is pushed unless cacheMode is 2. The single engine row gets the one news switch.
        s.pushHistory = o.cacheMode != 2;
        s.engineEnabled = {o.engineEnabled};
        return s;
    };
    env.saveCache = [this](const std::string &query) {
        const NewsOptions o = options_ ? options_() : NewsOptions{};
        // Passes useDiskCache as the last argument of Write, where the forum, MP3 and software
        // searches pass true.
        Cache().Write(list_->Rows(), query, o.useDiskCache);
    };
    controller_ = new VerticalSearchController(std::move(kind), table_, *list_, std::move(env), this);
    if (host_.liveEngines) live_ = std::make_unique<LiveKindEngines>(DefinitionKind::News, host_, *controller_);
}

SearchResultCache NewsSearch::Cache() const {
    return SearchResultCache((host_.dataRoot ? host_.dataRoot() : std::string(".")) + "/Cache", kNewsCacheFolder,
                             kNewsCacheExtension, RecordKind::Newsgroup);
}

SearchResultCache::Recall NewsSearch::Recall(const std::string &boxText) {
    // Options are read once per recall and captured by value. A running search is ended for a
    // cached query only when the disk cache is on.
    const NewsOptions o = options_ ? options_() : NewsOptions{};
    SearchResultCache::Hooks hooks;
    hooks.searching = [this] { return controller_->Running(); };
    hooks.endSearch = [this, o] {
        if (o.useDiskCache) controller_->End();
    };
    hooks.show = [this](std::vector<ResultRow> &&rows) { list_->ShowRows(std::move(rows)); };
    return Cache().OnQueryBoxChanged(boxText, CacheModeFromInt(o.cacheMode), hooks);
}

ExportSettings NewsSearch::ExportSettingsFor() const {
    // Starts from the web export settings, then drops their engine list and points the URL column
    // at the article address and the location column at the newsgroups.
    ExportSettings s = WebExportSettings(host_.dataRoot ? host_.dataRoot() : std::string("."));
    s.engines.clear();
    s.keepEngineUrlWhenUnknown = false;  // "<$ENGINE_URL>" is left empty
    s.urlColumn = kNewsAddress;
    s.locationColumn = kNewsGroups;
    s.templates.end = "</table></body></html>";
    return s;
}

bool NewsSearch::ExportPage(const std::string &path, const std::vector<bool> &selected) const {
    return ExportResultPage(list_->Rows(), path, selected, ExportSettingsFor());
}

std::string NewsSearch::ViewFile() const {
    return (host_.dataRoot ? host_.dataRoot() : std::string(".")) + "/Cache/" + kNewsViewFile;
}

std::string NewsSearch::ArticleAddress(int row) const {
    if (row < 0 || row >= list_->Count()) return {};
    const std::string &a = Sub(list_->Row(row), kNewsAddress);
    return Openable(a) ? a : std::string();
}

std::string NewsSearch::BrowseAddress(int row) const {
    if (row < 0 || row >= list_->Count()) return {};
    // A row with no newsgroup gives "". Otherwise the built browse address must still pass
    // Openable.
    const std::string &group = Sub(list_->Row(row), kNewsGroups);
    if (group.empty()) return {};
    const std::string a = NewsGroupBrowseAddress(group);
    return Openable(a) ? a : std::string();
}

// ---------------------------------------------------------------- software

SoftwareSearch::SoftwareSearch(VerticalHost host, QObject *parent)
    : QObject(parent), host_(std::move(host)), table_(BuildSoftwareEngineTable()), list_(CreateSoftwareList(this)) {
    VerticalKind kind;
    kind.kind = SearchKind::Software;
    kind.searchHost = [](int slot) { return SoftwareSearchHost(slot); };
    kind.firstAddress = [](int, const EngineDescriptor &row, const std::string &query, std::string &expanded) {
        return SoftwareFirstAddress(row, query, &expanded);
    };
    kind.readers = [this](int slot, std::string_view page, ReaderSink &sink) {
        // Selector 0 reads with the first software reader and 1 with the second. Any other
        // selector, or a slot past the table (-1), reads with none. The caption passed to the
        // readers comes from the host's message table.
        const int selector = size_t(slot) < table_.size() ? table_[size_t(slot)].selector : -1;
        RunVerticalReaders(selector == 0 ? VerticalEngine::Cnet : selector == 1 ? VerticalEngine::TuCows
                                                                                : VerticalEngine::None,
                           page, sink, SearchText(host_, kRatedCaption));
    };
    kind.create = [](VerticalSearchController &c, int slot, const EngineDescriptor &row, bool enabled,
                     const std::string &query) -> TVerticalEngine * {
        return new TPrgEngine(c, slot, row, enabled, query);
    };
    kind.columns = ColumnNames(*list_);
    kind.retiresPlaceholders = true;
    VerticalEnvironment env;
    static_cast<SearchHooks &>(env) = host_;
    env.makeClient = host_.makeClient;
    env.settings = [this] {
        VerticalSettings s;
        s.noLimit = true;  // the software search has no result limit
        s.mute = host_.mute && host_.mute();
        s.pushHistory = true;
        return s;
    };
    env.saveCache = [this](const std::string &query) { Cache().Write(list_->Rows(), query, true); };
    controller_ = new VerticalSearchController(std::move(kind), table_, *list_, std::move(env), this);
    if (host_.liveEngines) live_ = std::make_unique<LiveKindEngines>(DefinitionKind::Software, host_, *controller_);
}

SoftwareSearch::~SoftwareSearch() {
    // Callbacks are cleared before aborting, so no completion reaches this object while it is
    // being destroyed.
    if (detail_) {
        detail_->onData = nullptr;
        detail_->onDone = nullptr;
        if (detail_->Busy()) detail_->Abort();
    }
}

void SoftwareSearch::SetMode(SearchMode mode) {
    mode_ = mode;
    SetSoftwareSearchMode(table_, mode);
}

SearchResultCache SoftwareSearch::Cache() const {
    return SearchResultCache((host_.dataRoot ? host_.dataRoot() : std::string(".")) + "/Cache",
                             kSoftwareCacheFolder, kSoftwareCacheExtension, RecordKind::Software);
}

SearchResultCache::Recall SoftwareSearch::Recall(const std::string &boxText) {
    SearchResultCache::Hooks hooks;
    hooks.searching = [this] { return controller_->Running(); };
    hooks.endSearch = [this] { controller_->End(); };
    hooks.show = [this](std::vector<ResultRow> &&rows) { list_->ShowRows(std::move(rows)); };
    return Cache().OnQueryBoxChanged(boxText, CacheMode::Always, hooks);
}

// An empty or unsafe address alerts with the translated `missing` text instead of opening. The
// open call is skipped when no open action is set.
void SoftwareSearch::Open(const std::string &address, const char *missing) {
    if (Openable(address)) {
        if (actions_.open) actions_.open(address);
    } else if (host_.alert) {
        host_.alert(SearchText(host_, missing));
    }
}

// When Source matches the detail-page source, ignoring case, every action goes through the row's
// URL as a detail page. Otherwise Visit takes HomePage and falls back to URL unless Source is the
// second named source; any other action takes URL. Example: that second source with an empty
// HomePage gives an empty Visit address, and Open then alerts.
SoftwareActionTarget SoftwareActionAddress(const ResultRow &row, DetailAction action) {
    SoftwareActionTarget t;
    const std::string &source = Sub(row, kPrgSource);
    if (SameTextNoCase(source, "C|NET")) {
        t.viaDetail = true;
        t.address = Sub(row, kPrgUrl);
    } else if (action == DetailAction::Visit) {
        t.address = Sub(row, kPrgHomePage);
        if (t.address.empty() && !SameTextNoCase(source, "TuCows")) t.address = Sub(row, kPrgUrl);
    } else {
        t.address = Sub(row, kPrgUrl);
    }
    return t;
}

void SoftwareSearch::Download(int row) {
    // Rows out of range are ignored without an alert, as in Visit.
    if (row < 0 || row >= list_->Count()) return;
    const SoftwareActionTarget t = SoftwareActionAddress(list_->Row(row), DetailAction::Download);
    if (t.viaDetail)
        RequestDetail(t.address, DetailAction::Download);
    else
        Open(t.address, "The address of this download cannot be opened");
}

void SoftwareSearch::Visit(int row) {
    if (row < 0 || row >= list_->Count()) return;
    const SoftwareActionTarget t = SoftwareActionAddress(list_->Row(row), DetailAction::Visit);
    if (t.viaDetail)
        RequestDetail(t.address, DetailAction::Visit);
    else
        Open(t.address, "The page of this software names no author's site");
}

void SoftwareSearch::RequestDetail(const std::string &address, DetailAction action) {
    // A new request drops the previous one: its client is retired and freed once the loop
    // has delivered whatever it still had posted.
    if (detail_) {
        detail_->onData = nullptr;
        detail_->onDone = nullptr;
        if (detail_->Busy()) detail_->Abort();
        // The old client is moved into a shared_ptr held only by a zero-delay timer lambda. It is
        // freed when that lambda is destroyed, after the event loop has run it.
        std::shared_ptr<HttpClientPort> old(std::move(detail_));
        QTimer::singleShot(0, this, [old] {});
    }
    // The action and an empty body are set and the items disabled before any failure path. If
    // there is no client or the address is unsafe, DetailDone(-1) runs at once with detail_ null.
    pending_ = action;
    detailBody_.clear();
    if (actions_.itemsEnabled) actions_.itemsEnabled(false);
    detail_ = host_.makeClient ? host_.makeClient() : nullptr;
    if (!detail_ || !IsSafeToOpen(address)) {
        detail_.reset();
        DetailDone(-1);
        return;
    }
    detailBusy_ = true;
    detail_->onData = [this](std::string_view bytes) { detailBody_.append(bytes); };
    detail_->onDone = [this](int error) { DetailDone(error); };
    detail_->SetUrl(address);
    detail_->GetAsync();
}

void SoftwareSearch::DetailDone(int error) {
    detailBusy_ = false;
    SoftwareDetail d;
    // Success needs no client error, a live client and an HTTP 200 status; only then is a
    // non-empty page parsed, against the first software host.
    const bool ok = error == 0 && detail_ && detail_->ResponseStatus() == 200;
    std::string page = std::move(detailBody_);
    detailBody_.clear();
    if (ok && !page.empty()) d = ReadSoftwareDetailPage(page, SoftwareSearchHost(0));
    lastDetail_ = d;
    // A failure with a client alerts with FailureReason, e.g. error 0 with status 404. With no
    // client (error -1), Act runs with an empty detail, so Open gives the missing-link alert. A
    // 200 with an empty body reaches neither branch and only re-enables the items.
    if (!ok && detail_) {
        // Say what went wrong with the page, not that the page lacks the link.
        const std::string why = FailureReason(error, detail_->ResponseStatus());
        if (host_.alert) host_.alert(SearchText(host_, "The page of this software could not be fetched:") + " " + why);
    } else if (error != 0 || !page.empty()) {
        Act(pending_, d);  // no request could be made, or the page was read
    }
    // Whatever happened, the items come back.
    if (actions_.itemsEnabled) actions_.itemsEnabled(true);
}

void SoftwareSearch::Act(DetailAction action, const SoftwareDetail &d) {
    // ShowDetails passes the description even when empty. Opinions shows the same alert whether
    // the page does not mention opinions or gives no opinions link.
    switch (action) {
    case DetailAction::ShowDetails:
        if (actions_.showDetails) actions_.showDetails(d.description);
        break;
    case DetailAction::Download:
        Open(d.download, "The page of this software gives no download link");
        break;
    case DetailAction::Visit:
        Open(d.author, "The page of this software names no author's site");
        break;
    case DetailAction::Opinions:
        if (!d.mentionsOpinions)
            Open({}, "There is no user opinions for this software");
        else
            Open(d.opinions, "There is no user opinions for this software");
        break;
    }
}

}  // namespace qm
