/*
 * Pure functions for the OpenStreetMap planner: parsing Nominatim and OSRM JSON into places and
 * routes, building query texts and request URLs, and turning a route into rows of text. Parsing is
 * lenient. Malformed JSON becomes an empty document, numbers may come as JSON numbers or numeric
 * strings, and strings pass through JsonLineText, so a bad field ends up as "" or 0 instead of
 * failing the whole answer. OsmPlanner sends the URLs built here and passes the answers it gets
 * back to these parsers.
 */
#include "tools/OsmRoute.h"

#include "toolkit/Misc.h"
#include "tools/JsonLine.h"
#include "tools/Whois.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qm {

namespace {

// On a parse error this returns an empty document, so .array() and .object() yield empty
// containers and the callers simply find nothing.
QJsonDocument Doc(std::string_view json) {
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &error);
    return error.error == QJsonParseError::NoError ? doc : QJsonDocument();
}

// Accepts both forms because Nominatim sends coordinates as strings such as "48.85" while OSRM
// sends numbers. A string is trimmed and must parse completely; booleans, null, objects,
// infinities and NaN give nothing.
std::optional<double> Number(const QJsonValue &v) {
    double d = 0;
    if (v.isDouble()) d = v.toDouble();
    else if (v.isString()) {
        const std::string s = v.toString().trimmed().toStdString();
        const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    } else return std::nullopt;
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::string Str(const QJsonValue &v) { return JsonLineText(v); }

// Six fixed decimals, with "." regardless of locale because to_chars ignores it: 2.35 becomes
// "2.350000". Any coordinate up to 180 fits in 64 characters.
std::string Coordinate(double v) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    return std::string(text, r.ptr);
}

std::string Ordinal(int n) {
    const char *suffix = "th";
    // 11, 12 and 13 take "th" in every hundred (11th, 112th); otherwise the last digit chooses:
    // 21st, 22nd, 23rd, 24th.
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        else if (n % 10 == 2) suffix = "nd";
        else if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

std::string Server(std::string_view server) {
    std::string s(server);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

void Join(std::string &out, const std::string &part) {
    const std::string p = Trim(part);
    // The ", " separator goes only between non-blank parts, so a blank field leaves no stray
    // comma.
    if (!p.empty()) out += (out.empty() ? "" : ", ") + p;
}


}  // namespace

std::optional<OsmPlace> ParseNominatimAnswer(std::string_view json) {
    const QJsonDocument doc = Doc(json);
    const QJsonArray list = doc.isArray() ? doc.array() : QJsonArray();
    for (const auto &item : list) {
        const QJsonObject o = item.toObject();
        const auto lat = Number(o.value("lat")), lon = Number(o.value("lon"));
        // Entries with missing or out-of-range coordinates are skipped, and the first valid one is
        // returned.
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) continue;
        return OsmPlace{*lat, *lon, Str(o.value("display_name"))};
    }
    return std::nullopt;
}

std::string UsPlaceQuery(const RoadUsPlace &p) {
    std::string q;
    Join(q, p.address);
    Join(q, p.city);
    Join(q, p.state);
    Join(q, p.zip);
    // Added only when a field was given, so an empty form gives "" and OsmPlanner reports the
    // address as empty.
    if (!q.empty()) q += ", USA";
    return q;
}

std::string EuPlaceQuery(const RoadEuPlace &p) {
    std::string q;
    Join(q, p.town);
    Join(q, p.code);
    // The country index is range-checked before indexing; an invalid one, or an empty town and
    // code, leaves the country out.
    if (!q.empty() && p.country >= 0 && p.country < kRoadCountryCount) Join(q, RoadCountries()[size_t(p.country)].name);
    return q;
}

std::string NominatimSearchUrl(std::string_view server, std::string_view query) {
    // limit=1 asks for one result, and ParseNominatimAnswer takes the first valid entry anyway.
    return Server(server) + "/search?q=" + PercentEncodeDomain(query) + "&format=jsonv2&limit=1";
}

std::string OsrmRouteUrl(std::string_view server, const OsmPlace &from, const OsmPlace &to, bool alternatives) {
    // OSRM takes longitude before latitude in each "lon,lat" pair.
    return Server(server) + "/route/v1/driving/" + Coordinate(from.lon) + "," + Coordinate(from.lat) + ";" +
           Coordinate(to.lon) + "," + Coordinate(to.lat) + "?overview=false&steps=true" +
           (alternatives ? "&alternatives=true" : "");
}

std::string OsrmInstruction(std::string_view type, std::string_view modifier, std::string_view road, int exit) {
    const std::string m(modifier), onto = road.empty() ? std::string() : " onto " + std::string(road);
    const std::string way = m.empty() ? std::string() : " " + m;
    // ("turn", "left", "Main Street", 0) gives "Turn left onto Main Street"; ("roundabout", "",
    // "A1", 2) gives "Enter the roundabout and take the 2nd exit onto A1".
    if (type == "depart") return road.empty() ? "Depart" : "Depart on " + std::string(road);
    if (type == "arrive")
        return (m == "left" || m == "right") ? "Arrive at destination, on the " + m : "Arrive at destination";
    if (type == "roundabout" || type == "rotary") {
        std::string s = "Enter the roundabout";
        if (exit > 0) s += " and take the " + Ordinal(exit) + " exit";
        return s + onto;
    }
    if (type == "exit roundabout" || type == "exit rotary") return "Exit the roundabout" + onto;
    if (type == "roundabout turn") return "At the roundabout turn" + way + onto;
    if (type == "turn") return (m == "straight" ? std::string("Go straight") : "Turn" + way) + onto;
    // The road takes precedence over the modifier: "Continue onto X" when named, otherwise e.g.
    // "Continue slight left".
    if (type == "new name") return "Continue" + (onto.empty() ? way : onto);
    if (type == "merge") return "Merge" + way + onto;
    if (type == "on ramp") return "Take the ramp" + way + onto;
    if (type == "off ramp") return "Take the exit" + way + onto;
    if (type == "fork") return "Keep" + way + " at the fork" + onto;
    if (type == "end of road") return "Turn" + way + " at the end of the road" + onto;
    return "Continue" + way + onto;  // "continue", "notification", "use lane" and new kinds
}

OsrmAnswer ParseOsrmAnswer(std::string_view json) {
    OsrmAnswer a;
    // A document that is not an object yields an empty object, leaving code, message and routes
    // empty.
    const QJsonObject o = Doc(json).object();
    a.code = Str(o.value("code"));
    a.message = Str(o.value("message"));
    for (const auto &r : o.value("routes").toArray()) {
        const QJsonObject ro = r.toObject();
        OsmRoute route;
        route.distance = Number(ro.value("distance")).value_or(0);
        route.duration = Number(ro.value("duration")).value_or(0);
        for (const auto &leg : ro.value("legs").toArray())
            for (const auto &s : leg.toObject().value("steps").toArray()) {
                const QJsonObject so = s.toObject();
                const QJsonObject man = so.value("maneuver").toObject();
                std::string road = Str(so.value("name"));
                // An unnamed road falls back to its reference number.
                if (road.empty()) road = Str(so.value("ref"));
                const std::string type = Str(man.value("type"));
                // A step without a maneuver type is skipped, so it gets no row and no number.
                if (type.empty()) continue;
                OsmStep step;
                // A missing exit reads as 0, which leaves out the exit phrase.
                step.instruction = OsrmInstruction(type, Str(man.value("modifier")), road, man.value("exit").toInt(0));
                step.distance = Number(so.value("distance")).value_or(0);
                step.duration = Number(so.value("duration")).value_or(0);
                route.steps.push_back(std::move(step));
            }
        // A route with no usable step is dropped, so every route kept has at least one row.
        if (!route.steps.empty()) a.routes.push_back(std::move(route));
    }
    return a;
}

std::string RoadDistanceText(double metres, bool km) {
    // A mile is 1609.344 m: 12345 m is 12.345 km, or about 7.67 miles, before FormatFixed2.
    return km ? FormatFixed2(metres / 1000.0) + " km" : FormatFixed2(metres / 1609.344) + " miles";
}

std::string RoadDurationText(double seconds) {
    // Negative durations clamp to 0. Minutes are rounded: 89 s gives (89 + 30) / 60 = 1 min, and
    // 3899 s gives 65 min, shown as "1 h 05 min".
    const long long s = std::llround(std::max(0.0, seconds));
    if (s < 60) return std::to_string(s) + " s";
    const long long minutes = (s + 30) / 60;
    if (minutes < 60) return std::to_string(minutes) + " min";
    char text[48];
    std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
    return text;
}

std::vector<RoadRow> OsrmPlanRows(const OsmRoute &route, bool km) {
    std::vector<RoadRow> rows;
    int n = 0;
    for (const auto &s : route.steps)
        rows.push_back({std::to_string(++n) + ": " + s.instruction + " (" + RoadDurationText(s.duration) + ")",
                        RoadDistanceText(s.distance, km)});
    // The empty row separates the numbered steps from the totals.
    rows.push_back({});
    rows.push_back({"Total distance:", RoadDistanceText(route.distance, km)});
    rows.push_back({"Total time:", RoadDurationText(route.duration)});
    return rows;
}

}  // namespace qm
