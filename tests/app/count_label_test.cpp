// The web page's count label over the fake web: empty while the filter box is empty, the
// count and the language's "Found" after a filter, and empty again when a new search or a
// GO!!! run starts, in English and in French.
#include "app/FeatureBindings.h"
#include "app/MainWindow.h"
#include "app/WebPage.h"
#include "fakeweb/Server.h"
#include "net/NetConfig.h"
#include "settings/DataRoot.h"
#include "support/SharedFakeWeb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qm;

TEST(CountLabel, FollowsTheFilterBoxAndEveryNewSearch) {
    QTemporaryDir tmp;
    ASSERT_TRUE(PrepareDataRoot(DataRoot(tmp.path().toStdString())));
    RouteServiceHostsTo(test::SharedFakeWeb().port());
    TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
    w.Timer()->stop();
    CreateOptionsWindow(w);
    RunHook(w.Hooks().reloadTemplateEngines);
    WebPage *page = w.Web();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FilterCount()->text(), "");  // nothing typed yet

    const struct {
        const char *language, *found;
        QPushButton *(WebPage::*button)() const;
    } cases[] = {{"English", "Found", &WebPage::SearchButton},
                 {"French", "Trouvé", &WebPage::SearchButton},
                 {"French", "Trouvé", &WebPage::TemplateButton},
                 {"English", "Found", &WebPage::TemplateButton}};
    for (const auto &c : cases) {
        RunHook(w.Hooks().applyLanguage, std::string(c.language));
        page->QueryBox()->setEditText("big cat");
        QString countWhileRunning = "unread";
        QTimer::singleShot(0, [&] { countWhileRunning = page->FilterCount()->text(); });
        (page->*c.button)()->click();  // returns when the search has ended
        EXPECT_EQ(countWhileRunning, "") << c.language;  // the earlier count is gone
        const int rows = page->ResultList()->model()->rowCount();
        ASSERT_GT(rows, 2) << c.language;

        page->FilterBox()->clear();
        EXPECT_EQ(page->FilterCount()->text(), "");
        const QString word = page->ResultList()->model()->index(0, 1).data().toString().section(' ', 0, 0);
        ASSERT_FALSE(word.isEmpty());
        page->FilterBox()->setText(word);
        const QString count = page->FilterCount()->text();
        EXPECT_TRUE(count.endsWith(QString(" ") + QString::fromUtf8(c.found)))
            << c.language << " " << (c.button == &WebPage::SearchButton ? "search" : "GO!!!") << ": '"
            << count.toStdString() << "' for '" << word.toStdString() << "' in " << rows << " rows, box '"
            << page->FilterBox()->text().toStdString() << "', selected "
            << page->ResultList()->selectionModel()->selectedRows().size();
        EXPECT_GT(count.section(' ', 0, 0).toInt(), 0) << count.toStdString();
        page->FilterBox()->setText("no row holds this");
        EXPECT_EQ(page->FilterCount()->text(), "") << c.language;  // no match: empty, never "0 Found"
        page->FilterBox()->setText(word);
        EXPECT_FALSE(page->FilterCount()->text().isEmpty());
        page->FilterBox()->clear();
        EXPECT_EQ(page->FilterCount()->text(), "");
        page->FilterBox()->setText(word);  // left standing into the next search
    }
}
