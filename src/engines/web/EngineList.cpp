/*
 * Builds the engine list from three sources: the built-in rows, the live definition table and an
 * optional user table. It also keeps the on/off switches of defined engines in a text file of
 * their own. Retired flags are worked out again on each RetiredWebRows call, from the current host
 * of each row key and whether a route covers it. DefinitionSwitches reads its file once when
 * built, answers Get from memory, rewrites the whole file on each Set, and ApplyTo copies
 * remembered switches onto a table's included flags. ListEngines joins built-in flags, retired
 * flags and resting times into one row list.
 */
#include "engines/web/EngineList.h"

#include "engines/web/WebEngineTable.h"
#include "net/NetConfig.h"
#include "net/ServiceHosts.h"
#include "search/EngineRest.h"
#include "settings/DataRoot.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

namespace qm {

// Any value outside the three cases also falls through the default to "built-in".
const char *OriginName(EngineOrigin origin) {
    switch (origin) {
        case EngineOrigin::Live: return "live";
        case EngineOrigin::User: return "user";
        case EngineOrigin::BuiltIn:
        default: return "built-in";
    }
}

bool IsRetiredHost(std::string_view host) {
    constexpr std::string_view kPlaceholder = ".example";
    // The host must be strictly longer than the suffix, so a bare ".example" is no placeholder;
    // "News.EXAMPLE" (12 > 8) counts, because the suffix is compared without case.
    const bool placeholder = host.size() > kPlaceholder.size() &&
                             SameTextNoCase(host.substr(host.size() - kPlaceholder.size()), kPlaceholder);
    // A placeholder counts as retired only while no route covers it, so the same host can change
    // state when routes change.
    return placeholder && !RoutesHost(host);
}

bool IsRetiredAddress(std::string_view address) {
    if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
    return IsRetiredHost(address.substr(0, address.find_first_of(":/?#")));
}

std::vector<bool> RetiredWebRows() {
    std::vector<bool> out;
    // The flags follow the order of WebEngineHostKeys, and ListEngines reads them by built-in row
    // index, so both orders must agree.
    for (const std::string &key : WebEngineHostKeys()) out.push_back(IsRetiredHost(ServiceHostFor(key)));
    return out;
}

bool LoadLiveEngines(TemplateEngineTable &table, const std::string &root, std::optional<DefinitionKind> kind) {
    // KeepKind runs even when loading failed, so a table that kept earlier contents is still
    // filtered.
    const bool loaded = LoadDataRootGroup(table, root, "Engines/Live.grp");
    if (kind) table.KeepKind(*kind);
    // True only when a load succeeded and at least one definition of the wanted kind is left; a
    // group holding only other kinds gives false.
    return loaded && table.Count() > 0;
}

std::vector<EngineHome> AllEngineHomes(const std::vector<EngineDescriptor> &builtIn, const TemplateEngineTable &live,
                                       const TemplateEngineTable *user) {
    std::vector<EngineHome> homes = EngineHomesOf(builtIn);
    // The user table is skipped when null; an empty engine name falls back to the listed name.
    for (const TemplateEngineTable *t : {&live, user})
        if (t)
            for (const TWebBot &d : t->Definitions()) homes.push_back({d.engineName.empty() ? d.listedName : d.engineName, d.homePage});
    return homes;
}

std::string RestFile(const std::string &root) { return DataRoot(root).path("Engines/Resting.txt"); }

std::string SwitchesFile(const std::string &root) { return DataRoot(root).path("Engines/Switches.ini"); }

DefinitionSwitches::DefinitionSwitches(std::string path) : path_(std::move(path)) {
    std::string bytes;
    // A missing or unreadable file leaves no switches, so Get answers nothing for every engine.
    if (!ReadWholeFile(path_, bytes)) return;
    StringList lines;
    TMisc::SplitTextLines(bytes, lines);
    for (const auto &line : lines) {
        // The split is at the last '=', so "a=b=1" gives the name "a=b"; any trimmed value other
        // than "1" means off, and duplicate names are all kept in file order.
        const size_t eq = line.rfind('=');
        if (eq == std::string::npos) continue;
        const std::string name = Trim(std::string_view(line).substr(0, eq));
        if (!name.empty()) switches_.emplace_back(name, Trim(std::string_view(line).substr(eq + 1)) == "1");
    }
}

std::optional<bool> DefinitionSwitches::Get(std::string_view engine) const {
    std::optional<bool> out;
    for (const auto &[name, on] : switches_)
        if (SameTextNoCase(name, Trim(engine))) out = on;  // the last line wins
    return out;
}

// Every stored entry matching the trimmed name is updated, and a new one is added only when none
// matched.
bool DefinitionSwitches::Set(std::string_view engine, bool on) {
    const std::string name = Trim(engine);
    bool found = false;
    for (auto &[n, value] : switches_)
        if (SameTextNoCase(n, name)) value = on, found = true;
    if (!found) switches_.emplace_back(name, on);
    std::string out;
    // The file is rebuilt from memory alone, so lines the constructor skipped (no '=', empty name)
    // are gone after the first Set.
    for (const auto &[n, value] : switches_) out += n + "=" + (value ? "1" : "0") + "\n";
    TMisc::CreatePath(path_.substr(0, path_.rfind('/')));
    // On a failed write the new value stays in memory anyway, so Get reports it until the object
    // is rebuilt.
    return WriteFileAtomic(path_, out);
}

void DefinitionSwitches::ApplyTo(TemplateEngineTable &table) const {
    for (TWebBot &d : table.Definitions()) {
        // A switch stored under the engine name wins; the listed name is tried only when the
        // engine name has none.
        std::optional<bool> on = Get(d.engineName);
        if (!on) on = Get(d.listedName);
        if (on) d.included = *on ? 1 : 0;
    }
}

std::vector<EngineListEntry> ListEngines(const std::vector<EngineDescriptor> &builtIn,
                                         const std::vector<bool> &builtInEnabled, const TemplateEngineTable &live,
                                         const TemplateEngineTable *user, const EngineRest *rest) {
    std::vector<EngineListEntry> out;
    const std::vector<bool> retired = RetiredWebRows();
    // Built-in rows stop at whichever is smaller, the descriptor count or kWebEngineCount.
    for (size_t i = 0; i < builtIn.size() && i < size_t(kWebEngineCount); ++i) {
        EngineListEntry e;
        e.name = builtIn[i].name;
        e.origin = EngineOrigin::BuiltIn;
        // With 10 flags given, rows 10 and up take their descriptor's defaultEnabled.
        e.enabled = i < builtInEnabled.size() ? bool(builtInEnabled[i]) : builtIn[i].defaultEnabled;
        // Built-in rows keep restingUntil 0 and the default Web kind.
        e.retired = i < retired.size() && retired[i];
        e.row = int(i);
        out.push_back(std::move(e));
    }
    auto defined = [&](const TemplateEngineTable &t, EngineOrigin origin) {
        for (size_t i = 0; i < t.Count(); ++i) {
            EngineListEntry e;
            e.name = t.Definitions()[i].engineName;
            e.origin = origin;
            e.kind = t.Definitions()[i].kind;
            e.enabled = t.Definitions()[i].included != 0;
            // Without an EngineRest every defined engine shows as not resting.
            e.restingUntil = rest ? rest->RestingUntil(e.name) : 0;
            // The row is the index within its own table, so the live and user rows both start
            // again at 0.
            e.row = int(i);
            out.push_back(std::move(e));
        }
    };
    defined(live, EngineOrigin::Live);
    if (user) defined(*user, EngineOrigin::User);
    return out;
}

}  // namespace qm
