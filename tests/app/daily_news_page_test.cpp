// The Daily News tab in the window: group buttons and the date bar, the update buttons, the
// headline list with its favorites button and popup, over the fake web.
// QUILLMAR_SHOT_DIR=folder also saves the tab as PNG.
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/Pages.h"
#include "fakeweb/Server.h"
#include "net/NetConfig.h"
#include "news/DailyNews.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "support/WindowChild.h"

using namespace qm;

namespace {

using test::Child;
// Clicks the centre of the item's rectangle in the viewport, so the selection goes through the
// tree's mouse handling as a user's click would.
void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

TEST(DailyNewsPage, ButtonsMenusDateBarAndAnUpdate) {
    QTemporaryDir tmp;
    fakeweb::Server web;
    ASSERT_TRUE(web.start(0));
    // Every host is routed to the fake server, not only the service hosts.
    RouteServiceHostsTo(web.port(), "127.0.0.1", /*everyHost=*/true);
    // The handler swallows every alert, so none of them shows a dialog.
    AlertHandlerSlot() = [](QWidget *, const std::string &, AlertKind) {};
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        w.resize(1000, 640);
        w.show();
        w.ShowPage(PageId::DailyNews);
        auto *news = Child<DailyNews>(w, "DailyNews");
        auto *tree = Child<QTreeWidget>(w, "TV");
        auto *list = Child<QTreeWidget>(w, "LV_CNN");
        auto *upOne = Child<QPushButton>(w, "BT_DNC_UPONE");
        auto *upAll = Child<QPushButton>(w, "BT_DNC_UPALL");
        auto *fav = Child<QPushButton>(w, "BT_DNC_FAV");
        auto *date = Child<QLabel>(w, "PNL_CNN_DATE");
        auto *popup = Child<QMenu>(w, "POP_DNC");
        // A fixed day makes the date bar predictable: three leading blanks, then "7 Mai 2001" in
        // the French group and "May 7, 2001" in the US one.
        news->SetClock([] { return NewsDay{2001, 5, 7}; });

        QTest::mouseClick(Child<QToolButton>(w, "BT_DNC_FR"), Qt::LeftButton);
        EXPECT_EQ(date->text(), "   7 Mai 2001");
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "LES ACTUALITES DU JOUR");
        QTest::mouseClick(Child<QToolButton>(w, "BT_DNC_US"), Qt::LeftButton);
        EXPECT_EQ(date->text(), "   May 7, 2001");
        // The root holds nine sections, the same nine whose images are checked after the update.
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 9);
        EXPECT_FALSE(upOne->isEnabled());
        EXPECT_TRUE(upAll->isEnabled());
        EXPECT_EQ(upAll->text(), "Update all");
        EXPECT_FALSE(fav->isEnabled());

        // A section with today's file: its rows; the root: nothing to update.
        HeadlineList rows = {{"---------------- USA ----------------", "", "", ""}, {}, {"Story", "http://u/1", "ABC US", "US"}};
        ASSERT_TRUE(news->SaveSectionFile(rows, "ABC US"));
        news->RefreshSectionIcons();
        ClickItem(tree, tree->topLevelItem(0)->child(5));
        EXPECT_TRUE(upOne->isEnabled());
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(2)->text(1), "Story");
        EXPECT_EQ(Child<QLabel>(w, "LBL_DNC")->text(), "News brought to you by : ABC News");
        ClickItem(tree, tree->topLevelItem(0));
        EXPECT_FALSE(upOne->isEnabled());
        // Clicking the root disables the single update but leaves the list showing the section's
        // rows.
        EXPECT_EQ(list->topLevelItemCount(), 3);  // the list keeps what it shows
        ClickItem(tree, tree->topLevelItem(0)->child(5));

        // Header rows offer nothing; a headline enables the button and the popup.
        std::vector<std::string> added;
        // The hook records title, day and URL and reports success only the first time. The second
        // click therefore counts as already added and stays on the page.
        w.Hooks().addDailyNewsFavorite = [&](const std::string &title, const std::string &, const std::string &,
                                             const std::string &day, const std::string &url) {
            added.push_back(title + "|" + day + "|" + url);
            return added.size() == 1;
        };
        QAction *addFavorite = nullptr;
        for (QAction *a : popup->actions())
            if (a->text() == "Add to my favorites") addFavorite = a;
        ASSERT_NE(addFavorite, nullptr);
        // Row 0 is the header row, so both the button and the popup item stay disabled for it.
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_FALSE(fav->isEnabled());
        // Emitting aboutToShow runs the popup's enabling step without opening the menu.
        emit popup->aboutToShow();
        EXPECT_FALSE(addFavorite->isEnabled());
        list->setCurrentItem(list->topLevelItem(2));
        EXPECT_TRUE(fav->isEnabled());
        emit popup->aboutToShow();
        EXPECT_TRUE(addFavorite->isEnabled());
        QTest::mouseClick(fav, Qt::LeftButton);
        // The day is passed on in the "2001 / 05 / 07" form built from the fixed clock.
        EXPECT_EQ(added, std::vector<std::string>{"Story|2001 / 05 / 07|http://u/1"});
        // A successful add switches the window to the favorites page.
        EXPECT_EQ(w.CurrentPage(), PageId::Favorites);
        w.ShowPage(PageId::DailyNews);
        QTest::mouseClick(fav, Qt::LeftButton);  // already there: no switch
        EXPECT_EQ(w.CurrentPage(), PageId::DailyNews);

        // A language file named after a group chooses it.
        RunHook(w.Hooks().applyLanguage, std::string("Spanish"));
        EXPECT_TRUE(Child<QToolButton>(w, "BT_DNC_ES")->isChecked());
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "NUEVAS DE AHORA");
        RunHook(w.Hooks().applyLanguage, std::string("English"));
        EXPECT_TRUE(Child<QToolButton>(w, "BT_DNC_US")->isChecked());

        // "Update all" over the fake web, then the remembered section's rows.
        news->SetClock({});
        // The tree is rebuilt and its first section is selected before the update.
        news->BuildSectionTree();
        ClickItem(tree, tree->topLevelItem(0)->child(0));
        // The checks right after the click find the update already over: the caption is back, the
        // update flag is 0 and each section is cached.
        QTest::mouseClick(upAll, Qt::LeftButton);
        EXPECT_EQ(upAll->text(), "Update all");
        EXPECT_FALSE(news->Updating());
        EXPECT_EQ(w.Model().Flag(Activity::DailyNewsUpdate), 0);
        for (int n = 1; n <= 9; ++n) EXPECT_EQ(news->Image(n), NodeImage::Cached) << n;
        // Clicking section 7 after the update shows the more than ten rows it got from the fake
        // web.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)->child(7)).center());
        EXPECT_GT(list->topLevelItemCount(), 10);
        // Posted layout requests are handled before the picture is taken.
        QCoreApplication::sendPostedEvents();  // pending layout requests
        test::Shot(w, "daily-news.png");
    }
    RouteServiceHostsTo(0);
}

}  // namespace
