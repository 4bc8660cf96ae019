#pragma once
// The road plan on OpenStreetMap's services: each place through Nominatim (answers kept for
// the run, so a place is asked once), then the route between them through OSRM.
#include "search/HttpClientPort.h"
#include "tools/OsmRoute.h"

#include <QObject>

#include <functional>
#include <string>

namespace qm {

class ToolRequest;

struct OsmSettings {
    std::string nominatimUrl = kDefaultNominatimUrl;
    std::string osrmUrl = kDefaultOsrmUrl;
};

struct OsmPlan {
    std::string failure;  // "" when the route was found
    OsmPlace from, to;
    OsmRoute route;
};

class OsmPlanner : public QObject {
    Q_OBJECT
public:
    OsmPlanner(HttpClientFactory make, OsmSettings settings, QObject *parent = nullptr);
    ~OsmPlanner() override;

    // `shortest`: OSRM's route; otherwise its alternative when it gives one.
    void Plan(const std::string &fromQuery, const std::string &toQuery, bool shortest,
              std::function<void(const OsmPlan &)> done);
    void Cancel();

private:
    void Place(const std::string &query, const char *which, std::function<void(const OsmPlace &)> next);
    void Finish();

    ToolRequest *request_;
    OsmSettings settings_;
    OsmPlan plan_;
    std::function<void(const OsmPlan &)> done_;
};

}  // namespace qm
