// Loading a query history and reading a newsgroup answer page at 10,000, 100,000 and
// 1,000,000 entries: the time per entry must stay flat (a history with many blank entries,
// and a page whose every article is tested against the articles read before it). Each
// figure is the best of three runs; the ratio column divides by the figure at 10,000.
#include "engines/vertical/VerticalReaders.h"
#include "toolkit/History.h"
#include "toolkit/Misc.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kSizes[] = {10000, 100000, 1000000};

// Nanoseconds per entry of `run` over `entries` entries, best of three.
double PerEntry(int entries, const std::function<size_t()> &run, size_t &kept) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        kept = run();
        best = std::min(best, double(t.nsecsElapsed()) / entries);
    }
    return best;
}

// Every other entry blank, CR-only or blanks; "CR LF" ends the rest.
std::string HistoryBytes(int entries) {
    std::string out = " \r\n";
    for (int i = 0; i < entries; ++i) {
        switch (i % 4) {
        case 0: out += "query " + std::to_string(i) + "\r\n"; break;
        case 1: out += "\r"; break;
        case 2: out += "QUERY " + std::to_string(i - 2) + "\n"; break;
        default: out += "   \r\n"; break;
        }
    }
    return out;
}

std::string NewsPage(int articles) {
    std::string page = "Sorted by relevance ";
    for (int i = 0; i < articles; ++i) {
        const std::string id = std::to_string(i % (articles - articles / 8));  // one in eight repeats
        page += "<p><a href=/groups?q=q&selm=" + id + ">T" + id + "</a><br>b<font><a class=g href=/x>g</a></font>\n";
    }
    return page;
}

void Row(const char *what, const std::function<size_t(int)> &prepareAndRun) {
    std::printf("%-28s", what);
    double first = 0;
    for (int n : kSizes) {
        size_t kept = 0;
        const double ns = PerEntry(n, [&] { return prepareAndRun(n); }, kept);
        if (first == 0) first = ns;
        std::printf("  %9.1f ns (x%4.2f, %zu kept)", ns, ns / first, kept);
    }
    std::printf("\n");
}

}  // namespace

int main() {
    std::printf("time per entry at");
    for (int n : kSizes) std::printf("  %29d", n);
    std::printf("\n");

    std::string bytes;
    int prepared = -1;
    Row("history load (half blank)", [&](int n) {
        if (prepared != n) bytes = HistoryBytes(n), prepared = n;
        qm::HistoryBox box;
        qm::TMisc::ParseHistory(bytes, box);
        return box.entries.size();
    });
    Row("history push over repeats", [&](int n) {
        qm::HistoryBox box;
        box.entries.reserve(size_t(n));
        for (int i = 0; i < n; ++i) box.entries.push_back(i % 2 ? "again" : "other " + std::to_string(i));
        box.editText = "AGAIN";
        qm::TMisc::PushHistory(box);
        return box.entries.size();
    });
    std::string page;
    prepared = -1;
    Row("newsgroup page read", [&](int n) {
        if (prepared != n) page = NewsPage(n), prepared = n;
        return qm::ParseVerticalPage(qm::VerticalEngine::News, "http://n.example", page).rows.size();
    });
    return 0;
}
