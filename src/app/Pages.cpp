/*
 * Implements the page widgets: a label that emits clicked on a left release, a label that trims
 * its text to its width with the full text as hint, and the page frame of a fixed-height help
 * strip above a padded body that takes the spare height. DebugPage fills that frame's body with a
 * read-only memo.
 */
#include "app/Pages.h"

#include "toolkit/DisplayText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qm {

QString Shown(const std::string &text) { return DisplayText(text); }

void ClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    // The release must land inside the label, so pressing and then dragging out does not count as
    // a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Width 0 lets layouts squeeze the label; the height stays QLabel's.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect r = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    // The hint holds the full text only when eliding cut it, and is set only when it differs from
    // the current one.
    if (toolTip() != (shown == text() ? QString() : text())) setToolTip(shown == text() ? QString() : text());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, shown);
}

FeaturePage::FeaturePage(PageId id, QWidget *parent) : QWidget(parent), id_(id) {
    setObjectName(QString("TS_") + PageName(id));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    help_ = new QLabel(this);
    help_->setObjectName("PNL_HELP");
    help_->setTextFormat(Qt::PlainText);
    help_->setMinimumHeight(26);
    help_->setContentsMargins(10, 3, 10, 3);
    help_->setStyleSheet("QLabel#PNL_HELP { background: #fbf4d5; color: #4a3f12;"
                         " border-bottom: 1px solid #d9cc92; }");
    // An ignored width keeps a long help line from widening the page.
    help_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(help_);

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(10, 8, 10, 8);
    bodyLayout_->setSpacing(6);
    layout->addWidget(body_, 1);
}

DebugPage::DebugPage(QWidget *parent) : FeaturePage(PageId::Debug, parent) {
    HelpPanel()->setText("DBG");
    memo_ = new QPlainTextEdit(Body());
    memo_->setObjectName("MM_DBG");
    memo_->setReadOnly(true);
    BodyLayout()->addWidget(memo_);
}

}  // namespace qm
