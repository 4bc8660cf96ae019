/*
 * Builds the program's folder layout from a root, maps the side bar's sixteen rows to pages, help
 * panels and names, and drives the window's periodic tick. SideBarEntries is the single table
 * behind PageAtSideBar, SideBarPositionOf, PageName and StartPage, so its order is the order of
 * rows on the side bar. ShellModel::Tick runs once per timer step: it pumps pending work, updates
 * the activity gauge, starts the configuration download once on the third tick and after that runs
 * the banner step while configuration is applied.
 */
#include "app/ShellModel.h"

#include <algorithm>

namespace qm {

// Joins the title pieces into one string that ends in a space.
std::string AppTitle() {
    return std::string("Quillmar") + " " + "v" + "1" + ".22 ";
}

// Trailing slashes are removed but a lone "/" is kept, so "/opt/q//" gives CacheDir
// "/opt/q/Cache". Every cache folder is derived from CacheDir, not from root.
ProgramDirs ProgramDirs::FromRoot(std::string root, std::string tempDir, std::string exePath) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    ProgramDirs d;
    d.ProgramDir = root;
    d.CacheDir = root + "/Cache";
    d.OptionsDir = root + "/Options";
    d.WebCacheDir = d.CacheDir + "/WEBSearch";
    d.NewsCacheDir = d.CacheDir + "/NEWSSearch";
    d.WhoisCacheDir = d.CacheDir + "/WHOSearch";
    d.CatalogueCacheDir = d.CacheDir + "/Software";
    d.SoftwareCacheDir = d.CacheDir + "/SoftSearch";
    d.DailyNewsCacheDir = d.CacheDir + "/DailyNews";
    d.ForumCacheDir = d.CacheDir + "/ForumSearch";
    d.Mp3CacheDir = d.CacheDir + "/MP3Search";
    d.FrontPagePicture = root + "/GFX/FrontPage.gif";
    d.StartSound = root + "/Sounds/Start.wav";
    d.StopSound = root + "/Sounds/Stop.wav";
    d.TempDir = std::move(tempDir);
    d.ExePath = std::move(exePath);
    return d;
}

// CacheDir is listed ahead of the folders inside it, so creating the list in order makes each
// parent before its children.
std::vector<std::string> ProgramDirs::FoldersToCreate() const {
    return {CacheDir,         OptionsDir,        WebCacheDir,   NewsCacheDir,
            WhoisCacheDir,    CatalogueCacheDir, SoftwareCacheDir, DailyNewsCacheDir,
            ForumCacheDir,    Mp3CacheDir};
}

// Separator rows have an empty caption and key and PageId::None. Positions count separators, so
// Smart is 0, Web is 2, Road is 11 and Domain is 15.
const std::array<SideBarEntry, kSideBarCount> &SideBarEntries() {
    static const std::array<SideBarEntry, kSideBarCount> entries = {{
        {"Smart search", "$BT_SMART", PageId::Smart},
        {"", "", PageId::None},
        {"Web Search", "$BT_FIND_WEB", PageId::Web},
        {"News Search", "$BT_FIND_NEWS", PageId::News},
        {"Software Finder", "$BT_FIND_WARE", PageId::Software},
        {"Forum finder", "$MNU_EXTRA_FORUM", PageId::Forum},
        {"MP3 Finder", "$MNU_EXTRA_MP3", PageId::Mp3},
        {"", "", PageId::None},
        {"Daily News", "$BT_EXTRA_DNC", PageId::DailyNews},
        {"Units", "$BT_UNITS", PageId::Units},
        {"Currencies", "$BT_CURRENCY", PageId::Currency},
        {"Road Planner", "$MNU_EXTRA_ROAD", PageId::Road},
        {"", "", PageId::None},
        {"C|NET Catalogue", "$BT_FIND_CNET", PageId::Catalogue},
        {"Internet Kit", "$BT_EXTRA_NETKIT", PageId::NetKit},
        {"Domain Name", "$BT_EXTRA_WHOIS", PageId::Domain},
    }};
    return entries;
}

// Out-of-range positions and separator rows both give PageId::None.
PageId PageAtSideBar(int position) {
    if (position < 0 || position >= kSideBarCount) return PageId::None;
    return SideBarEntries()[static_cast<size_t>(position)].page;
}

int SideBarPositionOf(PageId page) {
    // Rejecting None here keeps the search from returning position 1, the first separator row.
    if (page == PageId::None) return -1;
    const auto &entries = SideBarEntries();
    for (int i = 0; i < kSideBarCount; ++i)
        if (entries[static_cast<size_t>(i)].page == page) return i;
    return -1;
}

// Pages without a panel of their own, such as Forum, Currency and Road, give HelpPanel::Count.
HelpPanel HelpPanelOf(PageId page) {
    switch (page) {
    case PageId::Web: return HelpPanel::Web;
    case PageId::Smart: return HelpPanel::Smart;
    case PageId::News: return HelpPanel::News;
    case PageId::Software: return HelpPanel::Software;
    case PageId::Catalogue: return HelpPanel::Catalogue;
    case PageId::NetKit: return HelpPanel::NetKit;
    case PageId::Domain: return HelpPanel::Domain;
    case PageId::DailyNews: return HelpPanel::DailyNews;
    case PageId::Units: return HelpPanel::Units;
    case PageId::Mp3: return HelpPanel::Mp3;
    default: return HelpPanel::Count;
    }
}

// Favorites and Debug are not on the side bar, so they are named here; any other page takes its
// side bar caption, and a page found nowhere gives "".
const char *PageName(PageId page) {
    switch (page) {
    case PageId::Favorites: return "Favorites";
    case PageId::Debug: return "DBG";
    default: break;
    }
    int pos = SideBarPositionOf(page);
    return pos < 0 ? "" : SideBarEntries()[static_cast<size_t>(pos)].caption;
}

// Parameters are joined with a space each, every copy of the prefix is removed, and outer blanks
// are trimmed. {"quillmar:?Query=cats", "dogs"} gives "quillmar:?Query=cats dogs ", then "cats
// dogs ", then "cats dogs".
std::string CommandLineQuery(const std::vector<std::string> &params) {
    std::string joined;
    for (const auto &p : params) {
        joined += p;
        joined += ' ';
    }
    static const std::string prefix = "quillmar:?Query=";
    // Remove every occurrence, including ones that a removal brings together.
    for (size_t at = joined.find(prefix); at != std::string::npos; at = joined.find(prefix))
        joined.erase(at, prefix.size());
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = joined.size();
    while (b < e && blank(joined[b])) ++b;
    while (e > b && blank(joined[e - 1])) --e;
    return joined.substr(b, e - b);
}

ShellModel::ShellModel(ProgramDirs d) : dirs(std::move(d)) {}

bool ShellModel::AnyActivity() const {
    // True as soon as any activity flag is non-zero.
    return std::any_of(flags.begin(), flags.end(), [](uint8_t f) { return f != 0; });
}

// The pump runs even while closing; everything after the closing check stops once closing is set.
void ShellModel::Tick() {
    ++TickCount;
    if (pump) pump();
    if (closing) return;
    if (onGauge) onGauge(AnyActivity());
    // The flag ensures the download is started only once. On that third tick the else branch is
    // skipped, so the banner step can run from the fourth tick on, each tick while configApplied
    // returns true.
    if (TickCount == 3 && !configDownloadStarted_) {
        configDownloadStarted_ = true;
        RunHook(hooks.startConfigDownload);
    } else if (hooks.configApplied && hooks.configApplied()) {
        RunHook(hooks.bannerStep);
    }
    autoHelp.Tick(options.disablePanelHelp);
}

// A stored startup tab that is out of range or points at a separator falls back to the Smart page.
PageId ShellModel::StartPage() const {
    PageId page = PageAtSideBar(options.startupTab);
    return page == PageId::None ? PageId::Smart : page;
}

}  // namespace qm
