#pragma once
// The newsgroup article search and the software search as features: each owns its engine
// table, result list, the vertical search controller and its cache; the software search also
// owns the detail-page request (HTPCNM). No display: the pages and quillmar-cli drive them.
#include "engines/vertical/VerticalReaders.h"
#include "engines/vertical/VerticalSearch.h"
#include "engines/vertical/VerticalTables.h"
#include "engines/web/WebBotEngine.h"
#include "search/EngineRest.h"
#include "search/Export.h"
#include "search/ResultCache.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class Options;

inline constexpr const char *kNewsCacheFolder = "NEWSSearch";
inline constexpr const char *kNewsCacheExtension = ".newssearch";
inline constexpr const char *kSoftwareCacheFolder = "SoftSearch";
inline constexpr const char *kSoftwareCacheExtension = ".prgsearch";
inline constexpr const char *kNewsViewFile = "NewsView.htm";

// The options the newsgroup search reads ($NEWS_...).
struct NewsOptions {
    long maximum = 500;      // $NEWS_MaxResults
    int resultMode = 0;      // $NEWS_ResultMode: 0 in total, 1 per engine
    int cacheMode = 0;       // $NEWS_CacheMode: 0 always, 1 session, 2 never
    bool useDiskCache = true;  // $NEWS_UseDiskCache
    bool mute = false;         // $MuteWAV
    bool engineEnabled = true; // $NEWSEngine_GoogleNews
};
NewsOptions NewsOptionsFrom(const Options &o);

// What both features need from their surroundings.
struct VerticalHost : SearchHooks {
    HttpClientFactory makeClient;
    std::function<std::string()> dataRoot;
    std::function<bool()> mute;  // $MuteWAV
    // The live engines of the page's kind join its searches (the window and quillmar-cli).
    bool liveEngines = false;
};

// The live definitions of one kind (the live file's blocks saying "Kind = software", ...)
// joining a vertical search: read again from the data root's live file (else the bundled
// one) as each search starts, the remembered switches applied, blocked engines resting in
// the rest file the web page uses too.
class LiveKindEngines {
public:
    LiveKindEngines(DefinitionKind kind, const VerticalHost &host, VerticalSearchController &controller);
    ~LiveKindEngines();
    TemplateSearchController &Engines() { return *engines_; }
    const TemplateEngineTable &Table() const { return table_; }
    EngineRest &Rest() { return rest_; }
    // `only`, when given, names the engines (by table index) that take part, switched on or
    // off (quillmar-cli --engines); the others stay out.
    void Only(std::vector<int> only);

private:
    DefinitionKind kind_;
    QPointer<VerticalSearchController> controller_;
    std::function<std::string()> root_;
    TemplateEngineTable table_;
    EngineRest rest_;
    std::vector<int> only_;
    bool hasOnly_ = false;
    std::unique_ptr<TemplateSearchController> engines_;
};

// What the newsgroup page says when its one service, a placeholder, is routed nowhere.
inline constexpr const char *kNoNewsServiceText = "no public newsgroup search service";

// The English names of a list's columns after the count column, as made (before any
// language pass renames them): what engines defined by files fill by name.
std::vector<std::string> ColumnNames(const ResultListModel &list);

// The result lists: news (6 columns, identity Address), software (9 columns, identity Name).
ResultListModel *CreateNewsList(QObject *parent = nullptr);
ResultListModel *CreateSoftwareList(QObject *parent = nullptr);
// The in-list filter compares news rows on Title and Description, software rows on their
// first six columns (ResultListModel::FilterColumns).

class NewsSearch : public QObject {
    Q_OBJECT
public:
    NewsSearch(VerticalHost host, std::function<NewsOptions()> options, QObject *parent = nullptr);

    ResultListModel &List() { return *list_; }
    VerticalSearchController &Controller() { return *controller_; }
    NewsRestriction &Restriction() { return restriction_; }
    // The live engines of kind news (null unless the host asked for them).
    LiveKindEngines *Live() { return live_.get(); }

    void Press(const std::string &typed) { controller_->Press(typed); }
    void EnterPressed(const std::string &typed) { controller_->EnterPressed(typed); }
    void Close() { controller_->Close(); }

    SearchResultCache Cache() const;
    // Change or click of the query box: recall per cache mode, empty name deleted.
    SearchResultCache::Recall Recall(const std::string &boxText);

    // The export of this list (Address else Newsgroups, empty <$ENGINE_URL>).
    ExportSettings ExportSettingsFor() const;
    bool ExportPage(const std::string &path, const std::vector<bool> &selected = {}) const;
    std::string ViewFile() const;  // Cache/NewsView.htm

    // Addresses of the popup's actions for a row ("" when none).
    std::string ArticleAddress(int row) const;
    std::string BrowseAddress(int row) const;

private:
    VerticalHost host_;
    std::function<NewsOptions()> options_;
    std::vector<EngineDescriptor> table_;
    ResultListModel *list_;
    NewsRestriction restriction_;
    VerticalSearchController *controller_;
    std::unique_ptr<LiveKindEngines> live_;
};

// Pending actions of the detail page.
enum class DetailAction { ShowDetails = 0, Download = 1, Visit = 2, Opinions = 3 };

// Where "Download" (action Download) and "Vist the author's site" (action Visit) go on a
// software row. A C|NET row goes through its detail page (`viaDetail`, `address` the page);
// every other row opens directly: its URL to download, its HomePage to visit, and a row of an
// engine defined by file that names no home page visits its URL, the software's own page.
struct SoftwareActionTarget {
    std::string address;
    bool viaDetail = false;
};
SoftwareActionTarget SoftwareActionAddress(const ResultRow &row, DetailAction action);

class SoftwareSearch : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::string &address)> open;      // OpenInBrowser (download too)
        std::function<void(const std::string &text)> showDetails;   // the catalogue's hint memo
        std::function<void(bool enabled)> itemsEnabled;             // Download / Visit and their twins
    };
    SoftwareSearch(VerticalHost host, QObject *parent = nullptr);
    ~SoftwareSearch() override;

    ResultListModel &List() { return *list_; }
    VerticalSearchController &Controller() { return *controller_; }
    void SetMode(SearchMode mode);
    SearchMode Mode() const { return mode_; }
    // The live engines of kind software (null unless the host asked for them).
    LiveKindEngines *Live() { return live_.get(); }
    Actions &Act() { return actions_; }

    void Press(const std::string &typed) { controller_->Press(typed); }
    void EnterPressed(const std::string &typed) { controller_->EnterPressed(typed); }
    void Close() { controller_->Close(); }

    SearchResultCache Cache() const;
    SearchResultCache::Recall Recall(const std::string &boxText);

    // "Download" and "Vist the author's site" on a row (SoftwareActionAddress).
    void Download(int row);
    void Visit(int row);
    // Requests a detail page with a pending action (a running request is aborted).
    void RequestDetail(const std::string &address, DetailAction action);
    bool DetailBusy() const { return detailBusy_; }
    const SoftwareDetail &LastDetail() const { return lastDetail_; }

private:
    void DetailDone(int error);
    void Act(DetailAction action, const SoftwareDetail &d);
    void Open(const std::string &address, const char *missing);

    VerticalHost host_;
    std::vector<EngineDescriptor> table_;
    ResultListModel *list_;
    VerticalSearchController *controller_;
    SearchMode mode_ = SearchMode::All;
    Actions actions_;
    // HTPCNM: its own client, agent "Mozilla/3.0 (compatible)" and the accept list.
    std::unique_ptr<HttpClientPort> detail_;
    std::string detailBody_;
    DetailAction pending_ = DetailAction::ShowDetails;
    bool detailBusy_ = false;
    SoftwareDetail lastDetail_;
    std::unique_ptr<LiveKindEngines> live_;
};

}  // namespace qm
