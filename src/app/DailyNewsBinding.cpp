/*
 * Sets up the daily-news page by putting a DailyNewsPanel into the page body and building a
 * DailyNews model. The model's environment reaches into the window for HTTP settings, the cache
 * folder, alerts, messages, feeds and favourites. Model signals redraw the section tree, the
 * headline list, the buttons and the source label. Tree clicks, buttons, the context menu and list
 * double-clicks call back into the model. Tree nodes are numbered 0 for the root and n for the
 * root's nth child, in both directions. The function also chains its own handlers onto the
 * window's shell hooks and selects the English group at the end.
 */
#include "app/Keyed.h"
#include "app/DailyNewsBinding.h"

#include "app/DailyNewsPage.h"
#include "app/MainWindow.h"
#include "app/Pages.h"
#include "engines/web/HttpClientAdapter.h"
#include "net/NetConfig.h"
#include "news/DailyNews.h"
#include "news/NewsFeeds.h"
#include "settings/DataRoot.h"
#include "toolkit/DisplayText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace qm {

namespace {

// Returns top-level indexes in ascending order, whatever order the items were selected in, so
// "first selected" means the topmost row.
std::vector<int> SelectedRows(QTreeWidget *list) {
    std::vector<int> rows;
    for (QTreeWidgetItem *item : list->selectedItems()) rows.push_back(list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The URL of the first selected row that has one.
std::string SelectedUrl(const DailyNews &news, QTreeWidget *list) {
    // Each row is checked against Shown, so a row outside the model's headlines is skipped rather
    // than indexed.
    for (int r : SelectedRows(list))
        if (r >= 0 && r < int(news.Shown().size()) && !news.Shown()[size_t(r)].url.empty())
            return news.Shown()[size_t(r)].url;
    return {};
}

}  // namespace

// The lambdas keep the raw window pointer, so the window must outlive the panel, the model and the
// connections made here.
void BindDailyNews(TMain &window) {
    TMain *w = &window;
    FeaturePage *page = window.Page(PageId::DailyNews);
    auto *panel = new DailyNewsPanel(page->Body());
    page->BodyLayout()->addWidget(panel, 1);
    page->SetFocusTarget(panel->Tree());

    DailyNewsEnvironment env;
    // Both lambdas read the options each time a client is made, so proxy and limit changes apply
    // to the next request.
    env.makeClient = MakeHttpClientFactory([w] { return ProxyFrom(w->OptionsModel().get()); },
                                           [w] { return LimitsFrom(w->OptionsModel().get()); });
    env.cacheFolder = [w] { return DataRoot(w->Model().dirs.ProgramDir).cacheFolder(kDailyNewsCacheFolder); };
    env.alert = [w](const std::string &text) { w->ShowAlert(text, AlertKind::Error); };
    env.message = [w](const std::string &english) { return w->Model().messages.TextOf(english); };
    env.closing = [w] { return w->Model().closing != 0; };
    // Today's feeds, read again at every update (the user may have changed them meanwhile);
    // the built-in channels only where the run routes their hosts.
    env.feeds = [w](int group) { return NewsFeedList(DataRoot(w->Model().dirs.ProgramDir).root()).Feeds(group); };
    env.channelRouted = [](const NewsChannel &c) { return RoutesAddress(c.pageUrl); };
    env.addFavorite = [w](const NewsFavorite &f) {
        const auto &hook = w->Hooks().addDailyNewsFavorite;
        // Without an installed hook, adding a favourite fails and returns false.
        return hook && hook(f.title, f.tag, f.channel, f.date, f.url);
    };
    // The model is a child of the window and is deleted with it.
    auto *news = new DailyNews(std::move(env), w);
    news->setObjectName("DailyNews");

    QTreeWidget *tree = panel->Tree();
    QTreeWidget *list = panel->Headlines();
    // Shared so that the refill handler and the selection handler, both outliving this call, see
    // the same flag.
    auto filling = std::make_shared<bool>(false);

    // Example: node 0 gives the root, node 3 the root's third child (index 2), and a node past the
    // child count or an empty tree gives null.
    auto nodeItem = [tree](int node) -> QTreeWidgetItem * {
        QTreeWidgetItem *root = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
        if (!root) return nullptr;
        return node == 0 ? root : node <= root->childCount() ? root->child(node - 1) : nullptr;
    };
    // Inverse of nodeItem: null or the root gives 0, and the child at index 2 gives 3.
    auto nodeOf = [tree](QTreeWidgetItem *item) {
        if (!item || !item->parent()) return 0;
        return item->parent()->indexOfChild(item) + 1;
    };
    // Captions and enabled states all come from the model; Favorite also depends on the rows
    // selected in the headline list now.
    auto buttons = [panel, news, list] {
        panel->UpdateOne()->setText(DisplayText(news->UpOneCaption()));
        panel->UpdateAll()->setText(DisplayText(news->UpAllCaption()));
        panel->UpdateOne()->setEnabled(news->UpOneEnabled());
        panel->UpdateAll()->setEnabled(news->UpAllEnabled());
        panel->Favorite()->setEnabled(news->FavoriteEnabled(SelectedRows(list)));
    };

    // Repainting is off while the tree is refilled; each child keeps the first of its sections
    // under Qt::UserRole.
    QObject::connect(news, &DailyNews::treeRebuilt, tree, [tree, news] {
        tree->setUpdatesEnabled(false);
        tree->clear();
        auto *root = new QTreeWidgetItem(tree, {QString::fromUtf8(news->Tree().root)});
        for (int n = 1; n <= news->ChildCount(); ++n) {
            auto *child = new QTreeWidgetItem(root, {QString::fromUtf8(news->Tree().children[size_t(n - 1)].caption)});
            child->setData(0, Qt::UserRole, news->Tree().children[size_t(n - 1)].sections.front());
        }
        tree->expandAll();
        tree->setUpdatesEnabled(true);
    });
    QObject::connect(news, &DailyNews::treeRebuilt, panel->DateBar(), [panel, news] {
        panel->DateBar()->setText(DisplayText(news->DateBar()));
    });
    QObject::connect(news, &DailyNews::nodeImageChanged, tree, [news, nodeItem](int node) {
        if (QTreeWidgetItem *item = nodeItem(node)) item->setIcon(0, DailyNewsPanel::StateIcon(int(news->Image(node))));
    });
    QObject::connect(news, &DailyNews::selectionChanged, tree, [tree, nodeItem](int node) {
        // Blocked so that moving the current item does not raise currentItemChanged and call
        // ClickNode again; node 0 clears the selection instead of selecting the root.
        const QSignalBlocker quiet(tree);
        QTreeWidgetItem *item = node > 0 ? nodeItem(node) : nullptr;
        if (item)
            tree->setCurrentItem(item);
        else
            tree->clearSelection();
    });
    // The list's signals are blocked and filling is set while it is refilled, so the buttons are
    // recomputed once at the end rather than once per change.
    QObject::connect(news, &DailyNews::headlinesChanged, list, [list, news, filling, buttons] {
        *filling = true;
        {
            const QSignalBlocker quiet(list);
            list->setUpdatesEnabled(false);
            list->clear();
            QList<QTreeWidgetItem *> items;
            for (const HeadlineRow &r : news->Shown()) {
                // Columns are icon, title, URL, channel and tag; a row with a URL gets the
                // headline icon, and a row with a title but no URL is shown bold.
                auto *item = new QTreeWidgetItem({QString(), DisplayText(r.title), DisplayText(r.url),
                                                  DisplayText(r.channel), DisplayText(r.tag)});
                if (!r.url.empty()) item->setIcon(DailyNewsPanel::ColIcon, DailyNewsPanel::HeadlineIcon());
                if (r.url.empty() && !r.title.empty()) {
                    QFont f = item->font(DailyNewsPanel::ColInformation);
                    f.setBold(true);
                    item->setFont(DailyNewsPanel::ColInformation, f);
                }
                items.push_back(item);
            }
            list->addTopLevelItems(items);
            list->setUpdatesEnabled(true);
        }
        *filling = false;
        buttons();
    });
    QObject::connect(news, &DailyNews::buttonsChanged, panel, buttons);
    QObject::connect(news, &DailyNews::sourceChanged, panel, [w, panel, news] {
        panel->Source()->setText(DisplayText(news->SourceLabel()));
        panel->Source()->setToolTip(DisplayText(w->Model().messages.Text(Msg::NewsHint)));
    });
    QObject::connect(news, &DailyNews::updatingChanged, w, [w](bool on) {
        // The activity flag is kept as 1 while an update runs and 0 otherwise.
        w->Model().Flag(Activity::DailyNewsUpdate) = on ? 1 : 0;
    });

    // Controls.
    for (int g = 0; g < kNewsGroupCount; ++g)
        QObject::connect(panel->GroupButton(g), &QToolButton::clicked, news, [news, g] { news->SelectNewsGroup(g); });
    // A click on the root passes node 0.
    QObject::connect(tree, &QTreeWidget::itemClicked, news, [news, nodeOf](QTreeWidgetItem *item) { news->ClickNode(nodeOf(item)); });
    // Moving the current item also reaches the model, but only when it names a node the model has
    // not already selected.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, news, [news, nodeOf](QTreeWidgetItem *item) {
        if (nodeOf(item) != news->Selected()) news->ClickNode(nodeOf(item));
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, news, [news, nodeOf](QTreeWidgetItem *item) {
        // Ignored during an update; otherwise the node is selected and then updated alone.
        if (news->Updating()) return;
        news->ClickNode(nodeOf(item));
        news->PressUpdateOne();
    });
    QObject::connect(panel->UpdateOne(), &QPushButton::clicked, news, [news] { news->PressUpdateOne(); });
    QObject::connect(panel->UpdateAll(), &QPushButton::clicked, news, [news] { news->PressUpdateAll(); });
    // Selection changes made while the list is refilled are skipped; the refill handler calls
    // buttons itself.
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, panel, [filling, buttons] {
        if (!*filling) buttons();
    });
    // Opens the first selected row that has a URL; nothing happens when none does.
    auto open = [w, news, list] {
        const std::string url = SelectedUrl(*news, list);
        if (!url.empty()) w->OpenInBrowser(url);
    };
    auto addFavorites = [w, news, list] {
        // Once at least one favourite is added, the favourites are shown through the hook if it is
        // installed, or else the Favorites page is opened.
        if (news->AddToFavorites(SelectedRows(list)) > 0) {
            if (w->Hooks().showDailyNewsFavorites)
                w->Hooks().showDailyNewsFavorites();
            else
                w->ShowPage(PageId::Favorites);
        }
    };
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, news, open);
    QObject::connect(panel, &DailyNewsPanel::enterInHeadlines, news, open);
    QObject::connect(panel->ReadAction(), &QAction::triggered, news, open);
    // Copies the URL of the first selected row with one to the clipboard; the row stays in the
    // list.
    QObject::connect(panel->CutAction(), &QAction::triggered, news, [news, list] {
        const std::string url = SelectedUrl(*news, list);
        if (!url.empty()) QGuiApplication::clipboard()->setText(DisplayText(url));
    });
    QObject::connect(panel->AddAction(), &QAction::triggered, news, addFavorites);
    QObject::connect(panel->Favorite(), &QPushButton::clicked, news, addFavorites);
    QObject::connect(panel->Popup(), &QMenu::aboutToShow, news, [panel, news, list] {
        // Enabled states are set each time the menu opens, from the selection at that moment.
        const bool on = news->MenuEnabled(SelectedRows(list));
        for (QAction *a : {panel->ReadAction(), panel->CutAction(), panel->AddAction()}) a->setEnabled(on);
        // Adding a feed needs a selected section and no update running.
        panel->AddFeedAction()->setEnabled(news->Selected() > 0 && !news->Updating());
    });
    // The user's own feed for the selected section, kept in the data folder.
    QObject::connect(panel->AddFeedAction(), &QAction::triggered, news, [w, panel, news] {
        const int node = news->Selected();
        if (node <= 0) return;
        // The dialog title is the action's caption with its "..." removed.
        const QString url = QInputDialog::getText(panel, panel->AddFeedAction()->text().remove("..."),
                                                  KeyedText("$LBL_DNC_FEEDURL"));
        if (url.trimmed().isEmpty()) return;
        NewsFeedList feeds(DataRoot(w->Model().dirs.ProgramDir).root());
        // Nothing is added when the feed file failed to load; the new entry takes the trimmed URL,
        // the tree's group and the selected node.
        const bool added = feeds.LoadError().empty() && feeds.Add({TypedText(url.trimmed()), {}, news->TreeGroup(), node, {}, true});
        if (!added || !feeds.Save())
            w->ShowAlert(feeds.LoadError().empty() ? KeyedText("$LANG_DNC_FEEDFAIL").toStdString() : feeds.LoadError(),
                         AlertKind::Error);
    });
    QObject::connect(list, &QWidget::customContextMenuRequested, panel, [panel, list](const QPoint &pos) {
        // The request position is in viewport coordinates, so it is mapped from the viewport to
        // screen coordinates.
        panel->Popup()->popup(list->viewport()->mapToGlobal(pos));
    });
    QObject::connect(panel, &DailyNewsPanel::sourceClicked, news, [w, news] {
        if (!news->HomePage().empty()) w->OpenInBrowser(news->HomePage());
    });

    // The update buttons' captions in the language of the message table (the others are keyed).
    auto captions = [news] { news->RefreshCaptions(); };
    // Run once now so the page shows captions and button states before the model emits its first
    // signal.
    captions();
    buttons();

    ShellHooks &h = window.Hooks();
    h.buildNewsTree = [news] { news->SelectNewsGroup(news->Group()); };
    h.endDailyNewsUpdate = [news] { news->Close(); };
    // The hook that was installed before is captured and run after the model is closed, so earlier
    // bindings still get released.
    h.releaseFeatures = [before = h.releaseFeatures, news] {
        news->Close();
        RunHook(before);
    };
    // The earlier hook runs first; a language with a news group checks that group's button and
    // selects the group, while -1 leaves the current group.
    h.applyLanguage = [before = h.applyLanguage, panel, news, captions](const std::string &language) {
        RunHook(before, language);
        captions();
        const int group = NewsGroupOfLanguage(language);
        if (group >= 0) {
            panel->GroupButton(group)->setChecked(true);
            news->SelectNewsGroup(group);
        }
    };
    // Every window starts on the English group; applyLanguage may switch it later.
    news->SelectNewsGroup(kEnglish);
}

}  // namespace qm
