/*
 * Binds the web page's filter bar, popup menu, verification and query-box cache recall to one
 * ResultListModel, reaching the window only through the WebListToolsHost callbacks. Each callback
 * is tested before use, with a fallback where one exists: the English text itself, the data root
 * ".", cache mode 0, or Qt's own save dialog. The constructor wires everything in order: icons and
 * export engine homes first, then the filter signals, then the UrlVerification and its column
 * widening, then the popup items and the query box. Every popup item calls a public method, so a
 * binder can call the same steps directly.
 */
#include "app/WebListTools.h"
#include "app/VerifyIcons.h"

#include "app/WidgetEvents.h"

#include "app/Keyed.h"
#include "app/WebPage.h"
#include "engines/web/UrlChecker.h"
#include "engines/web/WebEngineTable.h"
#include "search/Export.h"
#include "search/InListFilterModel.h"
#include "search/ResultCache.h"
#include "search/ResultListModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <cstdio>

namespace qm {

namespace {

// A check box and a 16-pixel icon; the icon alone.
constexpr int kVerifyWidening = 36;
// Room kept in column 0 after a check ends, while any row still shows an icon the check set.
constexpr int kIconRoom = 20;

// Action 1 selects Any and action 2 selects Exact. Action 0, or no checked action, falls back to
// All.
FilterMode ModeOf(WebPage &page) {
    if (page.FilterModeAction(1)->isChecked()) return FilterMode::Any;
    if (page.FilterModeAction(2)->isChecked()) return FilterMode::Exact;
    return FilterMode::All;
}

// Builds one flag per list row, true where the row is selected. For example, 4 rows with rows 1
// and 3 selected give {false, true, false, true}. An empty list gives an empty vector.
std::vector<bool> SelectionFlags(const ResultListModel &list) {
    std::vector<bool> flags(size_t(list.Count()), false);
    for (int r : list.SelectedRows()) flags[size_t(r)] = true;
    return flags;
}

}  // namespace

WebListTools::WebListTools(WebPage &page, ResultListModel &list, WebListToolsHost host)
    : QObject(&page), page_(page), list_(list), host_(std::move(host)) {
    InstallVerifyIcons();
    // "<$ENGINE_URL>" of an exported page: the home page of the web engine of that name.
    if (ExportEngineHomes().empty()) SetExportEngineHomes(EngineHomesOf(BuildWebEngineTable()));

    // Filter bar; the rows are folded for it as they arrive.
    KeepFilterFolds(list_);
    // Every edit of the filter box runs the filter again over the whole list.
    connect(page_.FilterBox(), &QLineEdit::textChanged, this, [this] { RunFilter(); });
    KeyActions::InstallFilterKeys(page_.FilterBox(), [this] { page_.FilterBox()->clear(); }, [this] { MoveMatchesToTop(); });
    for (int i = 0; i < 3; ++i)
        connect(page_.FilterModeAction(i), &QAction::triggered, this, [this] {
            page_.FilterBox()->clear();
            RunFilter();  // also when the box was already empty
        });
    connect(page_.FilterCount(), &ClickLabel::clicked, this, [this] { MoveMatchesToTop(); });

    // Verification.
    verification_ = std::make_unique<UrlVerification>(list_, HttpCheckClients(host_.proxy));
    // Closing the window stops a running check before its rows or clients are torn down.
    CloseWatcher::Install(page_.window(), this, [this] { verification_->Stop(); });
    connect(verification_.get(), &UrlVerification::runningChanged, this, [this](bool running) {
        if (host_.setVerifying) host_.setVerifying(running);
        Keyed(page_.SearchButton(), running ? "$LANG_STOP" : "$BT_WEB");
        // Column 0 widens by the room of a check box and of the row icon it shows while the
        // check runs, so the row number stays readable. At the end it loses the check box's
        // room; it keeps the icon's while rows show the icons the check left.
        QTreeView *view = page_.ResultList();
        // The width is taken only on the first change, so each later run widens from the same base
        // and not from the last widened width. For example, with a base of 34 the column is 70
        // while running, then 54 if rows keep icons, or 34 if none do.
        if (normalWidth_ < 0) normalWidth_ = view->columnWidth(WebPage::ColNumber);
        bool icons = false;
        for (const auto &row : list_.Rows()) icons = icons || row.image >= 0;
        view->setColumnWidth(WebPage::ColNumber, normalWidth_ + (running ? kVerifyWidening : icons ? kIconRoom : 0));
    });

    // Popup menu of the list, in its fixed order.
    popup_ = new QMenu(page_.ResultList());
    popup_->setObjectName("POP_WEB");
    // Adds a keyed action to the popup and connects its trigger to `fn`. The action is returned
    // for the items the accessors expose.
    auto item = [this](const char *key, auto fn) {
        QAction *a = KeyedAction(popup_, key);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    open_ = item("$MNU_WEB_OPEN", [this] { OpenSelected(); });
    popup_->addSeparator();
    item("$MNU_WEB_SEEALL", [this] { ViewAsWebPage(false); });
    item("$MNU_WEB_SEESELECTED", [this] { ViewAsWebPage(true); });
    popup_->addSeparator();
    cut_ = item("$MNU_WEB_CUT", [this] { list_.CutSelectedToClipboard(); });
    item("$MNU_WEB_VERIFY", [this] { Verify(); });
    popup_->addSeparator();
    item("$MNU_WEB_SAVE", [this] { SaveToFile(); });
    popup_->addSeparator();
    // Left unconnected here. The binder that owns the favorites connects it through
    // FavoritesAction.
    favorites_ = KeyedAction(popup_, "$MNU_WEB_FAVORITE");
    connect(page_.ResultList(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        popup_->popup(page_.ResultList()->viewport()->mapToGlobal(pos));
    });

    // Cache recall: typing in the query box or choosing from its history.
    connect(page_.QueryBox(), &QComboBox::editTextChanged, this,
            [this](const QString &text) { RecallCache(text.toUtf8().toStdString()); });
    // Picking a history entry doesn't always change the edit text, so it recalls the cache
    // explicitly.
    connect(page_.QueryBox(), &QComboBox::activated, this,
            [this] { RecallCache(page_.QueryBox()->currentText().toUtf8().toStdString()); });
}

WebListTools::~WebListTools() = default;

// Without a message table, the English key is returned unchanged.
std::string WebListTools::Text(const char *english) const {
    return host_.text ? host_.text(english) : std::string(english);
}

// With no data root set, the cache folder is "./Cache", relative to the working directory.
std::string WebListTools::CacheDir() const { return (host_.dataRoot ? host_.dataRoot() : std::string(".")) + "/Cache"; }

void WebListTools::RunFilter() {
    QByteArray typed = page_.FilterBox()->text().toUtf8();
    // The typed text is passed as UTF-8 bytes. The count of matching rows becomes the label's
    // text.
    size_t count = ApplyInListFilter(list_, std::string_view(typed.constData(), size_t(typed.size())), ModeOf(page_));
    page_.FilterCount()->setText(QString::fromStdString(FilterCountText(count, Text("Found"))));
}

void WebListTools::MoveMatchesToTop() {
    // Moving is refused while a check runs, since the check keeps working on the rows.
    switch (MoveSelectedToTop(list_, verification_->Running())) {
    case MoveToTopResult::Beep:
        QApplication::beep();
        break;
    case MoveToTopResult::Moved:
        page_.ResultList()->scrollToTop();
        break;
    case MoveToTopResult::Nothing:
        break;
    }
}

void WebListTools::OpenSelected() {
    std::string address = list_.SelectedAddress();
    // An address from a remote page never opens a local file or runs a script.
    if (address.empty() || !IsSafeToOpen(address)) return;
    if (host_.openInBrowser) host_.openInBrowser(LinkableAddress(address));
}

bool WebListTools::ViewAsWebPage(bool selectedOnly) {
    // Each view overwrites the same file in the cache folder.
    const std::string path = CacheDir() + "/WebView.htm";
    std::vector<bool> selected;
    if (selectedOnly) selected = SelectionFlags(list_);
    // An empty vector arises only from an empty list. SaveToFile uses an empty vector to ask for
    // every row, so this case passes a single false flag instead.
    if (selectedOnly && selected.empty()) selected.assign(1, false);  // nothing selected: no row
    // On a failed export the user is alerted and no browser opens.
    if (!ExportWebResultPage(host_.dataRoot ? host_.dataRoot() : std::string("."), list_.Rows(), path, selected)) {
        if (host_.alert) host_.alert(Text(kExportDiskError));
        return false;
    }
    // The browser is sent only a file that the export actually left on disk.
    if (QFileInfo::exists(QString::fromStdString(path)) && host_.openInBrowser)
        host_.openInBrowser("file://" + path);
    return true;
}

void WebListTools::SaveToFile() {
    std::string chosen;
    if (host_.askSaveFile) {
        chosen = host_.askSaveFile(saveDir_);
    } else {
        chosen = QFileDialog::getSaveFileName(page_.window(), QString(), QString::fromStdString(saveDir_),
                                              "HTML files (*.htm*);;All files (*)")
                     .toStdString();
    }
    // A cancelled dialog changes nothing, not even the remembered folder.
    if (chosen.empty()) return;
    // The folder is remembered before the export, so the next dialog starts there even if this
    // export fails.
    saveDir_ = QFileInfo(QString::fromStdString(chosen)).absolutePath().toStdString();
    std::string path = WithHtmlExtension(chosen);
    // Any earlier file at the final path is deleted first, so a failed export leaves no stale page
    // behind.
    std::remove(path.c_str());
    std::vector<bool> selected;
    // With no selection the vector stays empty, as for "View all", so the export takes the whole
    // list.
    if (!list_.SelectedRows().empty()) selected = SelectionFlags(list_);
    if (!ExportWebResultPage(host_.dataRoot ? host_.dataRoot() : std::string("."), list_.Rows(), path, selected) &&
        host_.alert)
        host_.alert(Text(kExportDiskError));
}

void WebListTools::Verify() {
    // A second start while a check runs only informs the user. It doesn't restart the check.
    if (verification_->Start() == UrlVerification::StartResult::AlreadyRunning && host_.inform)
        host_.inform(Text(kVerifyAlreadyRunning));
}

void WebListTools::RecallCache(const std::string &boxText) {
    // A fresh cache object is built for each change of the box. The hooks let it end a running
    // search and leave the list alone during a check.
    WebResultCache cache(CacheDir());
    WebResultCache::Hooks hooks;
    hooks.searching = host_.searching;
    hooks.endSearch = host_.endSearch;
    hooks.verifying = [this] { return verification_->Running(); };
    hooks.show = [this](std::vector<ResultRow> &&rows) { list_.ShowRows(std::move(rows)); };
    cache.OnQueryBoxChanged(boxText, CacheModeFromInt(host_.cacheMode ? host_.cacheMode() : 0), hooks);
}

}  // namespace qm
