/*
 * Reads and writes the options file, a list of "$Key = value" lines, into and out of Options.
 * ApplyOptionLines builds a table of key rules from the current options, since the engine keys
 * depend on the engine lists, matches the text before each line's '=' against every rule and lets
 * each matching rule set its field. The colour-model count and index are gathered in a LoadState,
 * and the models themselves are parsed from the same lines in a second pass. FormatOptions writes
 * every field back in a fixed order with CRLF endings, and SaveOptions stores that text
 * atomically. Language names are resolved against a language folder, and OptionsHolder signals a
 * change only when the value differs.
 */
#include "settings/Opt.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <map>

#include "settings/DataRoot.h"
#include "settings/KeyValue.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

namespace qm {

namespace {

// Engine keys are this prefix followed by the engine's name as listed in Options.
constexpr std::string_view kWebEnginePrefix = "$WEBEngine_";
constexpr std::string_view kNewsEnginePrefix = "$NEWSEngine_";

// Case-insensitive: "yes" and "Yes" count, and any other text is false.
bool IsYes(std::string_view v) { return SameTextNoCase(v, "YES"); }

// An out-of-range value becomes -1, e.g. "5" with count 3 gives -1 while "2" gives 2.
int IndexIn(std::string_view v, int count) {
    int i = kv::ToInt(v);
    return (i >= 0 && i < count) ? i : -1;
}

// Text as written to the file: trimmed, and never spanning lines.
std::string FileText(std::string_view v) {
    // Line breaks become spaces so a value cannot start a new line, which would be read back as
    // another key.
    std::string s(Trim(v));
    for (char &c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// The first switch whose name matches ignoring case, or nullptr.
const EngineSwitch *FindSwitch(const std::vector<EngineSwitch> &list, std::string_view name) {
    for (const auto &e : list)
        if (SameTextNoCase(e.name, name)) return &e;
    return nullptr;
}

// Values that only matter after every line has been read, because the colour models are parsed in
// a second pass.
struct LoadState {
    // Empty when no $COLOR_NbModel line was seen, which keeps the current colour models.
    std::optional<int> nbModel;
    int colorIndex = 0;
};

using Setter = std::function<void(Options &, const std::string &, LoadState &)>;
// A rule whose key appears anywhere in a line's head runs set with the line's trimmed value.
struct KeyRule {
    std::string key;
    Setter set;
};

// Every key but the colour models' own lines, in the order of the file.
std::vector<KeyRule> BuildRules(const Options &opt, const std::string &languageFolder) {
    std::vector<KeyRule> r;
    // These factories turn a member pointer into a setter, so most rules take one line.
    auto flag = [](bool Options::*f) { return [f](Options &o, const std::string &v, LoadState &) { o.*f = IsYes(v); }; };
    auto number = [](int Options::*f) { return [f](Options &o, const std::string &v, LoadState &) { o.*f = kv::ToInt(v); }; };
    auto text = [](std::string Options::*f) { return [f](Options &o, const std::string &v, LoadState &) { o.*f = v; }; };
    auto search = [](SearchOptions Options::*s, auto fn) {
        return [s, fn](Options &o, const std::string &v, LoadState &) { fn(o.*s, v); };
    };
    auto proxy = [](auto fn) { return [fn](Options &o, const std::string &v, LoadState &) { fn(o.proxy, v); }; };

    r.push_back({"$WEB_UseDiskCache", search(&Options::web, [](SearchOptions &s, const std::string &v) { s.useDiskCache = IsYes(v); })});
    r.push_back({"$NEWS_UseDiskCache", search(&Options::news, [](SearchOptions &s, const std::string &v) { s.useDiskCache = IsYes(v); })});
    r.push_back({"$Language", [languageFolder](Options &o, const std::string &v, LoadState &) {
                     // The language is only taken when the folder is known and holds a matching
                     // file, and then in the file's own spelling; otherwise the old value stays.
                     if (languageFolder.empty()) return;
                     if (auto found = FindLanguage(languageFolder, v)) o.language = *found;
                 }});
    r.push_back({"$WindowX", [](Options &o, const std::string &v, LoadState &) { o.window.x = kv::ToInt(v); }});
    r.push_back({"$WindowY", [](Options &o, const std::string &v, LoadState &) { o.window.y = kv::ToInt(v); }});
    r.push_back({"$WindowTX", [](Options &o, const std::string &v, LoadState &) { o.window.width = kv::ToInt(v); }});
    r.push_back({"$WindowTY", [](Options &o, const std::string &v, LoadState &) { o.window.height = kv::ToInt(v); }});
    r.push_back({"$WEB_DiskCache", search(&Options::web, [](SearchOptions &s, const std::string &v) { s.diskCacheKB = kv::ToInt(v); })});
    r.push_back({"$NEWS_DiskCache", search(&Options::news, [](SearchOptions &s, const std::string &v) { s.diskCacheKB = kv::ToInt(v); })});
    r.push_back({"$WEB_MaxResults", search(&Options::web, [](SearchOptions &s, const std::string &v) { s.maxResults = kv::ToInt(v); })});
    r.push_back({"$NEWS_MaxResults", search(&Options::news, [](SearchOptions &s, const std::string &v) { s.maxResults = kv::ToInt(v); })});
    r.push_back({"$WEB_ResultMode", search(&Options::web, [](SearchOptions &s, const std::string &v) { s.resultMode = IndexIn(v, 2); })});
    r.push_back({"$NEWS_ResultMode", search(&Options::news, [](SearchOptions &s, const std::string &v) { s.resultMode = IndexIn(v, 2); })});
    // A history mode left without a selection falls back to "Always".
    r.push_back({"$WEB_CacheMode", search(&Options::web, [](SearchOptions &s, const std::string &v) { s.cacheMode = std::max(0, IndexIn(v, 3)); })});
    // Same rule as the web cache mode: a -1 from IndexIn becomes 0.
    r.push_back({"$NEWS_CacheMode", search(&Options::news, [](SearchOptions &s, const std::string &v) { s.cacheMode = std::max(0, IndexIn(v, 3)); })});
    r.push_back({"$WEB_MergeSameSite", flag(&Options::mergeSameSite)});
    r.push_back({"$WEB_ShowEngineStatus", flag(&Options::showEngineStatus)});
    // An out-of-range proxy mode or SOCKS level is stored as -1.
    r.push_back({"$PROXY_Mode", proxy([](ProxyOptions &p, const std::string &v) { p.mode = IndexIn(v, 3); })});
    r.push_back({"$PROXY_SocksLevel", proxy([](ProxyOptions &p, const std::string &v) { p.socksLevel = IndexIn(v, 3); })});
    r.push_back({"$PROXY_UsePWD", proxy([](ProxyOptions &p, const std::string &v) { p.usePassword = IsYes(v); })});
    r.push_back({"$PROXY_ADDR", proxy([](ProxyOptions &p, const std::string &v) { p.address = v; })});
    r.push_back({"$PROXY_PORT", proxy([](ProxyOptions &p, const std::string &v) { p.port = v; })});
    r.push_back({"$PROXY_USER", proxy([](ProxyOptions &p, const std::string &v) { p.user = v; })});
    r.push_back({"$PROXY_PASS", proxy([](ProxyOptions &p, const std::string &v) { p.password = v; })});
    r.push_back({"$NET_IdleTimeout", number(&Options::idleTimeout)});
    r.push_back({"$NET_EngineDeadline", number(&Options::engineDeadline)});
    r.push_back({"$NoStartupLogo", flag(&Options::noStartupLogo)});
    r.push_back({"$PING_Amount", number(&Options::pingAmount)});
    r.push_back({"$PING_Delay", number(&Options::pingDelay)});
    r.push_back({"$MuteWAV", flag(&Options::muteWav)});
    r.push_back({"$DisablePanelHelp", flag(&Options::disablePanelHelp)});
    r.push_back({"$DisableWHOQuestion", flag(&Options::disableWhoQuestion)});
    r.push_back({"$BrowseMode", [](Options &o, const std::string &v, LoadState &) {
                     // Any text other than "DefaultNavigator" selects the external navigator.
                     o.browseMode = SameTextNoCase(v, "DefaultNavigator") ? BrowseMode::DefaultNavigator
                                                                           : BrowseMode::ExternalNavigator;
                 }});
    r.push_back({"$ExternalNavigator", text(&Options::externalNavigator)});
    r.push_back({"$SurfMode", [](Options &o, const std::string &v, LoadState &) {
                     // An unknown value leaves the surf mode as it was.
                     if (SameTextNoCase(v, "InSameWindow")) o.surfMode = SurfMode::InSameWindow;
                     else if (SameTextNoCase(v, "InNewWindow")) o.surfMode = SurfMode::InNewWindow;
                 }});
    r.push_back({"$DownloadMode", [](Options &o, const std::string &v, LoadState &) {
                     // An unknown value leaves the download mode as it was.
                     if (SameTextNoCase(v, "Default")) o.downloadMode = DownloadMode::Default;
                     else if (SameTextNoCase(v, "Clipboard")) o.downloadMode = DownloadMode::Clipboard;
                     else if (SameTextNoCase(v, "External")) o.downloadMode = DownloadMode::External;
                 }});
    r.push_back({"$DownloadAgent", text(&Options::downloadAgent)});
    r.push_back({"$StartupTAB", number(&Options::startupTab)});
    // Engine rules are built from opt's engine list and capture the index i; the check against o
    // keeps that index in range if o's list is shorter.
    for (size_t i = 0; i < opt.webEngines.size(); ++i)
        r.push_back({std::string(kWebEnginePrefix) + opt.webEngines[i].name,
                     [i](Options &o, const std::string &v, LoadState &) {
                         if (i < o.webEngines.size()) o.webEngines[i].enabled = IsYes(v);
                     }});
    for (size_t i = 0; i < opt.newsEngines.size(); ++i)
        r.push_back({std::string(kNewsEnginePrefix) + opt.newsEngines[i].name,
                     [i](Options &o, const std::string &v, LoadState &) {
                         if (i < o.newsEngines.size()) o.newsEngines[i].enabled = IsYes(v);
                     }});
    // Only recorded here; ApplyOptionLines hands them to ApplyColorModels after all lines are
    // read.
    r.push_back({"$COLOR_NbModel", [](Options &, const std::string &v, LoadState &st) { st.nbModel = kv::ToInt(v); }});
    r.push_back({"$COLOR_Index", [](Options &, const std::string &v, LoadState &st) { st.colorIndex = kv::ToInt(v); }});
    r.push_back({"$CurrencyFrom", number(&Options::currencyFrom)});
    r.push_back({"$CurrencyTo", number(&Options::currencyTo)});
    r.push_back({"$CurrencyAmount", text(&Options::currencyAmount)});
    r.push_back({"$CurrencyValue", text(&Options::currencyValue)});
    r.push_back({"$CurrencyService", text(&Options::currencyService)});
    r.push_back({"$WHOIS_Service", text(&Options::whoisService)});
    r.push_back({"$ROAD_Service", text(&Options::roadService)});
    r.push_back({"$ECB_URL", text(&Options::ecbUrl)});
    r.push_back({"$RDAP_Bootstrap", text(&Options::rdapBootstrap)});
    r.push_back({"$WHOIS_Server", text(&Options::whoisServer)});
    r.push_back({"$NOMINATIM_URL", text(&Options::nominatimUrl)});
    r.push_back({"$OSRM_URL", text(&Options::osrmUrl)});
    return r;
}

// The colour model lines: "$COLOR[k].Model", ".BeginColor", ".EndColor", ".TextColor".
// Models 0 to nbModel - 1 that have at least one line replace the list, in the order of k;
// a field without a line keeps the value of the built-in "Default" model (an empty name).
void ApplyColorModels(Options &opt, const std::vector<std::string> &lines, int nbModel, int index) {
    static constexpr std::string_view kOpen = "$COLOR[";
    static constexpr std::string_view kFields[] = {"].Model", "].BeginColor", "].EndColor", "].TextColor"};
    // Fields missing from a model's lines take this first built-in model's colours.
    const ColorModel &fallback = BuiltInColorModels()[0];
    std::map<int, ColorModel> found;
    for (const auto &line : lines) {
        size_t eq = line.find('=');
        // Lines without '=' cannot hold a colour field.
        if (eq == std::string::npos) continue;
        std::string_view head(line.data(), eq);
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        size_t from = 0;
        // A head may hold more than one "$COLOR[", so the search resumes past each match.
        while (from < head.size()) {
            size_t last = kv::FindNoCase(head.substr(from), kOpen);
            if (last == std::string_view::npos) break;
            size_t p = from + last + 1;  // first byte after "$COLOR["
            from = p;
            size_t digits = 0;
            while (p + digits < head.size() && head[p + digits] >= '0' && head[p + digits] <= '9') ++digits;
            // The keys are written with plain decimal numbers: "$COLOR[01]" is no key.
            if (digits == 0 || digits > 10 || (digits > 1 && head[p] == '0')) continue;
            int k = kv::ToInt(head.substr(p, digits));
            // Models at or above the announced count are ignored, e.g. with nbModel 2 the line
            // "$COLOR[2].Model" is dropped.
            if (k >= nbModel) continue;
            std::string_view rest = head.substr(p + digits);
            for (int f = 0; f < 4; ++f) {
                // The field name must follow the number directly, compared ignoring case.
                if (rest.size() < kFields[f].size() || !SameTextNoCase(rest.substr(0, kFields[f].size()), kFields[f]))
                    continue;
                // The first field seen for k creates the model with an empty name and the fallback
                // colours.
                auto [it, fresh] = found.try_emplace(k);
                if (fresh) it->second = ColorModel{"", fallback.beginColor, fallback.endColor, fallback.textColor};
                ColorModel &m = it->second;
                // ".Model" keeps the text as it is; the colour fields go through kv::ToInt.
                if (f == 0) m.name = value;
                else (f == 1 ? m.beginColor : f == 2 ? m.endColor : m.textColor) = kv::ToInt(value);
            }
        }
    }
    // std::map keeps k ascending, so models are listed by k and gaps close up: models 0 and 2
    // become positions 0 and 1. Without any model line the current list stays.
    if (!found.empty()) {
        opt.colorModels.clear();
        for (auto &[k, m] : found) opt.colorModels.push_back(std::move(m));
    }
    // An index outside the new list becomes -1, e.g. index 2 when only two models were found.
    opt.colorIndex = (index >= 0 && index < static_cast<int>(opt.colorModels.size())) ? index : -1;
}

void Line(std::string &out, std::string_view key, std::string_view sep, std::string_view value) {
    // Every written line ends in CRLF.
    out.append(key).append(sep).append(value).append("\r\n");
}

}  // namespace

const std::vector<std::string> &WebEngineNames() {
    // This order sets the order of webEngines and of the web engine lines in the file.
    static const std::vector<std::string> names = {
        "Altavista", "Google/Yahoo", "Netscape",   "GOTO",       "Sprinks",     "Hotbot/Lycos",
        "InfoSpace", "Euroseek",     "FastSearch", "MSNSearch",  "DirectHit",   "AOLNetFind",
        "FindWhat",  "NBCi",         "WebCrawler", "OpenDirectory", "Compuserve"};
    return names;
}

const std::vector<std::string> &NewsEngineNames() {
    static const std::vector<std::string> names = {"GoogleNews"};
    return names;
}

const std::vector<ColorModel> &BuiltInColorModels() {
    // The first model supplies the colours that a file's model lines leave out.
    static const std::vector<ColorModel> models = {
        {"Default", 8538889, 15846038, 16777215},   {"Gills", 8538889, 7525168, 16777215},
        {"Fruity mood", 33023, 65535, 0},           {"Amazonium", 7826707, 9106685, 16777215},
        {"Mars dawn", 262336, 8388672, 16777215},   {"eXCENtric", 10028631, 10352620, 16777215}};
    return models;
}

// The port is kept as text; surrounding spaces are trimmed before conversion.
int ProxyOptions::portNumber() const { return kv::ToInt(Trim(port)); }

// Every known engine starts enabled, and the colour models start as the built-in ones.
Options::Options() : colorModels(BuiltInColorModels()) {
    for (const auto &n : WebEngineNames()) webEngines.push_back({n, true});
    for (const auto &n : NewsEngineNames()) newsEngines.push_back({n, true});
}

const ColorModel *Options::currentColorModel() const {
    // Null only for an empty list; an index of -1 or out of range falls back to the first model.
    if (colorModels.empty()) return nullptr;
    if (colorIndex >= 0 && colorIndex < static_cast<int>(colorModels.size())) return &colorModels[colorIndex];
    return &colorModels[0];
}

bool Options::webEngineEnabled(std::string_view name) const {
    const EngineSwitch *e = FindSwitch(webEngines, name);
    return e && e->enabled;
}

bool Options::newsEngineEnabled(std::string_view name) const {
    const EngineSwitch *e = FindSwitch(newsEngines, name);
    return e && e->enabled;
}

// False when no engine has that name; the name is matched ignoring case.
bool Options::setWebEngineEnabled(std::string_view name, bool enabled) {
    auto *e = const_cast<EngineSwitch *>(FindSwitch(webEngines, name));
    if (e) e->enabled = enabled;
    return e != nullptr;
}

bool Options::setNewsEngineEnabled(std::string_view name, bool enabled) {
    auto *e = const_cast<EngineSwitch *>(FindSwitch(newsEngines, name));
    if (e) e->enabled = enabled;
    return e != nullptr;
}

// A folder that cannot be opened gives an empty list, and an error while iterating ends the list
// early. Names come back without the extension, in directory order.
std::vector<std::string> ListLanguages(const std::string &languageFolder) {
    static constexpr std::string_view kExt = ".language";
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(languageFolder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code tec;
        if (it->is_directory(tec)) continue;
        std::string file = it->path().filename().string();
        // A file named just ".language" has no name before the extension and is skipped.
        if (file.size() <= kExt.size()) continue;
        std::string_view tail = std::string_view(file).substr(file.size() - kExt.size());
        if (!SameTextNoCase(tail, kExt)) continue;
        names.push_back(file.substr(0, file.size() - kExt.size()));
    }
    return names;
}

std::optional<std::string> FindLanguage(const std::string &languageFolder, std::string_view name) {
    // Refuses an empty name and any name with '/' or NUL, as LanguageFilePath does.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> match;
    for (auto &entry : ListLanguages(languageFolder)) {
        // An exact match wins at once; otherwise the first match ignoring case is kept, e.g.
        // "english" finds "English.language" unless "english.language" also exists.
        if (entry == name) return entry;
        if (!match && SameTextNoCase(entry, name)) match = entry;
    }
    return match;
}

void ApplyOptionLines(Options &opt, const std::vector<std::string> &lines, const std::string &languageFolder) {
    // Rules are rebuilt on each call because the engine keys depend on opt's engine lists.
    const std::vector<KeyRule> rules = BuildRules(opt, languageFolder);
    LoadState st;
    std::string value;
    for (const auto &line : lines) {
        // Every key starts with "$" and must stand before the line's first "=".
        const size_t eq = line.find('=');
        // npos from find('$') is also at least eq, so lines with no '$' are skipped as well.
        if (eq == std::string::npos || line.find('$') >= eq) continue;
        const std::string_view head(line.data(), eq);
        bool valueTaken = false;
        for (const auto &rule : rules) {
            // Substring match ignoring case: a head that contains several keys runs each of their
            // rules, in rule order, and text around the key is allowed.
            if (kv::FindNoCase(head, rule.key) == std::string_view::npos) continue;
            if (!valueTaken) {
                // Trimmed once per line, and only when some rule matches.
                value = Trim(std::string_view(line).substr(eq + 1));
                valueTaken = true;
            }
            rule.set(opt, value, st);
        }
    }
    // Colour models are applied only with a positive count; otherwise $COLOR_Index is ignored and
    // the index points at the first model, or is -1 without models.
    if (st.nbModel && *st.nbModel > 0) ApplyColorModels(opt, lines, *st.nbModel, st.colorIndex);
    else opt.colorIndex = opt.colorModels.empty() ? -1 : 0;
}

bool LoadOptions(Options &opt, const std::string &path, const std::string &languageFolder) {
    std::vector<std::string> lines;
    // False only when the file cannot be read; keys the file lacks keep their current values in
    // opt.
    if (!TMisc::LoadTextLines(path, lines)) return false;
    ApplyOptionLines(opt, lines, languageFolder);
    return true;
}

std::string FormatOptions(const Options &o) {
    // Two separators line the values up: one tab before '=' for long keys, two for short ones.
    static constexpr std::string_view t = "\t=\t", tt = "\t\t=\t";
    auto yn = [](bool b) { return b ? "YES" : "NO"; };
    auto n = [](int v) { return std::to_string(v); };
    std::string s;
    s.reserve(4096);
    Line(s, "$WEB_UseDiskCache", t, yn(o.web.useDiskCache));
    Line(s, "$NEWS_UseDiskCache", t, yn(o.news.useDiskCache));
    // Free texts go through FileText so each stays on one line.
    Line(s, "$Language", tt, FileText(o.language));
    Line(s, "$WindowX", tt, n(o.window.x));
    Line(s, "$WindowY", tt, n(o.window.y));
    Line(s, "$WindowTX", tt, n(o.window.width));
    Line(s, "$WindowTY", tt, n(o.window.height));
    s += "\r\n";
    Line(s, "$WEB_DiskCache", tt, n(o.web.diskCacheKB));
    Line(s, "$NEWS_DiskCache", tt, n(o.news.diskCacheKB));
    Line(s, "$WEB_MaxResults", tt, n(o.web.maxResults));
    Line(s, "$NEWS_MaxResults", t, n(o.news.maxResults));
    Line(s, "$WEB_ResultMode", tt, n(o.web.resultMode));
    Line(s, "$NEWS_ResultMode", t, n(o.news.resultMode));
    Line(s, "$WEB_CacheMode", tt, n(o.web.cacheMode));
    Line(s, "$NEWS_CacheMode", tt, n(o.news.cacheMode));
    Line(s, "$WEB_MergeSameSite", t, yn(o.mergeSameSite));
    Line(s, "$WEB_ShowEngineStatus", t, yn(o.showEngineStatus));
    Line(s, "$PROXY_Mode", tt, n(o.proxy.mode));
    Line(s, "$PROXY_SocksLevel", t, n(o.proxy.socksLevel));
    Line(s, "$PROXY_UsePWD", tt, yn(o.proxy.usePassword));
    Line(s, "$PROXY_ADDR", tt, FileText(o.proxy.address));
    Line(s, "$PROXY_PORT", tt, FileText(o.proxy.port));
    Line(s, "$PROXY_USER", tt, FileText(o.proxy.user));
    Line(s, "$PROXY_PASS", tt, FileText(o.proxy.password));
    Line(s, "$NET_IdleTimeout", t, n(o.idleTimeout));
    Line(s, "$NET_EngineDeadline", t, n(o.engineDeadline));
    Line(s, "$NoStartupLogo", tt, yn(o.noStartupLogo));
    Line(s, "$PING_Amount", tt, n(o.pingAmount));
    Line(s, "$PING_Delay", tt, n(o.pingDelay));
    Line(s, "$MuteWAV", tt, yn(o.muteWav));
    Line(s, "$DisablePanelHelp", t, yn(o.disablePanelHelp));
    Line(s, "$DisableWHOQuestion", t, yn(o.disableWhoQuestion));
    Line(s, "$BrowseMode", tt,
         o.browseMode == BrowseMode::DefaultNavigator ? "DefaultNavigator" : "ExternalNavigator");
    Line(s, "$ExternalNavigator", t, FileText(o.externalNavigator));
    Line(s, "$SurfMode", tt, o.surfMode == SurfMode::InSameWindow ? "InSameWindow" : "InNewWindow");
    Line(s, "$DownloadMode", tt,
         o.downloadMode == DownloadMode::Clipboard ? "Clipboard"
         : o.downloadMode == DownloadMode::External ? "External" : "Default");
    Line(s, "$DownloadAgent", tt, FileText(o.downloadAgent));
    // Only this line has no tab after '='; ApplyOptionLines trims values, so it reads back the
    // same.
    Line(s, "$StartupTAB", "\t\t=", n(o.startupTab));
    s += "\r\n";
    // Engine lines are written in list order, but on reading they are matched by name, not by
    // position.
    for (const auto &e : o.webEngines) Line(s, std::string(kWebEnginePrefix) + FileText(e.name), tt, yn(e.enabled));
    s += "\r\n";
    for (const auto &e : o.newsEngines) Line(s, std::string(kNewsEnginePrefix) + FileText(e.name), t, yn(e.enabled));
    s += "\r\n";
    // The count equals the number of models written, with keys numbered from 0, so reading the
    // file back rebuilds the same list; a colorIndex of -1 is written as it is and reads back as
    // -1.
    Line(s, "$COLOR_NbModel", tt, n(static_cast<int>(o.colorModels.size())));
    Line(s, "$COLOR_Index", tt, n(o.colorIndex));
    for (size_t k = 0; k < o.colorModels.size(); ++k) {
        const ColorModel &m = o.colorModels[k];
        std::string key = "$COLOR[" + std::to_string(k) + "]";
        Line(s, key + ".Model", tt, FileText(m.name));
        Line(s, key + ".BeginColor", t, n(m.beginColor));
        Line(s, key + ".EndColor", t, n(m.endColor));
        Line(s, key + ".TextColor", t, n(m.textColor));
    }
    s += "\r\n";
    Line(s, "$CurrencyFrom", tt, n(o.currencyFrom));
    Line(s, "$CurrencyTo", tt, n(o.currencyTo));
    Line(s, "$CurrencyAmount", t, FileText(o.currencyAmount));
    Line(s, "$CurrencyValue", t, FileText(o.currencyValue));
    Line(s, "$CurrencyService", t, FileText(o.currencyService));
    Line(s, "$WHOIS_Service", t, FileText(o.whoisService));
    Line(s, "$ROAD_Service", t, FileText(o.roadService));
    Line(s, "$ECB_URL", t, FileText(o.ecbUrl));
    Line(s, "$RDAP_Bootstrap", t, FileText(o.rdapBootstrap));
    Line(s, "$WHOIS_Server", t, FileText(o.whoisServer));
    Line(s, "$NOMINATIM_URL", t, FileText(o.nominatimUrl));
    Line(s, "$OSRM_URL", t, FileText(o.osrmUrl));
    return s;
}

bool SaveOptions(const Options &opt, const std::string &path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // Creates the parent folder first; only WriteFileAtomic's result decides the return value.
    if (!parent.empty()) TMisc::CreatePath(parent.string());
    // Owner-only, as the file holds the proxy user and password.
    return WriteFileAtomic(path, FormatOptions(opt), /*ownerOnly=*/true);
}

bool LoadOptions(Options &opt, const DataRoot &root) {
    // Reads the options file and resolves the language against the language folder, both taken
    // from the data root.
    return LoadOptions(opt, root.optionsFile(), root.languageDir());
}

bool SaveOptions(const Options &opt, const DataRoot &root) { return SaveOptions(opt, root.optionsFile()); }

std::optional<WindowGeometry> FitWindowGeometry(const WindowGeometry &saved, int screenWidth, int screenHeight) {
    // A saved width or height of 10 or less gives no geometry at all.
    if (saved.width <= 10 || saved.height <= 10) return std::nullopt;
    // Widened to long long so that x + w and y + h cannot overflow int.
    long long x = saved.x, y = saved.y, w = saved.width, h = saved.height;
    // A window that runs past the right edge or lies wholly left of the screen moves to x = 0;
    // e.g. x 1900 and width 400 on a 1920-wide screen gives x 0.
    if (x + w > screenWidth || x + w <= 0) x = 0;
    if (y + h > screenHeight || y + h <= 0) y = 0;
    // If it is still too wide at x = 0 it shrinks to the screen width less 5, e.g. width 2500 on a
    // 1920-wide screen gives 1915.
    if (x + w > screenWidth) w = screenWidth - 5;
    if (y + h > screenHeight) h = screenHeight - 5;
    return WindowGeometry{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

void OptionsHolder::set(const Options &opt) {
    // Relies on Options' equality; an equal value emits nothing, so listeners hear only real
    // changes.
    if (opt == opt_) return;
    opt_ = opt;
    emit changed();
}

}  // namespace qm
