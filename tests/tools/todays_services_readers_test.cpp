// Readers of today's tool services: ECB rate files, the RDAP bootstrap and answers, port-43
// WHOIS text, Nominatim and OSRM answers, and the plan rows made from a route.
#include "net/NetConfig.h"
#include "tools/EcbRates.h"
#include "tools/OsmRoute.h"
#include "tools/Rdap.h"

#include <gtest/gtest.h>

using namespace qm;

// Parses ECB rate files in both attribute quote styles and derives cross rates through the euro.
TEST(EcbRates, BothQuoteStylesDaysAndCrossRates) {
    // Single-quoted attributes inside namespaced envelope elements.
    const std::string single =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
        "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><gesmes:subject>Reference rates</gesmes:subject>"
        "<Cube><Cube time='2026-12-11'><Cube currency='USD' rate='1.1000'/><Cube currency='JPY' rate='160.50'/>"
        "<Cube currency='GBP' rate='0.8500'/></Cube></Cube></gesmes:Envelope>";
    // Double-quoted attributes, two days, newest first.
    const std::string twoDays =
        "<Envelope><Cube><Cube time=\"2026-12-11\"><Cube currency=\"USD\" rate=\"1.1\"/></Cube>"
        "<Cube time=\"2026-12-10\"><Cube currency=\"USD\" rate=\"1.2\"/><Cube currency=\"CHF\" rate=\"0.93\"/></Cube>"
        "</Cube></Envelope>";
    // Rates are per euro, so from-to is rate(to) / rate(from): GBP to USD gives 1.1 / 0.85 ≈
    // 1.294, USD to EUR gives 1 / 1.1, and a currency to itself gives 1. A decimal comma or a
    // non-ISO date reads no day.
    const struct {
        std::string xml;
        size_t days;
        const char *from, *to;
        double rate;  // 0: no rate
    } cases[] = {
        {single, 1, "USD", "EUR", 1 / 1.1},
        {single, 1, "EUR", "JPY", 160.5},
        {single, 1, "GBP", "USD", 1.1 / 0.85},
        {single, 1, "USD", "XAU", 0},                  // not published
        {twoDays, 2, "USD", "USD", 1},
        {"<Cube><Cube time='2026-12-11'><Cube currency='USD' rate='1,1'/></Cube></Cube>", 0, "USD", "EUR", 0},
        {"<Cube><Cube time='11.12.2026'><Cube currency='USD' rate='1.1'/></Cube></Cube>", 0, "USD", "EUR", 0},
        // Cut short: the days read before stay (a negative rate does not), the day it broke off in goes.
        {"<Cube><Cube time='2026-12-11'><Cube currency='USD' rate='-3'/><Cube currency='CHF' rate='0.9'/></Cube>"
         "<Cube time='2026-12-10'><Cube currency='USD' rate='1.1'/>",
         1, "CHF", "EUR", 1 / 0.9},
        {"<Cube><Cube time='2026-12-11'><Cube currency='USD' rate='1.1'/><Cube currency='CHF' rate='0.9'/>", 0, "USD",
         "EUR", 0},
        {"not xml", 0, "USD", "EUR", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const auto days = ParseEcbRates(c.xml);
        // The number of days read must match before any rate is checked.
        ASSERT_EQ(days.size(), c.days);
        if (days.empty()) continue;
        // Cross rates come from the newest day, the front of the list.
        const auto rate = EcbCrossRate(days.front(), c.from, c.to);
        // The result is empty when either currency is missing from that day.
        ASSERT_EQ(bool(rate), c.rate != 0);
        if (rate) EXPECT_NEAR(*rate, c.rate, 1e-12);
    }
    const auto days = ParseEcbRates(twoDays);
    // EcbDayOn picks the latest day not after the date asked: 2026-12-13 gives 12-11, and 12-09,
    // before the oldest day, gives nullptr.
    EXPECT_EQ(EcbDayOn(days, "2026-12-13")->date, "2026-12-11");  // a Sunday: Friday's rates
    EXPECT_EQ(EcbDayOn(days, "2026-12-10")->rates.at("CHF"), 0.93);
    EXPECT_EQ(EcbDayOn(days, "2026-12-09"), nullptr);
    // The day is written without a leading zero and the month in English; month 13 is not a date,
    // so the input is returned unchanged.
    EXPECT_EQ(EcbLongDate("2026-12-02"), "2 December 2026");
    EXPECT_EQ(EcbLongDate("2026-13-02"), "2026-13-02");
}

TEST(Rdap, BootstrapPicksTheLongestSuffixAndHttps) {
    // com and net list an http and an https server (escaped slashes included); uk and co.uk
    // overlap to test suffix length.
    const std::string boot = R"({"version":"1.0","services":[
        [["com","net"],["http://rdap.plain.example/com/","https:\/\/rdap.registry-a.example\/com\/v1\/"]],
        [["uk"],["https://rdap.uk.example/"]],
        [["co.uk"],["https://rdap.co-uk.example"]]]})";
    const struct {
        const char *domain;
        const char *server;  // nullptr: none
    } cases[] = {
        {"Example.COM", "https://rdap.registry-a.example/com/v1/"},
        {"shop.co.uk", "https://rdap.co-uk.example/"},
        {"bbc.uk", "https://rdap.uk.example/"},
        {"example.ch", nullptr},
        {"notcom", nullptr},
    };
    // shop.co.uk takes co.uk over uk, a server lacking its trailing slash gets one, example.ch has
    // no entry, and "notcom" does not match com.
    for (const auto &c : cases) {
        const auto s = RdapServerFor(boot, c.domain);
        if (!c.server) EXPECT_FALSE(s) << c.domain;
        else EXPECT_EQ(s.value_or(""), c.server) << c.domain;
    }
    // A services value that is not an array yields no server.
    EXPECT_FALSE(RdapServerFor("{\"services\": 3}", "a.com"));
}

TEST(Rdap, RegistryAndRegistrarAnswersMerge) {
    const std::string registry = R"({"objectClassName":"domain","ldhName":"EXAMPLE.COM",
      "status":["client transfer prohibited","active"],
      "events":[{"eventAction":"registration","eventDate":"1995-08-14T04:00:00Z"},
                {"eventAction":"expiration","eventDate":"2027-08-13T04:00:00.000+02:00"},
                {"eventAction":"last update of RDAP database","eventDate":"2026-12-12T10:00:00Z"}],
      "entities":[{"roles":["registrar"],"handle":"376","vcardArray":["vcard",[["version",{},"text","4.0"],
         ["fn",{},"text","Registrar \u00c9xample Inc."]]],
         "entities":[{"roles":["abuse"],"vcardArray":["vcard",[["fn",{},"text",""],["org",{},"text",["Abuse","Desk"]],
           ["email",{},"text","abuse@registrar.example"]]]}]}],
      "nameservers":[{"ldhName":"A.IANA-SERVERS.NET"},{"ldhName":"B.IANA-SERVERS.NET"}],
      "links":[{"rel":"self","href":"https:\/\/rdap.registry-a.example\/domain\/EXAMPLE.COM"},
               {"rel":"related","type":"application\/rdap+json","href":"https:\/\/rdap.registrar.example\/domain\/EXAMPLE.COM"}]})";
    const std::string registrar = R"({"ldhName":"example.com",
      "events":[{"eventAction":"registration","eventDate":"1999-01-01"},{"eventAction":"last changed","eventDate":"2026-08-14"}],
      "entities":[{"roles":["registrant","administrative"],"handle":"C-1","vcardArray":["vcard",[["fn",{},"text","Example Holder"],
        ["adr",{},"text",["","","1 Main St","Town","","12345","US"]]]]}]})";
    RdapAnswer a = ParseRdapAnswer(registry);
    ASSERT_TRUE(a.readable);
    EXPECT_EQ(a.facts.registered, true);
    EXPECT_EQ(a.facts.registrar, "Registrar \xC3\x89xample Inc.");
    EXPECT_EQ(a.relatedLink, "https://rdap.registrar.example/domain/EXAMPLE.COM");
    // The expiration date is kept exactly as sent, fraction and offset included.
    EXPECT_EQ(a.facts.events["expiration"], "2027-08-13T04:00:00.000+02:00");
    // The nested abuse entity is listed after its parent registrar, giving two entities.
    ASSERT_EQ(a.entities.size(), 2u);
    // With an empty fn, the org parts are joined with ", ".
    EXPECT_EQ(a.entities[1].name, "Abuse, Desk");
    EXPECT_EQ(a.entities[1].email, "abuse@registrar.example");
    // The merge keeps the registry's values and only fills gaps from the registrar: its
    // registration date is dropped, while its "last changed" is added.
    MergeRegistrarAnswer(a, ParseRdapAnswer(registrar));
    EXPECT_EQ(a.facts.events["registration"], "1995-08-14T04:00:00Z");  // the registry's stays
    EXPECT_EQ(a.facts.events["last changed"], "2026-08-14");           // the registrar fills the gap
    // The registrar's registrant entity follows the registry's entities, and the registry's "last
    // update of RDAP database" event does not appear.
    const std::vector<std::string> want = {
        "Domain Name: EXAMPLE.COM", "Status: client transfer prohibited, active",
        "Registration: 1995-08-14T04:00:00Z", "Expiration: 2027-08-13T04:00:00.000+02:00", "Last changed: 2026-08-14",
        "Registrar: Registrar \xC3\x89xample Inc.", "Name servers: A.IANA-SERVERS.NET, B.IANA-SERVERS.NET", "Entities:",
        "  Registrar: Registrar \xC3\x89xample Inc. (376)", "  Abuse: Abuse, Desk <abuse@registrar.example>",
        "  Registrant, administrative: Example Holder (C-1)"};
    EXPECT_EQ(RdapMemoLines(a), want);

    // An RDAP error 404 means the name is not registered.
    const RdapAnswer missing = ParseRdapAnswer(R"({"errorCode":404,"title":"Not Found"})");
    EXPECT_EQ(missing.facts.registered, false);
    // A body that is not JSON gives readable false.
    EXPECT_FALSE(ParseRdapAnswer("<html>").readable);
}

TEST(WhoisText, LineEndsReferralsAndFacts) {
    const std::string registry =
        "   Domain Name: EXAMPLE.COM\n   Registrar WHOIS Server: whois.registrar.example\n"
        "   Updated Date: 2026-08-14T07:01:44Z\n   Creation Date: 1995-08-14T04:00:00Z\n"
        "   Registry Expiry Date: 2027-08-13T04:00:00Z\n   Registrar: Registrar Example Inc.\n"
        "   Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\n"
        "   Name Server: A.IANA-SERVERS.NET\n>>> Last update of whois database: 2026-12-13T10:00:00Z <<<\n";
    std::string crlf;
    // A CRLF copy of the same text must read identically.
    for (char c : registry) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string &text : {registry, crlf}) {
        const auto lines = WhoisTextLines(text);
        // The closing newline adds no empty line, so 9 lines remain.
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[0], "   Domain Name: EXAMPLE.COM");
        const WhoisTextFacts w = ParseWhoisText(text);
        EXPECT_EQ(w.registrarServer, "whois.registrar.example");
        EXPECT_EQ(w.facts.registered, true);
        EXPECT_EQ(w.facts.registrar, "Registrar Example Inc.");
        EXPECT_EQ(w.facts.events.at("registration"), "1995-08-14T04:00:00Z");
        EXPECT_EQ(w.facts.events.at("expiration"), "2027-08-13T04:00:00Z");
        // "Updated Date" maps to last changed, "Creation Date" to registration and "Registry
        // Expiry Date" to expiration.
        EXPECT_EQ(w.facts.events.at("last changed"), "2026-08-14T07:01:44Z");
        // Only the status word is kept; the URL after it is dropped.
        EXPECT_EQ(w.facts.status, std::vector<std::string>{"clientTransferProhibited"});
        // Name servers are lowercased.
        EXPECT_EQ(w.facts.nameservers, std::vector<std::string>{"a.iana-servers.net"});
    }
    // Cases: an IANA answer with a referral and unknown state, a "No match" answer and "Status:
    // free" reading as not registered, and a refusal leaving the state unknown.
    const struct {
        const char *text;
        const char *refer;
        std::optional<bool> registered;
    } cases[] = {
        {"% IANA WHOIS server\r\n\r\ndomain:       CH\r\nrefer:        whois.nic.ch\r\nwhois:        whois.nic.ch\r\n",
         "whois.nic.ch", std::nullopt},
        {"No match for \"NOPE-EXAMPLE.COM\".\r\n>>> Last update of whois database <<<\r\n", "", false},
        {"Requests of this client are not permitted.\n", "", std::nullopt},
        {"domain:      beispiel.de\nStatus: free\n", "", false},
    };
    for (const auto &c : cases) {
        const WhoisTextFacts w = ParseWhoisText(c.text);
        EXPECT_EQ(w.refer, c.refer) << c.text;
        EXPECT_EQ(w.facts.registered, c.registered) << c.text;
    }
    // An empty line between CRLF line ends is kept as "".
    EXPECT_EQ(WhoisTextLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    // A byte that is not valid UTF-8 is kept as it is.
    EXPECT_EQ(WhoisTextLines("caf\xE9\n"), std::vector<std::string>{"caf\xE9"});  // bytes kept
}

TEST(WhoisText, DomainNamesToAscii) {
    const struct {
        const char *in;
        const char *out;  // nullptr: refused
    } cases[] = {
        {"Example.COM", "example.com"},
        {"b\xC3\xBC" "cher.example", "xn--bcher-kva.example"},
        {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // non-transitional: the sharp s stays a letter
        {"a..b", nullptr},
        {"", nullptr},
    };
    // Names are lowercased and non-ASCII labels become punycode; the sharp s stays a letter rather
    // than "ss", and an empty label or an empty name is refused.
    for (const auto &c : cases) {
        const auto a = DomainToAscii(c.in);
        if (!c.out) EXPECT_FALSE(a) << c.in;
        else EXPECT_EQ(a.value_or("?"), c.out) << c.in;
    }
}

TEST(OsmRoute, PlacesStepsRoundaboutsArrivalAndTotals) {
    // Only the first result is used; the second, at 0,0, is ignored.
    const auto place = ParseNominatimAnswer(
        R"([{"place_id":1,"lat":"48.8566","lon":"2.3522","display_name":"Paris, France"},{"lat":"0","lon":"0"}])");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->displayName, "Paris, France");
    // An empty array gives no place, and so does a latitude that is not a number.
    EXPECT_FALSE(ParseNominatimAnswer("[]"));
    EXPECT_FALSE(ParseNominatimAnswer(R"([{"lat":"north","lon":"2"}])"));
    // Coordinates go longitude first with six decimals, and the base's trailing slash is not
    // doubled.
    EXPECT_EQ(OsrmRouteUrl("https://osrm.example/", *place, OsmPlace{45.764, 4.8357, ""}, false),
              "https://osrm.example/route/v1/driving/2.352200,48.856600;4.835700,45.764000?overview=false&steps=true");
    // The query is percent-encoded (the comma becomes %2C), and a slash is added after a base
    // without one.
    EXPECT_EQ(NominatimSearchUrl("https://n.example", "1 Main St, Boston"),
              "https://n.example/search?q=1%20Main%20St%2C%20Boston&format=jsonv2&limit=1");
    // The empty fourth field is left out and ", USA" is appended.
    EXPECT_EQ(UsPlaceQuery({"1 Main St", "Boston", "MA", ""}), "1 Main St, Boston, MA, USA");
    // The empty middle field is skipped.
    EXPECT_EQ(EuPlaceQuery({"Lyon", "", kRoadDefaultCountry}), "Lyon, France");

    const std::string json = R"({"code":"Ok","routes":[
      {"distance":12000,"duration":780,"legs":[{"steps":[
        {"distance":500,"duration":60,"name":"Rue A","maneuver":{"type":"depart","modifier":"left"}},
        {"distance":2500,"duration":200,"name":"","ref":"D 7","maneuver":{"type":"turn","modifier":"slight right"}},
        {"distance":300,"duration":30,"name":"Avenue B","maneuver":{"type":"roundabout","modifier":"right","exit":2}},
        {"distance":8700,"duration":490,"name":"A 6","maneuver":{"type":"merge","modifier":"slight left"}},
        {"distance":0,"duration":0,"name":"Place C","maneuver":{"type":"arrive","modifier":"right"}}]}]},
      {"distance":11000,"duration":900,"legs":[{"steps":[
        {"distance":11000,"duration":900,"name":"","maneuver":{"type":"depart"}},
        {"distance":0,"duration":0,"name":"","maneuver":{"type":"arrive"}}]}]}]})";
    const OsrmAnswer a = ParseOsrmAnswer(json);
    ASSERT_EQ(a.code, "Ok");
    ASSERT_EQ(a.routes.size(), 2u);
    // Durations are rounded: 60 s is 1 min, 200 s 3 min, 490 s 8 min, and 30 s stays in seconds;
    // the empty name falls back to the ref "D 7"; the totals follow a blank row, with 780 s shown
    // as 13 min.
    const std::vector<RoadRow> want = {
        {"1: Depart on Rue A (1 min)", "0.50 km"},
        {"2: Turn slight right onto D 7 (3 min)", "2.50 km"},
        {"3: Enter the roundabout and take the 2nd exit onto Avenue B (30 s)", "0.30 km"},
        {"4: Merge slight left onto A 6 (8 min)", "8.70 km"},
        {"5: Arrive at destination, on the right (0 s)", "0.00 km"},
        {"", ""},
        {"Total distance:", "12.00 km"},
        {"Total time:", "13 min"}};
    // true asks for kilometres.
    EXPECT_EQ(OsrmPlanRows(a.routes[0], true), want);
    std::vector<RoadRow> rows = OsrmPlanRows(a.routes[1], false);
    // 11000 m is 6.835 miles, shown as 6.84.
    EXPECT_EQ(rows[0].distance, "6.84 miles");
    SwitchRoadUnits(rows, true);  // the planner's unit switch leaves the time alone
    // The shown 6.84 miles times 1.609344 is 11.008, so 11.01 km rather than the route's 11.00.
    EXPECT_EQ(rows[3].distance, "11.01 km");  // from the miles as shown
    // rows[4] is the total time row: 900 s is 15 min, untouched by the unit switch.
    EXPECT_EQ(rows[4].distance, "15 min");
    // 3900 s is 65 min: 1 h and 05 min, with the minutes padded to two digits.
    EXPECT_EQ(RoadDurationText(3900), "1 h 05 min");
    EXPECT_EQ(OsrmInstruction("exit roundabout", "", "Rue D", 0), "Exit the roundabout onto Rue D");
    EXPECT_EQ(OsrmInstruction("fork", "left", "", 0), "Keep left at the fork");
    // A NoRoute answer has no routes but keeps its message.
    const OsrmAnswer refused = ParseOsrmAnswer(R"({"code":"NoRoute","message":"Impossible route between points"})");
    EXPECT_TRUE(refused.routes.empty());
    EXPECT_EQ(refused.message, "Impossible route between points");
}

TEST(NetRouting, RoutedConnectionFollowsConnectToRules) {
    // Comma-separated rules of host:port:toHost:toPort. An empty host matches any host on that
    // port, an empty target port keeps the port, an empty source port matches any port, and a
    // bracketed IPv6 address comes back without brackets.
    SetConnectTo("whois.iana.org:43:127.0.0.1:4343,:43:[::1]:,whois.other.example::localhost:9000");
    const struct {
        const char *host;
        int port;
        const char *toHost;  // nullptr: not routed
        int toPort;
    } cases[] = {
        {"WHOIS.IANA.ORG", 43, "127.0.0.1", 4343},
        {"whois.nic.ch", 43, "::1", 43},
        {"whois.other.example", 80, "localhost", 9000},
        {"www.example.com", 443, nullptr, 0},
    };
    for (const auto &c : cases) {
        const auto t = RoutedConnection(c.host, c.port);
        if (!c.toHost) {
            EXPECT_FALSE(t) << c.host;
            continue;
        }
        ASSERT_TRUE(t) << c.host;
        EXPECT_EQ(t->host, c.toHost);
        EXPECT_EQ(t->port, c.toPort);
    }
    // Clears the rules so later tests see no routing.
    SetConnectTo("");
}

TEST(NetRouting, Port43RoutesComeBeforeEveryPortOfAHost) {
    // Port 80 goes to 8080 and 443 to 8443; the port-43 table routes named hosts to their own
    // ports, and the empty name covers every other port-43 host.
    RouteServiceHostsTo(8080, "127.0.0.1", /*everyHost=*/true, 8443,
                        {{"", 4300}, {"whois.iana.org", 4301}, {"whois.nic.example", 4302}});
    const struct {
        const char *host;
        int port, toPort;
    } cases[] = {
        {"whois.iana.org", 43, 4301}, {"WHOIS.NIC.EXAMPLE", 43, 4302}, {"whois.other.example", 43, 4300},
        {"whois.iana.org", 80, 8080}, {"www.example.com", 443, 8443},
    };
    for (const auto &c : cases) {
        const auto t = RoutedConnection(c.host, c.port);
        ASSERT_TRUE(t) << c.host;
        EXPECT_EQ(t->host, "127.0.0.1");
        EXPECT_EQ(t->port, c.toPort) << c.host << ":" << c.port;
    }
    // Port 0 removes all routes, so afterwards even port 43 is unrouted.
    RouteServiceHostsTo(0);
    EXPECT_FALSE(RoutedConnection("whois.iana.org", 43));
}
