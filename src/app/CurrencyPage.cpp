/*
 * Builds the currency page's panel and connects its controls to a CurrencyConverter in both
 * directions. User edits go to the converter's setters, and the converter's signals write its
 * result, selection, busy state and note back into the widgets. Wherever the page writes converter
 * state into the lists or the amount box, it blocks their signals, so the write does not come back
 * as a new edit. The panel is in no layout of the page: Centre sizes and places it by hand on
 * every resize. Enter in the amount box is caught by this page's event filter.
 */
#include "app/Keyed.h"

#include <algorithm>
#include "app/CurrencyPage.h"

#include "settings/KeyValue.h"
#include "toolkit/DisplayText.h"
#include "tools/Currency.h"
#include "tools/CurrencyConverter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace qm {

// conv_ is a reference used by every connected lambda, so the converter must outlive this page.
CurrencyPage::CurrencyPage(CurrencyConverter &converter, QWidget *parent) : QWidget(parent), conv_(converter) {
    setObjectName("TS_CONV_MONEY_BODY");
    panel_ = new QWidget(this);
    panel_->setObjectName("PNL_DOL");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    panel_->setStyleSheet("QWidget#PNL_DOL { background: #f4f7fb; border: 1px solid #b7c4d6; border-radius: 6px; }");
    auto *grid = new QGridLayout(panel_);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    fromLabel_ = new QLabel(panel_);
    Keyed(fromLabel_, "$LANG_FROM");
    fromLabel_->setObjectName("LBL_DOL_FROM");
    toLabel_ = new QLabel(panel_);
    Keyed(toLabel_, "$LANG_TO");
    toLabel_->setObjectName("LBL_DOL_TO");
    amountLabel_ = new QLabel(panel_);
    Keyed(amountLabel_, "$LANG_AMOUNT");
    amountLabel_->setObjectName("LBL_DOL_QTY");
    // Both lists hold CurrencyTable's entries in table order, so a combo index is the table index
    // passed to SetFrom and SetTo and read back from From and To.
    auto list = [this](const char *name) {
        auto *box = new QComboBox(panel_);
        box->setObjectName(name);
        box->setEditable(false);
        box->setMaxVisibleItems(25);
        box->setMinimumWidth(120);
        for (const auto &c : CurrencyTable()) box->addItem(DisplayText(c.name));
        return box;
    };
    from_ = list("CB_DOL_1");
    to_ = list("CB_DOL_2");
    flip_ = new QToolButton(panel_);
    flip_->setObjectName("BT_DOL_FLIP");
    flip_->setText(QString::fromUtf8("\u21c4"));
    KeyedHint(flip_, "$HINT_DOL_FLIP");
    amount_ = new QLineEdit(panel_);
    amount_->setObjectName("ED_DOL");
    // Routes the amount box's key events through eventFilter below, where Enter starts a
    // conversion.
    amount_->installEventFilter(this);
    convert_ = new QPushButton(panel_);
    Keyed(convert_, "$LANG_DOL_START");
    convert_->setObjectName("BT_DOL");
    result_ = new QLabel(panel_);
    result_->setObjectName("PNL_DOL_TXT");
    KeyedHint(result_, "$PNL_DOL_TXT");
    result_->setAlignment(Qt::AlignCenter);
    result_->setTextFormat(Qt::PlainText);
    QFont big = result_->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    result_->setFont(big);
    result_->setMinimumHeight(56);
    result_->setStyleSheet("QLabel#PNL_DOL_TXT { background: white; color: #1d4f91; border: 1px solid #b7c4d6; }");
    info_ = new QLabel(panel_);
    Keyed(info_, "$LBL_DOL_INFO");
    info_->setObjectName("LBL_DOL_INFO");
    info_->setCursor(Qt::PointingHandCursor);
    info_->setAlignment(Qt::AlignCenter);

    grid->addWidget(fromLabel_, 0, 0);
    grid->addWidget(toLabel_, 0, 2);
    grid->addWidget(from_, 1, 0);
    grid->addWidget(flip_, 1, 1);
    grid->addWidget(to_, 1, 2);
    grid->addWidget(amountLabel_, 2, 0);
    grid->addWidget(amount_, 3, 0);
    grid->addWidget(convert_, 3, 2);
    grid->addWidget(result_, 4, 0, 1, 3);
    grid->addWidget(info_, 5, 0, 1, 3);
    panel_->adjustSize();

    connect(from_, &QComboBox::currentIndexChanged, this, [this](int i) { conv_.SetFrom(i); });
    connect(to_, &QComboBox::currentIndexChanged, this, [this](int i) { conv_.SetTo(i); });
    // Every edit updates the converter's amount; a conversion starts only from the button or
    // Enter.
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString &t) { conv_.SetAmount(TypedText(t)); });
    connect(convert_, &QPushButton::clicked, this, [this] { conv_.Start(); });
    connect(flip_, &QToolButton::clicked, this, [this] { conv_.Flip(); });
    connect(&conv_, &CurrencyConverter::shownChanged, this,
            [this] { result_->setText(DisplayText(conv_.Shown())); });
    // Fires when the converter changes the pair itself, as Flip does; the blockers stop the new
    // indexes from calling SetFrom or SetTo again.
    connect(&conv_, &CurrencyConverter::selectionChanged, this, [this] {
        const QSignalBlocker a(from_), b(to_);
        from_->setCurrentIndex(conv_.From());
        to_->setCurrentIndex(conv_.To());
    });
    // While a conversion runs the button is off; Enter is checked against Busy separately in
    // eventFilter.
    connect(&conv_, &CurrencyConverter::busyChanged, this, [this](bool busy) { convert_->setEnabled(!busy); });
    // The reference rate's date, or why there is no rate, in the credit label's place.
    connect(&conv_, &CurrencyConverter::noteChanged, this, [this] {
        // An empty note leaves the label's current keyed text in place.
        if (!conv_.Note().empty()) info_->setText(DisplayText(conv_.Note()));
    });
    // Shows the converter's state as the page is created, before any of its signals fire.
    ShowConverter();
}

void CurrencyPage::ShowConverter() {
    // amount_ is blocked too, so setting its text does not call SetAmount with the same value.
    const QSignalBlocker a(from_), b(to_), c(amount_);
    from_->setCurrentIndex(conv_.From());
    to_->setCurrentIndex(conv_.To());
    amount_->setText(DisplayText(conv_.Amount()));
    result_->setText(DisplayText(conv_.Shown()));
    convert_->setEnabled(!conv_.Busy());
}

bool CurrencyPage::eventFilter(QObject *watched, QEvent *event) {
    // ED_DOLKeyUp: Enter converts unless a conversion runs.
    if (watched == amount_ && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeated releases are ignored, so holding Enter starts at most once; Enter is
        // consumed even when a conversion is already running.
        if (!key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!conv_.Busy()) conv_.Start();
            return true;
        }
    }
    // Every other event and watched object gets the default handling.
    return QWidget::eventFilter(watched, event);
}

void CurrencyPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, so width() and height() already hold the new size.
    Centre();
}

void CurrencyPage::Centre() {
    // Its natural size, never more than the page: a small window narrows the panel.
    panel_->adjustSize();
    // Example: a page of 400x300 and a panel whose natural size is 500x200 gives a panel of
    // 400x200.
    panel_->resize(std::min(panel_->width(), width()), std::min(panel_->height(), height()));
    // That 400x200 panel goes to (0, 50); if the panel cannot shrink below the page, max(0, …)
    // pins it to the top-left corner instead of a negative offset.
    panel_->move(std::max(0, (width() - panel_->width()) >> 1), std::max(0, (height() - panel_->height()) >> 1));
}



}  // namespace qm
