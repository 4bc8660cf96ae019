/*
 * Stores each control's language keys as dynamic Qt properties and sets its caption from the texts
 * held in `Current()`. The public `Keyed*` calls record a key and show its text at once.
 * `ApplyKeyedTexts` replaces the held texts and then re-applies every recorded key on the root and
 * all its descendants. `KeyedCaptions` reads back, for each recorded key, what the control now
 * shows.
 */
#include "app/Keyed.h"

#include "search/ResultListModel.h"
#include "toolkit/DisplayText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVariantMap>

namespace qm {

namespace {

// Text and hint properties hold one key as a QByteArray; entry and column properties hold a
// QVariantMap from the decimal index string to its key; the count property holds a three-string
// list (singular, plural, empty).
constexpr const char *kTextKey = "qmKey";
constexpr const char *kHintKey = "qmHintKey";
constexpr const char *kEntryKeys = "qmEntryKeys";
constexpr const char *kColumnKeys = "qmColumnKeys";
constexpr const char *kCountKeys = "qmCountKeys";

// One set of texts shared by every call; it is a default LanguageTexts until `ApplyKeyedTexts`
// assigns one, and `ResetKeyedTexts` puts the default back.
LanguageTexts &Current() {
    static LanguageTexts texts;
    return texts;
}

QString Of(const char *key) { return DisplayText(Current().Text(key)); }

// The branch order matters: QLabel, QAbstractButton, QGroupBox, QMenu and QLineEdit are all
// QWidgets, so they must be tested before the window-title fallback. An object that is neither an
// action nor a widget is left unchanged.
void SetText(QObject *o, const QString &s) {
    if (auto *l = qobject_cast<QLabel *>(o)) l->setText(s);
    else if (auto *b = qobject_cast<QAbstractButton *>(o)) b->setText(s);
    else if (auto *a = qobject_cast<QAction *>(o)) a->setText(s);
    else if (auto *g = qobject_cast<QGroupBox *>(o)) g->setTitle(s);
    else if (auto *m = qobject_cast<QMenu *>(o)) m->setTitle(s);
    else if (auto *e = qobject_cast<QLineEdit *>(o)) e->setPlaceholderText(s);
    else if (auto *w = qobject_cast<QWidget *>(o)) w->setWindowTitle(s);
}

// Follows the same branch order as `SetText`, so the text read back is the one `SetText` wrote.
QString TextOf(const QObject *o) {
    if (auto *l = qobject_cast<const QLabel *>(o)) return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(o)) return b->text();
    if (auto *a = qobject_cast<const QAction *>(o)) return a->text();
    if (auto *g = qobject_cast<const QGroupBox *>(o)) return g->title();
    if (auto *m = qobject_cast<const QMenu *>(o)) return m->title();
    if (auto *e = qobject_cast<const QLineEdit *>(o)) return e->placeholderText();
    if (auto *w = qobject_cast<const QWidget *>(o)) return w->windowTitle();
    return {};
}

void SetHint(QObject *o, const QString &s) {
    if (auto *a = qobject_cast<QAction *>(o)) a->setToolTip(s);
    else if (auto *w = qobject_cast<QWidget *>(o)) w->setToolTip(s);
}

QString HintOf(const QObject *o) {
    if (auto *a = qobject_cast<const QAction *>(o)) return a->toolTip();
    if (auto *w = qobject_cast<const QWidget *>(o)) return w->toolTip();
    return {};
}

// An index past the end does nothing: the combo and tab branches check `count()`, and
// `QListWidget::item` returns null for it.
void SetEntry(QObject *o, int i, const QString &s) {
    if (auto *c = qobject_cast<QComboBox *>(o)) {
        if (i < c->count()) c->setItemText(i, s);
    } else if (auto *l = qobject_cast<QListWidget *>(o)) {
        if (QListWidgetItem *item = l->item(i)) item->setText(s);
    } else if (auto *t = qobject_cast<QTabWidget *>(o)) {
        if (i < t->count()) t->setTabText(i, s);
    }
}

QString EntryOf(const QObject *o, int i) {
    if (auto *c = qobject_cast<const QComboBox *>(o)) return c->itemText(i);
    if (auto *l = qobject_cast<const QListWidget *>(o)) return l->item(i) ? l->item(i)->text() : QString();
    if (auto *t = qobject_cast<const QTabWidget *>(o)) return t->tabText(i);
    return {};
}

// A tree widget's titles live on its header item; any other view writes to whatever model it has
// now, so after a model swap `RefreshKeyed` must run again. A view without a model is skipped.
void SetColumn(QObject *o, int c, const QString &s) {
    if (auto *t = qobject_cast<QTreeWidget *>(o)) {
        t->headerItem()->setText(c, s);
    } else if (auto *v = qobject_cast<QAbstractItemView *>(o); v && v->model()) {
        v->model()->setHeaderData(c, Qt::Horizontal, s, Qt::DisplayRole);
    }
}

QString ColumnOf(const QObject *o, int c) {
    if (auto *t = qobject_cast<const QTreeWidget *>(o)) return t->headerItem()->text(c);
    if (auto *v = qobject_cast<const QAbstractItemView *>(o); v && v->model())
        return v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return {};
}

// The property returns a copy, so the map is read, changed and written back. Keying the same index
// twice replaces the earlier key.
void AddIndexed(QObject *o, const char *property, int index, const char *key) {
    QVariantMap keys = o->property(property).toMap();
    keys.insert(QString::number(index), QByteArray(key));
    o->setProperty(property, keys);
}

// Every keyed caption of one object: (where, key, index or -1).
template <typename F>
void ForEachKey(QObject *o, F &&f) {
    // An empty property means no key, which is how `SetUnkeyedText` takes a control out of every
    // pass.
    const QByteArray text = o->property(kTextKey).toByteArray();
    if (!text.isEmpty()) f("text", text, -1);
    const QByteArray hint = o->property(kHintKey).toByteArray();
    if (!hint.isEmpty()) f("hint", hint, -1);
    const QVariantMap entries = o->property(kEntryKeys).toMap();
    for (auto it = entries.begin(); it != entries.end(); ++it) f("entry", it.value().toByteArray(), it.key().toInt());
    const QVariantMap columns = o->property(kColumnKeys).toMap();
    for (auto it = columns.begin(); it != columns.end(); ++it)
        f("column", it.value().toByteArray(), it.key().toInt());
}

// Does nothing unless exactly three keys are stored and the view's current model is a
// ResultListModel. An empty third key keeps the list's own empty-count word. The signal for
// section 1 makes the view redraw that title with the new words.
void ApplyCountWords(QObject *o) {
    const QStringList keys = o->property(kCountKeys).toStringList();
    auto *view = qobject_cast<QAbstractItemView *>(o);
    auto *list = view ? qobject_cast<ResultListModel *>(view->model()) : nullptr;
    if (keys.size() != 3 || !list) return;
    auto of = [](const QString &key) { return Of(key.toUtf8().constData()); };
    list->SetCountWords(of(keys[0]), of(keys[1]));
    if (!keys[2].isEmpty()) list->SetEmptyCountWord(of(keys[2]));
    emit list->headerDataChanged(Qt::Horizontal, 1, 1);
}

// Dispatches on the first letter of the place name from `ForEachKey`: 't' text, 'h' hint, 'e'
// entry, anything else a column.
void Apply(QObject *o) {
    ApplyCountWords(o);
    ForEachKey(o, [o](const char *where, const QByteArray &key, int index) {
        const QString s = Of(key.constData());
        switch (where[0]) {
        case 't': SetText(o, s); break;
        case 'h': SetHint(o, s); break;
        case 'e': SetEntry(o, index, s); break;
        default: SetColumn(o, index, s); break;
        }
    });
}

}  // namespace

// Calling again with another key replaces the stored one, which is how a caption that changes with
// a state is switched.
void Keyed(QObject *control, const char *key) {
    control->setProperty(kTextKey, QByteArray(key));
    SetText(control, Of(key));
}

void SetUnkeyedText(QObject *control, const QString &text) {
    // Setting an invalid QVariant removes the dynamic property, so later passes leave this text
    // alone.
    control->setProperty(kTextKey, QVariant());
    SetText(control, text);
}

QAction *KeyedAction(QMenu *menu, const char *key) {
    QAction *a = menu->addAction(QString());
    Keyed(a, key);
    return a;
}

void KeyedHint(QObject *control, const char *key) {
    control->setProperty(kHintKey, QByteArray(key));
    SetHint(control, Of(key));
}

void KeyedEntry(QObject *control, int index, const char *key) {
    AddIndexed(control, kEntryKeys, index, key);
    SetEntry(control, index, Of(key));
}

void KeyedColumn(QAbstractItemView *view, int column, const char *key) {
    AddIndexed(view, kColumnKeys, column, key);
    SetColumn(view, column, Of(key));
}

void KeyedCountWords(QAbstractItemView *view, const char *singular, const char *plural, const char *empty) {
    // A null `empty` is stored as "", so the list always has the three entries `ApplyCountWords`
    // requires.
    view->setProperty(kCountKeys, QStringList{singular, plural, empty ? empty : ""});
    ApplyCountWords(view);
}

void RefreshKeyed(QObject *control) { Apply(control); }

void MarkServiceLanguage(QObject *control) { control->setProperty("qmServiceLanguage", true); }

bool InServiceLanguage(const QObject *control) {
    // Walks up the parent chain, so a mark on any ancestor covers the control too.
    for (const QObject *o = control; o; o = o->parent())
        if (o->property("qmServiceLanguage").toBool()) return true;
    return false;
}

void ApplyKeyedTexts(QObject *root, const LanguageTexts &texts) {
    // The texts are replaced before the walk, so controls keyed afterwards also start in this
    // language; `findChildren` is recursive, so every descendant is visited.
    Current() = texts;
    Apply(root);
    for (QObject *o : root->findChildren<QObject *>()) Apply(o);
}

const LanguageTexts &KeyedTexts() { return Current(); }

void ResetKeyedTexts() { Current() = LanguageTexts(); }

QString KeyedText(const char *key) { return Of(key); }

std::vector<KeyedCaption> KeyedCaptions(QObject *root) {
    std::vector<KeyedCaption> out;
    auto collect = [&out](QObject *o) {
        ForEachKey(o, [&out, o](const char *where, const QByteArray &key, int index) {
            KeyedCaption c{o, key.toStdString(), where, {}};
            switch (where[0]) {
            case 't': c.shown = TextOf(o); break;
            case 'h': c.shown = HintOf(o); break;
            case 'e': c.shown = EntryOf(o, index); break;
            default: c.shown = ColumnOf(o, index); break;
            }
            // Entries and columns get their index appended, e.g. entry 2 gives "entry 2"; text and
            // hint carry -1 and keep the bare name.
            if (index >= 0) c.where += " " + std::to_string(index);
            out.push_back(std::move(c));
        });
    };
    collect(root);
    for (QObject *o : root->findChildren<QObject *>()) collect(o);
    return out;
}

}  // namespace qm
