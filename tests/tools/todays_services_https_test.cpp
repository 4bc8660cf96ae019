// Today's tool services over HTTPS (and WHOIS over TCP) against the shared fake web: the
// converter's reference rates, RDAP with its WHOIS fall-back, places and routes, and the same
// three through quillmar-cli --demo.
#include "cli/CliRun.h"
#include "net/NetConfig.h"
#include "settings/Opt.h"
#include "support/SharedFakeWeb.h"
#include "tools/CurrencyConverter.h"
#include "tools/Currency.h"
#include "tools/DomainLookup.h"
#include "tools/EcbSource.h"
#include "tools/OsmPlanner.h"
#include "tools/ToolServices.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace qm;

namespace {

// The newest day of the fake's rate files, in euro: 1 EUR = 1.0842 USD = 162.47 JPY.
constexpr double kUsd = 1.0842, kJpy = 162.47, kChf = 0.9412;

// Routes every host to the shared fake web before each test and removes the routing afterwards;
// tmp_ gives each test fresh folders.
class TodaysServices : public ::testing::Test {
protected:
    void SetUp() override { fakeweb::RouteEverythingTo(test::SharedFakeWeb()); }
    void TearDown() override { fakeweb::Unroute(); }
    // Returns a path inside the test's temporary directory; the name may contain slashes, as in
    // the failure cases.
    std::string Folder(const char *name) { return tmp_.filePath(name).toStdString(); }
    QTemporaryDir tmp_;
};

// Runs an asynchronous start function that takes a completion callback, and blocks in a local
// event loop until that callback fires; Result must be default-constructible and assignable.
template <class Result, class Start>
Result Wait(Start start) {
    Result result{};
    QEventLoop loop;
    // over covers a callback that fires inside start itself: quit would then come before exec, and
    // exec would wait forever, so exec is skipped.
    bool over = false;
    start([&](const Result &r) {
        result = r;
        over = true;
        loop.quit();
    });
    if (!over) loop.exec();
    return result;
}

// history false loads the daily file, true the history file, through the same source and folder.
EcbResult LoadEcb(EcbSource &source, bool history) {
    return Wait<EcbResult>([&](auto done) { source.Load(history, done); });
}

// Reads "YYYY-MM-DD" by fixed offsets into UTC noon; for example "2026-12-11" gives tm_year 126,
// tm_mon 11, tm_mday 11, hour 12, and timegm keeps the local time zone out.
std::time_t Noon(const std::string &iso) {
    std::tm t{};
    t.tm_year = std::stoi(iso.substr(0, 4)) - 1900, t.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(iso.substr(8, 2)), t.tm_hour = 12;
    return timegm(&t);
}

// Takes the weekday of that UTC noon and rejects 0 (Sunday) and 6 (Saturday).
bool WorkingDay(const std::string &iso) {
    const std::time_t at = Noon(iso);
    std::tm t{};
    gmtime_r(&at, &t);
    return t.tm_wday != 0 && t.tm_wday != 6;
}

TEST_F(TodaysServices, ReferenceRatesConvertThroughTheEuroWithTheFilesDate) {
    EcbSource source(ToolClientFactory(Options{}), Folder("ecb"), kDefaultEcbUrl);
    // The daily file is loaded first, then the history file, from the same folder.
    const EcbResult daily = LoadEcb(source, false), history = LoadEcb(source, true);
    ASSERT_EQ(daily.days.size(), 1u) << daily.failure;
    const std::string date = daily.days[0].date;
    // The fake's daily file has 29 currencies.
    EXPECT_EQ(daily.days[0].rates.size(), 29u);
    EXPECT_TRUE(WorkingDay(date));
    // The file's date may be at most 12 hours ahead of now at noon and at most 5 days behind,
    // which spans weekends and holidays.
    EXPECT_LE(std::difftime(Noon(date), std::time(nullptr)), 12 * 3600.0);  // not a day ahead
    EXPECT_LE(std::difftime(std::time(nullptr), Noon(date)), 5 * 86400.0);
    // The 90-day file: working days only, newest first, the newest the daily file's.
    ASSERT_GE(history.days.size(), 60u);
    EXPECT_LE(history.days.size(), 66u);
    EXPECT_EQ(history.days.front().date, date);
    for (size_t i = 1; i < history.days.size(); ++i) {
        // ISO dates compare correctly as strings; strictly decreasing also rules out duplicate
        // days.
        EXPECT_LT(history.days[i].date, history.days[i - 1].date);
        EXPECT_TRUE(WorkingDay(history.days[i].date)) << history.days[i].date;
    }

    // The converter gets its own "converter" folder, so the first case fetches the rates again
    // rather than reusing the source's copy.
    CurrencyEnvironment env;
    env.service = [] { return "ecb"; };
    env.makeClient = ToolClientFactory(Options{});
    env.ecbFolder = [&] { return Folder("converter"); };
    env.separator = [] { return "."; };
    CurrencyConverter conv(env);
    const struct {
        const char *from, *to;
        // USD to JPY crosses through the euro: 162.47 / 1.0842 ≈ 149.85; the inverse case for CHF
        // is 1 / 0.9412.
        double rate;  // 0: the bank publishes none
    } cases[] = {
        {"USD", "JPY", kJpy / kUsd},
        {"EUR", "CHF", kChf},
        {"CHF", "EUR", 1 / kChf},
        {"USD", "XAU", 0},
        {"AFA", "USD", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        conv.SetFrom(FindCurrency(c.from));
        conv.SetTo(FindCurrency(c.to));
        conv.SetAmount("100");
        const size_t before = test::SharedFakeWeb().requestCount();
        // A single-shot connection removes each case's handler after one finished signal; when
        // Start refuses, no signal comes, so done(false) is called at once, which Wait's over flag
        // handles.
        const bool found = Wait<bool>([&](auto done) {
            QObject::connect(&conv, &CurrencyConverter::finished, &conv, [done](bool ok) { done(ok); },
                             Qt::SingleShotConnection);
            if (!conv.Start()) done(false);
        });
        EXPECT_EQ(found, c.rate != 0);
        // The note is the caption of the file's date whether or not a rate was found.
        EXPECT_EQ(conv.Note(), EcbRateCaption(daily.days[0]));
        if (found) EXPECT_NEAR(conv.LastRate(), c.rate, 1e-9);
        else EXPECT_EQ(conv.Shown(), kNoReferenceRate);
        // Fetched once, then reused on the same day.
        if (&c != cases) EXPECT_EQ(test::SharedFakeWeb().requestCount(), before);
    }
}

TEST_F(TodaysServices, AFailedFetchKeepsYesterdaysRatesWithTheReason) {
    // Each folder prefix makes the fake web fail in a different way: a 429, an unreadable body or
    // a 404.
    const struct {
        const char *folder;  // under https://www.ecb.europa.eu/
        const char *failure;
    } cases[] = {
        {"qmlimit/stats/eurofxref/", "rate limit (HTTP 429)"},
        {"qmbroken/stats/eurofxref/", "no exchange rate could be read from the answer"},
        {"stats/nothing/", "HTTP status 404"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case keeps its copy in a separate folder named after the prefix.
        const std::string kept = Folder(c.folder);
        {
            EcbSource fresh(ToolClientFactory(Options{}), kept, kDefaultEcbUrl);
            ASSERT_FALSE(LoadEcb(fresh, false).days.empty());
        }
        // A day later the kept copy is old: the source asks again, and the server fails.
        EcbSource source(ToolClientFactory(Options{}), kept, std::string("https://www.ecb.europa.eu/") + c.folder);
        // Moving the clock one day ahead makes the kept copy stale, so the source fetches again
        // and meets the failure.
        source.now = [] { return std::time(nullptr) + 86400; };
        const EcbResult r = LoadEcb(source, false);
        EXPECT_EQ(r.failure, c.failure);
        // kept true with one day: the earlier copy is returned along with the failure text.
        EXPECT_TRUE(r.kept);
        EXPECT_EQ(r.days.size(), 1u);
    }
}

DomainResult Lookup(DomainLookup &lookup, const std::string &domain, DomainService service) {
    return Wait<DomainResult>([&](auto done) { lookup.Start(domain, service, done); });
}

// True when any line contains part; an empty vector gives false.
bool Holds(const std::vector<std::string> &lines, const std::string &part) {
    for (const auto &l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(TodaysServices, DomainsThroughRdapAndWhois) {
    DomainSettings settings;
    settings.folder = Folder("rdap");
    // One lookup object serves every case in turn, sharing the "rdap" folder.
    DomainLookup lookup(ToolClientFactory(Options{}), settings);
    const auto rdap = DomainService::Rdap, whois = DomainService::Whois;
    const struct {
        const char *domain;
        DomainService asked;
        const char *service, *server;
        std::optional<bool> registered;
        const char *registrar;  // "" when none
        size_t events;          // registration, expiration, last changed found
        const char *shown;      // a piece of the memo's text
        const char *failure;    // a piece of the failure ("" when there is none)
    } cases[] = {
        // The registry's answer lacks the last change: the registrar's fills it.
        {"Example.COM", rdap, "rdap", "rdap.registrar-one.example", true, "Registrar One, Inc.", 3,
         "Registrant: Example Holdings Ltd", ""},
        {"example.org", rdap, "rdap", "rdap.registry-two.example", true, "Registrar Two SAS", 3, "Registrant: Example", ""},
        {"free-name.net", rdap, "rdap", "rdap.registry-one.example", false, "", 0, "", ""},
        // No RDAP server for the country: IANA refers to the registry.
        {"example.de", rdap, "whois", "whois.registry-three.example", true, "", 1, "Nserver: ns", ""},
        // Port 43 all the way: IANA, the thin registry, the registrar it names.
        {"example.com", whois, "whois", "whois.registrar-one.example", true, "Registrar One, Inc.", 3,
         "Registrant Organization: Example Holdings Ltd", ""},
        {"free.de", whois, "whois", "whois.registry-three.example", false, "", 0, "", ""},
        {"qmlimit.com", rdap, "rdap", "rdap.registry-one.example", std::nullopt, "", 0, "", "rate limit (HTTP 429)"},
        {"qmbroken.org", rdap, "rdap", "rdap.registry-two.example", std::nullopt, "", 0, "", "could not be read"},
        {"qmbroken.de", whois, "whois", "", std::nullopt, "", 0, "", "empty answer (whois.iana.org)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.domain);
        // Each case runs to completion before the next begins.
        const DomainResult r = Lookup(lookup, c.domain, c.asked);
        EXPECT_EQ(r.service, c.service);
        EXPECT_EQ(r.server, c.server);
        // registered is nullopt for failed lookups, and true or false otherwise.
        EXPECT_EQ(r.facts.registered, c.registered);
        EXPECT_EQ(r.facts.registrar, c.registrar);
        EXPECT_EQ(r.facts.events.count("registration") + r.facts.events.count("expiration") +
                      r.facts.events.count("last changed"),
                  c.events);
        // Only registered names are expected to carry two name servers.
        EXPECT_EQ(r.facts.nameservers.size(), c.registered == true ? 2u : 0u);
        if (*c.shown) EXPECT_TRUE(Holds(r.lines, c.shown));
        // Lines are empty exactly when the name is not registered, whether it is free or the
        // lookup failed.
        EXPECT_EQ(r.lines.empty(), c.registered != true);
        // Failure texts are checked by substring, because they may carry more detail.
        if (*c.failure) EXPECT_NE(r.failure.find(c.failure), std::string::npos) << r.failure;
        else EXPECT_EQ(r.failure, "");
    }
    // The registrar is named by both answers and listed once; the country registry's Latin-1
    // remark comes as it was sent.
    const DomainResult com = Lookup(lookup, "example.com", rdap);
    // Both the registry and the registrar answer name the registrar, yet the memo has one line
    // starting with two blanks and "Registrar: ".
    EXPECT_EQ(std::count_if(com.lines.begin(), com.lines.end(),
                            [](const std::string &l) { return l.rfind("  Registrar: ", 0) == 0; }),
              1);
    // \xFC is a single Latin-1 byte, expected unconverted in the line.
    EXPECT_TRUE(Holds(Lookup(lookup, "example.de", whois).lines, "Abfragen nur f\xFCr technische"));
}

OsmPlan PlanRoute(OsmPlanner &planner, const std::string &from, const std::string &to, bool shortest) {
    return Wait<OsmPlan>([&](auto done) { planner.Plan(from, to, shortest, done); });
}

TEST_F(TodaysServices, PlacesAndRoutes) {
    OsmPlanner planner(ToolClientFactory(Options{}), OsmSettings{});
    // Holds the duration of the first successful plan (Paris to Lyon, shortest), the baseline for
    // the alternative.
    double fastest = 0;
    const struct {
        const char *from, *to;
        bool shortest;
        const char *failure;  // "" for a plan
        const char *maneuver; // a step the plan holds
    } cases[] = {
        {"Paris, France", "Lyon, France", true, "", "Merge slight left onto A "},
        {"Paris, France", "Lyon, France", false, "", " at the fork onto "},  // the alternative
        {"Paris, France", "Paris, 75001, France", true, "", "Continue onto "},  // a short leg, through town
        {"Nowhere Land", "Lyon, France", true, "Departure address not found: Nowhere Land", ""},
        {"Paris, France", "Boston, qmlimit, USA", true, "rate limit (HTTP 429)", ""},
        {"Paris, France", "Antarctica", true, "Impossible route between points", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const OsmPlan plan = PlanRoute(planner, c.from, c.to, c.shortest);
        if (*c.failure) {
            EXPECT_NE(plan.failure.find(c.failure), std::string::npos) << plan.failure;
            continue;
        }
        ASSERT_EQ(plan.failure, "");
        const auto &steps = plan.route.steps;
        // Every successful plan needs at least six steps, from the departure to the arrival.
        ASSERT_GE(steps.size(), 6u);
        EXPECT_EQ(steps.front().instruction.rfind("Depart on ", 0), 0u) << steps.front().instruction;
        EXPECT_EQ(steps.back().instruction.rfind("Arrive at destination", 0), 0u);
        EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const OsmStep &s) {
            return s.instruction.find("Enter the roundabout and take the ") == 0;
        }));
        EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const OsmStep &s) {
            return s.instruction.find(c.maneuver) != std::string::npos;
        }));
        double distance = 0, duration = 0;
        // The summed step distances and durations must each lie within 0.5 of the route totals.
        for (const auto &s : steps) distance += s.distance, duration += s.duration;
        EXPECT_NEAR(distance, plan.route.distance, 0.5);
        EXPECT_NEAR(duration, plan.route.duration, 0.5);
        // The first success sets the baseline; a later non-shortest plan must be slower, and the
        // third, shortest case is not compared.
        if (fastest == 0) fastest = plan.route.duration;
        else if (!c.shortest) EXPECT_GT(plan.route.duration, fastest);  // the alternative is slower
    }
}

// Runs the CLI, expects exit code 0 (printing stderr otherwise) and parses stdout as a JSON
// object; output that does not parse gives an empty object, so the checks below fail.
QJsonObject CliJson(const QStringList &args) {
    const test::CliOutcome r = test::RunCliProgram(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

TEST(TodaysServicesCli, DemoShowsTheThreeTools) {
    // "--" separates the amount and the currencies from the options.
    const QJsonObject money = CliJson({"--demo", "currency", "--service", "ecb", "--format", "json", "--", "100", "USD", "JPY"});
    EXPECT_EQ(money["service"].toString(), "ecb");
    EXPECT_NEAR(money["rate"].toDouble(), kJpy / kUsd, 1e-9);
    // The result is 100 times the cross rate, checked to 1e-7.
    EXPECT_NEAR(money["result"].toDouble(), 100 * kJpy / kUsd, 1e-7);
    // A date of 10 characters has the YYYY-MM-DD form.
    EXPECT_EQ(money["date"].toString().size(), 10);

    const QJsonObject who = CliJson({"--demo", "whois", "--service", "rdap", "--format", "json", "example.com"});
    EXPECT_EQ(who["service"].toString(), "rdap");
    EXPECT_EQ(who["server"].toString(), "rdap.registrar-one.example");
    EXPECT_TRUE(who["registered"].toBool());
    EXPECT_EQ(who["registrar"].toString(), "Registrar One, Inc.");
    for (const char *event : {"registration", "expiration", "last changed"})
        EXPECT_TRUE(who["events"].toObject()[event].isString()) << event;
    EXPECT_EQ(who["nameservers"].toArray().size(), 2);
    EXPECT_TRUE(who["text"].toString().contains("Registrant: Example Holdings Ltd"));

    const QJsonObject road = CliJson({"--demo", "route", "--service", "osrm", "--planner", "eu", "--from-town", "Paris",
                                      "--to-town", "Lyon", "--km", "--format", "json"});
    EXPECT_EQ(road["service"].toString(), "osrm");
    const QJsonArray steps = road["steps"].toArray();
    ASSERT_GE(steps.size(), 6);
    EXPECT_TRUE(steps.first().toObject()["instruction"].toString().startsWith("Depart on "));
    EXPECT_TRUE(steps.last().toObject()["instruction"].toString().startsWith("Arrive at destination"));
    double km = 0;
    // Step distances are texts such as "12.34 km"; the part before the first space is the number.
    for (const auto &s : steps) km += s.toObject()["distance"].toString().section(' ', 0, 0).toDouble();
    const QString total = road["totals"].toObject()["distance"].toString();
    EXPECT_TRUE(total.endsWith(" km"));
    // The tolerance allows 0.05 km of rounding for each step.
    EXPECT_NEAR(total.section(' ', 0, 0).toDouble(), km, 0.05 * double(steps.size()));
    // The plan has three rows more than there are steps.
    EXPECT_EQ(road["rows"].toArray().size(), steps.size() + 3);
}

}  // namespace
