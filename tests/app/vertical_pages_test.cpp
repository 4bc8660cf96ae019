// The NEWS and PRG pages bound to their searches: a search from the page over the fake web
// fills the list, the count header follows, the newsgroup row opens and closes and reaches
// the request, and the popups carry every item. Screenshots when QUILLMAR_SCREENSHOTS is set.
#include "app/Browser.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/Pages.h"
#include "app/VerticalPages.h"
#include "app/EngineStatusPanel.h"
#include "fakeweb/Server.h"
#include "support/SharedFakeWeb.h"
#include "net/NetConfig.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Every test here uses the same shared fake web server and routes hosts to its port or to all of
// its addresses.
fakeweb::Server &Web() { return test::SharedFakeWeb(); }

// The page widget for `id` holds the VerticalPage as a child, so the result is null when that page
// has none; callers assert on it before use.
VerticalPage *PageOf(TMain &w, PageId id) { return w.Page(id)->findChild<VerticalPage *>(); }

// Separators are left out, so popup comparisons check only the item texts and their order.
QStringList Items(QMenu *m) {
    QStringList out;
    for (QAction *a : m->actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

void Shot(TMain &w, PageId id, const char *name) {
    // Does nothing unless QUILLMAR_SCREENSHOTS names a directory. The fixed 1024x768 size keeps
    // every picture the same size, and processEvents lets the page lay out before the grab.
    if (const char *shots = std::getenv("QUILLMAR_SCREENSHOTS")) {
        w.resize(1024, 768);
        w.show();
        w.ShowPage(id);
        QApplication::processEvents();
        w.grab().save(QString("%1/%2").arg(shots, name));
    }
}

TEST(VerticalPages, NewsPageSearchesWithTheNewsgroupRow) {
    QTemporaryDir tmp;
    // Service hosts go to the fake web's port; RouteServiceHostsTo(0) at the end undoes this so
    // later tests start unrouted.
    RouteServiceHostsTo(Web().port());
    std::vector<std::string> alerts;
    // Collects every alert text so the test can require that the search raised none.
    AlertHandlerSlot() = [&](QWidget *, const std::string &t, AlertKind) { alerts.push_back(t); };
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        VerticalPage *page = PageOf(w, PageId::News);
        ASSERT_NE(page, nullptr);
        // The newsgroup row starts collapsed: the button reads "+" and the language box is hidden.
        EXPECT_EQ(page->GroupButton()->text(), "+");  // collapsed at start
        EXPECT_FALSE(page->LanguageBox()->isVisibleTo(page));
        EXPECT_EQ(page->GroupBox()->count(), 2);
        EXPECT_EQ(page->LanguageBox()->count(), 27);
        QAbstractItemModel *model = page->ResultList()->model();
        EXPECT_EQ(model->columnCount(), 6);
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Article");

        // Expanding the row flips the button to "-", which makes the group and language boxes part
        // of the next request.
        page->GroupButton()->click();
        EXPECT_EQ(page->GroupButton()->text(), "-");
        page->GroupBox()->setEditText("comp.*");
        // Per the check on column 4 below, language index 9 leads to "lang_fr" in the request.
        page->LanguageBox()->setCurrentIndex(9);
        page->QueryBox()->setEditText("big cat");
        // The checks that follow run right after the click, so they rely on the click returning
        // only once the search has ended.
        page->SearchButton()->click();
        ASSERT_GT(model->rowCount(), 10);
        // Once results arrive, header 1 changes from "Article" to the count, for example "25
        // Articles" for 25 rows.
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString::number(model->rowCount()) + " Articles");
        // Column 2 repeats the group pattern that was typed, and column 4 holds the request that
        // was sent.
        EXPECT_EQ(model->index(0, 2).data().toString(), "comp.*");
        EXPECT_TRUE(model->index(0, 4).data().toString().contains("lang_fr"));
        EXPECT_TRUE(page->FilterBar()->isVisibleTo(page));
        // Compared in order, so adding, removing or moving a popup item breaks this check.
        EXPECT_EQ(Items(page->Popup()),
                  (QStringList{"Read this article", "Browse the selected newsgroup", "Cut (Send to clipboard)",
                               "View all search results as a WEB page", "View selected site(s) as a WEB page",
                               "Save article(s) to a file", "Add selection to my favorites"}));
        EXPECT_TRUE(alerts.empty());
        Shot(w, PageId::News, "news-1024x768.png");
    }
    AlertHandlerSlot() = nullptr;
    RouteServiceHostsTo(0);
}

TEST(VerticalPages, SoftwarePageSearchesBothEngines) {
    QTemporaryDir tmp;
    RouteServiceHostsTo(Web().port());
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        VerticalPage *page = PageOf(w, PageId::Software);
        ASSERT_NE(page, nullptr);
        // The software page has no newsgroup row at all, so its button is null rather than hidden.
        EXPECT_EQ(page->GroupButton(), nullptr);
        QAbstractItemModel *model = page->ResultList()->model();
        EXPECT_EQ(model->columnCount(), 9);
        page->QueryBox()->setEditText("editor");
        page->SearchButton()->click();
        // The fake web answers "editor" with exactly 34 rows, which gives the header "34
        // softwares".
        ASSERT_EQ(model->rowCount(), 34);
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "34 softwares");
        bool cnet = false, cows = false;
        // Column 5 names the engine of each row; both built-in engines must add at least one row.
        for (int r = 0; r < model->rowCount(); ++r) {
            cnet |= model->index(r, 5).data().toString() == "C|NET";
            cows |= model->index(r, 5).data().toString() == "TuCows";
        }
        EXPECT_TRUE(cnet && cows);
        EXPECT_EQ(Items(page->Popup()), (QStringList{"Download", "Vist the author's site", "Cut (Send to clipboard)",
                                                     "Add selection to my favorites"}));
        Shot(w, PageId::Software, "software-1024x768.png");
    }
    RouteServiceHostsTo(0);
}

TEST(VerticalPages, ForumAndMp3PagesSearchAndKeepTheirFilterModes) {
    QTemporaryDir tmp;
    RouteServiceHostsTo(Web().port());
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        VerticalPage *forum = PageOf(w, PageId::Forum), *mp3 = PageOf(w, PageId::Mp3);
        ASSERT_TRUE(forum && mp3);
        // Before the first search the forum's button reads "Rechercher"; after one it reads
        // "Search" (checked below).
        EXPECT_EQ(forum->SearchButton()->text(), "Rechercher");
        EXPECT_FALSE(forum->ModeButton()->isVisibleTo(forum));
        QAbstractItemModel *fm = forum->ResultList()->model(), *mm = mp3->ResultList()->model();
        EXPECT_EQ(fm->headerData(1, Qt::Horizontal).toString(), "Forum");
        EXPECT_EQ(mm->headerData(1, Qt::Horizontal).toString(), "Title");
        QString atStart;
        // The click does not return until the search ends, so this zero-delay timer fires during
        // the search and records the header as it reads while running ("Titles").
        QTimer::singleShot(0, [&] { atStart = fm->headerData(1, Qt::Horizontal).toString(); });
        forum->QueryBox()->setEditText("jazz");
        forum->SearchButton()->click();
        EXPECT_EQ(atStart, "Titles");
        ASSERT_GT(fm->rowCount(), 30);
        EXPECT_EQ(fm->headerData(1, Qt::Horizontal).toString(), QString::number(fm->rowCount()) + " Forums");
        EXPECT_EQ(forum->SearchButton()->text(), "Search");
        mp3->QueryBox()->setEditText("jazz");
        mp3->SearchButton()->click();
        ASSERT_GT(mm->rowCount(), 5);
        EXPECT_EQ(mm->headerData(1, Qt::Horizontal).toString(), QString::number(mm->rowCount()) + " Titles");
        EXPECT_TRUE(mp3->FilterBar()->isVisibleTo(mp3));
        // "ANY" in one tab's filter menu leaves the other tab's on "ALL".
        mp3->FilterMenu()->actions()[1]->trigger();
        EXPECT_TRUE(mp3->FilterMenu()->actions()[1]->isChecked());
        EXPECT_TRUE(forum->FilterMenu()->actions()[0]->isChecked());
        // The filter finds words of the hidden URL column in the MP3 list only.
        mp3->FilterBox()->setText("download.cgi");
        EXPECT_NE(mp3->CountLabel()->text(), "");
        EXPECT_NE(mp3->CountLabel()->text(), "0 Found");
        // The same kind of URL-only word gives the forum no matches: its count is empty or "0
        // Found".
        forum->FilterBox()->setText("delphicenter");
        EXPECT_TRUE(forum->CountLabel()->text().isEmpty() || forum->CountLabel()->text() == "0 Found");
        Shot(w, PageId::Forum, "forum-1024x768.png");
    }
    RouteServiceHostsTo(0);
}

// What the pages open in the browser, while it lives.
struct OpenedAddresses {
    // Each address the pages ask the browser to open, in order.
    std::vector<std::string> urls;
    OpenedAddresses() {
        // Records the plan's URL and reports success, so nothing is launched; the slot stays set
        // until the destructor clears it.
        BrowserRunnerSlot() = [this](const BrowserPlan &plan) {
            urls.push_back(plan.url);
            return true;
        };
    }
    // Clearing the slot here keeps later tests from writing into a destroyed object.
    ~OpenedAddresses() { BrowserRunnerSlot() = nullptr; }
};

// The row of engine `name` in a panel's table, -1 when it has none.
int EngineRow(const QAbstractItemModel *m, const QString &name) {
    // Linear scan of column 0 for an exact name; the first match wins.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == name) return r;
    return -1;
}

// With every host routed to the fake web (as in the demo), one search of the software, forum
// and MP3 pages lists rows of their built-in engines and of the live engines of their kind,
// and the page's panel shows both kinds of engines done.
TEST(VerticalPages, BuiltInAndLiveEnginesShareTheListAndThePanel) {
    QTemporaryDir tmp;
    // Every host, not only the service hosts, goes to the fake web, so live engines are answered
    // too.
    fakeweb::RouteEverythingTo(Web());
    struct Case {
        PageId id;
        // Infix of the object names "LV_<panel>ENGINES" and "PNL_<panel>ENGINES" used below.
        const char *panel;
        // The result-list column that holds each row's engine name.
        int sourceColumn;
        QStringList engines;  // built-in first
        // Engines expected to take part, which can exceed the names listed: the forum checks four
        // names but expects 4 + 3 = 7.
        int taking;
        const char *shot;
    };
    const std::vector<Case> cases = {
        {PageId::Software, "PRG", 5, {"C|NET", "TuCows", "GitHub", "Debian packages", "Flathub"}, 5,
         "software-live-1024x768.png"},
        {PageId::Forum, "FRM", 3, {"Delphi Center", "Stack Overflow", "Hacker News", "Lemmy"}, 4 + 3,
         "forum-live-1024x768.png"},
        {PageId::Mp3, "MP3", 4, {"KaZaA", "AVFind", "Internet Archive"}, 3, "mp3-live-1024x768.png"},
    };
    // Created before the window and destroyed after it, so every browser request the window makes
    // during the test is recorded.
    OpenedAddresses browser;
    std::vector<std::string> &opened = browser.urls;
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.panel);
            VerticalPage *page = PageOf(w, c.id);
            ASSERT_NE(page, nullptr);
            auto *table = page->findChild<QTreeView *>(QString("LV_%1ENGINES").arg(c.panel));
            auto *header = page->findChild<QToolButton *>(QString("PNL_%1ENGINES").arg(c.panel));
            ASSERT_TRUE(table && header);
            page->QueryBox()->setEditText("jazz");
            page->SearchButton()->click();
            QAbstractItemModel *list = page->ResultList()->model();
            QSet<QString> sources;
            // A set of engine names from the chosen column, so each listed engine only needs one
            // row to count.
            for (int r = 0; r < list->rowCount(); ++r) sources << list->index(r, c.sourceColumn).data().toString();
            const QAbstractItemModel *engines = table->model();
            for (const QString &name : c.engines) {
                EXPECT_TRUE(sources.contains(name)) << name.toStdString();
                const int row = EngineRow(engines, name);
                ASSERT_GE(row, 0) << name.toStdString();
                // Column 1 holds the engine's state, and every listed engine must end "done" and
                // stay visible.
                EXPECT_EQ(engines->index(row, 1).data().toString(), "done") << name.toStdString();
                EXPECT_FALSE(table->isRowHidden(row, {}));
            }
            // Built-in engines sit above live ones in the panel, for example C|NET above Flathub.
            EXPECT_LT(EngineRow(engines, c.engines.front()), EngineRow(engines, c.engines.back()));
            // The header repeats the taking count on both sides, for example "Engines: 5 of 5
            // done" for the software page.
            EXPECT_EQ(header->text(), QString("Engines: %1 of %1 done").arg(c.taking));
            // For example "40 sites from 5 engines in " when 40 rows came from 5 engines; only the
            // prefix is compared.
            EXPECT_TRUE(w.SearchStatus()->text().startsWith(
                QString("%1 sites from %2 engines in ").arg(list->rowCount()).arg(c.taking)))
                << w.SearchStatus()->text().toStdString();
            if (const char *shots = std::getenv("QUILLMAR_SCREENSHOTS")) {
                // The engine panel is opened first so the picture includes it.
                page->EnginePanel()->SetShown(true);
                Shot(w, c.id, c.shot);
            }
        }
        // The software page's actions on a live row open its own addresses.
        VerticalPage *prg = PageOf(w, PageId::Software);
        QAbstractItemModel *list = prg->ResultList()->model();
        int flathub = -1;
        // Stops at the first Flathub row.
        for (int r = 0; r < list->rowCount() && flathub < 0; ++r)
            if (list->index(r, 5).data().toString() == "Flathub") flathub = r;
        ASSERT_GE(flathub, 0);
        // ClearAndSelect with Rows leaves exactly this row selected, so the popup actions act on
        // it alone.
        prg->ResultList()->selectionModel()->select(list->index(flathub, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Emptied so that only the two actions triggered next are counted.
        opened.clear();
        for (QAction *a : prg->Popup()->actions())
            if (a->text() == "Download" || a->text() == "Vist the author's site") a->trigger();
        // Column 7 holds the row's page; both actions must open it, hence two equal entries.
        const std::string page = list->index(flathub, 7).data().toString().toStdString();
        EXPECT_EQ(opened, (std::vector<std::string>{page, page}));
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(page.rfind("https://flathub.org/apps/", 0), 0u) << page;
    }
    fakeweb::Unroute();
}

// A live engine of a vertical page that met its service's limit rests; the panel's menu on its
// row ends the rest ("Try again now") or opens its page, and does nothing on a built-in row.
TEST(VerticalPages, RestingLiveEnginesFromThePanelMenu) {
    QTemporaryDir tmp;
    fakeweb::RouteEverythingTo(Web());
    OpenedAddresses browser;
    std::vector<std::string> &opened = browser.urls;
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        VerticalPage *page = PageOf(w, PageId::Forum);
        QTreeView *table = page->EnginePanel()->View();
        const QAbstractItemModel *engines = table->model();
        auto search = [&](const char *query) {
            page->QueryBox()->setEditText(query);
            page->SearchButton()->click();
        };
        // Column 1 of the engine's row holds its state text.
        auto state = [&](const char *name) { return engines->index(EngineRow(engines, name), 1).data().toString(); };
        auto menu = [&](const char *name, int item) {
            // Makes the engine's row current, then triggers the panel's context action at `item`:
            // 0 is "Try again now", 1 opens the engine's page.
            table->setCurrentIndex(engines->index(EngineRow(engines, name), 0));
            table->actions().at(item)->trigger();
        };
        // With "qmlimit" in the query, each of the three live engines ends with a "resting until"
        // note in column 5.
        search("jazz qmlimit");
        for (const char *name : {"Stack Overflow", "Hacker News", "Lemmy"})
            EXPECT_TRUE(engines->index(EngineRow(engines, name), 5).data().toString().contains("resting until"))
                << name << ": " << engines->index(EngineRow(engines, name), 5).data().toString().toStdString() << " / "
                << state(name).toStdString();
        EXPECT_EQ(table->actions().at(0)->text(), "Try again now");
        menu("Hacker News", 0);
        // Ending the rest keeps the last failure as the note, here the rate limit with status 429.
        EXPECT_EQ(engines->index(EngineRow(engines, "Hacker News"), 5).data().toString(), "blocked: rate limit (status 429)");
        // Only the engine whose rest was ended runs again and finishes "done"; the other two still
        // rest.
        search("jazz");
        EXPECT_EQ(state("Hacker News"), "done");
        EXPECT_NE(state("Stack Overflow"), "done");
        EXPECT_NE(state("Lemmy"), "done");
        // Its page: the search address of the engine with the query shown; a built-in row has none.
        menu("Delphi Center", 1);
        EXPECT_TRUE(opened.empty());
        menu("Lemmy", 1);
        ASSERT_EQ(opened.size(), 1u);
        // Lemmy's page is its search address with the last query, "jazz".
        EXPECT_EQ(opened[0].rfind("https://lemmy.ml/api/v3/search?q=jazz", 0), 0u) << opened[0];
    }
    fakeweb::Unroute();
}

// Without routes, as on a connected machine: the newsgroup page's one service is a
// placeholder; its row stays in the panel, greyed, with its note, and the status bar says why
// nothing ran.
TEST(VerticalPages, NewsPageSaysThereIsNoNewsgroupService) {
    QTemporaryDir tmp;
    // Clears any routes, so hosts resolve as they would on a connected machine.
    fakeweb::Unroute();
    // Swallows alerts so that none can interrupt the search.
    AlertHandlerSlot() = [](QWidget *, const std::string &, AlertKind) {};
    {
        TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
        w.Timer()->stop();
        VerticalPage *page = PageOf(w, PageId::News);
        auto *table = page->findChild<QTreeView *>("LV_NEWSENGINES");
        ASSERT_NE(table, nullptr);
        page->QueryBox()->setEditText("jazz");
        page->SearchButton()->click();
        const QAbstractItemModel *engines = table->model();
        const int row = EngineRow(engines, "GoogleNews");
        ASSERT_GE(row, 0);
        EXPECT_FALSE(table->isRowHidden(row, {}));
        // The placeholder row stays listed but is "off", with its reason in column 5 and grey text
        // in column 0.
        EXPECT_EQ(engines->index(row, 1).data().toString(), "off");
        EXPECT_EQ(engines->index(row, 5).data().toString(), "no public newsgroup search service");
        EXPECT_EQ(engines->index(row, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        // With no engine taking part, the status bar gives the placeholder's note as the reason.
        EXPECT_EQ(w.SearchStatus()->text(), "No engine takes part: no public newsgroup search service");
        // The software page hides its retired rows (their services no longer exist).
        VerticalPage *prg = PageOf(w, PageId::Software);
        auto *prgTable = prg->findChild<QTreeView *>("LV_PRGENGINES");
        prg->QueryBox()->setEditText("jazz");
        prg->SearchButton()->click();
        const int cnet = EngineRow(prgTable->model(), "C|NET");
        ASSERT_GE(cnet, 0);
        // Unrouted, the retired built-in C|NET row is hidden while the live GitHub row stays
        // visible.
        EXPECT_TRUE(prgTable->isRowHidden(cnet, {}));
        EXPECT_FALSE(prgTable->isRowHidden(EngineRow(prgTable->model(), "GitHub"), {}));
        if (std::getenv("QUILLMAR_SCREENSHOTS")) {
            page->EnginePanel()->SetShown(true);
            Shot(w, PageId::News, "news-unrouted-1024x768.png");
        }
    }
    AlertHandlerSlot() = nullptr;
}

}  // namespace
