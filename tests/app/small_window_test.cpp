// Small screens: the main window on every page and the options window on every page, at
// 640 x 480 and 800 x 600, in English and in French, lay their controls out without overlap
// and without pushing any control past its parent's edge. With QUILLMAR_SCREENSHOTS set the
// windows are saved there as pictures.
#include "app/FeatureBindings.h"
#include "app/MainWindow.h"
#include "app/OptionsWindow.h"
#include "settings/DataRoot.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;

namespace {

std::string Name(const QWidget *w) {
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

bool IsScrolledViewport(const QWidget *w) {
    auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// Every visible control of a laid-out widget: inside its parent, clear of its siblings.
// (The contents of a scrolled viewport may pass its edge: that is what scrolling is for.)
std::vector<std::string> LayoutFaults(QWidget *root) {
    std::vector<std::string> faults;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *parent : all) {
        if (!parent->isVisible() || !parent->layout() || IsScrolledViewport(parent)) continue;
        std::vector<QWidget *> laid;
        for (QWidget *c : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && !c->isWindow()) laid.push_back(c);
        const QRect room = parent->rect();
        for (size_t i = 0; i < laid.size(); ++i) {
            const QRect g = laid[i]->geometry();
            if (!room.contains(g))
                faults.push_back(Name(laid[i]) + " passes the edge of " + Name(parent));
            for (size_t j = i + 1; j < laid.size(); ++j)
                if (g.intersects(laid[j]->geometry()))
                    faults.push_back(Name(laid[i]) + " overlaps " + Name(laid[j]) + " in " + Name(parent));
        }
    }
    return faults;
}

void Shot(QWidget *w, const std::string &name) {
    if (const char *dir = std::getenv("QUILLMAR_SCREENSHOTS"))
        w->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

}  // namespace

TEST(SmallWindow, EveryPageAndTheOptionsWindowFitInBothLanguages) {
    QTemporaryDir tmp;
    ASSERT_TRUE(PrepareDataRoot(DataRoot(tmp.path().toStdString())));
    TMain w(ProgramDirs::FromRoot(tmp.path().toStdString()));
    w.Timer()->stop();
    CreateOptionsWindow(w);
    auto *opt = w.findChild<TMainOPT *>("TMainOPT");
    ASSERT_NE(opt, nullptr);
    EXPECT_LE(w.minimumSize().width(), 640);
    EXPECT_LE(w.minimumSize().height(), 480);
    const struct {
        const char *language;
        QSize size;
    } cases[] = {{"English", {640, 480}}, {"French", {640, 480}}, {"English", {800, 600}}, {"French", {800, 600}}};
    for (const auto &c : cases) {
        RunHook(w.Hooks().applyLanguage, std::string(c.language));
        RunHook(w.Hooks().applyLanguageBlocks, std::string(c.language));  // the help panels' texts too
        const std::string at = std::string(c.language) + " " + std::to_string(c.size.width()) + "x" +
                               std::to_string(c.size.height());
        w.resize(c.size);
        w.show();
        for (int p = 0; p < kPageCount; ++p) {
            if (PageId(p) == PageId::Debug) continue;
            w.ShowPage(PageId(p));
            QApplication::processEvents();
            EXPECT_EQ(w.size(), c.size) << at;
            for (const auto &f : LayoutFaults(&w)) ADD_FAILURE() << at << ", page " << p << ": " << f;
            Shot(&w, "main-" + std::to_string(p) + "-" + at);
        }
        // The options window fits the screen and keeps its controls apart on every page.
        opt->Open(OptionsOpener::Button, false);
        opt->resize(std::min(c.size.width(), opt->sizeHint().width()), std::min(c.size.height() - 30, opt->sizeHint().height()));
        for (int p = 0; p < 5; ++p) {
            opt->ShowPage(OptionsPage(p));
            QApplication::processEvents();
            EXPECT_LE(opt->minimumSizeHint().width(), c.size.width()) << at;
            EXPECT_LE(opt->minimumSizeHint().height(), c.size.height() - 30) << at;
            for (const auto &f : LayoutFaults(opt)) ADD_FAILURE() << at << ", options page " << p << ": " << f;
            Shot(opt, "options-" + std::to_string(p) + "-" + at);
        }
        opt->hide();
    }
}
