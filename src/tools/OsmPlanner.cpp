/*
 * Plans a road trip by chaining asynchronous requests: the departure place, then the arrival
 * place, then the OSRM route, each step started from the callback of the one before. plan_ gathers
 * the results and the failure text, and done_ holds the caller's callback, which Finish consumes
 * once; a Cancel that empties done_ silences the rest of a chain. Places found are kept in one map
 * for the whole process, so a repeated query skips the network. A Nominatim request passes 1000 to
 * ToolRequest::Get, and a cached place continues at once without a request.
 */
#include "tools/OsmPlanner.h"

#include "tools/ToolRequest.h"

#include <QTimer>

#include <map>

namespace qm {

namespace {
// Places already found in this run, by query: Nominatim asks that answers be kept.
std::map<std::string, OsmPlace> &KnownPlaces() {
    // A function-local static: one map shared by every planner in the process, never cleared and
    // not locked, so it is used from one thread.
    static std::map<std::string, OsmPlace> places;
    return places;
}
}  // namespace

OsmPlanner::OsmPlanner(HttpClientFactory make, OsmSettings settings, QObject *parent)
    : QObject(parent), request_(new ToolRequest(std::move(make), this)), settings_(std::move(settings)) {}

OsmPlanner::~OsmPlanner() = default;

// Emptying done_ turns any later Finish into a no-op, so a stale answer reports nothing.
void OsmPlanner::Cancel() {
    request_->Cancel();
    done_ = nullptr;
}

void OsmPlanner::Finish() {
    // done_ is moved out before the call, so a callback that starts a new Plan installs its own
    // done_ and a second Finish does nothing.
    if (auto done = std::move(done_)) done(plan_);
}

void OsmPlanner::Place(const std::string &query, const char *which, std::function<void(const OsmPlace &)> next) {
    if (query.empty()) {
        plan_.failure = std::string(which) + " address is empty";
        // Ends the chain: `next` is never called, and plan_ holds only the failure.
        return Finish();
    }
    const auto known = KnownPlaces().find(query);
    // A cached place continues the chain at once, inside this call.
    if (known != KnownPlaces().end()) return next(known->second);
    request_->Get(NominatimSearchUrl(settings_.nominatimUrl, query), "application/json",
                  [this, query, which, next](const FetchAnswer &a) {
                      plan_.failure = FetchFailure(a);
                      if (!plan_.failure.empty()) {
                          plan_.failure = "place search: " + plan_.failure;
                          return Finish();
                      }
                      const auto place = ParseNominatimAnswer(a.body);
                      if (!place) {
                          plan_.failure = std::string(which) + " address not found: " + query;
                          return Finish();
                      }
                      // Only successful lookups are cached; a failed or empty one is asked again
                      // next time.
                      KnownPlaces()[query] = *place;
                      next(*place);
                  },
                  1000);  // Nominatim's policy: one request a second for the whole program
}

void OsmPlanner::Plan(const std::string &fromQuery, const std::string &toQuery, bool shortest,
                      std::function<void(const OsmPlan &)> done) {
    // Stops any request still in flight and drops the previous callback before plan_ is reset.
    Cancel();
    plan_ = OsmPlan{};
    done_ = std::move(done);
    // Starts from the event loop, as every answer does.
    QTimer::singleShot(0, this, [this, fromQuery, toQuery, shortest, done = done_] {
        // A Cancel made before the event loop reaches this leaves done_ empty, so no request is
        // sent.
        if (!done_) return;
        Place(fromQuery, "Departure", [this, toQuery, shortest](const OsmPlace &from) {
            plan_.from = from;
            Place(toQuery, "Arrival", [this, shortest](const OsmPlace &to) {
                plan_.to = to;
                // Alternatives are requested only when `shortest` is false.
                request_->Get(OsrmRouteUrl(settings_.osrmUrl, plan_.from, plan_.to, !shortest), "application/json",
                              [this, shortest](const FetchAnswer &a) {
                                  // The body is parsed before the failure check so a refused
                                  // request can still explain itself.
                                  const OsrmAnswer answer = ParseOsrmAnswer(a.body);
                                  plan_.failure = FetchFailure(a);
                                  if (!plan_.failure.empty() || answer.routes.empty()) {
                                      // OSRM explains a refusal in its body ("NoRoute", ...).
                                      std::string why = answer.message.empty() ? answer.code : answer.message;
                                      // No transport failure and no route with message "Impossible
                                      // route" gives "route: no route: Impossible route"; a
                                      // transport failure "timeout" with code "NoRoute" gives
                                      // "route: timeout (NoRoute)". The message is preferred over
                                      // the code.
                                      if (plan_.failure.empty()) plan_.failure = why.empty() ? "no route found" : "no route: " + why;
                                      else if (!why.empty()) plan_.failure += " (" + why + ")";
                                      plan_.failure = "route: " + plan_.failure;
                                      return Finish();
                                  }
                                  // Index 1 is OSRM's first alternative; without one the main
                                  // route is used.
                                  plan_.route = !shortest && answer.routes.size() > 1 ? answer.routes[1] : answer.routes[0];
                                  Finish();
                              });
            });
        });
    });
}

}  // namespace qm
