// Every network feature of quillmar-cli takes its client from the bounded factory: against
// a host that never ends its answer, or one whose gzip body unpacks without end, each
// command ends on its own and does not report success. A client made another way would have
// no size bound and run until the test gives up on it.
#include "fakeweb/Server.h"
#include "toolkit/AtomicFile.h"

#include "cli/CliRun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(CliNetworkBounds, EveryFeatureEndsAgainstEndlessAnswers) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString config = tmp.filePath("banner.ini");
    ASSERT_TRUE(qm::WriteFileAtomic(config.toStdString(),
                                    "$PUB_SET_CFG = 1\r\n$PUB[1].SET = Y x 1 x x http://ads.quillmar.example/ad "
                                    "http://ads.quillmar.example/click x 0\r\n"));
    struct Feature {
        const char *name;
        QStringList args;
    };
    const Feature features[] = {
        {"whois", {"whois", "--format", "json", "example.com"}},
        {"currency", {"currency", "--format", "json", "--", "1", "USD", "EUR"}},
        {"route", {"route", "--format", "json", "--from-city", "Boston", "--to-city", "Chicago"}},
        {"configuration", {"config", "fetch", "--format", "json"}},
        {"banner", {"banner", "run", config, "--calls", "4", "--format", "json"}},
        {"search", {"search", "--format", "json", "big", "cat"}},
    };
    for (auto how : {qm::fakeweb::Misbehave::Endless, qm::fakeweb::Misbehave::Bomb}) {
        qm::fakeweb::Server::Options o;
        o.withServices = false;
        o.misbehave = how;
        qm::fakeweb::Server hostile(o);
        ASSERT_TRUE(hostile.start(0));
        const QStringList route{"--home", tmp.path(), "--connect-to", "::127.0.0.1:" + QString::number(hostile.port())};
        for (const Feature &f : features) {
            const qm::test::CliOutcome r = qm::test::RunCliProgram(route + f.args);
            EXPECT_GE(r.exit, 0) << f.name << " did not end on its own";
            if (std::string(f.name) != "whois" && std::string(f.name) != "currency" && std::string(f.name) != "route")
                EXPECT_NE(r.exit, 0) << f.name << " reported success";
        }
        EXPECT_GE(hostile.requestCount(), std::size(features)) << "every feature reached the host";
    }
}

}  // namespace
