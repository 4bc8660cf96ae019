/*
 * Paints the verification row images as 16 x 16 antialiased pixmaps and hands them to the result
 * lists as icons. VerifyIcon paints an image the first time it is asked for and keeps it in a
 * static five-slot cache, so later calls reuse the same icon. InstallVerifyIcons registers a
 * decorator with ResultListModel that turns each row's image index into that icon, or into an
 * empty QVariant when the index has no icon.
 */
#include "app/VerifyIcons.h"

#include "engines/web/UrlChecker.h"
#include "search/ResultListModel.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace qm {

namespace {

// Each case draws on a transparent pixmap, so an index without a case comes back fully transparent
// rather than null. The .5 coordinates put 1-pixel outlines on pixel centres so the antialiased
// edges stay sharp.
QPixmap PaintIcon(int image) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case kVerifyAnswered: {  // a yellow flash
        QPainterPath bolt;
        bolt.moveTo(9.5, 0.5);
        bolt.lineTo(2.5, 9.0);
        bolt.lineTo(7.5, 9.0);
        bolt.lineTo(5.5, 15.5);
        bolt.lineTo(13.5, 6.0);
        bolt.lineTo(8.5, 6.0);
        bolt.closeSubpath();
        p.setPen(QPen(QColor(150, 110, 0), 1));
        p.setBrush(QColor(255, 214, 0));
        p.drawPath(bolt);
        break;
    }
    case kVerifyPage: {  // a page with a blue tick
        QPainterPath page;
        page.moveTo(2.5, 0.5);
        page.lineTo(10.0, 0.5);
        page.lineTo(13.5, 4.0);
        page.lineTo(13.5, 15.5);
        page.lineTo(2.5, 15.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(QPen(QColor(20, 70, 200), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7.0, 11.5), QPointF(12.0, 4.5)}));
        break;
    }
    case kVerifyFailed: {  // a red cross
        p.setPen(QPen(QColor(210, 20, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    }
    case kVerifyServerError: {  // a blue circular arrow
        p.setPen(QPen(QColor(20, 80, 210), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 100 degrees and sweeps 290
        // degrees counter-clockwise, ending at 30 degrees. That leaves the 70-degree gap near the
        // top for the arrow head.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
        QPainterPath head;  // the arrow head at the arc's open end (top)
        head.moveTo(6.0, 0.5);
        head.lineTo(10.5, 3.0);
        head.lineTo(6.0, 5.8);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 80, 210));
        p.drawPath(head);
        break;
    }
    case kVerifyChecking: {  // a magnifying glass
        p.setPen(QPen(QColor(110, 70, 30), 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.8, 9.8), QPointF(14.5, 14.5));
        p.setPen(QPen(QColor(60, 60, 60), 1.6));
        p.setBrush(QColor(190, 225, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
        break;
    }
    default:
        break;
    }
    return pm;
}

}  // namespace

QIcon VerifyIcon(int image) {
    // Static and filled on demand, so each icon is painted at most once per process. Indexes
    // outside 0..4 get a null icon and are never painted.
    static std::array<QIcon, 5> icons;
    if (image < 0 || image >= int(icons.size())) return {};
    if (icons[size_t(image)].isNull()) icons[size_t(image)] = QIcon(PaintIcon(image));
    return icons[size_t(image)];
}

void InstallVerifyIcons() {
    // A null icon becomes an empty QVariant, so rows whose index is out of range show no
    // decoration at all.
    ResultListModel::SetImageDecorator([](int image) -> QVariant {
        QIcon icon = VerifyIcon(image);
        if (icon.isNull()) return {};
        return icon;
    });
}

}  // namespace qm
