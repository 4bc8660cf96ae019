// quillmar-cli route: the road planner of the window without it.
//
//   route parse --planner us|eu [--km] [--switch km|miles]... --format json FILE
//   route --planner us|eu [fields] [--fastest] [--km] [--flip] [--switch km|miles]...
//         [--save FILE] [--print PDF] --format json
#include "cli/WebCli.h"
#include "net/HttpCli.h"
#include "net/Proxy.h"
#include "toolkit/AtomicFile.h"
#include "tools/RoadPlanner.h"
#include "tools/RoadPrint.h"
#include "toolkit/EventPump.h"
#include "tools/ToolServices.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <cstdio>

namespace qm::cli {
namespace {

// Holds everything read from the command line. Both the US and the European places are kept, and
// Route copies all four into the planner whatever the mode.
struct RouteArgs {
    RoadMode mode = RoadMode::US;
    bool plannerGiven = false, km = false, fastest = false, flip = false;
    // Each --switch appends one entry, in the order given. They are applied after the page or the
    // plan, so the last switch decides the units shown.
    std::vector<bool> switches;  // true: to kilometres
    std::string save, print, format, service;
    RoadUsPlace usFrom, usTo;
    RoadEuPlace euFrom, euTo;
};

// Prints the error to stderr and returns 2, the status for bad arguments.
int Usage(const std::string &error) {
    std::fprintf(stderr, "quillmar-cli route: %s\n", error.c_str());
    return 2;
}

// Builds a JSON array with one object per row, holding the step and distance texts as the planner
// shows them.
std::string RowsJson(const std::vector<RoadRow> &rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        out += (i ? ", " : "") + std::string("{\"step\": ") + JsonString(rows[i].step) +
               ", \"distance\": " + JsonString(rows[i].distance) + "}";
    }
    return out + "]";
}

// Reads the options; "" or an error text.
std::string ReadArgs(const std::vector<std::string> &args, bool parse, RouteArgs &a, std::vector<std::string> &words) {
    // The parse form accepts only --planner, --switch, --format and --km. The planning form adds
    // the place, output and service options and the --fastest and --flip flags.
    std::vector<std::string_view> valued{"--planner", "--switch", "--format"};
    std::vector<std::string_view> flags{"--km"};
    if (!parse) {
        for (auto v : {"--from-address", "--from-city", "--from-state", "--from-zip", "--to-address", "--to-city",
                       "--to-state", "--to-zip", "--from-town", "--from-code", "--from-country", "--to-town",
                       "--to-code", "--to-country", "--save", "--print", "--service"})
            valued.push_back(v);
        for (auto f : {"--fastest", "--flip"}) flags.push_back(f);
    }
    // Names are matched exactly, so a form such as "--planner=us" is not recognised and is
    // reported as an unknown option.
    auto among = [](const std::vector<std::string_view> &names, const std::string &a) {
        return std::find(names.begin(), names.end(), a) != names.end();
    };
    // FindRoadCountry returns a negative value for an unknown country. The index is written only
    // on success.
    auto country = [](const std::string &text, int &to) -> std::string {
        int i = FindRoadCountry(text);
        if (i < 0) return "unknown country \"" + text + "\"";
        to = i;
        return "";
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &n = args[i];
        std::string v;
        // A valued option takes the next argument as its value whatever that argument is, even one
        // that begins with "--".
        if (among(valued, n)) {
            if (i + 1 >= args.size()) return n + " needs a value";
            v = args[++i];
        } else if (!among(flags, n)) {
            // Words that are not options are collected. Anything else that starts with "--" is
            // refused, so in parse mode the planning-only options are reported as unknown.
            if (n.rfind("--", 0) == 0) return "unknown option " + n;
            words.push_back(n);
            continue;
        }
        if (n == "--planner") {
            if (v != "us" && v != "eu") return "--planner takes us or eu";
            a.mode = v == "eu" ? RoadMode::Europe : RoadMode::US;
            a.plannerGiven = true;
        } else if (n == "--switch") {
            if (v != "km" && v != "miles") return "--switch takes km or miles";
            a.switches.push_back(v == "km");
        } else if (n == "--format") a.format = v;
        else if (n == "--km") a.km = true;
        else if (n == "--fastest") a.fastest = true;
        else if (n == "--flip") a.flip = true;
        else if (n == "--save") a.save = v;
        else if (n == "--service") {
            // "auto" is accepted as well as the two services named in the message.
            if (v != "osrm" && v != "classic" && v != "auto") return "--service takes osrm or classic";
            a.service = v;
        }
        else if (n == "--print") a.print = v;
        else if (n == "--from-address") a.usFrom.address = v;
        else if (n == "--from-city") a.usFrom.city = v;
        else if (n == "--from-state") a.usFrom.state = v;
        else if (n == "--from-zip") a.usFrom.zip = v;
        else if (n == "--to-address") a.usTo.address = v;
        else if (n == "--to-city") a.usTo.city = v;
        else if (n == "--to-state") a.usTo.state = v;
        else if (n == "--to-zip") a.usTo.zip = v;
        else if (n == "--from-town") a.euFrom.town = v;
        else if (n == "--from-code") a.euFrom.code = v;
        else if (n == "--to-town") a.euTo.town = v;
        else if (n == "--to-code") a.euTo.code = v;
        else if (n == "--from-country") {
            if (auto e = country(v, a.euFrom.country); !e.empty()) return e;
        } else if (n == "--to-country") {
            if (auto e = country(v, a.euTo.country); !e.empty()) return e;
        }
    }
    // Checked after the loop, so the order of the options does not matter. Both parse and planning
    // need --planner and exactly "--format json".
    if (!a.plannerGiven) return "--planner us|eu is needed";
    if (a.format != "json") return "--format json is needed";
    return "";
}

// Selects the planner and ticks kilometres as the page's controls would.
void Prepare(RoadPlanner &p, const RouteArgs &a) {
    // The planner is selected before kilometres are ticked, the same order as on the page.
    p.SelectPlanner(a.mode);
    if (a.km) p.SetKm(true);
}

// Works offline: it reads a saved page from a file, with no session and no network.
int Parse(const std::vector<std::string> &args) {
    RouteArgs a;
    std::vector<std::string> words;
    if (auto e = ReadArgs(args, true, a, words); !e.empty()) return Usage(e);
    if (words.size() != 1) return Usage("parse reads one FILE");
    std::string page;
    if (!ReadWholeFile(words[0], page)) {
        std::fprintf(stderr, "quillmar-cli route parse: cannot read %s\n", words[0].c_str());
        return 1;
    }
    RoadPlanner p;
    Prepare(p, a);
    p.ReadPage(page);
    // The switches are applied in order after the page is read, so "--switch km --switch miles"
    // ends in miles.
    for (bool km : a.switches) p.SetKm(km);
    std::printf("{\"rows\": %s}\n", RowsJson(p.Rows()).c_str());
    return 0;
}

int Route(const GlobalOptions &g, const std::vector<std::string> &args) {
    RouteArgs a;
    std::vector<std::string> words;
    if (auto e = ReadArgs(args, false, a, words); !e.empty()) return Usage(e);
    // The planning form takes no plain words at all.
    if (!words.empty()) return Usage("unexpected argument " + words[0]);
    WebCliSession session;
    if (!session.Open(g, "route")) return 1;
    const Options options = session.Opts();

    RoadPlanner p;
    p.usFrom = a.usFrom, p.usTo = a.usTo, p.euFrom = a.euFrom, p.euTo = a.euTo;
    p.fastest = a.fastest;
    // The lambda captures options by reference. This holds because options is declared before p,
    // and so it outlives the planner.
    p.proxy = [&options] { return ToProxySettings(options.proxy); };
    // --service, when given, overrides the road service configured in the options.
    p.service = a.service.empty() ? options.roadService : a.service;
    p.makeClient = ToolClientFactory(options);
    p.nominatimUrl = options.nominatimUrl;
    p.osrmUrl = options.osrmUrl;
    // Lets queued events be handled while the planner works.
    p.pump = [] { EventPump::PumpIfDue(); };
    Prepare(p, a);
    if (a.flip) p.Flip();

    bool plan = false;
    std::string reason;
    // Keeps the last notice as the failure reason and also echoes every notice to stderr.
    QObject::connect(&p, &RoadPlanner::notice, [&reason](const std::string &t) {
        reason = t;
        std::fprintf(stderr, "quillmar-cli route: %s\n", t.c_str());
    });
    QEventLoop loop;
    QObject::connect(&p, &RoadPlanner::finished, &loop, [&](bool ok) {
        plan = ok;
        loop.quit();
    });
    // The loop runs only when Request returns true. Otherwise plan stays false and the output
    // carries an error.
    if (p.Request()) loop.exec();
    // The switches are applied after the plan, so they convert the rows that are printed and
    // saved.
    for (bool km : a.switches) p.SetKm(km);

    // rc starts from the plan's outcome. A failed save or print sets it to 1, but the JSON is
    // still printed.
    int rc = plan ? 0 : 1;
    if (!a.save.empty() && !p.SaveTo(a.save)) {
        std::fprintf(stderr, "quillmar-cli route: %s\n", FileNotWrittenMessage(a.save).c_str());
        rc = 1;
    }
    // The PDF is written only when there are rows to print.
    if (!a.print.empty() && !p.Rows().empty() &&
        !PrintRoadPlanToPdf(a.print, p.PrintHeadings(), p.PrintRows(), QGuiApplication::font())) {
        std::fprintf(stderr, "quillmar-cli route: %s\n", FileNotWrittenMessage(a.print).c_str());
        rc = 1;
    }
    std::string out = "{\"request\": " + JsonString(p.LastRequest()) + ", \"service\": " +
                      JsonString(p.UsesToday() ? "osrm" : "classic") + ", \"rows\": " + RowsJson(p.Rows());
    // The split steps and totals are added only for a successful plan that carries an attribution.
    if (plan && !p.Attribution().empty()) {
        // The plan's rows: the steps, an empty row, then the two totals.
        const auto &rows = p.Rows();
        // With 8 rows there are 5 steps: row 5 is empty, row 6 holds the total distance and row 7
        // the total time. Fewer than 3 rows give 0 steps.
        const size_t steps = rows.size() >= 3 ? rows.size() - 3 : 0;
        out += ", \"steps\": [";
        for (size_t i = 0; i < steps; ++i) {
            std::string text = rows[i].step, duration;
            // The trailing " (...)" becomes the duration and the text up to the first ": " is
            // dropped. For example, "3: Turn left (2 min)" gives the instruction "Turn left" and
            // the duration "2 min".
            const size_t colon = text.find(": "), open = text.rfind(" (");
            if (open != std::string::npos && text.back() == ')') {
                duration = text.substr(open + 2, text.size() - open - 3);
                text.erase(open);
            }
            if (colon != std::string::npos) text.erase(0, colon + 2);
            out += (i ? ", " : "") + std::string("{\"instruction\": ") + JsonString(text) +
                   ", \"distance\": " + JsonString(rows[i].distance) + ", \"duration\": " + JsonString(duration) + "}";
        }
        // The total time is read from the distance column of the last row.
        out += "], \"totals\": {\"distance\": " + JsonString(rows[steps + 1].distance) +
               ", \"time\": " + JsonString(rows[steps + 2].distance) + "}, \"attribution\": " +
               JsonString(p.Attribution());
    }
    // A failed plan reports the last notice, or "no plan" when there was none.
    if (!plan) out += ", \"error\": " + JsonString(reason.empty() ? "no plan" : reason);
    // suggested_name is always the last field and closes the object.
    std::printf("%s, \"suggested_name\": %s}\n", out.c_str(), JsonString(p.SuggestedFileName()).c_str());
    return rc;
}

const CommandRegistration kRoute(
    "route",
    "road planner: [parse --planner us|eu [--km] [--switch km|miles]... --format json FILE] | "
    "--planner us|eu [--from-address|--from-city|--from-state|--from-zip|--to-... T] "
    "[--from-town|--from-code|--to-town|--to-code T] [--from-country|--to-country NAME|INDEX] [--fastest] [--km] "
    "[--flip] [--switch km|miles]... [--save FILE] [--print PDF] --format json",
    [](const GlobalOptions &g, std::vector<std::string> args) {
        // A first word "parse" sends the remaining arguments to the offline parser; all other
        // arguments go to Route.
        if (!args.empty() && args[0] == "parse") return Parse({args.begin() + 1, args.end()});
        return Route(g, args);
    },
    /*paints=*/true);

}  // namespace
}  // namespace qm::cli
