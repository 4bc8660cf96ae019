#pragma once
// The road planner on OpenStreetMap's services: a place query to a Nominatim server, the
// route between two places from an OSRM server, and the plan's rows made from the route's
// steps. Plain functions on bytes and numbers, without a network.
#include "tools/RoadPlanner.h"

#include "settings/Opt.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr const char *kOsmAttribution = "\xC2\xA9 OpenStreetMap contributors";

struct OsmPlace {
    double lat = 0, lon = 0;
    std::string displayName;
};
// The first place of a Nominatim answer (jsonv2 or json: an array of objects whose "lat" and
// "lon" are decimal texts or numbers); nothing when there is none.
std::optional<OsmPlace> ParseNominatimAnswer(std::string_view json);

// The place query of the form's fields, the blank ones left out, joined by ", ".
std::string UsPlaceQuery(const RoadUsPlace &place);
std::string EuPlaceQuery(const RoadEuPlace &place);
// ".../search?q=...&format=jsonv2&limit=1" on a server address (a final "/" is dropped).
std::string NominatimSearchUrl(std::string_view server, std::string_view query);
// ".../route/v1/driving/LON,LAT;LON,LAT?overview=false&steps=true" (and the alternative
// route asked for when `alternatives`).
std::string OsrmRouteUrl(std::string_view server, const OsmPlace &from, const OsmPlace &to, bool alternatives);

struct OsmStep {
    std::string instruction;
    double distance = 0;  // metres
    double duration = 0;  // seconds
};
struct OsmRoute {
    double distance = 0, duration = 0;
    std::vector<OsmStep> steps;  // every step of every leg, the arrival included
};
struct OsrmAnswer {
    std::string code;     // "Ok", "NoRoute", ...
    std::string message;
    std::vector<OsmRoute> routes;
};
OsrmAnswer ParseOsrmAnswer(std::string_view json);

// The instruction of a maneuver: its type and modifier, the road's name (else its ref) and,
// for a roundabout, the exit to take.
std::string OsrmInstruction(std::string_view type, std::string_view modifier, std::string_view road, int exit);

// "%.2f km" or "%.2f miles" of a distance in metres.
std::string RoadDistanceText(double metres, bool km);
// "1 h 05 min", "12 min", "40 s".
std::string RoadDurationText(double seconds);
// The plan list: "N: instruction (duration)" and the distance per step, then an empty row,
// "Total distance:" and "Total time:".
std::vector<RoadRow> OsrmPlanRows(const OsmRoute &route, bool km);

}  // namespace qm
