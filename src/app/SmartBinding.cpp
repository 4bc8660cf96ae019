// The smart finder in the window: the page's widgets bound to SmartCategoryModel and
// SmartSearchController (src/smart); the list tools reuse the display-free pieces of the web
// list (in-list filter, export, safe opening, clipboard).
#include "app/Keyed.h"
#include "app/SmartBinding.h"

#include "app/WidgetEvents.h"

#include "app/MainWindow.h"
#include "app/SmartPage.h"
#include "app/WebListTools.h"
#include "net/CookieStore.h"
#include "engines/web/HttpClientAdapter.h"
#include "engines/web/UrlChecker.h"
#include "search/Export.h"
#include "search/InListFilterModel.h"
#include "settings/DataRoot.h"
#include "smart/CategoryTable.h"
#include "smart/SmartCategoryModel.h"
#include "smart/SmartSearch.h"
#include "toolkit/DisplayText.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>

namespace qm {

namespace {

// The mark of a leaf with a cache: a small teal disk with a white tick.
QIcon CachedIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2f, 0x7f, 0x7f));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(4, 8, 7, 11);
    p.drawLine(7, 11, 12, 5);
    return QIcon(pm);
}

// Owned by the window as its parent, so it and every lambda capturing this live as long as the
// window. It links the category list, the result list and the search controller, and keeps the
// cookie store and last save folder.
class SmartBinding : public QObject {
public:
    explicit SmartBinding(TMain &w)
        : QObject(&w), w_(w), root_(w.Model().dirs.ProgramDir), cookies_(CookieFileIn(root_)) {
        FeaturePage *host = w.Page(PageId::Smart);
        page_ = new SmartPage(host->Body());
        host->BodyLayout()->addWidget(page_, 1);
        host->SetFocusTarget(page_->CategoryList());
        host->HelpPanel()->setText(QStringLiteral("Smart Web sites finder"));  // PNL_HELP_SMR

        categories_ = new SmartCategoryModel(root_, this);
        categories_->SetCachedIcon(CachedIcon());
        page_->CategoryList()->setModel(categories_);
        connect(categories_, &SmartCategoryModel::levelChanged, this, [this] { ShowCrumbs(); });

        list_ = CreateSmartList(this);
        QTreeView *view = page_->ResultList();
        view->setModel(list_);
        KeepFilterFolds(*list_);
        // The view uses the list's own selection model, so SelectedRows and FirstSelectedRow
        // always match what the view shows as selected.
        view->setSelectionModel(list_->Selection());
        KeyedCountWords(view, "$LANG_SITE", "$LANG_S_SITE");
        page_->ApplyColumnLayout();
        // The view does not sort on its own; header clicks sort through the model in the
        // sectionClicked handler below.
        view->setSortingEnabled(false);
        view->header()->setSectionsClickable(true);

        WebSearchEnvironment env;
        // Settings, proxy and limits are read from the options each time they are asked for, so
        // option changes reach the next search without rebinding.
        env.settings = [this] { return WebSettingsFrom(w_.OptionsModel().get()); };
        env.makeClient = MakeHttpClientFactory([this] { return ProxyFrom(w_.OptionsModel().get()); },
                                               [this] { return LimitsFrom(w_.OptionsModel().get()); });
        env.alert = [this](const std::string &text) { w_.ShowAlert(text, AlertKind::Error); };
        env.playSound = [this](const std::string &sound) { w_.Misc().PlaySoundFile(sound, root_); };
        env.message = [this](const std::string &english) { return Text(english.c_str()); };
        env.stopVerification = [this] {
            // When no WebListTools child exists the stop request does nothing.
            if (auto *tools = w_.findChild<WebListTools *>()) tools->Verification().Stop();
        };
        env.cookies = &cookies_;
        controller_ = new SmartSearchController(*list_, std::move(env), root_, this);

        // Categories and breadcrumbs.
        connect(page_->Crumb(0), &ClickLabel::clicked, this, [this] { categories_->ShowTops(); });
        // The second and third crumbs act only after a top category, or a subcategory, has been
        // chosen.
        connect(page_->Crumb(1), &ClickLabel::clicked, this, [this] {
            if (!categories_->Top().empty()) categories_->ShowSubcategories();
        });
        connect(page_->Crumb(2), &ClickLabel::clicked, this, [this] {
            if (!categories_->Sub().empty()) categories_->ShowLeaves();
        });
        connect(page_->CategoryList(), &QListView::clicked, this, [this](const QModelIndex &i) { CategoryClick(i); });
        connect(page_->CategoryList(), &QListView::doubleClicked, this, [this] { Open(false); });
        connect(page_->SearchButton(), &QPushButton::clicked, this, [this] { Open(true); });

        // The search.
        connect(controller_, &SmartSearchController::searchingChanged, this, [this](bool on) {
            // The activity flag feeds ShellModel::AnyActivity and so the window's gauge; while a
            // search runs the button reads as stop.
            w_.Model().Flag(Activity::SmartSearch) = on ? 1 : 0;
            if (on) Keyed(page_->SearchButton(), "$LANG_STOP");
            else ShowIdleButton();
        });
        connect(controller_, &SmartSearchController::searchStarted, this, [this] {
            page_->FilterBar()->setVisible(false);
            page_->FilterCount()->clear();  // the new list has no match yet
            page_->HintMemo()->clear();
            // The button holds the chosen category's caption at this point, so the page caption
            // shows the category being searched.
            SetUnkeyedText(page_->Caption(), page_->SearchButton()->text());
            page_->ResultList()->header()->setSortIndicatorShown(false);
        });
        connect(controller_, &SmartSearchController::searchEnded, this, [this] {
            // The leaves again (their cached marks change), the searched one still chosen.
            if (!categories_->Sub().empty() && categories_->Level() == 2) {
                const QString chosen = page_->SearchButton()->text();
                categories_->ShowLeaves();
                for (int r = 0; r < categories_->Count(); ++r)
                    if (Shown(categories_->At(r).caption) == chosen)
                        page_->CategoryList()->setCurrentIndex(categories_->index(r));
            }
            Refresh();
        });
        connect(controller_, &SmartSearchController::cacheLoaded, this,
                [this](const QString &caption) { SetUnkeyedText(page_->Caption(), caption); });

        // The result list.
        connect(list_, &ResultListModel::listChanged, this, [this] { Refresh(); });
        connect(list_->Selection(), &QItemSelectionModel::selectionChanged, this, [this] { Refresh(); });
        connect(view->header(), &QHeaderView::sectionClicked, this, [this, view](int column) {
            // Each click sorts by text in ascending order; a second click on the same column does
            // not reverse it.
            list_->SortByColumn(column, ResultListModel::SortMode::Text);
            view->header()->setSortIndicator(column, Qt::AscendingOrder);
            view->header()->setSortIndicatorShown(true);
        });
        connect(view, &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
        KeyActions::InstallListKeys(
            view,
            [this] {
                list_->ToggleSelectAll();
                Refresh();
            },
            [this] { OpenSelected(); });

        // The in-list filter.
        connect(page_->FilterBox(), &QLineEdit::textChanged, this, [this] { RunFilter(); });
        KeyActions::InstallFilterKeys(page_->FilterBox(), [this] { page_->FilterBox()->clear(); }, [this] { MoveToTop(); });
        // Switching among the three mode actions clears the box and filters again; clearing an
        // empty box emits no textChanged, so the explicit RunFilter call covers that case.
        for (int i = 0; i < 3; ++i)
            connect(page_->FilterModeAction(i), &QAction::triggered, this, [this] {
                page_->FilterBox()->clear();
                RunFilter();
            });
        connect(page_->FilterCount(), &ClickLabel::clicked, this, [this] { MoveToTop(); });

        // The popup.
        QMenu *pop = page_->Popup();
        auto item = [this, pop](const char *key, auto fn) { connect(KeyedAction(pop, key), &QAction::triggered, this, fn); };
        item("$MNU_WEB_OPEN", [this] { OpenSelected(); });
        pop->addSeparator();
        item("$MNU_WEB_SEEALL", [this] { View(false); });
        item("$MNU_WEB_SEESELECTED", [this] { View(true); });
        pop->addSeparator();
        item("$MNU_WEB_CUT", [this] { list_->CutSelectedToClipboard(); });
        // The verify entry is shown but can never be chosen from this popup.
        KeyedAction(pop, "$MNU_WEB_VERIFY")->setEnabled(false);
        pop->addSeparator();
        item("$MNU_WEB_SAVE", [this] { Save(); });
        pop->addSeparator();
        item("$MNU_WEB_FAVORITE", [this] { AddToFavorites(); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &pos) { page_->Popup()->popup(view->viewport()->mapToGlobal(pos)); });

        // Closing the window ends a running search without the stop sound.
        CloseWatcher::Install(&w, this, [this] { controller_->Close(); });
        ShowIdleButton();
    }

    // The idle button names the chosen category; with none chosen it reads as the web
    // search button and waits for a category.
    void ShowIdleButton() {
        // With no selected category the button is disabled, so a search always starts from a
        // chosen leaf.
        const QString chosen = SelectedCaption();
        if (chosen.isEmpty()) Keyed(page_->SearchButton(), "$BT_WEB");
        else SetUnkeyedText(page_->SearchButton(), chosen);
        page_->SearchButton()->setEnabled(!chosen.isEmpty());
    }

    void ShowTops() { categories_->ShowTops(); }

private:
    std::string Text(const char *english) const { return w_.Model().messages.TextOf(english); }

    QString SelectedCaption() const {
        const QModelIndex i = page_->CategoryList()->currentIndex();
        // A current index that is not also selected counts as no choice.
        if (!i.isValid() || !page_->CategoryList()->selectionModel()->isSelected(i)) return {};
        return Shown(categories_->At(i.row()).caption);
    }

    void ShowCrumbs() {
        page_->Crumb(1)->setText(Shown(categories_->Top()));
        page_->Crumb(2)->setText(Shown(categories_->Sub()));
        page_->PlaceCrumbs();
    }

    void CategoryClick(const QModelIndex &index) {
        if (!index.isValid()) return;
        const std::string caption = categories_->At(index.row()).caption;
        // While a search runs the button keeps its stop role, so its text is left alone.
        if (!controller_->Running()) {
            SetUnkeyedText(page_->SearchButton(), Shown(caption));
            page_->SearchButton()->setEnabled(true);
        }
        // Descend returning true means the click moved one level down; a click on a leaf opens it
        // instead, unless a search is running.
        if (categories_->Descend(index.row())) return;
        if (!controller_->Running()) Open(false);
    }

    // LVBSMRDblClick: the leaf's cache, or a search; BT_SMR always searches (or stops).
    void Open(bool fromButton) {
        // The button during a search stops it: OpenLeaf gets an empty caption with the button flag
        // set.
        if (fromButton && controller_->Running()) {
            controller_->OpenLeaf({}, true);
            return;
        }
        const QModelIndex i = page_->CategoryList()->currentIndex();
        // Only a leaf at level 2 can be opened. From the button the caption is the button's
        // trimmed text, which CategoryClick set to the chosen leaf's caption.
        if (categories_->Level() != 2 || !i.isValid()) return;
        const std::string caption = fromButton ? page_->SearchButton()->text().trimmed().toUtf8().toStdString()
                                               : categories_->At(i.row()).caption;
        controller_->SetVerifying(w_.Model().verifying != 0);
        controller_->OpenLeaf(caption, fromButton);
    }

    void Refresh() {
        // Skipped while the list is being updated; listChanged calls again once it is done.
        if (list_->Updating()) return;
        const bool rows = list_->Count() > 0;
        page_->FilterBar()->setVisible(rows);
        std::string hint = list_->HintText(kDescription);
        const int r = list_->FirstSelectedRow();
        // The advertiser cost is added only when the first selected row has a non-empty cost
        // field.
        if (r >= 0 && !list_->Row(r).subItems[kSmartCost].empty())
            hint += "   ... (cost to advertiser : " + list_->Row(r).subItems[kSmartCost] + ")";
        page_->HintMemo()->setPlainText(DisplayText(hint));
    }

    void RunFilter() {
        // Any and Exact are checked in that order, so Exact wins when both actions report checked;
        // with neither checked the mode stays All.
        FilterMode mode = FilterMode::All;
        if (page_->FilterModeAction(1)->isChecked()) mode = FilterMode::Any;
        if (page_->FilterModeAction(2)->isChecked()) mode = FilterMode::Exact;
        const QByteArray typed = page_->FilterBox()->text().toUtf8();
        const size_t n = ApplyInListFilter(*list_, std::string_view(typed.constData(), size_t(typed.size())), mode);
        page_->FilterCount()->setText(QString::fromStdString(FilterCountText(n, Text("Found"))));
    }

    void MoveToTop() {
        // Beeps when there is nothing to move and scrolls to the top when rows moved.
        switch (MoveSelectedToTop(*list_, w_.Model().verifying != 0)) {
        case MoveToTopResult::Beep: QApplication::beep(); break;
        case MoveToTopResult::Moved: page_->ResultList()->scrollToTop(); break;
        case MoveToTopResult::Nothing: break;
        }
    }

    void OpenSelected() {
        const std::string address = list_->SelectedAddress();
        // An empty or unsafe address is ignored without any message.
        if (!address.empty() && IsSafeToOpen(address)) w_.OpenInBrowser(LinkableAddress(address));
    }

    // One flag per row, true where the row is selected; for an empty list the vector is empty.
    std::vector<bool> Selected() const {
        std::vector<bool> flags(size_t(list_->Count()), false);
        for (int r : list_->SelectedRows()) flags[size_t(r)] = true;
        return flags;
    }

    void View(bool selectedOnly) {
        const std::string path = root_ + "/Cache/SmartView.htm";
        std::vector<bool> selected;
        if (selectedOnly) selected = Selected();
        // Keeps the vector non-empty for a list with no rows, unlike the empty vector Save passes
        // when nothing is selected.
        if (selectedOnly && selected.empty()) selected.assign(1, false);
        if (!ExportWebResultPage(root_, list_->Rows(), path, selected)) {
            w_.ShowAlert(Text(kExportDiskError), AlertKind::Error);
            return;
        }
        w_.OpenInBrowser("file://" + path);
    }

    void Save() {
        // The dialog starts in the last folder used; a cancelled dialog returns an empty path and
        // nothing else happens.
        const std::string chosen =
            QFileDialog::getSaveFileName(&w_, QString(), QString::fromStdString(saveDir_),
                                         "HTML files (*.htm*);;All files (*)")
                .toStdString();
        if (chosen.empty()) return;
        // The folder is remembered before the export, so a failed write still proposes the same
        // folder next time.
        saveDir_ = QFileInfo(QString::fromStdString(chosen)).absolutePath().toStdString();
        const std::string path = WithHtmlExtension(chosen);
        // Any existing file at the final path, after WithHtmlExtension, is deleted before the
        // export writes it again.
        std::remove(path.c_str());
        std::vector<bool> selected;
        if (!list_->SelectedRows().empty()) selected = Selected();
        if (!ExportWebResultPage(root_, list_->Rows(), path, selected))
            w_.ShowAlert(Text(kExportDiskError), AlertKind::Error);
    }

    void AddToFavorites() {
        std::vector<ResultRow> rows;
        for (int r : list_->SelectedRows()) rows.push_back(list_->Row(r));
        // The hook runs only when at least one row is selected.
        if (!rows.empty()) RunHook(w_.Hooks().addSmartFavorites, rows);
    }

    TMain &w_;
    std::string root_;
    CookieStore cookies_;
    SmartPage *page_;
    SmartCategoryModel *categories_;
    ResultListModel *list_;
    SmartSearchController *controller_;
    std::string saveDir_;
};

}  // namespace

// The object name lets code find the binding with findChild. The previous showSmartCategories hook
// is kept and runs first, then the category list goes back to the top level.
void BindSmartFinder(TMain &window) {
    auto *binding = new SmartBinding(window);
    binding->setObjectName("SmartBinding");
    ShellHooks &h = window.Hooks();
    auto before = h.showSmartCategories;
    h.showSmartCategories = [binding, before] {
        if (before) before();
        binding->ShowTops();
    };
}

}  // namespace qm
