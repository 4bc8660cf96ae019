/*
 * Draws the page-choosing side bar as a list over a vertical gradient, with a delegate that paints
 * separators as thin lines and entries as rounded highlights. The delegate reads the bar's text
 * colour through a pointer and asks the bar for its row padding, so colour changes and resizes
 * take effect on the next paint or layout. Rows come from SideBarEntries in order; separators
 * carry a custom data role, cannot be selected and are ignored by every position-based method.
 */
#include "app/SideBar.h"

#include "app/Pages.h"
#include "app/ShellModel.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <QStyledItemDelegate>

namespace qm {

namespace {

// Item data role that marks separator rows; the delegate, the click handler and the position
// methods all test it.
constexpr int kSeparatorRole = Qt::UserRole + 1;

class SideBarDelegate : public QStyledItemDelegate {
public:
    // Holds a pointer to the bar's text_ member rather than a copy, so SetColors changes the
    // delegate's colour without replacing the delegate.
    SideBarDelegate(SideBar *bar, const QColor *text) : QStyledItemDelegate(bar), bar_(bar), text_(text) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Separator rows are 6 pixels tall once the bar has squeezed its padding below 14, and 12
        // otherwise. Entry rows are as wide as their text plus 28 and as tall as the font plus the
        // current padding.
        if (index.data(kSeparatorRole).toBool()) return {option.rect.width(), bar_->RowPadding() < 14 ? 6 : 12};
        QFontMetrics fm(option.font);
        return {fm.horizontalAdvance(index.data().toString()) + 28, fm.height() + bar_->RowPadding()};
    }

    // Separators get a single line at 110 alpha, inset 12 pixels. A hovered entry gets a white
    // fill at alpha 30 and a selected one at alpha 70, plus a 3-pixel accent bar in the text
    // colour and bold text.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QRect r = option.rect;
        if (index.data(kSeparatorRole).toBool()) {
            QColor line = *text_;
            line.setAlpha(110);
            p->setPen(QPen(line, 1));
            int y = r.center().y();
            p->drawLine(r.left() + 12, y, r.right() - 12, y);
            p->restore();
            return;
        }
        bool selected = option.state & QStyle::State_Selected;
        bool hover = option.state & QStyle::State_MouseOver;
        if (selected || hover) {
            QColor fill(255, 255, 255, selected ? 70 : 30);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(r.adjusted(4, 2, -4, -2), 5, 5);
        }
        if (selected) {
            p->setBrush(*text_);
            p->drawRoundedRect(QRect(r.left() + 4, r.top() + 6, 3, r.height() - 12), 1, 1);
        }
        QFont f = option.font;
        f.setBold(selected);
        p->setFont(f);
        p->setPen(*text_);
        p->drawText(r.adjusted(16, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        p->restore();
    }

private:
    SideBar *bar_;
    const QColor *text_;
};

}  // namespace

// begin_ and end_ are the top and bottom gradient colours painted by paintEvent; text_ is shared
// with the delegate.
SideBar::SideBar(QWidget *parent)
    : QListWidget(parent), begin_(9, 74, 130), end_(150, 202, 241), text_(Qt::white) {
    setObjectName("LVB_SIDEBAR");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new SideBarDelegate(this, &text_));
    // With auto-fill off, the viewport does not paint over the gradient that paintEvent draws.
    viewport()->setAutoFillBackground(false);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() + 1);
    setFont(f);

    for (const auto &e : SideBarEntries()) {
        auto *item = new QListWidgetItem(QString::fromUtf8(e.caption), this);
        if (e.IsSeparator()) {
            item->setData(kSeparatorRole, true);
            // No flags means a separator cannot be selected or focused; the click handler also
            // skips separators, since itemClicked can still fire for them.
            item->setFlags(Qt::NoItemFlags);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    auto chosen = [this](QListWidgetItem *item) {
        if (!item || item->data(kSeparatorRole).toBool()) return;
        emit entryChosen(row(item));
    };
    connect(this, &QListWidget::itemClicked, this, chosen);
    connect(this, &QListWidget::itemActivated, this, chosen);
}

void SideBar::SetColors(QColor begin, QColor end, QColor text) {
    begin_ = begin;
    end_ = end;
    text_ = text;
    viewport()->update();
}

// Out-of-range positions and separators clear both the selection and the current row, which is how
// -1 removes the highlight. setCurrentRow does not emit itemClicked or itemActivated, so
// entryChosen is not sent.
void SideBar::Highlight(int position) {
    if (position < 0 || position >= count() || item(position)->data(kSeparatorRole).toBool()) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::Clear);
        return;
    }
    setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
}

void SideBar::SetCaption(int position, const QString &caption) {
    if (position < 0 || position >= count() || item(position)->data(kSeparatorRole).toBool()) return;
    item(position)->setText(caption);
}

// With the full 14-pixel padding 13 entries and 3 separators need 13*(fh+14)+36 pixels; for fh=16
// that is 426. At a height of 300 the padding becomes (300-18-4)/13-16 = 5, always kept between 2
// and 14.
int SideBar::RowPadding() const {
    int entries = 0, separators = 0;
    for (int i = 0; i < count(); ++i) (item(i)->data(kSeparatorRole).toBool() ? separators : entries)++;
    if (entries == 0) return 14;
    const int fh = QFontMetrics(font()).height();
    const int roomy = entries * (fh + 14) + separators * 12;
    const int room = height();  // the bar's own height: the viewport shrinks with a scroll bar
    if (room >= roomy) return 14;
    return std::clamp((room - separators * 6 - 4) / entries - fh, 2, 14);
}

void SideBar::resizeEvent(QResizeEvent *event) {
    QListWidget::resizeEvent(event);
    // doItemsLayout asks the delegate for new size hints, so the padding follows the new height
    // right away.
    doItemsLayout();  // the rows' height follows the bar's
}

int SideBar::PreferredWidth() const {
    QFontMetrics fm(font());
    int w = 0;
    for (int i = 0; i < count(); ++i) w = std::max(w, fm.horizontalAdvance(item(i)->text()));
    // Adds 44 pixels to the longest caption to make room for the text inset and the scroll bar
    // area.
    return w + 44;
}

void SideBar::paintEvent(QPaintEvent *event) {
    {
        // The painter is scoped to end before the list paints, because a paint device accepts only
        // one active QPainter at a time.
        QPainter p(viewport());
        QLinearGradient g(0, 0, 0, viewport()->height());
        g.setColorAt(0, begin_);
        g.setColorAt(1, end_);
        p.fillRect(viewport()->rect(), g);
    }
    QListWidget::paintEvent(event);
}

}  // namespace qm
