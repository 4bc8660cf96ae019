// Today's services of the tools, at their real hosts and paths, written from their documented
// formats:
//   www.ecb.europa.eu            the euro reference rates, the daily and the 90-day file
//   data.iana.org/rdap/dns.json  the RDAP bootstrap file: two imitated registries
//   rdap.registry-one.example    a thin registry (com, net) whose answers link to a registrar
//   rdap.registrar-one.example   that registrar's own RDAP answers
//   rdap.registry-two.example    a thick registry (org, info), no registrar link
//   nominatim.openstreetmap.org  place search (a place made from the query)
//   router.project-osrm.org      driving routes between coordinates (steps made from them)
// and WHOIS on port 43 (Server::Options::whois): whois.iana.org with its "refer:" lines, the
// thin registry and its registrar, the thick registry, and a country registry (de, ch, at, nl,
// which have no RDAP server in the bootstrap file).
//
// A name containing "free" is not registered. Words switch misbehaviour on, in a domain name,
// a place query or the path of a rate file: "qmlimit" (429, or a WHOIS refusal), "qmbroken"
// (an answer cut in half; WHOIS: the connection closes without a word), "qmslow" (the answer
// after 2.5 s). A place query containing "nowhere" finds nothing; "antarctica" is a place no
// road reaches.
#include "fakeweb/Service.h"
#include "toolkit/JsonText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace qm::fakeweb::services {

namespace {

// Delay in milliseconds for "qmslow": Deliver sets it on HTTP answers, Late on WHOIS answers.
constexpr int kSlowMs = 2500;

// ASCII-only case folding. Bytes outside A–Z, including every byte of a UTF-8 sequence, pass
// through unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Lower-cases only the text. Every caller passes a word already in lower case, so the match
// ignores the case of the text.
bool Has(std::string_view text, std::string_view word) { return Lower(text).find(word) != std::string::npos; }

// 64-bit FNV-1a over the lower-cased text, so "Paris" and "paris" give the same value. The final
// xor folds high bits into the low ones, which callers read through small moduli and shifts.
uint64_t Hash(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : Lower(text)) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

// The text as a quoted JSON string literal, escaped by AppendJsonString.
std::string Json(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// Fixed decimal places with printf rounding, e.g. Fixed(1.08746, 4) gives "1.0875".
std::string Fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// Formats in UTC whatever the local time zone. Output longer than 63 characters would make
// strftime fail; every format used here is shorter.
std::string Utc(std::time_t t, const char *format) {
    std::tm g{};
    gmtime_r(&t, &g);
    char text[64];
    std::strftime(text, sizeof text, format, &g);
    return text;
}

// ---- misbehaviour ----

enum class Trouble { None, Limit, Broken, Slow };

// Checked in this order, so a text containing both "qmlimit" and "qmslow" is rate-limited, not
// delayed.
Trouble TroubleIn(std::string_view text) {
    if (Has(text, "qmlimit")) return Trouble::Limit;
    if (Has(text, "qmbroken")) return Trouble::Broken;
    if (Has(text, "qmslow")) return Trouble::Slow;
    return Trouble::None;
}

// The answer as the trouble makes it (a rate limit is each service's own answer).
Response Deliver(Response r, Trouble t) {
    // Keeps the first half of the body, rounded down (101 bytes become 50). Status and headers
    // stay as they were. Limit is not handled here because each caller answers it before calling
    // Deliver.
    if (t == Trouble::Broken) r.body.resize(r.body.size() / 2);
    if (t == Trouble::Slow) r.delayMs = kSlowMs;
    return r;
}

// Starts from Response::Html for the status and body, then replaces the content type.
Response Typed(std::string body, const char *type, int status = 200) {
    Response r = Response::Html(std::move(body), status);
    r.contentType = type;
    return r;
}

// ---- ECB reference rates ----

struct EcbCurrency {
    const char *code;
    double rate;  // units per euro on the newest day
    // Decimal places written for this currency's rate.
    int digits;
};
constexpr EcbCurrency kEcbCurrencies[] = {
    {"USD", 1.0842, 4},  {"JPY", 162.47, 2},   {"CZK", 25.137, 3},   {"DKK", 7.4603, 4},
    {"GBP", 0.84755, 5}, {"HUF", 388.65, 2},   {"PLN", 4.2915, 4},  {"RON", 4.9731, 4},   {"SEK", 11.2465, 4},
    {"CHF", 0.9412, 4},  {"ISK", 149.1, 2},    {"NOK", 11.678, 4},  {"TRY", 35.214, 3},   {"AUD", 1.6518, 4},
    {"BRL", 5.9023, 4},  {"CAD", 1.4706, 4},   {"CNY", 7.8521, 4},  {"HKD", 8.4421, 4},   {"IDR", 17215.33, 2},
    {"ILS", 3.9871, 4},  {"INR", 90.4515, 4},  {"KRW", 1512.08, 2}, {"MXN", 18.7422, 4},  {"MYR", 4.871, 4},
    {"NZD", 1.817, 4},   {"PHP", 62.904, 3},   {"SGD", 1.4561, 4},  {"THB", 37.412, 3},   {"ZAR", 19.611, 4},
};

// TARGET closing days: week-ends, New Year, Good Friday and Easter Monday left aside, Labour
// Day and the two days of Christmas.
bool TargetClosed(const std::tm &g) {
    // tm_wday 0 is Sunday and 6 is Saturday. Only holidays with a fixed calendar date are checked
    // here.
    const int m = g.tm_mon + 1, d = g.tm_mday;
    return g.tm_wday == 0 || g.tm_wday == 6 || (m == 1 && d == 1) || (m == 5 && d == 1) ||
           (m == 12 && (d == 25 || d == 26));
}

// The publication days of the last `calendarDays` days, newest first: the bank publishes
// around 16:00 CET (15:00 UTC), so before that the newest is the working day before.
std::vector<std::time_t> EcbDays(int calendarDays) {
    // Steps back one day at a time from now, keeping the time of day. Starting from yesterday
    // before 15:00 UTC makes the newest entry the last day already published. A week of calendar
    // days yields five days, fewer when a holiday falls inside it.
    std::time_t t = std::time(nullptr);
    std::tm g{};
    gmtime_r(&t, &g);
    if (g.tm_hour < 15) t -= 86400;
    std::vector<std::time_t> days;
    for (int i = 0; i < calendarDays; ++i, t -= 86400) {
        gmtime_r(&t, &g);
        if (!TargetClosed(g)) days.push_back(t);
    }
    return days;
}

// The daily file quotes its attributes with ', the 90-day file with ".
std::string EcbFile(int calendarDays, char quote) {
    const std::string q(1, quote);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
        "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
        "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
        "\t<gesmes:Sender>\n\t\t<gesmes:name>European Central Bank</gesmes:name>\n\t</gesmes:Sender>\n\t<Cube>\n";
    auto days = EcbDays(calendarDays);
    // Fewer than ten calendar days means the daily file, which lists only the newest day. The
    // 90-day file keeps every day found.
    if (calendarDays < 10 && days.size() > 1) days.resize(1);  // the daily file: the newest day
    for (size_t k = 0; k < days.size(); ++k) {
        xml += "\t\t<Cube time=" + q + Utc(days[k], "%Y-%m-%d") + q + ">\n";
        for (size_t i = 0; i < std::size(kEcbCurrencies); ++i) {
            const auto &c = kEcbCurrencies[i];
            // Older days drift a little around the newest rate.
            const double drift = k == 0 ? 0 : double(int((k * 37 + i * 11) % 21) - 10) / 2000.0;
            xml += "\t\t\t<Cube currency=" + q + c.code + q + " rate=" + q + Fixed(c.rate * (1 + drift), c.digits) +
                   q + "/>\n";
        }
        xml += "\t\t</Cube>\n";
    }
    return xml + "\t</Cube>\n</gesmes:Envelope>";
}

std::optional<Response> Ecb(const Request &r) {
    // Matched on the path's ending, so the same files are served under any leading path. Any other
    // path falls through to other handlers.
    const bool daily = r.path.ends_with("/stats/eurofxref/eurofxref-daily.xml");
    if (!daily && !r.path.ends_with("/stats/eurofxref/eurofxref-hist-90d.xml")) return std::nullopt;
    const Trouble t = TroubleIn(r.path);
    // A rate-limit word in the path answers 429 with Retry-After before any file is built.
    if (t == Trouble::Limit)
        return Typed("<html><body><h1>Too Many Requests</h1></body></html>", "text/html", 429).with("Retry-After", "60");
    // Seven calendar days for the daily file, 90 for the history. The quote character differs as
    // the comment above EcbFile says.
    return Deliver(Typed(daily ? EcbFile(7, '\'') : EcbFile(90, '"'), "text/xml"), t);
}

// ---- RDAP ----

constexpr const char *kRegistryOne = "rdap.registry-one.example";
constexpr const char *kRegistrarOne = "rdap.registrar-one.example";
constexpr const char *kRegistryTwo = "rdap.registry-two.example";
constexpr const char *kRdapType = "application/rdap+json";

std::string Bootstrap() {
    // Dated three days back at the top of the hour. Registry two is listed under both an http and
    // an https base URL, and every base ends in a slash before "domain/".
    return std::string("{\n  \"description\": \"RDAP bootstrap file for Domain Name System registrations\",\n") +
           "  \"publication\": \"" + Utc(std::time(nullptr) - 86400 * 3, "%Y-%m-%dT%H:00:00Z") + "\",\n" +
           "  \"services\": [\n" +
           "    [[\"com\", \"net\"], [\"https://" + kRegistryOne + "/v1/\"]],\n" +
           "    [[\"org\", \"info\"], [\"http://" + kRegistryTwo + "/rdap/\", \"https://" + kRegistryTwo +
           "/rdap/\"]]\n  ],\n  \"version\": \"1.0\"\n}\n";
}

// The label after the last dot ("a.example.co.uk" gives "uk"). A name without a dot gives "".
std::string TopLevel(const std::string &domain) {
    const size_t dot = domain.rfind('.');
    return dot == std::string::npos ? std::string() : domain.substr(dot + 1);
}

// Everything before the first dot, or the whole name when there is none.
std::string FirstLabel(const std::string &domain) { return domain.substr(0, domain.find('.')); }

// What a registered name is made of: dates, name servers, the holder.
struct Registration {
    std::string name;  // lower case
    std::time_t created, changed, expires;
    std::vector<std::string> nameservers;
    std::string holder;
};

// Built from the name's hash, so one name always gets the same creation date, name servers and
// holder. The change and expiry dates move with the current time.
Registration Registered(const std::string &domain) {
    Registration g;
    g.name = Lower(domain);
    const uint64_t h = Hash(g.name);
    const std::time_t now = std::time(nullptr);
    // Adds up to 900000000 seconds, roughly 28.5 years, to a fixed starting second.
    g.created = std::time_t(820454400 + int64_t(h % 900000000));  // 1996 to 2024
    // Ten to 309 days before now, pulled back by up to one more day, so the time of day varies
    // too.
    g.changed = now - std::time_t(86400 * (10 + (h >> 12) % 300)) - std::time_t((h >> 20) % 86400);
    // Renewed year by year: the next anniversary of the registration after the last change.
    g.expires = g.created;
    while (g.expires < now) g.expires += 365 * 86400 + 86400 / 4;
    const char *hosts[] = {"dnshost-a.example", "dnshost-b.example", "nameserve.example"};
    // Both name servers of a domain are on the same one of three hosts.
    const std::string host = hosts[(h >> 7) % 3];
    g.nameservers = {"ns1." + host, "ns2." + host};
    std::string label = FirstLabel(g.name);
    // Capitalises the first letter: "shop.com" gives "Shop Holdings Ltd". The uint8_t cast keeps a
    // high byte from reaching toupper as a negative value.
    if (!label.empty()) label[0] = char(std::toupper(uint8_t(label[0])));
    g.holder = label + " Holdings Ltd";
    return g;
}

// The word may appear anywhere, so "carefree.com" counts as unregistered too.
bool Free(const std::string &domain) { return Has(domain, "free"); }

std::string RdapDate(std::time_t t, bool offset) {
    // The -05:00 form shifts the clock back five hours and names that offset, so it stands for the
    // same instant as the Z form.
    return offset ? Utc(t - 5 * 3600, "%Y-%m-%dT%H:%M:%S-05:00") : Utc(t, "%Y-%m-%dT%H:%M:%SZ");
}

std::string Event(const char *action, const std::string &date) {
    return "{\"eventAction\": " + Json(action) + ", \"eventDate\": " + Json(date) + "}";
}

// A jCard array whose first property is always the version. The properties are ready-made JSON
// fragments appended as they are.
std::string Vcard(const std::vector<std::string> &properties) {
    std::string out = "[\"vcard\", [[\"version\", {}, \"text\", \"4.0\"]";
    for (const auto &p : properties) out += ", " + p;
    return out + "]]";
}

std::string Property(const char *name, const std::string &value) {
    // A text-typed jCard property with no parameters.
    return "[" + Json(name) + ", {}, \"text\", " + Json(value) + "]";
}

std::string RegistrarEntity() {
    // Fixed. Handle 1001 is the same number as "Registrar IANA ID" in the thin registry's WHOIS
    // record.
    return "{\"objectClassName\": \"entity\", \"handle\": \"1001\", \"roles\": [\"registrar\"], "
           "\"publicIds\": [{\"type\": \"IANA Registrar ID\", \"identifier\": \"1001\"}], \"vcardArray\": " +
           Vcard({Property("fn", "Registrar One, Inc.")}) +
           ", \"entities\": [{\"objectClassName\": \"entity\", \"roles\": [\"abuse\"], \"vcardArray\": " +
           Vcard({Property("fn", ""), "[\"tel\", {\"type\": \"voice\"}, \"uri\", \"tel:+1.5555550100\"]",
                  Property("email", "abuse@registrar-one.example")}) +
           "}]}";
}

// The holder and the contacts, as a registrar (or a thick registry) shows them.
std::string ContactEntities(const Registration &g, const std::string &domainHandle) {
    // The registrant handle is the domain handle plus "-H". The address fills only the last of its
    // seven fields with "DE", matching "Registrant Country: DE" in the WHOIS record.
    const std::string holder =
        "{\"objectClassName\": \"entity\", \"handle\": \"" + domainHandle + "-H\", \"roles\": [\"registrant\"], "
        "\"vcardArray\": " +
        Vcard({Property("fn", ""), Property("org", g.holder),
               "[\"adr\", {}, \"text\", [\"\", \"\", \"\", \"\", \"\", \"\", \"DE\"]]"}) +
        "}";
    // The email property holds a web form URL rather than an address.
    const std::string tech = "{\"objectClassName\": \"entity\", \"roles\": [\"technical\", \"administrative\"], "
                             "\"vcardArray\": " +
                             Vcard({Property("fn", "REDACTED FOR PRIVACY"),
                                    Property("email", "https://registrar-one.example/contact/" + g.name)}) +
                             "}";
    return holder + ", " + tech;
}

std::string Nameservers(const Registration &g, bool upper) {
    // Only the thin registry asks for upper case, matching its upper-case ldhName.
    std::string out = "[";
    for (size_t i = 0; i < g.nameservers.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"objectClassName\": \"nameserver\", \"ldhName\": " +
               Json(upper ? Upper(g.nameservers[i]) : g.nameservers[i]) + "}";
    return out + "]";
}

// A bare member, not an object, spliced into each RDAP object and error body.
const char *kConformance =
    "\"rdapConformance\": [\"rdap_level_0\", \"icann_rdap_technical_implementation_guide_1\", "
    "\"icann_rdap_response_profile_1\"]";

std::string RdapNotFound() {
    // Used for every 404, whatever made the name unknown.
    return std::string("{") + kConformance +
           ", \"errorCode\": 404, \"title\": \"Not Found\", \"description\": [\"The domain name requested is not "
           "registered here.\"]}";
}

// A slash written "\/", as some servers do.
std::string EscapedSlashes(const std::string &text) {
    std::string out;
    // Meant for text already encoded by Json. "\/" is a valid JSON escape, so the decoded string
    // is unchanged.
    for (char c : text) out += c == '/' ? std::string("\\/") : std::string(1, c);
    return out;
}

std::string ThinRegistryAnswer(const Registration &g) {
    const std::string upper = Upper(g.name);
    // The upper-case name appears in both links. The registrar's handler lower-cases what it
    // decodes, so the "related" link leads to the same record.
    const std::string self = std::string("https://") + kRegistryOne + "/v1/domain/" + upper;
    const std::string related = std::string("https://") + kRegistrarOne + "/domain/" + upper;
    // Hash lower-cases its input, so the handle is the same whatever the case of the name.
    // RegistrarAnswer and the thin WHOIS "Registry Domain ID" use the same formula, so a client
    // can match the records.
    const std::string handle = std::to_string(Hash(g.name) % 9000000000ull) + "_DOMAIN_" + Upper(TopLevel(g.name)) + "-R1";
    return "{\"objectClassName\": \"domain\", \"handle\": " + Json(handle) + ", \"ldhName\": " + Json(upper) +
           ", \"links\": [{\"value\": " + Json(self) + ", \"rel\": \"self\", \"href\": " + Json(self) +
           ", \"type\": \"application/rdap+json\"}, {\"value\": " + Json(related) +
           ", \"rel\": \"related\", \"href\": " + Json(related) + ", \"type\": \"application/rdap+json\"}]" +
           ", \"status\": [\"client delete prohibited\", \"client transfer prohibited\", \"client update prohibited\"]" +
           ", \"entities\": [" + RegistrarEntity() + "], \"events\": [" +
           Event("registration", RdapDate(g.created, false)) + ", " + Event("expiration", RdapDate(g.expires, false)) +
           ", " + Event("last update of RDAP database", RdapDate(std::time(nullptr), false)) +
           "], \"secureDNS\": {\"delegationSigned\": false}, \"nameservers\": " + Nameservers(g, true) + ", " +
           kConformance +
           ", \"notices\": [{\"title\": \"Terms of Use\", \"description\": [\"Service subject to Terms of Use.\"]}]}";
}

// The registrar knows the last change (the registry's answer above does not say it) and the
// holder; its dates carry a time zone offset.
std::string RegistrarAnswer(const Registration &g) {
    // The same formula as the thin registry's handle, so both answers name one object.
    const std::string handle = std::to_string(Hash(g.name) % 9000000000ull) + "_DOMAIN_" + Upper(TopLevel(g.name)) + "-R1";
    return "{\"objectClassName\": \"domain\", \"handle\": " + Json(handle) + ", \"ldhName\": " + Json(g.name) +
           ", \"status\": [\"client transfer prohibited\"], \"entities\": [" + RegistrarEntity() + ", " +
           ContactEntities(g, handle) + "], \"events\": [" + Event("registration", RdapDate(g.created, true)) + ", " +
           Event("expiration", RdapDate(g.expires, true)) + ", " + Event("last changed", RdapDate(g.changed, true)) +
           "], \"nameservers\": " + Nameservers(g, false) + ", " + kConformance + "}";
}

std::string ThickRegistryAnswer(const Registration &g) {
    const std::string self = std::string("https://") + kRegistryTwo + "/rdap/domain/" + g.name;
    // A handle style of its own, with a smaller modulus than registry one's.
    const std::string handle = "D" + std::to_string(Hash(g.name) % 900000000ull) + "-LROR";
    const std::string registrar =
        "{\"objectClassName\": \"entity\", \"handle\": \"2002\", \"roles\": [\"registrar\"], \"vcardArray\": " +
        Vcard({Property("fn", "Registrar Two SAS")}) + "}";
    // Fractions of a second, and every slash of the links escaped.
    auto date = [](std::time_t t) { return Utc(t, "%Y-%m-%dT%H:%M:%S.000Z"); };
    return "{\"objectClassName\": \"domain\", \"handle\": " + Json(handle) + ", \"ldhName\": " + Json(g.name) +
           ", \"links\": [{\"value\": " + EscapedSlashes(Json(self)) + ", \"rel\": \"self\", \"href\": " +
           EscapedSlashes(Json(self)) + ", \"type\": \"application\\/rdap+json\"}], \"status\": [\"active\"], " +
           "\"entities\": [" + registrar + ", " + ContactEntities(g, handle) + "], \"events\": [" +
           Event("registration", date(g.created)) + ", " + Event("expiration", date(g.expires)) + ", " +
           Event("last changed", date(g.changed)) + "], \"nameservers\": " + Nameservers(g, false) + ", " +
           kConformance + "}";
}

// "/prefix/domain/NAME" -> NAME (lower case), or "" for another path.
std::string DomainOfPath(const Request &r, std::string_view prefix) {
    const std::string head = std::string(prefix) + "domain/";
    // rfind at position 0 tests for a prefix. The rest is percent-decoded and lower-cased, so
    // "/v1/domain/Example%2ECOM" gives "example.com". A bare "/v1/domain/" gives "" and the host
    // declines the request.
    if (r.path.rfind(head, 0) != 0) return {};
    return Lower(PercentDecode(r.path.substr(head.size()), false));
}

Response RdapAnswerFor(const std::string &domain, const std::vector<std::string> &tlds,
                       const std::function<std::string(const Registration &)> &answer) {
    // The rate limit comes first, so a limit word answers 429 even for names this server would not
    // know.
    const Trouble t = TroubleIn(domain);
    if (t == Trouble::Limit)
        return Typed(std::string("{") + kConformance + ", \"errorCode\": 429, \"title\": \"Too Many Requests\"}",
                     kRdapType, 429)
            .with("Retry-After", "30");
    const bool served = std::find(tlds.begin(), tlds.end(), TopLevel(domain)) != tlds.end();
    // An unserved TLD, a "free" name or a name without a dot gets a plain 404 that Deliver never
    // cuts or delays.
    if (!served || Free(domain) || domain.find('.') == std::string::npos) return Typed(RdapNotFound(), kRdapType, 404);
    return Deliver(Typed(answer(Registered(domain)), kRdapType), t);
}

// ---- Nominatim ----

constexpr const char *kOsmLicence = "Data \xC2\xA9 OpenStreetMap contributors, ODbL 1.0. http://osm.org/copyright";

struct FakePlace {
    double lat, lon;
    std::string name, display;
};

// Splits on commas, trims spaces and drops empty parts: "10 Main St, , Boston " gives "10 Main St"
// and "Boston". The "<=" runs the loop once for the text after the last comma; an empty query
// gives no parts.
std::vector<std::string> Parts(const std::string &query) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= query.size()) {
        size_t comma = query.find(',', start);
        if (comma == std::string::npos) comma = query.size();
        std::string p = query.substr(start, comma - start);
        // When a part is all spaces, find_first_not_of returns npos and the whole part is erased.
        // The next line's npos + 1 is then 0, which erases nothing.
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty()) parts.push_back(p);
        start = comma + 1;
    }
    return parts;
}

// A few towns where they are, so that the demo's plans look like plans.
struct Town {
    // Lower-case key, compared with the lower-cased town part of the query.
    const char *name;
    double lat, lon;
    const char *display;
};
constexpr Town kTowns[] = {
    {"paris", 48.8566, 2.3522, "Paris, \xC3\x8Ele-de-France, France m\xC3\xA9tropolitaine, France"},
    {"lyon", 45.7640, 4.8357, "Lyon, M\xC3\xA9tropole de Lyon, Auvergne-Rh\xC3\xB4ne-Alpes, France"},
    {"marseille", 43.2965, 5.3698, "Marseille, Bouches-du-Rh\xC3\xB4ne, Provence-Alpes-C\xC3\xB4te d'Azur, France"},
    {"berlin", 52.5200, 13.4050, "Berlin, Deutschland"},
    {"munich", 48.1351, 11.5820, "M\xC3\xBCnchen, Bayern, Deutschland"},
    {"hamburg", 53.5511, 9.9937, "Hamburg, Deutschland"},
    {"madrid", 40.4168, -3.7038, "Madrid, Comunidad de Madrid, Espa\xC3\xB1" "a"},
    {"barcelona", 41.3874, 2.1686, "Barcelona, Catalunya, Espa\xC3\xB1" "a"},
    {"rome", 41.9028, 12.4964, "Roma, Lazio, Italia"},
    {"milan", 45.4642, 9.1900, "Milano, Lombardia, Italia"},
    {"amsterdam", 52.3676, 4.9041, "Amsterdam, Noord-Holland, Nederland"},
    {"brussels", 50.8503, 4.3517, "Bruxelles - Brussel, Belgique / Belgi\xC3\xAB"},
    {"vienna", 48.2082, 16.3738, "Wien, \xC3\x96sterreich"},
    {"london", 51.5072, -0.1276, "London, Greater London, England, United Kingdom"},
    {"boston", 42.3601, -71.0589, "Boston, Suffolk County, Massachusetts, United States"},
    {"new york", 40.7128, -74.0060, "New York, United States"},
    {"albany", 42.6526, -73.7562, "Albany, Albany County, New York, United States"},
    {"chicago", 41.8781, -87.6298, "Chicago, Cook County, Illinois, United States"},
    {"los angeles", 34.0522, -118.2437, "Los Angeles, Los Angeles County, California, United States"},
    {"seattle", 47.6062, -122.3321, "Seattle, King County, Washington, United States"},
};

// A place made from the query: a known town, else somewhere in the United States when the
// query says so, else in Europe.
FakePlace PlaceOf(const std::string &query) {
    // The whole query's hash moves the point slightly; the town's hash alone picks the region for
    // unknown towns.
    const auto parts = Parts(query);
    const uint64_t h = Hash(query);
    FakePlace p;
    if (Has(query, "antarctica")) {
        // Lies below latitude -60, where Osrm answers NoRoute, so this place is found but can
        // never be routed.
        p = {-77.846323, 166.668235, "McMurdo Station", "McMurdo Station, Ross Dependency, Antarctica"};
        return p;
    }
    // True when the query mentions "United States" anywhere, or when one comma part is exactly
    // "usa" in any case.
    const bool us = Has(query, "united states") ||
                    std::any_of(parts.begin(), parts.end(), [](const std::string &p) { return Lower(p) == "usa"; });
    // The town (the first part that is no number or street address) decides the region; the
    // rest moves the place within a few kilometres.
    std::string town = query;
    // Parts are never empty, so part[0] exists. When every part starts with a digit, the whole
    // query serves as the town.
    for (const auto &part : parts)
        if (!std::isdigit(uint8_t(part[0]))) {
            town = part;
            break;
        }
    const uint64_t t = Hash(town);
    for (const Town &known : kTowns)
        if (Lower(town) == known.name) {
            // Another part (a street, a postal code) moves the place within the town.
            const bool alone = parts.size() <= 2;
            p.lat = known.lat + (alone ? 0 : double(h % 1000) / 50000 - 0.01);
            p.lon = known.lon + (alone ? 0 : double((h >> 10) % 1000) / 50000 - 0.01);
            // The first part, which may be a street rather than the town.
            p.name = parts.empty() ? query : parts.front();
            p.display = known.display;
            return p;
        }
    // Unknown towns land at latitude 30–47 and longitude -120 to -75 in the US, otherwise at
    // latitude 41–56 and longitude -4 to 20. The whole-query hash adds up to ±0.025 degrees.
    p.lat = (us ? 30 + double(t % 17000) / 1000 : 41 + double(t % 15000) / 1000) + double(h % 1000) / 20000 - 0.025;
    p.lon = (us ? -120 + double((t >> 20) % 45000) / 1000 : -4 + double((t >> 20) % 24000) / 1000) +
            double((h >> 10) % 1000) / 20000 - 0.025;
    p.name = parts.empty() ? query : parts.front();
    // The display name rejoins the parts with ", ", so spacing around commas becomes regular.
    for (const auto &part : parts) p.display += (p.display.empty() ? "" : ", ") + part;
    // A query that said only "usa" still gets the country spelled out.
    if (us && !Has(query, "united states")) p.display += ", United States";
    return p;
}

std::optional<Response> Nominatim(const Request &r) {
    // Any other path falls through to other handlers.
    if (r.path != "/search" && r.path != "/search.php") return std::nullopt;
    const std::string q = r.param("q");
    const Trouble t = TroubleIn(q);
    if (t == Trouble::Limit)
        return Typed("<html><head><title>429 Too Many Requests</title></head><body><h1>Too Many Requests</h1>"
                     "<p>You have sent too many requests. See the usage policy.</p></body></html>",
                     "text/html", 429);
    // A query that is empty or only spaces answers 400 before anything is searched.
    if (q.find_first_not_of(' ') == std::string::npos)
        return Typed("{\"error\": {\"code\": 400, \"message\": \"Nothing to search for.\"}}", "application/json", 400);
    const std::string type = "application/json; charset=utf-8";
    // An empty result still passes through Deliver, so "qmbroken" halves "[]" to "[".
    if (Has(q, "nowhere") || r.number("limit", 10) < 1) return Deliver(Typed("[]", type.c_str()), t);
    const FakePlace p = PlaceOf(q);
    // jsonv2 renames "class" to "category" and adds place_rank, addresstype and name. At most one
    // result is ever returned, whatever the limit.
    const bool v2 = r.param("format") == "jsonv2";
    const uint64_t h = Hash(q);
    // The place ID runs from 100000 to 9099999.
    const std::string id = std::to_string(100000 + h % 9000000);
    std::string o = "[{\"place_id\": " + id + ", \"licence\": " + Json(kOsmLicence) +
                    ", \"osm_type\": \"relation\", \"osm_id\": " + std::to_string(h % 90000000) + ", \"lat\": \"" +
                    Fixed(p.lat, 7) + "\", \"lon\": \"" + Fixed(p.lon, 7) + "\", " +
                    (v2 ? "\"category\"" : "\"class\"") + ": \"boundary\", \"type\": \"administrative\", ";
    if (v2) o += "\"place_rank\": 16, ";
    o += "\"importance\": 0.71, ";
    if (v2) o += "\"addresstype\": \"city\", \"name\": " + Json(p.name) + ", ";
    // Bounding box strings in the order south, north, west, east: ±0.05 degrees of latitude and
    // ±0.08 of longitude around the point.
    o += "\"display_name\": " + Json(p.display) + ", \"boundingbox\": [\"" + Fixed(p.lat - 0.05, 7) + "\", \"" +
         Fixed(p.lat + 0.05, 7) + "\", \"" + Fixed(p.lon - 0.08, 7) + "\", \"" + Fixed(p.lon + 0.08, 7) + "\"]}]";
    return Deliver(Typed(o, type.c_str()), t);
}

// ---- OSRM ----

struct Point {
    // Longitude first, the order OSRM coordinates use.
    double lon, lat;
};

double Metres(Point a, Point b) {
    constexpr double kRad = M_PI / 180;
    const double dlat = (b.lat - a.lat) * kRad, dlon = (b.lon - a.lon) * kRad;
    const double s = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Great-circle distance by the haversine formula on a 6371 km sphere. The min keeps rounding
    // from pushing asin past 1 for points on opposite sides of the earth.
    return 2 * 6371000 * std::asin(std::min(1.0, std::sqrt(s)));
}

int Bearing(Point a, Point b) {
    // A flat approximation: atan2(dlon, dlat) gives 0 for north and 90 for east.
    const double deg = std::atan2(b.lon - a.lon, b.lat - a.lat) * 180 / M_PI;
    // Adding 360 before the modulo turns negative angles into 0–359, e.g. -90 becomes 270.
    return int(std::lround(deg + 360)) % 360;
}

// Google's encoded polyline (precision 5), OSRM's default geometry.
std::string Polyline(const std::vector<Point> &points) {
    std::string out;
    long long lastLat = 0, lastLon = 0;
    auto put = [&](long long v) {
        // Zigzag encoding: doubling keeps non-negative values even, and bit inversion makes
        // negative ones odd. For example, 1 becomes 2 and -1 becomes 1.
        unsigned long long u = v < 0 ? ~(static_cast<unsigned long long>(v) << 1) : static_cast<unsigned long long>(v) << 1;
        // Emits five bits at a time, lowest first, with 0x20 marking that more follow, and adds 63
        // to make each byte printable. One step north encodes as "A", one step south as "@".
        while (u >= 0x20) {
            out += char((0x20 | (u & 0x1f)) + 63);
            u >>= 5;
        }
        out += char(u + 63);
    };
    for (const Point &p : points) {
        // Coordinates are rounded to 1e-5 degrees, and each point is written as the difference
        // from the previous one, starting from (0, 0).
        const long long lat = std::llround(p.lat * 1e5), lon = std::llround(p.lon * 1e5);
        put(lat - lastLat);
        put(lon - lastLon);
        lastLat = lat, lastLon = lon;
    }
    return out;
}

// Longitude first with six decimals, the form used for both maneuver and waypoint locations.
std::string Location(Point p) { return "[" + Fixed(p.lon, 6) + ", " + Fixed(p.lat, 6) + "]"; }

struct Maneuver {
    const char *type;
    const char *modifier;
    // Index into the road names; -1 means a numbered road that gets only the ref; -2 means no name
    // at all.
    int road;       // index into the road names; -1: a numbered road (ref only); -2: none
    double metres;  // a street's length (varied by the place), or
    // Within each plan the rest shares add up to 1, so the main roads take exactly what the
    // streets leave.
    double rest;    // a share of what the streets leave of the leg (the main roads)
    // Zero for the arrival, whose duration is then 0.
    double kmh;
};

// The plan of a leg: streets at both ends; in between the main route takes the motorway, the
// alternative the country roads, and a short leg one road through town.
std::vector<Maneuver> LegPlan(bool alternative, bool longLeg, uint64_t h) {
    // The hash decides which way the turns go.
    const char *side = (h & 1) ? "left" : "right";
    const char *other = (h & 1) ? "right" : "left";
    // Legs of 20 km or less take this plan, with one road through town.
    if (!longLeg)
        return {{"depart", "", 0, 400, 0, 30},          {"turn", side, 1, 900, 0, 40},
                {"roundabout", "right", 2, 300, 0, 30}, {"new name", "straight", 3, 0, 1, 50},
                {"turn", other, 4, 500, 0, 30},         {"arrive", side, 4, 0, 0, 0}};
    if (alternative)
        return {{"depart", "", 0, 500, 0, 30},           {"turn", side, 1, 1200, 0, 50},
                {"roundabout", "right", 2, 400, 0, 40},  {"new name", "straight", 3, 0, 0.6, 85},
                {"fork", "slight left", 5, 0, 0.4, 75},  {"end of road", other, 4, 2000, 0, 50},
                {"turn", side, 6, 600, 0, 30},           {"arrive", other, 6, 0, 0, 0}};
    return {{"depart", "", 0, 500, 0, 30},           {"turn", side, 1, 1000, 0, 50},
            {"roundabout", "right", 2, 400, 0, 40},  {"on ramp", "slight right", -1, 600, 0, 60},
            {"merge", "slight left", -1, 0, 1, 118}, {"off ramp", "slight right", -2, 500, 0, 60},
            {"end of road", other, 4, 2500, 0, 50},  {"turn", side, 6, 700, 0, 30},
            {"arrive", other, 6, 0, 0, 0}};
}

// Both name lists have nine entries; RoadName relies on that when it takes the count from kEuRoads
// alone.
const char *const kEuRoads[] = {"Rue de la R\xC3\xA9publique", "Avenue Jean Jaur\xC3\xA8s", "Boulevard Victor Hugo",
                                "Hauptstra\xC3\x9F" "e",      "Via Roma",                 "Chemin des Vignes",
                                "Rue du Moulin",               "Route Nationale 7",        "Bahnhofstra\xC3\x9F" "e"};
const char *const kUsRoads[] = {"Main Street", "Oak Avenue",   "Washington Boulevard", "Elm Street", "Lincoln Highway",
                                "Park Road",   "Maple Drive",  "River Road",           "Market Street"};

std::string RoadName(int index, uint64_t h, bool us) {
    const size_t n = std::size(kEuRoads);
    // Each road index moves three places along the list from a start set by the hash, so
    // neighbouring roads in a plan get different names.
    return us ? kUsRoads[(size_t(index) * 3 + h) % n] : kEuRoads[(size_t(index) * 3 + h) % n];
}

struct Leg {
    std::string json;
    double distance = 0, duration = 0;
};

// Builds one leg's steps along the straight line from a to b, with its totals.
Leg MakeLeg(Point a, Point b, bool alternative, bool steps) {
    // Only the start point decides the naming region: anything west of 30° W gets US road names
    // and an "I" ref.
    const bool us = a.lon < -30;
    // The alternative route xors its hash with a constant, so its turns, names and street lengths
    // differ from the main route's.
    const uint64_t h = Hash(Location(a) + Location(b)) ^ (alternative ? 0x9e3779b97f4a7c15ull : 0);
    const double straight = Metres(a, b);
    // The road length is the straight distance times 1.3 (main) or 1.22 (alternative), at least 50
    // m. Above 20 km it switches to a long plan.
    const double length = std::max(50.0, straight * (alternative ? 1.22 : 1.3));
    const auto plan = LegPlan(alternative, length > 20000, h);
    // The streets' lengths vary with the place; they take at most 60 % of a short leg.
    std::vector<double> lengths;
    double streets = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        // Each street's length is scaled by 0.5–1.49, read from four bits of the hash per step.
        lengths.push_back(plan[i].metres * (0.5 + double((h >> (i * 4)) % 100) / 100));
        streets += lengths.back();
    }
    // When streets would take more than 60 % of the leg, all of them shrink together. For example,
    // a 2000 m leg with 2000 m of streets gets scale 0.6: the streets take 1200 m and the main
    // roads share the remaining 800 m.
    const double scale = streets > 0.6 * length ? 0.6 * length / streets : 1;
    for (size_t i = 0; i < plan.size(); ++i) lengths[i] = lengths[i] * scale + plan[i].rest * (length - streets * scale);
    // A US ref is "I 5" to "I 94"; a European one is "A 1" to "A 80".
    const std::string ref = us ? "I " + std::to_string(5 + h % 90) : "A " + std::to_string(1 + h % 80);
    Leg leg;
    std::string stepsJson, summary;
    double done = 0;
    Point at = a;
    int before = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        const Maneuver &m = plan[i];
        // Distance rounded to 0.1 m. Duration is distance / (km/h ÷ 3.6), also rounded: 900 m at
        // 40 km/h is 900 / 11.11 = 81.0 s.
        const double distance = std::round(lengths[i] * 10) / 10;
        const double duration = m.kmh > 0 ? std::round(distance / (m.kmh / 3.6) * 10) / 10 : 0;
        // The running share of the leg covered. Each step ends at that fraction of the straight
        // line, so the last step ends at b.
        done += lengths[i] / length;
        const Point next{a.lon + (b.lon - a.lon) * done, a.lat + (b.lat - a.lat) * done};
        const std::string name = m.road >= 0 ? RoadName(m.road, h, us) : std::string();
        // The arrival has bearing_after 0. Each step's bearing_before is the previous step's
        // bearing_after, and the departure's is 0.
        const int after = m.type == std::string_view("arrive") ? 0 : Bearing(at, next);
        std::string step = "{\"geometry\": " + Json(Polyline({at, next})) + ", \"maneuver\": {\"bearing_after\": " +
                           std::to_string(after) + ", \"bearing_before\": " + std::to_string(before) +
                           ", \"location\": " + Location(at);
        if (*m.modifier) step += ", \"modifier\": " + Json(m.modifier);
        step += ", \"type\": " + Json(m.type);
        // The exit number, 1 to 4, depends on the hash.
        if (m.type == std::string_view("roundabout")) step += ", \"exit\": " + std::to_string(1 + h % 4);
        step += "}, \"mode\": \"driving\", \"driving_side\": \"right\", \"name\": " + Json(name);
        // Only the numbered-road steps carry the ref.
        if (m.road == -1) step += ", \"ref\": " + Json(ref);
        step += ", \"intersections\": [{\"out\": 0, \"entry\": [true], \"bearings\": [" + std::to_string(after) +
                "], \"location\": " + Location(at) + "}], \"weight\": " + Fixed(duration, 1) +
                ", \"duration\": " + Fixed(duration, 1) + ", \"distance\": " + Fixed(distance, 1) + "}";
        stepsJson += (stepsJson.empty() ? "" : ", ") + step;
        leg.distance += distance;
        leg.duration += duration;
        // Only main-road steps, those with a rest share above 0.3, enter the summary. The motorway
        // has no name, so its ref stands in.
        if (m.rest > 0.3) summary += (summary.empty() ? "" : ", ") + (name.empty() ? ref : name);
        before = after;
        at = next;
    }
    // Steps are built in any case but written only when asked for. The totals are sums of the
    // rounded step values.
    leg.json = "{\"steps\": [" + (steps ? stepsJson : std::string()) + "], \"summary\": " + Json(summary) +
               ", \"weight\": " + Fixed(leg.duration, 1) + ", \"duration\": " + Fixed(leg.duration, 1) +
               ", \"distance\": " + Fixed(leg.distance, 1) + "}";
    return leg;
}

std::string OsrmRoute(const std::vector<Point> &points, bool alternative, bool steps) {
    std::string legs;
    double distance = 0, duration = 0;
    // n coordinates make n - 1 legs, each joining one point to the next.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Leg leg = MakeLeg(points[i], points[i + 1], alternative, steps);
        legs += (i ? ", " : "") + leg.json;
        distance += leg.distance;
        duration += leg.duration;
    }
    return "{\"legs\": [" + legs + "], \"weight_name\": \"routability\", \"weight\": " + Fixed(duration, 1) +
           ", \"duration\": " + Fixed(duration, 1) + ", \"distance\": " + Fixed(distance, 1) + "}";
}

Response OsrmError(const char *code, const std::string &message) {
    // Every error answers 400, with OSRM's code and message fields.
    return Typed("{\"code\": " + Json(code) + ", \"message\": " + Json(message) + "}", "application/json; charset=UTF-8",
                 400);
}

std::optional<Response> Osrm(const Request &r) {
    static const std::string kPrefix = "/route/v1/";
    if (r.path.rfind(kPrefix, 0) != 0) return std::nullopt;
    // The part after "/route/v1/" is the profile, then a slash, then the percent-decoded
    // coordinate list.
    std::string rest = r.path.substr(kPrefix.size());
    const size_t slash = rest.find('/');
    const std::string profile = rest.substr(0, slash);
    // Only driving profiles are served; a path without a second slash takes its whole rest as the
    // profile.
    if (profile != "driving" && profile != "car") return OsrmError("InvalidService", "Service " + profile + " not found!");
    const std::string coordinates = slash == std::string::npos ? std::string() : PercentDecode(rest.substr(slash + 1), false);
    std::vector<Point> points;
    size_t start = 0;
    // Splits on ";". An empty list, a trailing ";" or a missing coordinate list yields an empty
    // pair, which fails the parse below.
    while (start <= coordinates.size()) {
        size_t semi = coordinates.find(';', start);
        if (semi == std::string::npos) semi = coordinates.size();
        const std::string pair = coordinates.substr(start, semi - start);
        double lon = 0, lat = 0;
        int used = 0;
        // %n requires the pair to be consumed entirely, so "2.35,48.85x" is rejected. The position
        // counts from the path's start: in "/route/v1/driving/2.35,48.85;abc" the bad pair starts
        // at 10 + 7 + 1 + 11 = 29.
        if (std::sscanf(pair.c_str(), "%lf,%lf%n", &lon, &lat, &used) != 2 || size_t(used) != pair.size())
            return OsrmError("InvalidUrl", "URL string malformed close to position " +
                                               std::to_string(kPrefix.size() + slash + 1 + start) + ": \"" + pair + "\"");
        if (std::fabs(lon) > 180 || std::fabs(lat) > 90) return OsrmError("InvalidValue", "Invalid coordinate value.");
        points.push_back({lon, lat});
        start = semi + 1;
    }
    // A single point is parsed successfully but rejected here.
    if (points.size() < 2) return OsrmError("InvalidOptions", "Number of coordinates needs to be at least two.");
    // No road leads to the far south.
    if (std::any_of(points.begin(), points.end(), [](Point p) { return p.lat < -60; }))
        return OsrmError("NoRoute", "Impossible route between points");
    const bool steps = r.param("steps") == "true";
    const std::string alt = r.param("alternatives");
    // Besides "true", any value other than "", "false" or "0" (such as "2") asks for the one
    // alternative route that is ever added.
    const bool alternative = alt == "true" || (!alt.empty() && alt != "false" && alt != "0");
    std::string waypoints;
    // Each waypoint's hint, snap distance (0.0–39.9 m) and road name come from the hash of its
    // location, so the same point always gets the same values.
    for (size_t i = 0; i < points.size(); ++i)
        waypoints += std::string(i ? ", " : "") + "{\"hint\": \"" + std::to_string(Hash(Location(points[i]))) +
                     "\", \"distance\": " + Fixed(double(Hash(Location(points[i])) % 400) / 10, 1) +
                     ", \"name\": " + Json(RoadName(0, Hash(Location(points[i])), points[i].lon < -30)) +
                     ", \"location\": " + Location(points[i]) + "}";
    std::string body = "{\"code\": \"Ok\", \"routes\": [" + OsrmRoute(points, false, steps);
    if (alternative) body += ", " + OsrmRoute(points, true, steps);
    body += "], \"waypoints\": [" + waypoints + "]}";
    // Success is always 200 with "Ok", one main route and possibly the alternative.
    return Typed(body, "application/json; charset=UTF-8");
}

// ---- WHOIS on port 43 ----

constexpr const char *kIana = "whois.iana.org";
constexpr const char *kWhoisRegistryOne = "whois.registry-one.example";
constexpr const char *kWhoisRegistrarOne = "whois.registrar-one.example";
constexpr const char *kWhoisRegistryTwo = "whois.registry-two.example";
constexpr const char *kWhoisRegistryThree = "whois.registry-three.example";

struct TldRow {
    // Each TLD names the WHOIS server that IANA's "refer:" line sends the client to.
    const char *tld;
    const char *whois;
    const char *organisation;
};
constexpr TldRow kTlds[] = {
    {"com", kWhoisRegistryOne, "Registry One Services"}, {"net", kWhoisRegistryOne, "Registry One Services"},
    {"org", kWhoisRegistryTwo, "Registry Two Foundation"}, {"info", kWhoisRegistryTwo, "Registry Two Foundation"},
    {"de", kWhoisRegistryThree, "Registry Three eG"},      {"ch", kWhoisRegistryThree, "Registry Three eG"},
    {"at", kWhoisRegistryThree, "Registry Three eG"},      {"nl", kWhoisRegistryThree, "Registry Three eG"},
};

// Lines joined with CR LF, as the servers send them.
std::string Crlf(const std::vector<std::string> &lines) {
    // Every line, the last one included, ends in CR LF; an empty list gives an empty string.
    std::string out;
    for (const auto &l : lines) out += l + "\r\n";
    return out;
}

// A query made a domain name: trimmed, lower case (a query may carry a registry's keyword).
std::string QueryDomain(const std::string &query) {
    // Strips a lower-case "domain " keyword, then an "=" that directly follows, then spaces.
    // "domain =Example.COM " becomes "example.com".
    std::string q = query;
    if (q.rfind("domain ", 0) == 0) q.erase(0, 7);
    if (!q.empty() && q[0] == '=') q.erase(0, 1);
    q.erase(0, q.find_first_not_of(' '));
    q.erase(q.find_last_not_of(' ') + 1);
    return Lower(q);
}

// The refusal and the silence of a server asked too often or failing.
std::optional<WhoisAnswer> WhoisTrouble(const std::string &domain) {
    // A value means "answer this at once"; nullopt means carry on normally. A slow name carries on
    // and gets its delay from Late.
    switch (TroubleIn(domain)) {
    case Trouble::Limit: return WhoisAnswer{Crlf({"% Error: 55000000002 Connection refused; access control limit reached."})};
    // An empty answer with no delay.
    case Trouble::Broken: return WhoisAnswer{};
    case Trouble::Slow: return std::nullopt;  // answered, late (see Late)
    case Trouble::None: break;
    }
    return std::nullopt;
}

WhoisAnswer Late(const std::string &domain, std::string text) {
    // Every normal answer, whether a match or not, goes through here, so only "qmslow" names wait.
    return WhoisAnswer{std::move(text), TroubleIn(domain) == Trouble::Slow ? kSlowMs : 0};
}

WhoisAnswer Iana(const std::string &query) {
    const std::string domain = QueryDomain(query);
    if (auto t = WhoisTrouble(domain)) return *t;
    // A bare TLD such as "com" has no dot and is looked up as itself.
    const std::string tld = TopLevel(domain).empty() ? domain : TopLevel(domain);
    const TldRow *row = nullptr;
    for (const auto &r : kTlds)
        if (tld == r.tld) row = &r;
    std::vector<std::string> lines = {"% IANA WHOIS server", "% for more information on IANA, visit http://www.iana.org"};
    if (!row) {
        // An unknown TLD still gets the IANA header lines and is delayed like any answer.
        lines.push_back("% This query returned 0 objects.");
        return Late(domain, Crlf(lines));
    }
    const std::string org = row->organisation;
    // substr(6) drops the leading "whois." from the server name to form the mail domain, e.g.
    // "ops@registry-one.example".
    const std::vector<std::string> more = {
        "% This query returned 1 object",  "",
        std::string("refer:        ") + row->whois, "",
        "domain:       " + Upper(tld),     "",
        "organisation: " + org,            "address:      1 Registry Street",
        "address:      Example City",      "",
        "contact:      administrative",    "name:         Registry Operations",
        "organisation: " + org,            "e-mail:       ops@" + std::string(row->whois).substr(6),
        "",                                "nserver:      A.NIC." + Upper(tld) + ".EXAMPLE 192.0.2.53",
        "nserver:      B.NIC." + Upper(tld) + ".EXAMPLE 198.51.100.53", "ds-rdata:     26755 8 2 F341357809A5954311CCB82AD",
        "",                                std::string("whois:        ") + row->whois,
        "",                                "status:       ACTIVE",
        "remarks:      Registration information: https://www.registry.example/" + tld, "",
        "created:      1986-11-05",        "changed:      2025-06-17",
        "source:       IANA"};
    lines.insert(lines.end(), more.begin(), more.end());
    return Late(domain, Crlf(lines));
}

std::string WhoisDate(std::time_t t) { return Utc(t, "%Y-%m-%dT%H:%M:%SZ"); }

// Stamped with the time of the query.
std::string LastUpdate() { return ">>> Last update of whois database: " + WhoisDate(std::time(nullptr)) + " <<<"; }

// The name's last label must equal one of the given TLDs exactly.
bool Under(const std::string &domain, std::initializer_list<const char *> tlds) {
    const std::string tld = TopLevel(domain);
    return std::any_of(tlds.begin(), tlds.end(), [&](const char *t) { return tld == t; });
}

// The thin registry names the registrar's server; the registrar gives the whole record.
WhoisAnswer ThinRegistry(const std::string &query) {
    const std::string domain = QueryDomain(query);
    if (auto t = WhoisTrouble(domain)) return *t;
    // Names outside com and net get the same "No match" as names containing "free".
    if (!Under(domain, {"com", "net"}) || Free(domain))
        return Late(domain, Crlf({"No match for \"" + Upper(domain) + "\".", LastUpdate(), "",
                                  "NOTICE: The expiration date displayed in this record is the date the",
                                  "registrar's sponsorship of the domain name registration in the registry is",
                                  "currently set to expire."}));
    const Registration g = Registered(domain);
    std::vector<std::string> lines = {
        "   Domain Name: " + Upper(domain),
        "   Registry Domain ID: " + std::to_string(Hash(domain) % 9000000000ull) + "_DOMAIN_" + Upper(TopLevel(domain)) + "-R1",
        std::string("   Registrar WHOIS Server: ") + kWhoisRegistrarOne,
        "   Registrar URL: http://www.registrar-one.example",
        "   Updated Date: " + WhoisDate(g.changed),
        "   Creation Date: " + WhoisDate(g.created),
        "   Registry Expiry Date: " + WhoisDate(g.expires),
        "   Registrar: Registrar One, Inc.",
        "   Registrar IANA ID: 1001",
        "   Registrar Abuse Contact Email: abuse@registrar-one.example",
        "   Registrar Abuse Contact Phone: +1.5555550100",
        "   Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited"};
    for (const auto &ns : g.nameservers) lines.push_back("   Name Server: " + Upper(ns));
    lines.insert(lines.end(), {"   DNSSEC: unsigned", LastUpdate(), "",
                               "NOTICE: The expiration date displayed in this record is the date the registrar's",
                               "sponsorship of the domain name registration in the registry is currently set to expire."});
    return Late(domain, Crlf(lines));
}

// A full record (a registrar's, or a thick registry's).
std::vector<std::string> FullRecord(const std::string &domain, const char *registrar, const char *whoisServer) {
    const Registration g = Registered(domain);
    std::vector<std::string> lines = {
        "Domain Name: " + domain,
        "Registry Domain ID: " + std::to_string(Hash(domain) % 9000000000ull) + "_DOMAIN_" + Upper(TopLevel(domain)),
        std::string("Registrar WHOIS Server: ") + whoisServer,
        "Updated Date: " + WhoisDate(g.changed),
        "Creation Date: " + WhoisDate(g.created),
        "Registrar Registration Expiration Date: " + WhoisDate(g.expires),
        std::string("Registrar: ") + registrar,
        "Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited",
        "Registrant Organization: " + g.holder,
        "Registrant Country: DE",
        "Tech Email: Select Request Email Form at https://registrar.example/whois"};
    for (const auto &ns : g.nameservers) lines.push_back("Name Server: " + ns);
    lines.insert(lines.end(), {"DNSSEC: unsigned", LastUpdate()});
    return lines;
}

WhoisAnswer Registrar(const std::string &query) {
    const std::string domain = QueryDomain(query);
    if (auto t = WhoisTrouble(domain)) return *t;
    // The registrar answers for any TLD; only "free" names are unmatched.
    if (Free(domain)) return Late(domain, Crlf({"No match for \"" + domain + "\"."}));
    return Late(domain, Crlf(FullRecord(domain, "Registrar One, Inc.", kWhoisRegistrarOne)));
}

WhoisAnswer ThickRegistry(const std::string &query) {
    const std::string domain = QueryDomain(query);
    if (auto t = WhoisTrouble(domain)) return *t;
    // Names outside org and info get the same "Domain not found." as names containing "free".
    if (!Under(domain, {"org", "info"}) || Free(domain)) return Late(domain, Crlf({"Domain not found.", LastUpdate()}));
    return Late(domain, Crlf(FullRecord(domain, "Registrar Two SAS", kWhoisRegistryTwo)));
}

// A country registry in its own style: LF only, remarks in Latin-1, "Status: free" for a
// name not taken.
WhoisAnswer CountryRegistry(const std::string &query) {
    const std::string domain = QueryDomain(query);
    if (auto t = WhoisTrouble(domain)) return *t;
    // The header goes out with every answer, including "invalid" and "free". It contains a single
    // non-ASCII byte, sent without conversion.
    std::string text = "% Registry Three whois service\n%\n% Nutzungsbedingungen: Abfragen nur f\xFCr "
                       "technische und administrative Zwecke.\n% Terms of use: queries for technical and "
                       "administrative purposes only.\n\n";
    // Names outside the four country TLDs get "Status: invalid" rather than an empty answer.
    if (!Under(domain, {"de", "ch", "at", "nl"})) return Late(domain, text + "Domain: " + domain + "\nStatus: invalid\n");
    if (Free(domain)) return Late(domain, text + "Domain: " + domain + "\nStatus: free\n");
    const Registration g = Registered(domain);
    text += "Domain: " + domain + "\n";
    for (const auto &ns : g.nameservers) text += "Nserver: " + ns + "\n";
    // Shifts the clock forward one hour and names the +01:00 offset, so the timestamp stands for
    // the same instant as the UTC change date.
    text += "Status: connect\nChanged: " + Utc(g.changed + 3600, "%Y-%m-%dT%H:%M:%S+01:00") + "\n";
    return Late(domain, text);
}

}  // namespace

// Handlers that return nullopt leave a request unanswered here: a path other than the one
// expected, or an RDAP path without a domain.
void RegisterTodaysTools(Registry &registry) {
    registry.add("www.ecb.europa.eu", Ecb);
    registry.add("data.iana.org", [](const Request &r) -> std::optional<Response> {
        if (r.path != "/rdap/dns.json") return std::nullopt;
        return Typed(Bootstrap(), "application/json");
    });
    // The "/v1/" prefix matches registry one's base URL in the bootstrap file.
    registry.add(kRegistryOne, [](const Request &r) -> std::optional<Response> {
        const std::string domain = DomainOfPath(r, "/v1/");
        if (domain.empty()) return std::nullopt;
        return RdapAnswerFor(domain, {"com", "net"}, ThinRegistryAnswer);
    });
    // The prefix "/" makes "/domain/NAME" the registrar's path, which is where the thin registry's
    // "related" link points.
    registry.add(kRegistrarOne, [](const Request &r) -> std::optional<Response> {
        const std::string domain = DomainOfPath(r, "/");
        if (domain.empty()) return std::nullopt;
        return RdapAnswerFor(domain, {"com", "net"}, RegistrarAnswer);
    });
    // The "/rdap/" prefix matches both of registry two's base URLs in the bootstrap file, http and
    // https alike.
    registry.add(kRegistryTwo, [](const Request &r) -> std::optional<Response> {
        const std::string domain = DomainOfPath(r, "/rdap/");
        if (domain.empty()) return std::nullopt;
        return RdapAnswerFor(domain, {"org", "info"}, ThickRegistryAnswer);
    });
    registry.add("nominatim.openstreetmap.org", Nominatim);
    registry.add("router.project-osrm.org", Osrm);

    // IANA's "refer:" lines name these same servers, so a client that follows them stays within
    // these handlers.
    registry.addWhois(kIana, Iana);
    registry.addWhois(kWhoisRegistryOne, ThinRegistry);
    registry.addWhois(kWhoisRegistrarOne, Registrar);
    registry.addWhois(kWhoisRegistryTwo, ThickRegistry);
    registry.addWhois(kWhoisRegistryThree, CountryRegistry);
}

}  // namespace qm::fakeweb::services
