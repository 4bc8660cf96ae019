#pragma once
// The engine status panel under a result list: the web page's and each vertical page's. A
// header line shows or hides the table of engines (one line per engine: state icon, name,
// state, sites, pages, time, reason). `EngineStatusBinder` makes one panel follow the status
// models of its page's searches: the header "Engines: 3 of 5 done", the status bar's text and
// the gauge, the time of engines still at work, rows of retired services, and the menu of a
// live engine's row ("Try again now", its page in the browser). Whether the tables are shown
// is one option for every page ($WEB_ShowEngineStatus).
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class QToolButton;
class QTreeView;

namespace qm {

class EngineRest;
class EngineStatusModel;
class ResultListModel;
class TemplateEngineTable;
class TMain;

class EngineStatusPanel : public QWidget {
    Q_OBJECT
public:
    // `page` names the controls: PNL_<page>ENGINES (the header), LV_<page>ENGINES (the table).
    EngineStatusPanel(const QString &page, QWidget *parent = nullptr);

    QToolButton *Toggle() const { return toggle_; }
    QTreeView *View() const { return view_; }
    // Shows or hides the table and turns the header's arrow (no signal).
    void SetShown(bool shown);
    // The table's height for `rows` engines (within three and seven; more scroll).
    void FitHeight(int rows);
    static constexpr int kMinRows = 3, kMaxRows = 7;

signals:
    // The header was clicked: the table is now shown or hidden.
    void toggled(bool shown);

private:
    QToolButton *toggle_;
    QTreeView *view_;
};

// The live engines whose rows follow the built-in ones in the panel's main model.
struct PanelLiveRows {
    std::function<const TemplateEngineTable *()> table;  // null or empty: none
    std::function<EngineRest *()> rest;
    std::function<int()> firstRow;         // the built-in rows before them
    std::function<std::string()> query;    // the query of the search shown
    std::function<std::string()> language; // the language code for a definition's [LANG]
};

class EngineStatusBinder : public QObject {
public:
    // `main` is the model whose rows end with the live engines'; `running` tells whether a
    // search of the page runs; `list` is the page's result list (its count of results).
    EngineStatusBinder(TMain &window, EngineStatusPanel &panel, ResultListModel &list, EngineStatusModel &main,
                       std::function<bool()> running, PanelLiveRows live = {});

    // A search of `controller` reports into `model`: its start shows that model, its end and
    // every report refresh the panel.
    template <class Controller>
    void Follow(Controller *controller, EngineStatusModel &model) {
        FollowModel(model);
        connect(controller, &Controller::searchStarted, this, [this, m = &model] { Show(m); });
        connect(controller, &Controller::searchEnded, this, [this] { Refresh(); });
    }

    void Show(EngineStatusModel *model);
    void Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowStatusText();
    void FollowModel(EngineStatusModel &model);
    void BindRestingActions();
    void FitColumns();

    TMain &w_;
    EngineStatusPanel &panel_;
    ResultListModel &list_;
    EngineStatusModel &main_;
    std::function<bool()> running_;
    PanelLiveRows live_;
    EngineStatusModel *shown_ = nullptr;
    QTimer clock_;
};

}  // namespace qm
