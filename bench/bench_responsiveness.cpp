// How long the event loop stalls, side by side with the goals. A 1 ms timer on the loop
// records the longest gap between its expirations (the longest time the window could not
// answer); the scenarios run with a list view attached and shown (offscreen), as in the
// window:
//  (a) a web search of the 17 built-in engines, pages of 1 MB with three further pages each,
//      at 100 ms latency: longest stall, and the first row against one round trip + 5 ms;
//  (b) "Update all" of every news group at 100 ms latency: longest stall, and the time
//      against the ideal (one latency: all channels fetched at once);
//  (c) on 50,000 rows: sort by a column, the filter's first keystroke after the list was
//      filled and a later one, deleting 5% of the rows (scattered);
//  (d) loading a cache of 100,000 rows into the list;
//  (e) the demo web search with the view against the same search without one.
// Goals: stall under 16 ms; first row within one round trip + 5 ms; the search with the view
// within 1.5 times the search without; "Update all" within 1.10 times the ideal. Ratios are
// to the goal: 1 or less is met. The figures depend on the machine's load; run it alone.
#include "BenchSupport.h"
#include "engines/web/WebEngineTable.h"
#include "engines/web/WebSearchController.h"
#include "search/InListFilterModel.h"
#include "search/ResultCache.h"
#include "search/ResultListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kStallGoalMs = 16;
constexpr double kFirstRowSlackMs = 5;
constexpr double kViewCostGoal = 1.5;
constexpr double kNewsGoal = 1.10;
constexpr int kLatencyMs = 100;

// The longest gap between expirations of a 1 ms timer, from Start to Stop.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double Stop() {
        Tick();  // a stall that ran up to now
        timer_.stop();
        return longest_;
    }
    double Now() const { return double(clock_.nsecsElapsed()) / 1e6; }

private:
    void Tick() {
        const double now = Now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, longest_ = 0;
};

// Lets the loop run for `ms` (the view lays out and paints what changed).
void Settle(int ms = 40) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<QTreeView> AttachedView(qm::ResultListModel &list) {
    auto view = std::make_unique<QTreeView>();
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setModel(&list);
    view->setSelectionModel(list.Selection());
    view->resize(1000, 700);
    view->show();
    Settle();
    return view;
}

const char *Verdict(double ratio) { return ratio <= 1.0 ? "met" : "not met"; }

void PrintStall(const char *scenario, double stallMs) {
    std::printf("%-34s %9.1f %7.2f  %-8s\n", scenario, stallMs, stallMs / kStallGoalMs, Verdict(stallMs / kStallGoalMs));
}

qm::ResultRow Row(int i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", (i * 7919) % 1000003);  // not in list order
    const std::string n = digits;
    qm::ResultRow r;
    r.subItems = {"Title " + n, "http://www.site" + n + ".example/page/" + n + ".html", i % 2 ? "Altavista" : "Google",
                  "Description of result " + n, ""};
    return r;
}

struct SearchFigures {
    double ms = 0, stallMs = 0, firstRowMs = -1;
    int rows = 0;
};

// One web search over the fake web; the view attached when `withView`.
SearchFigures WebSearch(const std::string &query, bool withView, bool allEngines) {
    auto table = qm::BuildWebEngineTable();
    std::unique_ptr<qm::ResultListModel> list(qm::ResultListModel::CreateWebList());
    std::unique_ptr<QTreeView> view;
    if (withView) view = AttachedView(*list);
    qm::WebSearchEnvironment env;
    env.makeClient = qm::MakeHttpClientFactory();
    qm::UseBuiltInReaders(env);
    if (allEngines)
        env.settings = [] {
            qm::WebSearchSettings s;
            s.maxResults = "100000";
            s.engineEnabled.assign(qm::kWebEngineCount, true);
            return s;
        };
    StallProbe probe;
    SearchFigures f;
    QObject::connect(list.get(), &QAbstractItemModel::rowsInserted, [&] {
        if (f.firstRowMs < 0) f.firstRowMs = probe.Now();
    });
    probe.Start();
    {
        qm::WebSearchController controller(table, *list, env);
        controller.StartWebSearch(query);
        f.ms = probe.Now();
        if (view) Settle(20);  // the last rows painted
    }
    f.stallMs = probe.Stop();
    f.rows = list->Count();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static qm::fakeweb::Server server;  // stopped at exit, after the clients' connections closed
    if (!qm::bench::StartFakeWeb(server)) return 1;
    std::printf("%-34s %9s %7s  %s\n", "scenario", "value ms", "ratio", "goal");

    // (a) 17 engines, 1 MB pages.
    server.setLatencyMs(0);
    WebSearch("warm up", false, true);
    server.setLatencyMs(kLatencyMs);
    {
        const SearchFigures f = WebSearch("big cat qmbigpages", true, true);
        PrintStall("(a) 17 engines, 1 MB pages: stall", f.stallMs);
        const double goal = kLatencyMs + kFirstRowSlackMs;
        std::printf("%-34s %9.1f %7.2f  %-8s (%d rows in %.0f ms)\n", "(a) first row", f.firstRowMs, f.firstRowMs / goal,
                    Verdict(f.firstRowMs / goal), f.rows, f.ms);
    }

    // (b) Update all, every group.
    {
        QTemporaryDir tmp;
        double stall = 0, worst = 0;
        for (int g = 0; g < qm::kNewsGroupCount; ++g) {
            StallProbe probe;
            const auto update = qm::bench::UpdateAllNews(g, tmp.path().toStdString(), [&] { probe.Start(); });
            stall = std::max(stall, probe.Stop());
            worst = std::max(worst, update.ms / kLatencyMs);
        }
        PrintStall("(b) Update all: stall", stall);
        std::printf("%-34s %9.1f %7.2f  %-8s (worst group, to %.2f x the ideal)\n", "(b) Update all: time", worst * kLatencyMs,
                    worst / kNewsGoal, Verdict(worst / kNewsGoal), kNewsGoal);
    }
    server.setLatencyMs(0);

    // (c) 50,000 rows with the view.
    {
        std::unique_ptr<qm::ResultListModel> list(qm::ResultListModel::CreateWebList());
        auto view = AttachedView(*list);
        qm::KeepFilterFolds(*list);  // as the page does when it binds its filter bar
        for (int i = 0; i < 50000; ++i) list->AppendRow(Row(i));
        Settle();
        StallProbe probe;
        auto measure = [&](const char *what, auto step) {
            probe.Start();
            step();
            Settle();
            PrintStall(what, probe.Stop());
        };
        measure("(c) 50k rows: sort", [&] { list->SortByColumn(int(qm::kLocation) + 1); });
        measure("(c) 50k rows: first keystroke", [&] { qm::ApplyInListFilter(*list, "1", qm::FilterMode::All); });
        measure("(c) 50k rows: later keystroke", [&] { qm::ApplyInListFilter(*list, "12", qm::FilterMode::All); });
        std::vector<size_t> every20th;
        for (size_t r = 7; r < size_t(list->Count()); r += 20) every20th.push_back(r);
        qm::SelectRowsAtOnce(*list, every20th);
        Settle();
        measure("(c) 50k rows: delete 5%", [&] { list->DeleteSelectedItems(); });
    }

    // (d) A cache of 100,000 rows.
    {
        QTemporaryDir tmp;
        std::vector<qm::ResultRow> rows;
        for (int i = 0; i < 100000; ++i) rows.push_back(Row(i));
        const std::string path = tmp.path().toStdString() + "/big+cache.webcache";
        qm::SaveResultList(rows, path);
        std::unique_ptr<qm::ResultListModel> list(qm::ResultListModel::CreateWebList());
        auto view = AttachedView(*list);
        StallProbe probe;
        probe.Start();
        std::vector<qm::ResultRow> loaded;
        qm::LoadResultList(path, loaded);
        list->ShowRows(std::move(loaded));
        Settle();
        PrintStall("(d) load a cache of 100k rows", probe.Stop());
    }

    // (e) The demo search with and without the view (best of three each).
    {
        double bare = 1e9, shown = 1e9;
        for (int i = 0; i < 3; ++i) {
            bare = std::min(bare, WebSearch("big cat", false, false).ms);
            shown = std::min(shown, WebSearch("big cat", true, false).ms);
        }
        const double ratio = shown / bare;
        std::printf("%-34s %9.1f %7.2f  %-8s (%.1f ms without the view, %.2f x)\n", "(e) demo search with the view", shown,
                    ratio / kViewCostGoal, Verdict(ratio / kViewCostGoal), bare, ratio);
    }
    qm::RouteServiceHostsTo(0);
    return 0;
}
