/*
 * Builds the road planner page and binds every control to a RoadPlanner, which holds all route
 * state; the page itself keeps only the last save folder and file name. Each action (Request,
 * Flip, Print, Save) first copies the typed fields into the planner with ReadFields, and Flip
 * writes them back afterwards with WriteFields. Signals from the planner drive the rest of the
 * display: modeChanged swaps texts and field pages, kmChanged and busyChanged update the check box
 * and button, and rowsChanged refills the list and picks which credit to show. The save and PDF
 * dialogs go through replaceable slots and fall back to QFileDialog when a slot is empty.
 */
#include "app/Keyed.h"
#include "app/RoadPage.h"

#include "app/Pages.h"
#include "toolkit/DisplayText.h"
#include "tools/RoadPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Opens a native save dialog with no caption, starting at the proposed path and limited by the
// given filter string; it returns an empty string when cancelled.
QString FileDialog(QWidget *page, const QString &proposed, const QString &filter) {
    return QFileDialog::getSaveFileName(page, QString(), proposed, filter);
}

// name becomes the QLineEdit's object name, which is how Field, ReadFields and WriteFields find
// the edit later; caption is passed through Shown for the row label.
struct FieldSpec {
    const char *name, *caption;
};

// A group of labelled fields ("FROM", "DEPART", ...); the line edits are named.
QGroupBox *FieldGroup(const char *title, std::initializer_list<FieldSpec> fields, QWidget *parent,
                      QComboBox *country = nullptr, const char *countryCaption = nullptr) {
    // The group owns its form layout and edits. An optional country combo box is reparented into
    // the group and added as the last row, under its own caption.
    auto *box = new QGroupBox(title, parent);
    auto *form = new QFormLayout(box);
    form->setContentsMargins(8, 6, 8, 6);
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(box);
        edit->setObjectName(f.name);
        form->addRow(Shown(f.caption), edit);
    }
    if (country) {
        country->setParent(box);
        form->addRow(Shown(countryCaption), country);
    }
    return box;
}

// Items are added in RoadCountries order, so a combo index is the same number as the country index
// stored in euFrom.country and euTo.country. The box starts at kRoadDefaultCountry and cannot be
// edited, so its index is always a listed country.
QComboBox *CountryBox(const char *name) {
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(false);
    for (const auto &c : RoadCountries()) box->addItem(Shown(c.name));
    box->setCurrentIndex(kRoadDefaultCountry);
    return box;
}

}  // namespace

// A function-local static that starts empty, so Save uses FileDialog until a caller assigns a
// function to the returned reference.
RoadFileDialog &RoadSaveDialogSlot() {
    static RoadFileDialog slot;
    return slot;
}

// Same pattern as the save slot; Print reads it only when no default printer is installed.
RoadFileDialog &RoadPdfDialogSlot() {
    static RoadFileDialog slot;
    return slot;
}

RoadPage::RoadPage(RoadPlanner &planner, QLabel *helpPanel, RoadPageHost host, QWidget *parent)
    : QWidget(parent), planner_(planner), help_(helpPanel), host_(std::move(host)) {
    setObjectName("PNL_ROAD");
    // The first save or PDF dialog proposes the home folder; Save replaces this with the folder of
    // each chosen path.
    saveFolder_ = QDir::homePath();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // The two planner buttons and the field pages.
    auto *top = new QHBoxLayout;
    auto *flags = new QVBoxLayout;
    // The buttons are checkable, auto-exclusive siblings under the same parent, so checking one
    // clears the other; ApplyMode relies on this when it checks only the button of the current
    // mode.
    auto flagButton = [this](const char *name, const char *text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setMinimumSize(64, 40);
        return b;
    };
    usButton_ = flagButton("BT_ROAD_US", "USA");
    KeyedHint(usButton_, "$HINT_ROAD_US");
    frButton_ = flagButton("BT_ROAD_FR", "Europe");
    KeyedHint(frButton_, "$HINT_ROAD_FR");
    flags->addWidget(usButton_);
    flags->addWidget(frButton_);
    flags->addStretch(1);
    top->addLayout(flags);

    // Page 0 is the US fields and page 1 the European fields; ApplyMode selects by these indexes,
    // so the addWidget order below must stay the same.
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PC_ROAD");
    auto *us = new QWidget(pages_);
    us->setObjectName("TS_ROAD_US");
    auto *usRow = new QHBoxLayout(us);
    usRow->setContentsMargins(0, 0, 0, 0);
    usRow->addWidget(FieldGroup("FROM", {{"ED_ROAD_ADDR1", "Address"}, {"ED_ROAD_CITY1", "City"},
                                         {"ED_ROAD_STATE1", "State"}, {"ED_ROAD_ZIP1", "or Zip"}}, us));
    usRow->addWidget(FieldGroup("TO", {{"ED_ROAD_ADDR2", "Address"}, {"ED_ROAD_CITY2", "City"},
                                       {"ED_ROAD_STATE2", "State"}, {"ED_ROAD_ZIP2", "or Zip"}}, us));
    auto *fr = new QWidget(pages_);
    fr->setObjectName("TS_ROAD_FR");
    auto *frRow = new QHBoxLayout(fr);
    frRow->setContentsMargins(0, 0, 0, 0);
    // The combo boxes are kept as members because ReadFields, WriteFields and eventFilter use them
    // directly instead of looking them up by name.
    country1_ = CountryBox("CB_ROAD_PAYS1");
    country2_ = CountryBox("CB_ROAD_PAYS2");
    frRow->addWidget(FieldGroup("DEPART", {{"ED_ROAD_VILLE1", "Ville"}, {"ED_ROAD_CODE1", "Code postal"}}, fr,
                                country1_, "Pays"));
    frRow->addWidget(FieldGroup("ARRIVEE", {{"ED_ROAD_VILLE2", "Ville"}, {"ED_ROAD_CODE2", "Code postal"}}, fr,
                                country2_, "Pays"));
    pages_->addWidget(us);
    pages_->addWidget(fr);
    MarkServiceLanguage(pages_);  // each planner's fields speak its own language
    top->addWidget(pages_, 1);
    layout->addLayout(top);

    // The credit label above the list, at the right.
    credit_ = new ClickLabel(this);
    credit_->setObjectName("LBL_ROAD_CPY");
    credit_->setTextFormat(Qt::PlainText);
    credit_->setCursor(Qt::PointingHandCursor);
    credit_->setStyleSheet("color: #1d4f91; text-decoration: underline;");
    credit_->setContentsMargins(0, 0, 7, 0);
    layout->addWidget(credit_, 0, Qt::AlignRight);

    list_ = new QTreeWidget(this);
    list_->setObjectName("LV_ROAD");
    list_->setColumnCount(2);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeyedColumn(list_, 0, "$COL_ROAD_STEPS");
    // This caption is only a placeholder; ApplyMode replaces it with the current mode's column2
    // text.
    list_->headerItem()->setText(1, "Total distance");  // the planner's own language (ApplyMode)
    list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(0, 400);
    list_->setColumnWidth(1, 100);
    layout->addWidget(list_, 1);
    // Stays hidden until a rowsChanged notification brings a non-empty attribution.
    osmCredit_ = new QLabel(this);
    osmCredit_->setObjectName("LBL_ROAD_OSM");
    osmCredit_->setTextFormat(Qt::PlainText);
    osmCredit_->hide();
    layout->addWidget(osmCredit_, 0, Qt::AlignRight);

    // The bottom bar.
    auto *bar = new QHBoxLayout;
    // With a null key the button gets no keyed text; ApplyMode fills it from the planner texts
    // instead.
    auto button = [this, bar](const char *name, const char *key) {
        auto *b = new QPushButton(this);
        b->setObjectName(name);
        if (key) Keyed(b, key);  // none: the planner's own language (ApplyMode)
        bar->addWidget(b);
        return b;
    };
    request_ = button("BT_ROAD", nullptr);
    MarkServiceLanguage(request_);
    flip_ = button("BT_ROAD_FLIP", "$BT_ROAD_FLIP");
    print_ = button("BT_ROAD_PRT", "$BT_ROAD_PRT");
    save_ = button("BT_ROAD_SAVE", "$BT_ROAD_SAVE");
    bar->addStretch(1);
    layout->addLayout(bar);
    // The check boxes on a line of their own, so that a small window keeps every caption.
    bar = new QHBoxLayout;
    km_ = new QCheckBox(this);
    km_->setObjectName("CHK_ROAD_KM");
    fast_ = new QCheckBox(this);
    Keyed(fast_, "$CHK_ROAD_FAST");
    fast_->setObjectName("CHK_ROAD_FAST");
    bar->addWidget(km_);
    bar->addWidget(fast_);
    bar->addStretch(1);
    layout->addLayout(bar);

    // Enter in any field asks for a plan.
    for (QLineEdit *e : findChildren<QLineEdit *>()) connect(e, &QLineEdit::returnPressed, this, &RoadPage::Request);
    // A combo box does not emit returnPressed, so the event filter gives Enter in a country box
    // the same effect as Enter in a line edit.
    country1_->installEventFilter(this);
    country2_->installEventFilter(this);

    connect(usButton_, &QToolButton::clicked, this, [this] { planner_.SelectPlanner(RoadMode::US); });
    connect(frButton_, &QToolButton::clicked, this, [this] { planner_.SelectPlanner(RoadMode::Europe); });
    connect(request_, &QPushButton::clicked, this, &RoadPage::Request);
    connect(flip_, &QPushButton::clicked, this, &RoadPage::Flip);
    connect(print_, &QPushButton::clicked, this, &RoadPage::Print);
    connect(save_, &QPushButton::clicked, this, &RoadPage::Save);
    // clicked fires only on a user click and not on setChecked, so the planner's kmChanged echo
    // below cannot loop back into SetKm.
    connect(km_, &QCheckBox::clicked, this, [this](bool on) { planner_.SetKm(on); });
    // toggled also fires on the setChecked call at the end of the constructor, which writes back
    // the planner's own value.
    connect(fast_, &QCheckBox::toggled, this, [this](bool on) { planner_.fastest = on; });
    connect(credit_, &ClickLabel::clicked, this, [this] {
        if (host_.openInBrowser) host_.openInBrowser(RoadHomePage(planner_.Mode()));
    });

    connect(&planner_, &RoadPlanner::modeChanged, this, &RoadPage::ApplyMode);
    connect(&planner_, &RoadPlanner::kmChanged, this, [this](bool on) {
        const QSignalBlocker quiet(km_);
        km_->setChecked(on);
    });
    // While busy the request button is disabled, and Request checks that state, so Enter in a
    // field cannot start a second request either.
    connect(&planner_, &RoadPlanner::busyChanged, this, [this](bool busy) { request_->setEnabled(!busy); });
    connect(&planner_, &RoadPlanner::rowsChanged, this, &RoadPage::ShowRows);
    // Runs after ShowRows because it is connected second. Exactly one credit is shown: the
    // attribution label when the plan has one, the classic planner's link when it is empty.
    connect(&planner_, &RoadPlanner::rowsChanged, this, [this] {
        osmCredit_->setText(DisplayText(planner_.Attribution()));
        osmCredit_->setVisible(!planner_.Attribution().empty());
        // A plan of today's service credits its own sources, not the classic planner's site.
        credit_->setVisible(planner_.Attribution().empty());
    });
    connect(&planner_, &RoadPlanner::notice, this, [this](const std::string &text) {
        if (host_.alert) host_.alert(text, AlertKind::Information);
    });

    // The planner emits its signals only on change, so the current mode, unit, fastest flag and
    // rows are pushed into the controls once here.
    ApplyMode(planner_.Mode());
    km_->setChecked(planner_.Km());
    fast_->setChecked(planner_.fastest);
    ShowRows();
}

// Returns null for a name that no line edit carries; ReadFields and WriteFields call through the
// result without checking, so every name they pass must be one given in the constructor.
QLineEdit *RoadPage::Field(const char *name) const { return findChild<QLineEdit *>(name); }

// Every mode-dependent text comes from RoadPlannerTexts. setChecked on the flag button does not
// emit clicked, so the page does not call SelectPlanner again. Activating the layout afterwards
// recomputes sizes now that captions and the fastest box's visibility may have changed.
void RoadPage::ApplyMode(RoadMode mode) {
    const RoadTexts &t = RoadPlannerTexts(mode);
    if (help_) SetUnkeyedText(help_, Shown(t.help));
    request_->setText(Shown(t.button));
    flip_->setToolTip(Shown(t.flipHint));
    print_->setToolTip(Shown(t.printHint));
    save_->setToolTip(Shown(t.saveHint));
    km_->setText(Shown(t.kmCaption));
    credit_->setText(Shown(t.creditCaption));
    credit_->setToolTip(Shown(t.creditHint));
    list_->headerItem()->setText(1, Shown(t.column2));
    fast_->setVisible(t.fastestVisible);
    pages_->setCurrentIndex(mode == RoadMode::Europe ? 1 : 0);
    (mode == RoadMode::Europe ? frButton_ : usButton_)->setChecked(true);
    if (layout()) layout()->activate();
}

// Rebuilds the list from the planner's rows and adds all items in one call; with no rows the list
// is left empty.
void RoadPage::ShowRows() {
    list_->clear();
    QList<QTreeWidgetItem *> items;
    for (const auto &r : planner_.Rows()) {
        auto *item = new QTreeWidgetItem({Shown(r.step), Shown(r.distance)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list_->addTopLevelItems(items);
}

// Copies both planners' fields whatever the current mode, so switching mode never loses what was
// typed on the hidden page. The country fields store the combo index directly.
void RoadPage::ReadFields() {
    auto text = [this](const char *name) { return TypedText(Field(name)->text()); };
    planner_.usFrom = {text("ED_ROAD_ADDR1"), text("ED_ROAD_CITY1"), text("ED_ROAD_STATE1"), text("ED_ROAD_ZIP1")};
    planner_.usTo = {text("ED_ROAD_ADDR2"), text("ED_ROAD_CITY2"), text("ED_ROAD_STATE2"), text("ED_ROAD_ZIP2")};
    planner_.euFrom = {text("ED_ROAD_VILLE1"), text("ED_ROAD_CODE1"), country1_->currentIndex()};
    planner_.euTo = {text("ED_ROAD_VILLE2"), text("ED_ROAD_CODE2"), country2_->currentIndex()};
    planner_.fastest = fast_->isChecked();
}

// The reverse of ReadFields, used after Flip so the swapped origin and destination appear in the
// edits and combo boxes.
void RoadPage::WriteFields() {
    auto set = [this](const char *name, const std::string &v) { Field(name)->setText(DisplayText(v)); };
    set("ED_ROAD_ADDR1", planner_.usFrom.address), set("ED_ROAD_CITY1", planner_.usFrom.city);
    set("ED_ROAD_STATE1", planner_.usFrom.state), set("ED_ROAD_ZIP1", planner_.usFrom.zip);
    set("ED_ROAD_ADDR2", planner_.usTo.address), set("ED_ROAD_CITY2", planner_.usTo.city);
    set("ED_ROAD_STATE2", planner_.usTo.state), set("ED_ROAD_ZIP2", planner_.usTo.zip);
    set("ED_ROAD_VILLE1", planner_.euFrom.town), set("ED_ROAD_CODE1", planner_.euFrom.code);
    set("ED_ROAD_VILLE2", planner_.euTo.town), set("ED_ROAD_CODE2", planner_.euTo.code);
    country1_->setCurrentIndex(planner_.euFrom.country);
    country2_->setCurrentIndex(planner_.euTo.country);
}

void RoadPage::Request() {
    // The enabled check covers Enter in a field and in a country box, which reach here without the
    // button being clicked.
    if (!request_->isEnabled() || planner_.Busy()) return;
    ReadFields();
    planner_.Request();
}

void RoadPage::Flip() {
    // Reading first makes the planner swap what is typed now, not older values; writing afterwards
    // shows the swapped values.
    ReadFields();
    planner_.Flip();
    WriteFields();
}

// With no rows there is nothing to print, so the method returns before touching the fields. When a
// default printer exists the plan goes to it directly and no dialog is shown.
void RoadPage::Print() {
    if (planner_.Rows().empty()) return;
    ReadFields();
    const auto headings = planner_.PrintHeadings();
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer;  // the default printer
        if (!PrintRoadPlan(printer, headings, planner_.PrintRows(), list_->font()) && host_.alert)
            host_.alert("The road plan could not be printed.", AlertKind::Error);
        return;
    }
    // No printer is installed: the plan goes into a PDF file.
    const QString proposed = QDir(saveFolder_).filePath(
        QFileInfo(DisplayText(planner_.SuggestedFileName())).completeBaseName() + ".pdf");
    const QString path = RoadPdfDialogSlot() ? RoadPdfDialogSlot()(this, proposed)
                                             : FileDialog(this, proposed, "PDF files (*.pdf)");
    // An empty path means the dialog was cancelled, so no file is written and no alert is shown.
    if (path.isEmpty()) return;
    if (!PrintRoadPlanToPdf(path.toStdString(), headings, planner_.PrintRows(), list_->font()) && host_.alert)
        host_.alert(FileNotWrittenMessage(TypedText(path)), AlertKind::Error);
}

void RoadPage::Save() {
    ReadFields();
    // The suggested name is taken only once; after the first save, saveName_ and saveFolder_ hold
    // the last chosen file, so later dialogs propose it again.
    if (saveName_.isEmpty()) saveName_ = DisplayText(planner_.SuggestedFileName());
    const QString proposed = QDir(saveFolder_).filePath(saveName_);
    const QString path = RoadSaveDialogSlot() ? RoadSaveDialogSlot()(this, proposed)
                                              : FileDialog(this, proposed, "Text files (*.txt);;All files (*)");
    if (path.isEmpty()) return;
    saveFolder_ = QFileInfo(path).absolutePath();
    saveName_ = QFileInfo(path).fileName();
    // The success message comes from the host when it provides one, otherwise from the built-in
    // English text; a failed write reports the path that was chosen.
    if (planner_.SaveTo(path.toStdString())) {
        if (host_.alert) host_.alert(host_.fileSavedText ? host_.fileSavedText() : "File saved successfully!!!",
                                     AlertKind::Information);
    } else if (host_.alert) {
        host_.alert(FileNotWrittenMessage(TypedText(path)), AlertKind::Error);
    }
}

// Return or Enter in either country box starts a request and is consumed; every other event, and
// every other watched object, goes to the base class.
bool RoadPage::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == country1_ || watched == country2_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Request();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm
