// The options window in the real main window, offscreen, with its dialogs replaced: how it
// opens, the rules of every page, the cache page on real files, the colour models, the
// language choice and the options file written by its close.
#include "app/Dialogs.h"
#include "app/FeatureBindings.h"
#include "app/MainWindow.h"
#include "app/OptionsWindow.h"
#include "app/Pages.h"
#include "app/VerticalPages.h"
#include "engines/web/EngineList.h"
#include "fakeweb/Server.h"
#include "support/SharedFakeWeb.h"
#include "app/WebPage.h"
#include "settings/DataRoot.h"
#include "toolkit/AtomicFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace qm;

namespace {

// Fixture shared by every test below. Each test gets its own temporary data root and a main window
// opened by Open. The confirm and alert handlers are replaced so nothing blocks the offscreen run.
// Confirmations are counted in confirms and answered with answer, which a test flips to play a
// user who says no.
class OptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        // This must succeed before any window opens: options, histories and the language list are
        // all read from this root, and the language tests look up "French" there.
        ASSERT_TRUE(PrepareDataRoot(DataRoot(root_)));  // the bundled English and French files
        // The count goes up before the answer is returned, so a test can check both that a
        // question was asked and what each reply does.
        ConfirmHandlerSlot() = [this](QWidget *, const std::string &) {
            ++confirms;
            return answer;
        };
        // Alerts are swallowed so that the missing-browser case below can reach the options window
        // without stopping on a message.
        AlertHandlerSlot() = [](QWidget *, const std::string &, AlertKind) {};
    }
    void TearDown() override {
        // The window goes first, while the handler lambdas that capture this are still set. Every
        // slot is then cleared so that no later test reaches into a destroyed fixture.
        window.reset();
        ConfirmHandlerSlot() = nullptr;
        AlertHandlerSlot() = nullptr;
        ProgramDialogSlot() = nullptr;
        ColorDialogSlot() = nullptr;
    }
    // Builds the main window over root_ and stops its timer, so nothing ticks behind the test. It
    // then creates the options window and looks it up by object name. If the lookup fails, opt
    // stays null and only the EXPECT reports it; later lines dereference opt directly.
    TMain &Open() {
        window = std::make_unique<TMain>(ProgramDirs::FromRoot(root_));
        window->Timer()->stop();
        CreateOptionsWindow(*window);
        // findChild searches recursively from the main window, so this finds the options window
        // only while it is parented there under that name.
        opt = window->findChild<TMainOPT *>("TMainOPT");
        EXPECT_NE(opt, nullptr);
        return *window;
    }
    // Runs a hook that opens the window modally; the window closes as soon as it is shown.
    void OpenModallyThenClose(const std::function<void()> &open) {
        // Closer watches the options window: on its Show event it queues a call to the window's
        // accept slot by name and returns false so the show goes ahead. Because the call is
        // queued, it is delivered from inside the event loop that the opening hook runs, so the
        // hook returns instead of waiting for a person.
        struct Closer : QObject {
            bool eventFilter(QObject *o, QEvent *e) override {
                if (e->type() == QEvent::Show) QMetaObject::invokeMethod(o, "accept", Qt::QueuedConnection);
                return false;
            }
        } closer;
        // The filter lives on this stack frame and is removed once open() returns. Later shows of
        // opt, such as the non-modal ones below, therefore stay up.
        opt->installEventFilter(&closer);
        open();
        opt->removeEventFilter(&closer);
    }
    // Joins a path relative to the temporary root, e.g. "Cache/WEBSearch/qt.webcache" becomes
    // root_ + "/Cache/WEBSearch/qt.webcache".
    std::string File(const std::string &relative) { return root_ + "/" + relative; }

    QTemporaryDir tmp_;
    std::string root_;
    std::unique_ptr<TMain> window;
    TMainOPT *opt = nullptr;
    int confirms = 0;
    bool answer = true;
};

}  // namespace

TEST_F(OptionsWindowTest, OpeningsPagesAndTheFileWrittenOnClose) {
    TMain &m = Open();
    // The ping tool first: the miscellaneous page; the button's first opening still shows search.
    OpenModallyThenClose([&] { RunHook(m.Hooks().showOptionsWindow, 3); });
    EXPECT_EQ(opt->CurrentPage(), OptionsPage::Misc);
    OpenModallyThenClose([&] { m.SettingsButton()->click(); });
    EXPECT_EQ(opt->CurrentPage(), OptionsPage::Search);
    EXPECT_EQ(opt->TitlePanel()->text(), "Search settings");
    // Switching the page list row switches both the stacked page and the title. The proxy page
    // picked here is what the later F12 opening returns to.
    opt->PageList()->setCurrentRow(1);  // page list click
    EXPECT_EQ(opt->Pages()->currentIndex(), 1);
    EXPECT_EQ(opt->TitlePanel()->text(), "Proxy settings");
    OpenModallyThenClose([&] { QTest::keyClick(&m, Qt::Key_F12); });
    EXPECT_EQ(opt->CurrentPage(), OptionsPage::Proxy);  // later openings: the page shown last
    // An external browser that does not exist: alert, then the navigation page.
    Options o = m.OptionsModel().get();
    o.browseMode = BrowseMode::ExternalNavigator;
    o.externalNavigator = File("missing-browser");
    m.OptionsModel().set(o);
    OpenModallyThenClose([&] { m.OpenInBrowser("http://a.example/"); });
    EXPECT_EQ(opt->CurrentPage(), OptionsPage::Browse);

    // Every control edits the model; the close writes the file.
    opt->Open(OptionsOpener::Button, false);
    // The field is cleared first so the typed digits give 250 rather than being appended to the
    // earlier value.
    opt->WebControls().max->setText("");
    QTest::keyClicks(opt->WebControls().max, "250");
    opt->MuteWav()->setChecked(true);
    opt->MergeSameSite()->setChecked(true);
    opt->EngineStatus()->setChecked(false);
    opt->IdleTimeout()->clear();
    QTest::keyClicks(opt->IdleTimeout(), "45");
    // Row 3 of the engine list is the one checked as "GOTO" below; unticking it disables that
    // engine in the saved file.
    opt->WebControls().engines->item(3)->setCheckState(Qt::Unchecked);
    // Closing writes the options file. The checks below read it back from disk with LoadOptions,
    // not from the in-memory model.
    QTest::keyClick(opt, Qt::Key_Escape);
    EXPECT_FALSE(opt->isVisible());
    Options saved;
    ASSERT_TRUE(LoadOptions(saved, DataRoot(root_)));
    EXPECT_EQ(saved.web.maxResults, 250);
    EXPECT_TRUE(saved.muteWav);
    EXPECT_TRUE(saved.mergeSameSite);
    EXPECT_FALSE(saved.showEngineStatus);
    EXPECT_EQ(saved.idleTimeout, 45);
    EXPECT_FALSE(saved.webEngineEnabled("GOTO"));
    // This value was set through the model before the window was ever edited, and it survives the
    // close as well.
    EXPECT_EQ(saved.browseMode, BrowseMode::ExternalNavigator);
}

TEST_F(OptionsWindowTest, HistoryProxyBrowserAndDownloadRules) {
    Open();
    opt->Open(OptionsOpener::Button, false);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user picks. The
    // window reacts to activated, so both are done to stand for a click.
    auto choose = [](QComboBox *box, int i) {
        box->setCurrentIndex(i);
        emit box->activated(i);
    };
    // History choice 1 hides the disk cache control; choice 0 brings it back.
    choose(opt->WebControls().history, 1);
    EXPECT_FALSE(opt->WebControls().diskCache->isVisible());
    choose(opt->WebControls().history, 0);
    EXPECT_TRUE(opt->WebControls().diskCache->isVisible());

    opt->ShowPage(OptionsPage::Proxy);
    // Proxy type 1 with authentication shows the user field but not the SOCKS group. Type 0 hides
    // authentication altogether. Type 2 shows both, and the model's proxy.mode follows the index.
    choose(opt->ProxyType(), 1);
    opt->ProxyAuth()->setChecked(true);
    EXPECT_TRUE(opt->ProxyUser()->isVisible());
    EXPECT_FALSE(opt->SocksGroup()->isVisible());
    choose(opt->ProxyType(), 0);
    EXPECT_FALSE(opt->ProxyAuth()->isVisible());
    EXPECT_FALSE(opt->ProxyUser()->isVisible());
    choose(opt->ProxyType(), 2);
    EXPECT_TRUE(opt->ProxyUser()->isVisible());
    EXPECT_TRUE(opt->SocksGroup()->isVisible());
    EXPECT_EQ(window->OptionsModel().get().proxy.mode, 2);

    opt->ShowPage(OptionsPage::Browse);
    QString offered;
    // The program dialog is replaced. While offered is empty, the first Browse click counts as a
    // cancel and leaves the path field empty.
    ProgramDialogSlot() = [&](QWidget *, const QString &) { return offered; };
    opt->NavOther()->setChecked(true);
    EXPECT_TRUE(opt->NavPath()->isVisible());
    opt->NavBrowse()->click();  // cancelled: nothing changes
    EXPECT_EQ(opt->NavPath()->text(), "");
    offered = "/usr/bin/firefox";
    opt->NavBrowse()->click();
    EXPECT_EQ(window->OptionsModel().get().externalNavigator, "/usr/bin/firefox");
    opt->NavDefault()->setChecked(true);
    EXPECT_FALSE(opt->NavPath()->isVisible());
    // The download group stays hidden, yet its radio buttons still set downloadMode, which is kept
    // in the file.
    EXPECT_FALSE(opt->DownloadGroup()->isVisible());  // never shown, kept in the file
    opt->Download(1)->setChecked(true);
    EXPECT_EQ(window->OptionsModel().get().downloadMode, DownloadMode::Clipboard);
}

TEST_F(OptionsWindowTest, CachePageListsAndRemoves) {
    TMain &m = Open();
    std::filesystem::create_directories(File("Cache/WEBSearch"));
    // The three files hold 5000, 10 and 10 bytes, 5020 in all. That is about 0.0048 MB, so the
    // label shows "0.00 MB".
    ASSERT_TRUE(WriteFileAtomic(File("Cache/WEBSearch/linux.webcache"), std::string(5000, 'x')));
    ASSERT_TRUE(WriteFileAtomic(File("Cache/WEBSearch/qt.webcache"), std::string(10, 'x')));
    ASSERT_TRUE(WriteFileAtomic(File("Cache/WEBSearch/gcc.webcache"), std::string(10, 'x')));
    m.QueryHistories().web.entries = {"zeta", "alpha", "mid", "beta"};
    m.HistoryToWebBox();
    opt->Open(OptionsOpener::Button, false);
    EXPECT_EQ(opt->WebControls().cacheSize->text(), "Files cached : 0.00 MB");
    // The size label's clicked signal is emitted directly, as the link would. It opens the cache
    // page on tab 1, "Disk cache", listing the three files.
    emit opt->WebControls().cacheSize->clicked();  // the link: web type, "Disk cache" tab
    EXPECT_EQ(opt->CurrentPage(), OptionsPage::Cache);
    EXPECT_EQ(opt->CacheTabs()->currentIndex(), 1);
    ASSERT_EQ(opt->Files()->topLevelItemCount(), 3);

    // Nothing selected: Delete still asks, and removes nothing.
    QTest::keyClick(opt->Words(), Qt::Key_Delete);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(opt->Words()->topLevelItemCount(), 4);
    // Sorted by the column title, then two rows removed: exactly those two words go.
    emit opt->Words()->header()->sectionClicked(0);
    EXPECT_EQ(opt->Words()->topLevelItem(0)->text(0), "alpha");
    opt->Words()->topLevelItem(0)->setSelected(true);
    opt->Words()->topLevelItem(2)->setSelected(true);  // "mid"
    EXPECT_TRUE(opt->WordsRemove()->isEnabled());
    // With answer false the confirmation refuses and nothing is removed. The second click,
    // answered yes, removes both selected words.
    answer = false;
    opt->WordsRemove()->click();
    EXPECT_EQ(opt->Words()->topLevelItemCount(), 4);
    answer = true;
    opt->WordsRemove()->click();
    // Copying the box back into the history shows the removal reached the web box: the remaining
    // words keep their original order.
    m.WebBoxToHistory();
    EXPECT_EQ(m.QueryHistories().web.entries, (StringList{"zeta", "beta"}));

    // Several files at once, through "Select all".
    opt->Files()->topLevelItem(0)->setSelected(true);
    // With one of the three files selected, "Select all" selects every file rather than toggling
    // the selection off.
    opt->FilesAll()->click();  // one of three selected: selects all
    EXPECT_EQ(opt->Files()->selectedItems().size(), 3);
    opt->FilesRemove()->click();
    EXPECT_EQ(opt->Files()->topLevelItemCount(), 0);
    // Removal deletes the files on disk, not only the rows.
    EXPECT_FALSE(std::filesystem::exists(File("Cache/WEBSearch/linux.webcache")));

    // Cache type button 3 has no disk cache, so tab 1 is hidden and the tabs fall back to index 0.
    opt->CacheTypes()->button(3)->click();  // DNS/Ping: only "Search words"
    EXPECT_FALSE(opt->CacheTabs()->isTabVisible(1));
    EXPECT_EQ(opt->CacheTabs()->currentIndex(), 0);
}

TEST_F(OptionsWindowTest, ColourModels) {
    TMain &m = Open();
    opt->Open(OptionsOpener::Button, false);
    opt->ColorModels()->setCurrentIndex(1);
    emit opt->ColorModels()->activated(1);  // "Gills"
    EXPECT_EQ(m.OptionsModel().get().colorIndex, 1);
    // The dialog returns RGB (1,2,3), stored with red in the low byte: 1 | 2<<8 | 3<<16 = 197121.
    // Editing a swatch renames the choice to "New Model", and saving appends a seventh model after
    // the six existing ones.
    ColorDialogSlot() = [](QWidget *, QColor) -> std::optional<QColor> { return QColor(1, 2, 3); };
    opt->Swatch(2)->click();
    EXPECT_EQ(opt->ColorModels()->currentText(), "New Model");
    EXPECT_FALSE(opt->ColorSave()->isHidden());
    opt->ColorSave()->click();
    ASSERT_EQ(m.OptionsModel().get().colorModels.size(), 7u);
    EXPECT_EQ(m.OptionsModel().get().colorModels[6].textColor, 1 | (2 << 8) | (3 << 16));
    EXPECT_EQ(opt->ColorModels()->count(), 7);
    ColorDialogSlot() = [](QWidget *, QColor) -> std::optional<QColor> { return std::nullopt; };
    opt->Swatch(0)->click();  // cancelled
    // The name matches regardless of case, so "default" selects model 0.
    opt->ColorModels()->setEditText("default");  // selects "Default" by its name
    EXPECT_EQ(m.OptionsModel().get().colorIndex, 0);
    // Blue (0,0,255) gives 255<<16 = 16711680 as model 0's begin colour. Saving under "DEFAULT"
    // overwrites that model, so the count stays at 7.
    ColorDialogSlot() = [](QWidget *, QColor) -> std::optional<QColor> { return QColor(0, 0, 255); };
    opt->Swatch(0)->click();
    opt->ColorModels()->setEditText("DEFAULT");
    opt->ColorSave()->click();
    EXPECT_EQ(m.OptionsModel().get().colorModels.size(), 7u);
    EXPECT_EQ(m.OptionsModel().get().colorModels[0].beginColor, 255 << 16);
}

TEST_F(OptionsWindowTest, LanguageChoiceTwice) {
    TMain &m = Open();
    opt->Open(OptionsOpener::Button, false);
    // An ASSERT inside this lambda returns only from the lambda, so the test goes on even if the
    // language is missing.
    auto pick = [&](const char *name) {
        const int i = opt->Languages()->findText(name);
        ASSERT_GE(i, 0) << name;
        opt->Languages()->setCurrentIndex(i);
        emit opt->Languages()->activated(i);
    };
    // Every page as a person sees it (QM_OPTIONS_SHOTS=folder keeps the pictures).
    auto shots = [&](const char *prefix) {
        // Grabs each of the five pages at a fixed size. It ends back on the search page, so the
        // title check after it sees the search settings title.
        opt->resize(760, 560);
        for (int p = 0; p < 5; ++p) {
            opt->ShowPage(OptionsPage(p));
            const QImage shot = opt->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            if (const char *dir = std::getenv("QM_OPTIONS_SHOTS"))
                shot.save(QString("%1/%2%3.png").arg(dir, prefix).arg(p));
        }
        opt->ShowPage(OptionsPage::Search);
    };
    pick("French");
    shots("fr");
    EXPECT_EQ(m.OptionsModel().get().language, "French");
    EXPECT_EQ(opt->windowTitle(), "Réglages");
    EXPECT_EQ(m.SettingsButton()->text(), "Réglages");
    EXPECT_EQ(opt->TitlePanel()->text(), "Réglages de recherche");
    EXPECT_EQ(opt->CacheTypes()->button(6)->text(), "Recherche MP3");
    EXPECT_EQ(opt->StartupTab()->itemText(2), "Recherche Web");
    // The startup choice stays at index 2 after the translation refills the combo's texts.
    EXPECT_EQ(opt->StartupTab()->currentIndex(), 2);
    EXPECT_EQ(m.Web()->SearchButton()->text(), "Chercher");
    EXPECT_EQ(m.Model().messages.Text(Msg::Confirm), "Êtes-vous sûr ?");
    EXPECT_EQ(m.Model().messages.Text(Msg::NoSearchString).substr(0, 6), "Vous n");
    EXPECT_TRUE(m.Page(PageId::Web)->HelpPanel()->text().startsWith("Tapez votre recherche"));
    EXPECT_EQ(m.Web()->ModeButton()->text(), "Tous les mots");
    // Switching back retranslates the options window, the main window's buttons and the message
    // table alike.
    pick("English");
    EXPECT_EQ(opt->windowTitle(), "Settings");
    EXPECT_EQ(m.Web()->SearchButton()->text(), "Search");
    EXPECT_EQ(m.Model().messages.Text(Msg::Confirm), "Are you sure?");
    EXPECT_EQ(opt->NoAutoHelp()->text(), "Stop the automatic help panel");

    shots("en");
}

TEST_F(OptionsWindowTest, ChangesAreKeptForTheNextRun) {
    {
        // The first window is closed and destroyed inside this block so that everything it writes
        // reaches root_. The second Open below reads that same root, because tmp_ lives as long as
        // the fixture.
        TMain &m = Open();
        opt->Open(OptionsOpener::Button, false);
        opt->ShowPage(OptionsPage::Proxy);
        opt->ProxyType()->setCurrentIndex(1);
        emit opt->ProxyType()->activated(1);
        // The address and port fields start empty on a fresh root, so the typed text is the whole
        // value.
        QTest::keyClicks(opt->ProxyAddress(), "proxy.example");
        QTest::keyClicks(opt->ProxyPort(), "3128");
        opt->NoLogo()->setChecked(true);
        opt->SurfSame()->setChecked(true);
        opt->StartupTab()->setCurrentIndex(9);
        emit opt->StartupTab()->activated(9);
        const int fr = opt->Languages()->findText("French");
        opt->Languages()->setCurrentIndex(fr);
        emit opt->Languages()->activated(fr);
        // OK applies the choices; the close and reset then let the window write its files before
        // the next run.
        opt->OkButton()->click();
        m.close();
        window.reset();
    }
    TMain &again = Open();
    const Options &o = again.OptionsModel().get();
    EXPECT_EQ(o.proxy.mode, 1);
    EXPECT_EQ(o.proxy.address, "proxy.example");
    EXPECT_EQ(o.proxy.port, "3128");
    EXPECT_TRUE(o.noStartupLogo);
    EXPECT_EQ(o.surfMode, SurfMode::InSameWindow);
    EXPECT_EQ(o.startupTab, 9);
    EXPECT_EQ(o.language, "French");
    // The language is applied when the window is created.
    EXPECT_EQ(opt->windowTitle(), "Réglages");
    EXPECT_EQ(opt->Languages()->currentText(), "French");
    EXPECT_EQ(opt->StartupTab()->currentText(), "Unités");
    EXPECT_EQ(opt->ProxyAddress()->text(), "proxy.example");
}

// The web tab's engine list holds the other pages' engines too, under each page's name: the
// built-in rows greyed when their service no longer exists, the live engines with their
// ticks remembered in Engines/Switches.ini, which the page's next search follows.
TEST_F(OptionsWindowTest, EnginesOfEveryPageWithTheirSwitches) {
    // With the fake web unrouted, the built-in placeholder engines count as retired and show
    // greyed.
    fakeweb::Unroute();  // as on a connected machine: the placeholders are retired
    TMain &m = Open();
    QListWidget *list = opt->WebControls().engines;
    auto rowOf = [list](const QString &text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) return i;
        return -1;
    };
    struct Page {
        QString title;
        QStringList builtIn, live;
        const char *note;  // of the retired built-in rows
    };
    const std::vector<Page> pages = {
        {"Software Finder", {"C|NET", "TuCows"}, {"GitHub", "Debian packages", "Flathub"}, "service no longer exists"},
        {"Forum finder", {"Delphi Center", "BoardServer"}, {"Stack Overflow", "Hacker News", "Lemmy"},
         "service no longer exists"},
        {"MP3 Finder", {"KaZaA", "AVFind"}, {"Internet Archive"}, "service no longer exists"},
        {"Newsgroups search", {"GoogleNews"}, {}, "no public newsgroup search service"},
    };
    // The web's own rows come first, so each later page's title must sit below Wikipedia's row.
    int previous = rowOf("Wikipedia");
    ASSERT_GE(previous, 17);  // the web's built-in rows first, then its live engines
    // Each page title row comes after the previous block and has no tick box. Its engines follow
    // in the listed order. Retired rows are disabled and carry the page's note; live rows are
    // checkable.
    for (const Page &p : pages) {
        SCOPED_TRACE(p.title.toStdString());
        const int title = rowOf(p.title);
        ASSERT_GT(title, previous);
        EXPECT_FALSE(list->item(title)->flags() & Qt::ItemIsUserCheckable);
        previous = title;
        for (const QString &name : p.builtIn + p.live) {
            const int row = rowOf(name);
            ASSERT_GT(row, previous) << name.toStdString();
            previous = row;
            const QListWidgetItem *item = list->item(row);
            const bool retired = p.builtIn.contains(name);
            EXPECT_EQ(bool(item->flags() & Qt::ItemIsEnabled), !retired) << name.toStdString();
            if (retired) EXPECT_EQ(item->toolTip(), p.note);
            if (!retired) EXPECT_TRUE(item->flags() & Qt::ItemIsUserCheckable) << name.toStdString();
        }
    }
    // A tick of a live engine of a page is remembered beside the web's.
    list->item(rowOf("Lemmy"))->setCheckState(Qt::Unchecked);
    list->item(rowOf("Flathub"))->setCheckState(Qt::Unchecked);
    list->item(rowOf("Flathub"))->setCheckState(Qt::Checked);
    // Read straight from the switches file, which shows that each tick is written at once and not
    // on close.
    const DefinitionSwitches switches(SwitchesFile(root_));
    EXPECT_EQ(switches.Get("Lemmy"), std::optional<bool>(false));
    EXPECT_EQ(switches.Get("Flathub"), std::optional<bool>(true));
    EXPECT_EQ(switches.Get("Hacker News"), std::nullopt);
    if (const char *shots = std::getenv("QUILLMAR_SCREENSHOTS")) {
        opt->resize(800, 600);
        opt->show();
        list->scrollToItem(list->item(rowOf("Lemmy")));
        QApplication::processEvents();
        opt->grab().save(QString("%1/options-page-engines-800x600.png").arg(shots));
        opt->hide();
    }

    // The forum page's next search leaves Lemmy out.
    fakeweb::RouteEverythingTo(test::SharedFakeWeb());
    auto *forum = m.Page(PageId::Forum)->findChild<VerticalPage *>();
    auto *engines = forum->findChild<QTreeView *>("LV_FRMENGINES");
    forum->QueryBox()->setEditText("jazz");
    forum->SearchButton()->click();
    const QAbstractItemModel *status = engines->model();
    QStringList states;
    // States are collected in the order Lemmy, Hacker News, matching the expected list: Lemmy is
    // skipped as "off".
    for (const char *name : {"Lemmy", "Hacker News"})
        for (int r = 0; r < status->rowCount(); ++r)
            if (status->index(r, 0).data().toString() == name) states << status->index(r, 1).data().toString();
    EXPECT_EQ(states, (QStringList{"off", "done"}));
    fakeweb::Unroute();
}
