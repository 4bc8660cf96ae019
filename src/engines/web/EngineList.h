#pragma once
// The one list of engines the web search button starts: the seventeen built-in rows and
// the definitions of the live file (Engines/Live.grp, installed with the program; a copy in
// the data folder's Engines/ wins). The user's own Engines/WebSearch.grp stays with GO!!!.
//
// A built-in row whose host is still a reserved placeholder (under ".example") that no
// route covers (--connect-to, the demo) is retired: its service no longer exists, so it is
// not started, not counted, and shown greyed. In the demo every host is routed, so all
// seventeen work.
//
// The switches of defined engines are kept in a file of their own (Engines/Switches.ini,
// "Name=1" or "Name=0"), so the options file keeps its layout; a definition without a line
// there takes part as its UsedByDefault says.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/web/TemplateDefinition.h"
#include "search/EngineDescriptor.h"
#include "search/Export.h"

namespace qm {

class EngineRest;

enum class EngineOrigin { BuiltIn, Live, User };
// "built-in", "live", "user".
const char *OriginName(EngineOrigin origin);

// Whether a service at `host` no longer exists: a placeholder under ".example" nobody routes.
bool IsRetiredHost(std::string_view host);
// The same for the host of an address ("http://host:port/path").
bool IsRetiredAddress(std::string_view address);
// Retired flags of the built-in rows, in row order, for the hosts and routes of now.
std::vector<bool> RetiredWebRows();

// Loads the live definitions of one kind (every kind when none is given): <root>/Engines/Live.grp,
// or the copy bundled with the program.
bool LoadLiveEngines(TemplateEngineTable &table, const std::string &root,
                     std::optional<DefinitionKind> kind = DefinitionKind::Web);
// Names and home pages of the built-in rows, then of the definitions of `live` and `user`
// (when given): where an exported page's "<$ENGINE_URL>" of each row's Source is taken.
std::vector<EngineHome> AllEngineHomes(const std::vector<EngineDescriptor> &builtIn, const TemplateEngineTable &live,
                                       const TemplateEngineTable *user = nullptr);
// The file of the resting engines (EngineRest) in a data root.
std::string RestFile(const std::string &root);
// The file of the defined engines' switches in a data root.
std::string SwitchesFile(const std::string &root);

class DefinitionSwitches {
public:
    explicit DefinitionSwitches(std::string path);
    // The remembered switch of an engine; nothing when the user never set it.
    std::optional<bool> Get(std::string_view engine) const;
    // Remembers a switch (the file is written at once). False when it cannot be written.
    bool Set(std::string_view engine, bool on);
    // Sets `included` of every definition that has a remembered switch.
    void ApplyTo(TemplateEngineTable &table) const;

private:
    std::string path_;
    std::vector<std::pair<std::string, bool>> switches_;  // in file order
};

// One row of the engine list, for the options window and quillmar-cli.
struct EngineListEntry {
    std::string name;
    EngineOrigin origin = EngineOrigin::BuiltIn;
    DefinitionKind kind = DefinitionKind::Web;  // the page whose search it serves
    bool enabled = false;
    bool retired = false;
    int64_t restingUntil = 0;  // seconds since the epoch, 0 when it does not rest
    int row = 0;               // in its own table
};

// The list: the built-in rows (enabled as `builtInEnabled` says, missing entries use the
// row's default), then the live definitions, then the user's (when given).
std::vector<EngineListEntry> ListEngines(const std::vector<EngineDescriptor> &builtIn,
                                         const std::vector<bool> &builtInEnabled, const TemplateEngineTable &live,
                                         const TemplateEngineTable *user, const EngineRest *rest);

}  // namespace qm
