/*
 * Tests ConfigDownload, which fetches the remote configuration, retries once, and then falls back
 * to a local copy; it also tests the process-wide holder of the applied configuration. The Harness
 * connects the download to a queue of canned fetch results, answered synchronously one per
 * request. It also connects an apply callback that records each applied app name. So once Start
 * returns, the phase, source, request count and applied list can be checked directly. The copy
 * file under Options is both the fallback read on failure and where a good remote body is stored.
 */
#include <gtest/gtest.h>

#include "service/ConfigDownload.h"
#include "service/RemoteConfig.h"
#include "toolkit/AtomicFile.h"

#include <QTemporaryDir>

#include <deque>

using namespace qm;
using Phase = ConfigDownload::Phase;
using Source = ConfigDownload::Source;

namespace {

// A configuration of `n` lines (before the empty line the download adds) naming `app`.
std::string Config(int n, const std::string &app) {
    std::string body = "$APP_NAME = " + app + "\n";
    // Filler lines, so n lines carry exactly one key.
    for (int i = 1; i < n; ++i) body += "; filler\n";
    // Drops the final newline, so the body has n lines and no trailing empty one.
    body.pop_back();
    return body;
}

// The fields, as the cases use them, are: server reached, HTTP status, body complete, body. Good
// makes a complete 200 answer.
ConfigFetchResult Good(const std::string &body) { return {true, 200, true, body}; }

struct Harness {
    QTemporaryDir dir;
    // Path of the local copy. The Options directory is not created here, so tests that need a copy
    // create it themselves.
    std::string copy = dir.path().toStdString() + "/Options/qm_config.ini";
    std::deque<ConfigFetchResult> answers;
    std::vector<std::string> applied;  // the app name of each apply
    ConfigDownload download{copy,
                            [this](auto done) {
                                // Answers at once from the front of the queue, so each case
                                // supplies at least as many answers as the requests it expects.
                                ConfigFetchResult r = answers.front();
                                answers.pop_front();
                                done(r);
                            },
                            [this](const StringList &lines) { applied.push_back(ApplyConfig(lines).appName); }};
    std::string CopyBytes() {
        std::string bytes;
        ReadWholeFile(copy, bytes);
        return bytes;
    }
};

}  // namespace

TEST(ConfigDownload, OneRetryThenLocalCopy) {
    struct Case {
        const char *name;
        std::vector<ConfigFetchResult> answers;
        bool localCopy;  // a good local copy ("Local") exists at start
        Phase phase;
        Source source;
        int requests;
        const char *applied;  // app name applied, "" for none
    };
    const ConfigFetchResult offline{false, 0, false, ""};
    // A 404 page, a cut body, a body that is too short and a body with no key each fail like no
    // answer. A second request follows, and then a good local copy is applied (FellBack), or
    // nothing is applied (Nothing).
    const Case cases[] = {
        {"first answer", {Good(Config(10, "Remote"))}, true, Phase::Applied, Source::Remote, 1, "Remote"},
        {"retry answers", {offline, Good(Config(10, "Remote"))}, false, Phase::Applied, Source::Remote, 2, "Remote"},
        {"offline, copy", {offline, offline}, true, Phase::FellBack, Source::Local, 2, "Local"},
        {"offline, no copy", {offline, offline}, false, Phase::Nothing, Source::None, 2, ""},
        {"404 page", {{true, 404, true, Config(20, "Bad")}, offline}, true, Phase::FellBack, Source::Local, 2, "Local"},
        {"cut body", {{true, 200, false, Config(20, "Bad")}, offline}, true, Phase::FellBack, Source::Local, 2, "Local"},
        // 9 body lines + the added one are 10: too short.
        {"short", {Good(Config(9, "Bad")), Good(Config(9, "Bad"))}, true, Phase::FellBack, Source::Local, 2, "Local"},
        {"no key", {Good(std::string(40, '\n')), offline}, true, Phase::FellBack, Source::Local, 2, "Local"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(h.dir.isValid());
        std::string local = Config(12, "Local");
        if (c.localCopy) ASSERT_TRUE(TMisc::CreatePath(h.dir.path().toStdString() + "/Options") &&
                                     WriteFileAtomic(h.copy, local));
        h.answers.assign(c.answers.begin(), c.answers.end());
        h.download.Start();
        // The second Start changes nothing: requests and applied stay as they were after the
        // first.
        h.download.Start();  // once per run
        EXPECT_EQ(h.download.phase(), c.phase);
        EXPECT_EQ(h.download.source(), c.source);
        EXPECT_EQ(h.download.requests(), c.requests);
        EXPECT_EQ(h.applied, std::string(c.applied).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.applied});
        if (c.source == Source::Remote) {
            // The stored copy reads back as the same lines.
            StringList back;
            ASSERT_TRUE(TMisc::LoadTextLines(h.copy, back));
            EXPECT_EQ(back, ConfigDownload::BodyLines(Config(10, "Remote")));
        } else if (c.localCopy) {
            EXPECT_EQ(h.CopyBytes(), local);  // a failed download leaves the copy alone
        }
    }
}

TEST(ConfigDownload, ShortLocalCopyIsNeitherAppliedNorDeleted) {
    Harness h;
    ASSERT_TRUE(TMisc::CreatePath(h.dir.path().toStdString() + "/Options"));
    // Five lines fall below the length limit, so the copy is not usable; with both requests
    // offline nothing is applied, and the file stays as written.
    ASSERT_TRUE(WriteFileAtomic(h.copy, Config(5, "Short")));
    h.answers = {{false, 0, false, ""}, {false, 0, false, ""}};
    h.download.Start();
    EXPECT_EQ(h.download.phase(), Phase::Nothing);
    EXPECT_TRUE(h.applied.empty());
    EXPECT_EQ(h.CopyBytes(), Config(5, "Short"));
}

TEST(ServiceConfig, HolderKeepsTheAppliedConfiguration) {
    // The holder is process-wide, so the test resets it both first and last.
    ResetServiceConfig();
    EXPECT_FALSE(ServiceConfigApplied());
    // With nothing applied, the title is the built-in app name followed by " v1.22 " with its
    // trailing space; applying another app name changes the title the same way.
    EXPECT_EQ(CurrentServiceConfig().title, "Quillmar v1.22 ");
    SetServiceConfig(ApplyConfig({"$APP_NAME = Other", "$HOMESITE = http://home.example/"}));
    EXPECT_TRUE(ServiceConfigApplied());
    EXPECT_EQ(CurrentServiceConfig().title, "Other v1.22 ");
    EXPECT_EQ(CurrentServiceConfig().homeSite, "http://home.example/");
    ResetServiceConfig();
    // Reset drops the applied values, and homeSite is empty again.
    EXPECT_EQ(CurrentServiceConfig().homeSite, "");
}
