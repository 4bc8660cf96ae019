/*
 * Builds the widgets of the Daily News tab and adds no logic of their own. A date bar sits on top,
 * over a splitter. Its left side holds five exclusive language flag buttons, a tree and two update
 * buttons. Its right side holds a headline list, a favorites button and an underlined source
 * label, and a popup menu of four actions goes with the panel. Flag and state icons are painted at
 * run time into small pixmaps. An event filter turns a click on the source label, and Return or
 * Enter in the headline list, into signals.
 */
#include "app/Keyed.h"
#include "app/DailyNewsPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Paints a 16×16 icon. The pixmap starts fully transparent, so only what the callback draws shows,
// and antialiasing smooths the diagonal strokes of the state icons.
QIcon Painted(const std::function<void(QPainter &)> &paint) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

// A small flag of horizontal or vertical bands.
QIcon Flag(std::initializer_list<QColor> bands, bool vertical) {
    // The pixmap is not cleared first. The bands cover every pixel, and the grey border is drawn
    // last over their outer edge.
    QPixmap pm(24, 16);
    QPainter p(&pm);
    const int n = int(bands.size());
    int i = 0;
    for (const QColor &c : bands) {
        // Each band starts at i*24/n (or i*16/n) and is one pixel longer than 24/n (or 16/n), so
        // integer rounding leaves no gap. Three vertical bands start at 0, 8 and 16 and are 9
        // wide. Five horizontal bands start at 0, 3, 6, 9 and 12 and are 4 high, so the last one
        // reaches the bottom edge.
        if (vertical)
            p.fillRect(QRect(i * 24 / n, 0, 24 / n + 1, 16), c);
        else
            p.fillRect(QRect(0, i * 16 / n, 24, 16 / n + 1), c);
        ++i;
    }
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 23, 15);
    return QIcon(pm);
}

}  // namespace

QIcon DailyNewsPanel::StateIcon(int image) {
    // Image 1 is a yellow disc with two lines from its centre, image 2 a green tick and image 3 a
    // red cross. Any other value, 0 included, gives a null icon, so the item shows no picture.
    if (image == 1)
        return Painted([](QPainter &p) {
            p.setBrush(QColor(240, 180, 0));
            p.setPen(Qt::darkYellow);
            p.drawEllipse(2, 2, 12, 12);
            p.setPen(QPen(Qt::black, 1.5));
            p.drawLine(8, 8, 8, 4);
            p.drawLine(8, 8, 11, 8);
        });
    if (image == 2)
        return Painted([](QPainter &p) {
            p.setPen(QPen(QColor(0, 140, 0), 2.5));
            p.drawLine(3, 8, 7, 12);
            p.drawLine(7, 12, 13, 3);
        });
    if (image == 3)  // failed: a red cross
        return Painted([](QPainter &p) {
            p.setPen(QPen(QColor(200, 0, 0), 2.5));
            p.drawLine(3, 3, 13, 13);
            p.drawLine(13, 3, 3, 13);
        });
    return {};
}

QIcon DailyNewsPanel::HeadlineIcon() {
    return Painted([](QPainter &p) {
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 14);
        p.setPen(QColor(0, 0, 160));
        // Draws three blue text lines at y = 4, 7 and 10 inside the page outline, because 13
        // already exceeds the limit of 12.
        for (int y = 4; y <= 12; y += 3) p.drawLine(4, y, 11, y);
    });
}

DailyNewsPanel::DailyNewsPanel(QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    date_ = new QLabel(this);
    date_->setObjectName("PNL_CNN_DATE");
    date_->setAutoFillBackground(true);
    date_->setStyleSheet("QLabel { background: #00005a; color: white; font-weight: bold; padding: 3px; }");
    outer->addWidget(date_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter_, 1);

    // Left: the flags, the tree, the update buttons.
    auto *left = new QWidget(splitter_);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    auto *flags = new QHBoxLayout;
    // The group is exclusive, so checking one flag unchecks the others. Its button ids 0..4 are
    // the same indices as groups_, in the order of names, tips and icons.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const char *names[5] = {"BT_DNC_US", "BT_DNC_FR", "BT_DNC_DE", "BT_DNC_ES", "BT_DNC_NL"};
    // The accented tips are written as UTF-8 byte escapes and read with QString::fromUtf8 below.
    const char *tips[5] = {"English", "Fran\xC3\xA7" "ais", "Deutsch", "Espa\xC3\xB1ol", "Nederlands"};
    const QIcon icons[5] = {
        Flag({QColor(178, 34, 52), Qt::white, QColor(178, 34, 52), Qt::white, QColor(60, 59, 110)}, false),
        Flag({QColor(0, 35, 149), Qt::white, QColor(237, 41, 57)}, true),
        Flag({Qt::black, QColor(221, 0, 0), QColor(255, 206, 0)}, false),
        Flag({QColor(170, 21, 27), QColor(241, 191, 0), QColor(170, 21, 27)}, false),
        Flag({QColor(174, 28, 40), Qt::white, QColor(33, 70, 139)}, false)};
    for (int g = 0; g < 5; ++g) {
        auto *b = new QToolButton(left);
        b->setObjectName(names[g]);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(icons[g]);
        b->setIconSize(QSize(24, 16));
        b->setToolTip(QString::fromUtf8(tips[g]));
        group->addButton(b, g);
        groups_[size_t(g)] = b;
    }
    // Left to right as on the tab: French, English, German, Spanish, Dutch.
    for (int g : {1, 0, 2, 3, 4}) flags->addWidget(groups_[size_t(g)]);
    flags->addStretch(1);
    // Group 0 (BT_DNC_US) starts checked, whatever order the buttons are shown in.
    groups_[0]->setChecked(true);
    leftLayout->addLayout(flags);

    tree_ = new QTreeWidget(left);
    tree_->setObjectName("TV");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double-clicking a tree item neither expands nor collapses it.
    tree_->setExpandsOnDoubleClick(false);
    leftLayout->addWidget(tree_, 1);
    upOne_ = new QPushButton(left);
    upOne_->setObjectName("BT_DNC_UPONE");
    upOne_->setEnabled(false);
    upAll_ = new QPushButton(left);
    upAll_->setObjectName("BT_DNC_UPALL");
    leftLayout->addWidget(upOne_);
    leftLayout->addWidget(upAll_);

    // Right: the headlines, the favorites button, the source label.
    auto *right = new QWidget(splitter_);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    list_ = new QTreeWidget(right);
    list_->setObjectName("LV_CNN");
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    // The header labels are set even though the header is hidden. Only the icon and Information
    // columns are visible; the URL, source and tag columns are hidden below.
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({"", "Information", "URL", "Source", ""});
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setUniformRowHeights(true);
    // Because the last section is not stretched, Information keeps its fixed 600-pixel width
    // instead of filling the view.
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(ColIcon, 18);
    list_->setColumnWidth(ColInformation, 600);
    for (int c : {ColUrl, ColSource, ColTag}) list_->setColumnHidden(c, true);
    // A right-click only emits customContextMenuRequested; this constructor does not open popup_
    // itself.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    rightLayout->addWidget(list_, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 4, 0);
    fav_ = new QPushButton(right);
    fav_->setObjectName("BT_DNC_FAV");
    // The button and the popup's add action get the same key, $MNU_DNC_FAV.
    Keyed(fav_, "$MNU_DNC_FAV");
    fav_->setEnabled(false);
    bottom->addWidget(fav_);
    bottom->addStretch(1);
    source_ = new QLabel(right);
    source_->setObjectName("LBL_DNC");
    QFont underlined = source_->font();
    underlined.setUnderline(true);
    source_->setFont(underlined);
    QPalette blue = source_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 139));
    source_->setPalette(blue);
    source_->setCursor(Qt::PointingHandCursor);
    source_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // Plain text format shows a source name literally, even if it contains markup.
    source_->setTextFormat(Qt::PlainText);
    // This widget filters the label's events, so that a mouse release becomes sourceClicked.
    source_->installEventFilter(this);
    bottom->addWidget(source_);
    rightLayout->addLayout(bottom);

    splitter_->addWidget(left);
    splitter_->addWidget(right);
    // Only the right pane grows when the splitter widens. It starts with 230 pixels on the left
    // and 600 on the right.
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({230, 600});

    popup_ = new QMenu(this);
    popup_->setObjectName("POP_DNC");
    read_ = KeyedAction(popup_, "$MNU_DNC_READ");
    popup_->addSeparator();
    cut_ = KeyedAction(popup_, "$MNU_WEB_CUT");
    // The separator between cut and add exists but is hidden, so the menu shows three groups:
    // read, then cut with add, then add feed.
    popup_->addSeparator()->setVisible(false);
    add_ = KeyedAction(popup_, "$MNU_DNC_FAV");
    popup_->addSeparator();
    addFeed_ = KeyedAction(popup_, "$MNU_DNC_ADDFEED");
}

bool DailyNewsPanel::eventFilter(QObject *watched, QEvent *event) {
    // A mouse release anywhere on the label counts as a click and is consumed, whichever button
    // was released.
    if (watched == source_ && event->type() == QEvent::MouseButtonRelease) {
        emit sourceClicked();
        return true;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed, so the tree view's own key handling never sees them.
        // Every other key and event goes on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterInHeadlines();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm
