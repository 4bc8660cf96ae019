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
// to the goal: 1 or less is met. Beside each stall stands the main thread's own CPU time in
// its worst gap ("cpu ms"): on a loaded machine the wall-clock gaps also count the time the
// thread waited for a processor, so run it alone for the verdicts. Arguments name the
// scenarios to run ("a c"); none: all of them.
#include "BenchSupport.h"
#include "engines/web/WebEngineTable.h"
#include "engines/web/WebSearchController.h"
#include "search/InListFilterModel.h"
#include "search/ResultCache.h"
#include "search/ResultListModel.h"

#include <QApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr double kStallGoalMs = 16;
constexpr double kFirstRowSlackMs = 5;
constexpr double kViewCostGoal = 1.5;
constexpr double kNewsGoal = 1.10;
constexpr int kLatencyMs = 100;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Stall {
    double wallMs = 0;  // the longest gap
    double cpuMs = 0;   // the most CPU time the main thread spent within one gap
};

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
        lastCpu_ = ThreadCpuMs();
        longest_ = {};
        timer_.start();
    }
    Stall Stop() {
        Tick();  // a stall that ran up to now
        timer_.stop();
        return longest_;
    }
    double Now() const { return double(clock_.nsecsElapsed()) / 1e6; }

private:
    void Tick() {
        const double now = Now(), cpu = ThreadCpuMs();
        if (std::getenv("QM_BENCH_GAPS") && now - last_ > 12)
            std::fprintf(stderr, "gap %.1f ms (cpu %.1f) ending at %.1f ms\n", now - last_, cpu - lastCpu_, now);
        longest_.wallMs = std::max(longest_.wallMs, now - last_);
        longest_.cpuMs = std::max(longest_.cpuMs, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, lastCpu_ = 0;
    Stall longest_;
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

void PrintStall(const char *scenario, const Stall &stall) {
    std::printf("%-34s %9.1f %7.2f  %-8s cpu %.1f ms (%.2f)\n", scenario, stall.wallMs, stall.wallMs / kStallGoalMs,
                Verdict(stall.wallMs / kStallGoalMs), stall.cpuMs, stall.cpuMs / kStallGoalMs);
}

// Counts the paints of a view's viewport.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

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
    double ms = 0, firstRowMs = -1;
    Stall stall;
    int rows = 0, paints = 0;
    double paintMs = 0;  // one paint of the filled view
};

// One web search over the fake web; the view attached when `withView`.
SearchFigures WebSearch(const std::string &query, bool withView, bool allEngines) {
    auto table = qm::BuildWebEngineTable();
    std::unique_ptr<qm::ResultListModel> list(qm::ResultListModel::CreateWebList());
    std::unique_ptr<QTreeView> view;
    PaintCounter paints;
    if (withView) {
        view = AttachedView(*list);
        view->viewport()->installEventFilter(&paints);
    }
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
    f.stall = probe.Stop();
    f.rows = list->Count();
    f.paints = paints.paints;
    if (view) {
        // What one paint of the filled view costs (the view's own share of a stall).
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 10; ++i) view->viewport()->repaint();
        f.paintMs = double(t.nsecsElapsed()) / 1e7;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static qm::fakeweb::Server server;  // stopped at exit, after the clients' connections closed
    if (!qm::bench::StartFakeWeb(server)) return 1;
    const QStringList chosen = app.arguments().mid(1);
    auto runs = [&](const char *scenario) { return chosen.isEmpty() || chosen.contains(QLatin1String(scenario)); };
    std::printf("%-34s %9s %7s  %s\n", "scenario", "value ms", "ratio", "goal");

    // (a) 17 engines, 1 MB pages.
    server.setLatencyMs(0);
    WebSearch("warm up", false, true);
    server.setLatencyMs(kLatencyMs);
    if (runs("a")) {
        const SearchFigures f = WebSearch("big cat qmbigpages", true, true);
        PrintStall("(a) 17 engines, 1 MB pages: stall", f.stall);
        const double goal = kLatencyMs + kFirstRowSlackMs;
        std::printf("%-34s %9.1f %7.2f  %-8s (%d rows in %.0f ms, %d paints)\n", "(a) first row", f.firstRowMs,
                    f.firstRowMs / goal, Verdict(f.firstRowMs / goal), f.rows, f.ms, f.paints);
    }

    // (b) Update all, every group.
    if (runs("b")) {
        QTemporaryDir tmp;
        Stall stall;
        double worst = 0;
        for (int g = 0; g < qm::kNewsGroupCount; ++g) {
            StallProbe probe;
            const auto update = qm::bench::UpdateAllNews(g, tmp.path().toStdString(), [&] { probe.Start(); });
            const Stall s = probe.Stop();
            stall.wallMs = std::max(stall.wallMs, s.wallMs);
            stall.cpuMs = std::max(stall.cpuMs, s.cpuMs);
            worst = std::max(worst, update.ms / kLatencyMs);
        }
        PrintStall("(b) Update all: stall", stall);
        std::printf("%-34s %9.1f %7.2f  %-8s (worst group, to %.2f x the ideal)\n", "(b) Update all: time", worst * kLatencyMs,
                    worst / kNewsGoal, Verdict(worst / kNewsGoal), kNewsGoal);
    }
    server.setLatencyMs(0);

    // (c) 50,000 rows with the view.
    if (runs("c")) {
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
    if (runs("d")) {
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
    if (runs("e")) {
        double bare = 1e9, shown = 1e9;
        int paints = 0;
        double paintMs = 0;
        for (int i = 0; i < 3; ++i) {
            bare = std::min(bare, WebSearch("big cat", false, false).ms);
            const SearchFigures f = WebSearch("big cat", true, false);
            if (f.ms < shown) shown = f.ms, paints = f.paints, paintMs = f.paintMs;
        }
        const double ratio = shown / bare;
        std::printf("%-34s %9.1f %7.2f  %-8s (%.1f ms without the view, %.2f x, %d paints)\n",
                    "(e) demo search with the view", shown, ratio / kViewCostGoal, Verdict(ratio / kViewCostGoal), bare,
                    ratio, paints);
        std::printf("%-34s %9.1f  (the view's share of a stall)\n", "(e) one paint of the view", paintMs);
    }
    qm::RouteServiceHostsTo(0);
    return 0;
}
