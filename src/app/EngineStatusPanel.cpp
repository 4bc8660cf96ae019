/*
 * Builds the collapsible engine status panel and the binder that keeps it in step with status
 * models. The panel is a checkable header button over a tree view of fixed height, sized by
 * FitHeight and opened or closed by SetShown. The binder can follow several EngineStatusModel
 * instances, but only the one in shown_ drives the view. Show swaps a model in, and Refresh
 * rewrites the header text, hides retired rows, resizes the table, and updates the window's status
 * text and gauge. While a search runs, a 250 ms clock repaints the running times. A context menu
 * on live engine rows ends an engine's rest or opens its page.
 */
#include "app/EngineStatusPanel.h"

#include "app/Keyed.h"
#include "app/MainWindow.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebSearchController.h"
#include "search/EngineRest.h"
#include "search/EngineStatusModel.h"
#include "search/ExpandQuery.h"
#include "search/ResultListModel.h"
#include "settings/Opt.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qm {

// ---------------------------------------------------------------- the panel

EngineStatusPanel::EngineStatusPanel(const QString &page, QWidget *parent) : QWidget(parent) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    toggle_ = new QToolButton(this);
    // With page "WEB", the header is named PNL_WEBENGINES and the table LV_WEBENGINES.
    toggle_->setObjectName("PNL_" + page + "ENGINES");
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setAutoRaise(true);
    toggle_->setCheckable(true);
    Keyed(toggle_, "$PNL_ENGINES");
    KeyedHint(toggle_, "$HINT_ENGINES");
    v->addWidget(toggle_, 0, Qt::AlignLeft);
    view_ = new QTreeView(this);
    view_->setObjectName("LV_" + page + "ENGINES");
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFocusPolicy(Qt::NoFocus);
    // No model is set yet, so this sizes the table from the font alone, for the minimum of three
    // rows.
    FitHeight(0);
    const char *columns[] = {"$COL_ENGINE", "$COL_STATE", "$LANG_S_SITE", "$COL_PAGES", "$COL_TIME", "$COL_REASON"};
    for (int c = 0; c < 6; ++c) KeyedColumn(view_, c, columns[c]);
    v->addWidget(view_);
    // With a fixed vertical policy, the panel takes only the height that FitHeight gives the view.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // SetShown checks the button again under a signal blocker, so this handler does not run a
    // second time. Outside listeners get the new state through toggled.
    connect(toggle_, &QToolButton::toggled, this, [this](bool on) {
        SetShown(on);
        emit toggled(on);
    });
    // The panel starts closed; the binder later applies the saved option.
    SetShown(false);
}

void EngineStatusPanel::FitHeight(int rows) {
    // A row is as high as its text or its 12-pixel state icon, with the style's margins.
    const int measured = view_->model() && view_->model()->rowCount() > 0 ? view_->sizeHintForRow(0) : 0;
    const int row = measured > 0 ? measured : std::max(view_->fontMetrics().height(), 12) + 4;
    const int header = view_->header()->sizeHint().height();
    // The row count is clamped to 3..7. With a 22-pixel header, 19-pixel rows, 10 engines and a
    // 1-pixel frame, this gives 22 + 19*7 + 2 = 157, and the rest of the rows scroll.
    const int height = header + row * std::clamp(rows, kMinRows, kMaxRows) + 2 * view_->frameWidth();
    // The height is set only when it changes, so repeated refreshes do not cause a new layout each
    // time.
    if (view_->height() != height) view_->setFixedHeight(height);
}

void EngineStatusPanel::SetShown(bool shown) {
    {
        // The blocker keeps setChecked from emitting toggled, which would run the constructor's
        // handler and report a change that did not come from the user.
        const QSignalBlocker quiet(toggle_);
        toggle_->setChecked(shown);
    }
    toggle_->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    view_->setVisible(shown);
}

// ---------------------------------------------------------------- the binder

namespace {

// One dot per state: grey waiting, blue at work, green done, red failed, orange stopped,
// an empty ring for off.
const std::array<QIcon, kEngineStateCount> &StateIcons() {
    // Built once, on first use. Index i paints state i in EngineState order; Off gets only an
    // outline, all others a filled dot.
    static const std::array<QIcon, kEngineStateCount> icons = [] {
        std::array<QIcon, kEngineStateCount> out;
        const QColor colours[kEngineStateCount] = {QColor(150, 150, 150), QColor(40, 110, 220), QColor(30, 150, 60),
                                                   QColor(205, 40, 40),   QColor(230, 140, 0),  QColor(210, 210, 210)};
        for (int i = 0; i < kEngineStateCount; ++i) {
            QPixmap dot(12, 12);
            dot.fill(Qt::transparent);
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            // The outline is the fill colour darkened by 130%, so each dot has a visible edge.
            p.setPen(colours[i].darker(130));
            p.setBrush(i == int(EngineState::Off) ? QBrush(Qt::NoBrush) : QBrush(colours[i]));
            p.drawEllipse(1, 1, 10, 10);
            out[size_t(i)] = QIcon(dot);
        }
        return out;
    }();
    return icons;
}

}  // namespace

EngineStatusBinder::EngineStatusBinder(TMain &window, EngineStatusPanel &panel, ResultListModel &list,
                                       EngineStatusModel &main, std::function<bool()> running, PanelLiveRows live)
    : QObject(&panel), w_(window), panel_(panel), list_(list), main_(main), running_(std::move(running)),
      live_(std::move(live)) {
    FollowModel(main);
    // Changes to the result list matter only while a search runs, because the status text counts
    // its results.
    connect(&list_, &ResultListModel::listChanged, this, [this] {
        if (running_()) Refresh();
    });
    BindRestingActions();

    // The shown state lives in the options. A toggle writes the option, and every change of the
    // options reapplies it, so every panel bound to the same options holder opens and closes
    // together.
    panel_.SetShown(w_.OptionsModel().get().showEngineStatus);
    connect(&panel_, &EngineStatusPanel::toggled, this, [this](bool on) {
        Options o = w_.OptionsModel().get();
        o.showEngineStatus = on;
        w_.OptionsModel().set(o);
    });
    connect(&w_.OptionsModel(), &OptionsHolder::changed, this,
            [this] { panel_.SetShown(w_.OptionsModel().get().showEngineStatus); });
    // The time of engines still at work moves on.
    clock_.setInterval(250);
    // Each tick only repaints the viewport, so the running times are redrawn without touching the
    // model.
    connect(&clock_, &QTimer::timeout, this, [this] { panel_.View()->viewport()->update(); });
    Show(&main);
    // The filter watches the panel's Show events, so the status bar is rewritten when this page
    // appears again.
    panel_.installEventFilter(this);
}

void EngineStatusBinder::FollowModel(EngineStatusModel &model) {
    model.SetStateIcons(StateIcons());
    // Each connection captures its own model. A model's reports refresh the panel only while that
    // model is in shown_, so reports of hidden searches are ignored.
    connect(&model, &EngineStatusModel::statusChanged, this, [this, m = &model] {
        if (m == shown_) Refresh();
    });
    // A new search may bring other engines: the columns fit them again.
    connect(&model, &QAbstractItemModel::modelReset, this, [this, m = &model] {
        if (m == shown_) FitColumns();
    });
}

void EngineStatusBinder::Show(EngineStatusModel *model) {
    shown_ = model;
    // The view is reset and the columns refitted only when the model actually changes. A repeated
    // Show of the same model just refreshes.
    if (panel_.View()->model() != model) {
        panel_.View()->setModel(model);
        RefreshKeyed(panel_.View());  // the column titles in the language shown
        FitColumns();
    }
    Refresh();
}

void EngineStatusBinder::FitColumns() {
    QTreeView *v = panel_.View();
    QHeaderView *h = v->header();
    h->setStretchLastSection(true);
    const QFontMetrics fm = v->fontMetrics();
    const int em = fm.horizontalAdvance('M');
    // The name column fits the longest name (within bounds), so "Stack Overflow" is whole.
    int name = em * 9;
    // The name column is at least 9 em and at most 16 em wide. Each name adds 12 pixels for the
    // icon and 2 em. With em = 10, a 100-pixel name needs 132, which lies within 90..160.
    for (int r = 0; r < shown_->Count(); ++r)
        name = std::max(name, fm.horizontalAdvance(QString::fromStdString(shown_->At(r).name)) + 12 + em * 2);
    v->setColumnWidth(EngineStatusModel::ColName, std::min(name, em * 16));
    // The State column fits its longest word, so no state is cut short.
    int state = 0;
    // Measures the display text of every state, each with page 99, and widens the column to the
    // longest text or the header title, plus 2 em.
    for (EngineState e : {EngineState::Waiting, EngineState::Fetching, EngineState::Done, EngineState::Failed,
                          EngineState::Stopped, EngineState::Off}) {
        EngineStatus sample;
        sample.state = e;
        sample.page = 99;
        state = std::max(state, fm.horizontalAdvance(EngineStatusModel::StateText(sample)));
    }
    state = std::max(state, h->fontMetrics().horizontalAdvance(
                                shown_->headerData(EngineStatusModel::ColState, Qt::Horizontal, Qt::DisplayRole).toString()));
    v->setColumnWidth(EngineStatusModel::ColState, state + em * 2);
    // Numbers and times, or their titles when those are wider.
    for (int c : {int(EngineStatusModel::ColRows), int(EngineStatusModel::ColPages), int(EngineStatusModel::ColTime)})
        v->setColumnWidth(c, std::max(em * 4, h->fontMetrics().horizontalAdvance(
                                                  shown_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                                                  em));
}

void EngineStatusBinder::Refresh() {
    if (!shown_) return;
    const bool running = running_();
    const int taking = shown_->Taking(), finished = shown_->Finished();
    int failed = 0;
    for (const auto &e : shown_->Rows()) failed += e.state == EngineState::Failed;
    std::string header = KeyedText("$PNL_ENGINES").toStdString();
    // The header text changes only once engines take part. With 3 of 5 done and 1 failed it reads
    // "Engines: 3 of 5 done, 1 failed"; otherwise it shows the keyed panel title.
    if (taking > 0) {
        header = StatusText("Engines: %1 of %2 done", {std::to_string(finished), std::to_string(taking)});
        if (failed) header = StatusText("%1, %2 failed", {header, std::to_string(failed)});
    }
    panel_.Toggle()->setText(QString::fromStdString(header));
    // Rows of services that no longer exist take no room; other rows that are off (the
    // newsgroup page's "no public newsgroup search service") stay, greyed, with their note.
    QTreeView *v = panel_.View();
    int shownRows = 0;
    for (int r = 0; r < shown_->Count(); ++r) {
        const EngineStatus &e = shown_->At(r);
        // A row is hidden only when it is both Off and carries the retired note. Off rows with any
        // other note stay visible.
        const bool hide = e.state == EngineState::Off && e.note == kRetiredText;
        // The hidden state is written only when it changes, and only visible rows count toward the
        // table's height.
        if (v->isRowHidden(r, {}) != hide) v->setRowHidden(r, {}, hide);
        shownRows += !hide;
    }
    panel_.FitHeight(shownRows);
    ShowStatusText();
    // While no search runs, the gauge gets 0 of 0.
    w_.SetGaugeProgress(running ? finished : 0, running ? taking : 0);
    if (running && !clock_.isActive()) clock_.start();
    // When the search stops, the clock stops and one last repaint shows the final times.
    if (!running) {
        clock_.stop();
        v->viewport()->update();
    }
}

void EngineStatusBinder::ShowStatusText() {
    // The status bar is left as it is until the shown model has engines taking part or has ended.
    if (shown_ && (shown_->Taking() > 0 || shown_->Ended()))
        w_.SearchStatus()->setText(QString::fromStdString(SearchStatusText(*shown_, running_(), list_.ResultCount())));
}

bool EngineStatusBinder::eventFilter(QObject *watched, QEvent *event) {
    // The status bar is the window's: the page shown again says what its own search did.
    if (watched == &panel_ && event->type() == QEvent::Show) ShowStatusText();
    // Always returns false, so the panel's own events are never consumed.
    return false;
}

// The panel's menu for a live engine: "Try again now" ends its rest; its page opens in the
// browser (a check solved there often lifts the block for this address).
void EngineStatusBinder::BindRestingActions() {
    QTreeView *v = panel_.View();
    // With ActionsContextMenu, both actions appear on any right-click. Each handler then checks
    // whether the current row belongs to a live engine.
    v->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *retry = new QAction(v);
    auto *open = new QAction(v);
    Keyed(retry, "$LANG_TRY_AGAIN");
    Keyed(open, "$LANG_OPEN_ENGINE_PAGE");
    v->addAction(retry);
    v->addAction(open);
    // The live engines' rows follow the built-in ones in the main model.
    auto selected = [this, v]() -> std::pair<const TWebBot *, int> {
        const TemplateEngineTable *table = live_.table ? live_.table() : nullptr;
        if (shown_ != &main_ || !table) return {nullptr, -1};
        const int row = v->currentIndex().row(), first = live_.firstRow ? live_.firstRow() : 0;
        if (row < first || size_t(row - first) >= table->Count()) return {nullptr, -1};
        return {&table->Definitions()[size_t(row - first)], row};
    };
    connect(retry, &QAction::triggered, this, [this, selected] {
        const auto [d, row] = selected();
        EngineRest *rest = live_.rest ? live_.rest() : nullptr;
        if (!d || !rest) return;
        // Clears the rest held for this engine's name, and blanks the row's note in the main
        // model.
        rest->Clear(d->engineName);
        main_.SetNote(row, "");
    });
    connect(open, &QAction::triggered, this, [this, selected] {
        const TWebBot *d = selected().first;
        if (!d) return;
        const std::string query = live_.query ? live_.query() : std::string();
        // Builds the request from the shown query, expanded for the definition's mode, in the
        // given language or "en" when no language callback is set.
        const TBotRequest r =
            d->Request(ExpandQueryText(d->mode, query), live_.language ? live_.language() : std::string("en"));
        // For a POST definition, or an empty query, the engine's home page opens; otherwise the
        // request URL opens.
        w_.OpenInBrowser(r.options.post || query.empty() ? d->homePage : r.url);
    });
}

}  // namespace qm
