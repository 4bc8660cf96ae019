#pragma once
// Set-up shared by the benchmarks that run against the fake web.
#include "engines/web/HttpClientAdapter.h"
#include "fakeweb/Server.h"
#include "net/NetConfig.h"
#include "news/DailyNews.h"

#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <string>

namespace qm::bench {

// Starts the fake web on a free port and routes every service host to it.
inline bool StartFakeWeb(fakeweb::Server &server) {
    if (!server.start(0)) {
        std::fprintf(stderr, "cannot start the fake web\n");
        return false;
    }
    RouteServiceHostsTo(server.port(), "127.0.0.1", /*everyHost=*/true);
    return true;
}

struct NewsUpdate {
    size_t channels = 0;  // channels started
    double ms = 0;        // the press of "Update all" until the update ended
};

// "Update all" of one news group over the fake web, its node files under `root`.
// `started` runs right before the press (a probe starting its clock).
inline NewsUpdate UpdateAllNews(int group, const std::string &root, const std::function<void()> &started = {}) {
    DailyNewsEnvironment env;
    env.makeClient = MakeHttpClientFactory();
    const std::string folder = root + "/Cache/DailyNews";
    env.cacheFolder = [folder] { return folder; };
    DailyNews news(env);
    news.SelectNewsGroup(group);
    if (started) started();
    QElapsedTimer timer;
    timer.start();
    news.PressUpdateAll();
    return {news.Started().size(), double(timer.nsecsElapsed()) / 1e6};
}

}  // namespace qm::bench
