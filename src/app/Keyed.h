#pragma once
// Captions that follow the language. A control is tied to its language key once, where it
// is made; from then on every language pass (`ApplyKeyedTexts`, run by the applyLanguage
// hook over the main window and the options window) gives it the text of the language
// applied, and a control made later starts with that text at once.
//
// Adding a caption that a language changes:
//   1. Put the key and its English text in "resources/Language/English.language" (the
//      section of its window) and in `src/settings/LanguageKeys.inc` (the built-in English
//      text; a test checks that both agree).
//   2. Put the same key with its French text in "resources/Language/French.language".
//   3. Where the control is made, call `Keyed(control, "$KEY")` (or KeyedHint, KeyedEntry,
//      KeyedTab, KeyedColumn) instead of setting the English text.
// A control whose caption changes with a state (a search button reading "Stop" while a
// search runs) is keyed again with the key of each state.
// The widget test that applies the French file walks every keyed control and fails on an
// English text left where a key gives another one.
#include "settings/Language.h"

#include <QString>

#include <string>
#include <vector>

class QObject;
class QAbstractItemView;
class QAction;
class QMenu;

namespace qm {

// The text (QLabel, QAbstractButton, QAction, QMenu title, QGroupBox title, QLineEdit
// placeholder, window title of a top-level widget).
void Keyed(QObject *control, const char *key);
// A text that no key gives (a category's name on a button that showed a keyed caption):
// the control is no longer keyed.
void SetUnkeyedText(QObject *control, const QString &text);
// A menu item with a keyed caption, added at the end of `menu`.
QAction *KeyedAction(QMenu *menu, const char *key);
// The hint (tool tip).
void KeyedHint(QObject *control, const char *key);
// Entry `index` of a QComboBox, QListWidget or QTabWidget.
void KeyedEntry(QObject *control, int index, const char *key);
// Column title `column` of a list or tree view (its model's header, or a tree widget's
// header item); the model may be replaced later, the pass sets the title on the model shown.
void KeyedColumn(QAbstractItemView *view, int column, const char *key);
// The count words of a result list's first title column ("1 Site", "12 Sites", and the
// word of an empty list when it is not the singular one).
void KeyedCountWords(QAbstractItemView *view, const char *singular, const char *plural, const char *empty = nullptr);
// Sets the keyed captions of one control again (a view that received another model).
void RefreshKeyed(QObject *control);

// Marks a control whose captions are in the language of the service it speaks to, not in
// the language of the interface (the US road planner's English fields); so are its children.
void MarkServiceLanguage(QObject *control);
bool InServiceLanguage(const QObject *control);

// Sets every keyed caption under `root` (root included) from `texts`, and remembers the
// texts for controls keyed later.
void ApplyKeyedTexts(QObject *root, const LanguageTexts &texts);
// The texts applied last (built-in English until a pass runs); `ResetKeyedTexts` goes back
// to English (a new main window starts in English).
const LanguageTexts &KeyedTexts();
void ResetKeyedTexts();
// A key's text as shown.
QString KeyedText(const char *key);

// One keyed caption and what it shows now (for tests and the CLI's checks).
struct KeyedCaption {
    QObject *control = nullptr;
    std::string key;
    std::string where;  // "text", "hint", "entry N", "column N"
    QString shown;
};
std::vector<KeyedCaption> KeyedCaptions(QObject *root);

}  // namespace qm
