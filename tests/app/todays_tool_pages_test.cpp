// The currency, "WHO" and road planner pages of the main window with today's services chosen
// in the options, against the shared fake web as in the demo: what each page shows after one
// request, pictured into QUILLMAR_SHOT_DIR when it is set.
#include "app/Dialogs.h"
#include "app/FeatureBindings.h"
#include "app/MainWindow.h"
#include "app/Pages.h"
#include "fakeweb/Server.h"
#include "settings/DataRoot.h"
#include "support/SharedFakeWeb.h"
#include "support/WindowChild.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"
#include "tools/CurrencyConverter.h"
#include "tools/RoadPlanner.h"
#include "tools/Whois.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qm;

namespace {

using test::Child;

void Shot(TMain &w, PageId page, const char *file) {
    w.ShowPage(page);
    QApplication::processEvents();
    test::Shot(w, file);
}

TEST(TodaysToolPages, CurrencyDomainAndRoadOnTodaysServices) {
    QTemporaryDir tmp;
    // Today's service for each tool, as the options window's tools page sets it.
    const DataRoot root(tmp.path().toStdString());
    TMisc::CreatePath(root.optionsDir());
    ASSERT_TRUE(WriteFileAtomic(root.optionsFile(), "$CurrencyService\t=\tecb\r\n$WHOIS_Service\t=\trdap\r\n"
                                                    "$ROAD_Service\t=\tosrm\r\n$DisableWHOQuestion\t=\tYES\r\n"));
    fakeweb::RouteEverythingTo(test::SharedFakeWeb());
    std::vector<std::string> alerts;
    AlertHandlerSlot() = [&](QWidget *, const std::string &t, AlertKind) { alerts.push_back(t); };
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        CreateOptionsWindow(w);
        w.resize(1000, 700);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        // Currency: 100 U.S. dollars in yen at the bank's rate, its date under the result.
        w.ShowPage(PageId::Currency);
        Child<QComboBox>(w, "CB_DOL_1")->setCurrentIndex(154);
        Child<QComboBox>(w, "CB_DOL_2")->setCurrentIndex(74);
        Child<QLineEdit>(w, "ED_DOL")->setText("100");
        QSignalSpy converted(w.findChild<CurrencyConverter *>(), &CurrencyConverter::finished);
        Child<QPushButton>(w, "BT_DOL")->click();
        ASSERT_TRUE(converted.wait(20000));
        const QString result = Child<QLabel>(w, "PNL_DOL_TXT")->text();
        EXPECT_TRUE(result.startsWith("14985") && result.size() > 6) << result.toStdString();
        EXPECT_TRUE(Child<QLabel>(w, "LBL_DOL_INFO")->text().startsWith("ECB reference rate of "));
        Shot(w, PageId::Currency, "currency_ecb.png");

        // "WHO": the registry's answer merged with the registrar's, as readable text.
        w.ShowPage(PageId::Domain);
        Child<QComboBox>(w, "CB_WHOIS")->setEditText("example.com");
        QSignalSpy looked(w.findChild<WhoisLookup *>(), &WhoisLookup::finished);
        Child<QPushButton>(w, "BT_WHOIS")->click();
        ASSERT_TRUE(looked.wait(20000));
        const QString memo = Child<QPlainTextEdit>(w, "MEM_WHOIS")->toPlainText();
        for (const char *line : {"Domain Name: EXAMPLE.COM", "Registrar: Registrar One, Inc.", "Last changed: ",
                                 "Name servers: NS1.", "  Registrant: Example Holdings Ltd"})
            EXPECT_TRUE(memo.contains(line)) << line << "\n" << memo.toStdString();
        Shot(w, PageId::Domain, "who_rdap.png");

        // Road planner: the European form, the steps and totals, the attribution.
        w.ShowPage(PageId::Road);
        Child<QToolButton>(w, "BT_ROAD_FR")->click();
        Child<QLineEdit>(w, "ED_ROAD_VILLE1")->setText("Paris");
        Child<QLineEdit>(w, "ED_ROAD_VILLE2")->setText("Lyon");
        QSignalSpy planned(w.findChild<RoadPlanner *>(), &RoadPlanner::finished);
        Child<QPushButton>(w, "BT_ROAD")->click();
        ASSERT_TRUE(planned.wait(20000));
        EXPECT_TRUE(planned.at(0).at(0).toBool());
        auto *list = Child<QTreeWidget>(w, "LV_ROAD");
        ASSERT_GE(list->topLevelItemCount(), 9);
        EXPECT_TRUE(list->topLevelItem(0)->text(0).startsWith("1: Depart on "));
        const int last = list->topLevelItemCount() - 1;
        EXPECT_EQ(list->topLevelItem(last - 1)->text(0), "Total distance:");
        EXPECT_TRUE(list->topLevelItem(last - 1)->text(1).endsWith(" km"));
        EXPECT_TRUE(list->topLevelItem(last - 3)->text(0).contains("Arrive at destination"));
        EXPECT_TRUE(Child<QLabel>(w, "LBL_ROAD_OSM")->text().contains("OpenStreetMap contributors"));
        EXPECT_FALSE(Child<QLabel>(w, "LBL_ROAD_CPY")->isVisibleTo(Child<QLabel>(w, "LBL_ROAD_CPY")->parentWidget()));  // not the classic site's credit
        Shot(w, PageId::Road, "road_osrm.png");
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        w.close();
    }
    AlertHandlerSlot() = nullptr;
    fakeweb::Unroute();
}

}  // namespace
