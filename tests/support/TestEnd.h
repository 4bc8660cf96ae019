#pragma once
// Work to run once every test has run and the application is gone (and with it the HTTP
// client's connections), before the program's static objects are destroyed. A loopback server
// kept in a static must stop here: its worker threads use their library's own statics, which
// were made after the server and so are destroyed before it.
#include <functional>
#include <vector>

namespace qm::test {

inline std::vector<std::function<void()>> &TestEndWork() {
    static std::vector<std::function<void()>> work;
    return work;
}

inline void AtTestEnd(std::function<void()> f) { TestEndWork().push_back(std::move(f)); }

inline void RunTestEnd() {
    auto &work = TestEndWork();
    for (auto it = work.rbegin(); it != work.rend(); ++it) (*it)();
    work.clear();
}

}  // namespace qm::test
