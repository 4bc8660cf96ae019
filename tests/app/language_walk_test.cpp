// The language passes over the whole window program: after the French file every keyed
// caption of the main window, its pages, menus and the options window shows its French text,
// no control shows the English text of a key whose French text differs, and going back to
// English gives every English text again.
#include "app/FeatureBindings.h"
#include "app/Keyed.h"
#include "app/MainWindow.h"
#include "search/EngineStatusModel.h"
#include "settings/DataRoot.h"
#include "toolkit/DisplayText.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

using namespace qm;

namespace {

// Every text a user can read on a control, with where it is.
std::vector<std::pair<QString, QString>> ShownTexts(QObject *root) {
    // Each entry pairs a text with the control's class and name and its parent's, for the failure
    // messages. A single object can add several entries, and empty texts are kept too.
    std::vector<std::pair<QString, QString>> out;
    auto name = [](QObject *o) {
        QString n = o->metaObject()->className() + QString(" ") + o->objectName();
        if (QObject *p = o->parent()) n += " in " + QString(p->metaObject()->className()) + " " + p->objectName();
        return n;
    };
    for (QObject *o : root->findChildren<QObject *>()) {
        // Objects that keep a service's own language are skipped.
        if (InServiceLanguage(o)) continue;  // a service's own language (the US road planner)
        if (auto *l = qobject_cast<QLabel *>(o)) out.emplace_back(l->text(), name(o));
        if (auto *b = qobject_cast<QAbstractButton *>(o)) out.emplace_back(b->text(), name(o));
        if (auto *a = qobject_cast<QAction *>(o)) out.emplace_back(a->text(), name(o));
        if (auto *g = qobject_cast<QGroupBox *>(o)) out.emplace_back(g->title(), name(o));
        if (auto *w = qobject_cast<QWidget *>(o)) out.emplace_back(w->toolTip(), name(o) + " (hint)");
        if (auto *t = qobject_cast<QTabWidget *>(o))
            for (int i = 0; i < t->count(); ++i) out.emplace_back(t->tabText(i), name(o));
        if (auto *c = qobject_cast<QComboBox *>(o))
            for (int i = 0; i < c->count(); ++i) out.emplace_back(c->itemText(i), name(o));
        if (auto *l = qobject_cast<QListWidget *>(o))
            for (int i = 0; i < l->count(); ++i) out.emplace_back(l->item(i)->text(), name(o));
        // Views without a model are skipped, and only the headers of columns that are not hidden
        // count.
        if (auto *v = qobject_cast<QTreeView *>(o); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (!v->isColumnHidden(c))
                    out.emplace_back(v->model()->headerData(c, Qt::Horizontal).toString(), name(o) + " (column)");
    }
    return out;
}

class LanguageWalk : public ::testing::Test {
protected:
    // The French texts are loaded into french_ as the expected values. english_ stays
    // default-constructed and serves as the English expectation in the tests.
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        ASSERT_TRUE(PrepareDataRoot(DataRoot(root_)));  // the bundled English and French files
        window_ = std::make_unique<TMain>(ProgramDirs::FromRoot(root_));
        window_->Timer()->stop();
        CreateOptionsWindow(*window_);
        ASSERT_TRUE(ApplyLanguage(french_, DataRoot(root_).languageDir(), "French"));
    }
    // Both hooks run, plain captions first and then the blocks.
    void Apply(const std::string &language) {
        RunHook(window_->Hooks().applyLanguage, language);
        RunHook(window_->Hooks().applyLanguageBlocks, language);
    }
    QTemporaryDir tmp_;
    std::string root_;
    std::unique_ptr<TMain> window_;
    LanguageTexts french_, english_;
};

}  // namespace

TEST_F(LanguageWalk, EveryKeyedCaptionFollowsTheLanguageBothWays) {
    const auto captions = KeyedCaptions(window_.get());
    // More than 120 keyed captions must be found, so an empty walk cannot pass.
    ASSERT_GT(captions.size(), 120u);
    struct Pass {
        const char *language;
        const LanguageTexts *texts;
    };
    // French, then English, then French again, so going back to French after English is checked as
    // well.
    for (const Pass &pass : {Pass{"French", &french_}, Pass{"English", &english_}, Pass{"French", &french_}}) {
        Apply(pass.language);
        for (const auto &c : KeyedCaptions(window_.get()))
            EXPECT_EQ(c.shown, DisplayText(pass.texts->Text(c.key)))
                << pass.language << ": " << c.key << " (" << c.where << ") on "
                << c.control->metaObject()->className() << " " << c.control->objectName().toStdString();
    }
}

TEST_F(LanguageWalk, NoEnglishTextIsLeftWhereAKeyGivesAFrenchOne) {
    // English texts that the French file changes, and their keys.
    std::map<QString, std::string> english;
    for (const auto &k : LanguageKeyList()) {
        // Only keys whose English text is not empty and differs from the French one count. When
        // two keys share an English text, emplace keeps the first key.
        const QString en = DisplayText(english_.Text(k.key)), fr = DisplayText(french_.Text(k.key));
        if (!en.isEmpty() && en != fr) english.emplace(en, k.key);
    }
    // More than 150 such texts are needed for the walk to mean anything.
    ASSERT_GT(english.size(), 150u);
    Apply("French");
    int left = 0;
    // After French is applied, any shown text found in the map is an English leftover. Each one is
    // reported with its key and place, and their number must be 0.
    for (const auto &[text, where] : ShownTexts(window_.get())) {
        auto it = english.find(text);
        if (it == english.end()) continue;
        ++left;
        ADD_FAILURE() << "\"" << text.toStdString() << "\" (" << it->second << ") left on " << where.toStdString();
    }
    EXPECT_EQ(left, 0);
}

// The status texts, engine states and the panel's words follow the language too.
TEST_F(LanguageWalk, StatusTextsFollowTheLanguage) {
    EngineStatusModel m;
    // Three engines, Gamma inactive. Alpha runs through to Done, Beta fails with "refused", and
    // the search ends as stopped.
    m.Reset({{"Alpha", true}, {"Beta", true}, {"Gamma", false}});
    m.Started(0);
    m.PageRead(0);
    m.PageReadable(0);
    m.RowAdded(0);
    m.Done(0);
    m.Started(1);
    m.Failed(1, "refused");
    m.SetEnd(SearchEnd::Stopped);
    struct Case {
        const char *language, *summary, *failed, *off;
    };
    for (const Case &k : {Case{"French", "Arrêté : 1 site de 1 moteur en ", ", 1 moteur en échec", "inactif"},
                          Case{"English", "Stopped: 1 site from 1 engine in ", ", 1 engine failed", "off"}}) {
        Apply(k.language);
        const std::string text = SearchStatusText(m, false, 1);
        // The start and the end of the text are checked, and the elapsed time between them is not.
        // rfind from position 0 returns 0 only when the text starts with the summary.
        EXPECT_EQ(text.rfind(k.summary, 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - std::string(k.failed).size()), k.failed) << text;
        // Row 2 is the inactive Gamma, and its state column shows "inactif" or "off".
        EXPECT_EQ(m.index(2, EngineStatusModel::ColState).data().toString().toStdString(), k.off);
    }
}
