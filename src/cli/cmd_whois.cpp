// quillmar-cli whois: the domain name search of the "WHO" tab.
//   whois [--service rdap|whois|classic] [--gateway URL] [--register URL] [--format text|json] DOMAIN
//                                                                      a whole lookup
//   whois parse [--format text|json] FILE                              a gateway reply body
//   whois cached [--format text|json] DOMAIN                           the recall from the box
#include "cli/NetToolsCli.h"
#include "net/CookieStore.h"
#include "net/Proxy.h"
#include "service/RemoteConfig.h"
#include "toolkit/AtomicFile.h"
#include "settings/DataRoot.h"
#include "tools/ToolServices.h"
#include "tools/Whois.h"

namespace {

// Three forms: a lookup by default, "parse" for a saved reply body, and "cached" for a cached
// record.
constexpr const char *kUsage =
    "[--service rdap|whois|classic] [--gateway URL] [--register URL] [--format text|json] DOMAIN | parse [--format text|json] FILE | "
    "cached [--format text|json] DOMAIN";

// Works from a file alone, with no session or network. It returns 2 when the file cannot be read,
// 0 when the parsed record is shown, and 1 otherwise.
int Parse(const std::string &format, const std::vector<std::string> &words) {
    if (words.size() != 1) return qm::cli::UsageError("whois", kUsage, "whois parse takes one FILE");
    std::string body;
    if (!qm::ReadWholeFile(words.front(), body)) {
        std::fprintf(stderr, "quillmar-cli whois: cannot read %s\n", words.front().c_str());
        return 2;
    }
    const qm::WhoisRecord r = qm::ParseWhoisReply(body);
    if (format == "text")
        qm::cli::PrintLines(r.lines);
    else
        qm::cli::PrintText(std::string("{\"shown\": ") + (r.shown ? "true" : "false") +
                           ", \"free\": " + (r.free ? "true" : "false") +
                           ", \"record\": " + qm::cli::JsonStringArray(r.lines) + "}\n");
    return r.shown ? 0 : 1;
}

// Opens a session only to find the data root's whois cache folder. The joined words name the
// domain. When nothing is found, an empty list is still printed and the status is 1.
int Cached(const qm::cli::GlobalOptions &g, const std::string &format, const std::vector<std::string> &words) {
    qm::cli::WebCliSession session;
    if (!session.Open(g, "whois")) return 1;
    std::vector<std::string> lines;
    const bool found =
        qm::LoadWhoisCache(qm::DataRoot(session.Root()).cacheFolder(qm::kWhoisCacheFolder), qm::cli::JoinWords(words), lines);
    if (format == "text")
        qm::cli::PrintLines(lines);
    else
        qm::cli::PrintText("{\"lines\": " + qm::cli::JsonStringArray(lines) + "}\n");
    return found ? 0 : 1;
}

// Three states: no value gives null, and true or false give the JSON literals.
std::string Bool(std::optional<bool> b) { return !b ? "null" : *b ? "true" : "false"; }

// Joins the lines with newlines and adds no trailing newline; for example {"a","b"} gives "a\nb".
std::string Joined(const std::vector<std::string> &lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// The environment is a set of lambdas that the lookup calls when it needs a value. Most capture
// locals by reference (root, opt, alert and the option strings), so the lookup must end before
// this function returns, which the wait loop below ensures. It returns 1 when the session fails or
// the lookup reports a failure, and 0 otherwise.
int Lookup(const qm::cli::GlobalOptions &g, const std::string &format, const std::string &gateway,
           const std::string &registerPage, const std::string &service, const std::vector<std::string> &words) {
    qm::cli::WebCliSession session;
    if (!session.Open(g, "whois")) return 1;
    const std::string root = session.Root();
    const qm::Options &opt = session.Opts();
    std::string alert;
    qm::WhoisEnvironment env;
    // Keeps only the latest alert text, which RejectInput receives when the lookup refuses to
    // start.
    env.alert = [&](const std::string &text) { alert = text; };
    env.proxy = [&] { return qm::ToProxySettings(opt.proxy); };
    env.cacheFolder = [&] { return qm::DataRoot(root).cacheFolder(qm::kWhoisCacheFolder); };
    // Always answers yes; the "register" field of the JSON shows the address that answer leads to.
    env.disableQuestion = [] { return true; };  // nobody to ask; "register" says where Yes leads
    // Options given win; else the applied configuration's addresses (empty: the defaults).
    env.gatewayAddress = [&] { return gateway.empty() ? qm::CurrentServiceConfig().whoisUrl : gateway; };
    // True only when no --gateway was given and the applied configuration supplies a whois
    // address.
    env.gatewayFromConfiguration = [&] { return gateway.empty() && !qm::CurrentServiceConfig().whoisUrl.empty(); };
    env.registerPage = [&] { return registerPage.empty() ? qm::CurrentServiceConfig().whoisSponsor : registerPage; };
    // An empty --service falls back to the service in the options.
    env.service = [&] { return service.empty() ? opt.whoisService : service; };
    env.makeClient = qm::ToolClientFactory(opt);
    env.domainSettings = [&] {
        qm::DomainSettings s;
        s.bootstrapUrl = opt.rdapBootstrap;
        s.whoisServer = opt.whoisServer;
        // RDAP data is kept in its own "RDAP" cache folder, apart from the whois cache.
        s.folder = qm::DataRoot(root).cacheFolder("RDAP");
        s.proxy = qm::ToProxySettings(opt.proxy);
        return s;
    };
    qm::WhoisLookup lookup(env);
    // An invalid start sends no request and raises no finished signal, so the function returns
    // before the wait loop.
    if (lookup.Lookup(qm::cli::JoinWords(words)) == qm::WhoisLookup::Start::Invalid) return qm::cli::RejectInput(alert);
    bool over = false;
    QObject::connect(&lookup, &qm::WhoisLookup::finished, [&] { over = true; });
    while (!over) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const auto &o = lookup.Last();
    std::optional<std::string> cache;
    // Trims the cache path so it starts at "Cache/". For example, ".../Cache/Whois/x" becomes
    // "Cache/Whois/x". If "/Cache/" is absent, rfind gives npos, npos + 1 wraps to 0, and the
    // whole path is kept.
    if (o.cacheFile) cache = o.cacheFile->substr(o.cacheFile->rfind("/Cache/") + 1);
    using qm::cli::JsonString;
    // The text form prints the lookup's lines to stdout and any failure to stderr.
    if (format == "text") {
        qm::cli::PrintLines(lookup.Lines());
        if (!o.failure.empty()) std::fprintf(stderr, "quillmar-cli whois: %s\n", o.failure.c_str());
    } else if (o.today) {
        const qm::DomainResult &r = *o.today;
        const qm::DomainFacts &f = r.facts;
        // An event that is missing from the facts is written as null, not omitted.
        auto event = [&](const char *key) {
            const auto it = f.events.find(key);
            return it == f.events.end() ? std::string("null") : JsonString(it->second);
        };
        std::string out = "{\"domain\": " + JsonString(r.domain) + ", \"service\": " + JsonString(r.service) +
                          ", \"server\": " + JsonString(r.server) + ", \"registered\": " + Bool(f.registered) +
                          ", \"status\": " + qm::cli::JsonStringArray(f.status) + ", \"events\": {\"registration\": " +
                          event("registration") + ", \"expiration\": " + event("expiration") +
                          ", \"last changed\": " + event("last changed") + "}, \"registrar\": " +
                          (f.registrar.empty() ? "null" : JsonString(f.registrar)) +
                          ", \"nameservers\": " + qm::cli::JsonStringArray(f.nameservers) +
                          ", \"text\": " + JsonString(Joined(lookup.Lines())) +
                          ", \"cache\": " + qm::cli::JsonOrNull(cache);
        if (!o.failure.empty()) out += ", \"error\": " + JsonString(o.failure);
        qm::cli::PrintText(out + "}\n");
    } else {
        // Registration is known only when the record was shown; a shown record counts as
        // registered unless it is free.
        const std::optional<bool> registered =
            o.record.shown ? std::optional<bool>(!o.record.free) : std::nullopt;
        qm::cli::PrintText("{\"domain\": " + qm::cli::JsonString(o.domain) + ", \"service\": \"classic\"" +
                           ", \"server\": " + JsonString(qm::CookieStore::HostOf(o.request)) +
                           ", \"registered\": " + Bool(registered) +
                           ", \"text\": " + JsonString(Joined(lookup.Lines())) +
                           (o.failure.empty() ? std::string() : ", \"error\": " + JsonString(o.failure)) +
                           ", \"query\": " +
                           qm::cli::JsonString(o.query) + ", \"request\": " + qm::cli::JsonString(o.request) +
                           ", \"free\": " + (o.record.shown && o.record.free ? "true" : "false") +
                           ", \"register\": " + qm::cli::JsonOrNull(o.record.free ? o.registerAddress : std::nullopt) +
                           ", \"server_check\": " + qm::cli::JsonOrNull(o.serverLine) +
                           ", \"record\": " + qm::cli::JsonStringArray(o.record.lines) +
                           ", \"lines\": " + qm::cli::JsonStringArray(lookup.Lines()) +
                           ", \"cache\": " + qm::cli::JsonOrNull(cache) + "}\n");
    }
    // A failure gives status 1 even though the output above was printed.
    return o.failure.empty() ? 0 : 1;
}

// A leading "parse" or "cached" selects the mode and is removed before option parsing, so options
// may come after it. Any other first word is left for the lookup.
int RunWhois(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    std::string mode;
    if (!args.empty() && (args.front() == "parse" || args.front() == "cached")) {
        mode = args.front();
        args.erase(args.begin());
    }
    std::string format = "text", gateway, registerPage, service;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--format", "--gateway", "--register", "--service"}, {},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--format") format = v;
            if (a == "--gateway") gateway = v;
            if (a == "--register") registerPage = v;
            if (a == "--service") service = v;
            return "";
        },
        words);
    if (!error.empty()) return qm::cli::UsageError("whois", kUsage, error);
    if (format != "text" && format != "json") return qm::cli::UsageError("whois", kUsage, "unknown format " + format);
    if (mode == "parse") return Parse(format, words);
    // Parse and cached return before this check, so --service is checked only for a lookup. The
    // accepted values are empty, rdap, whois, classic and auto.
    if (mode == "cached") return Cached(g, format, words);
    if (!service.empty() && service != "rdap" && service != "whois" && service != "classic" && service != "auto")
        return qm::cli::UsageError("whois", kUsage, "--service takes rdap, whois or classic");
    return Lookup(g, format, gateway, registerPage, service, words);
}

// Registers "whois" at static initialisation, before main looks up the command name.
const qm::cli::CommandRegistration kRegistration("whois", kUsage, RunWhois);

}  // namespace
