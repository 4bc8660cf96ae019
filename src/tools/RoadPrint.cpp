/*
 * Lays a road plan out on any paged device with one QPainter, moving a running y down the page and
 * starting a new page when a line would not fit. The PDF variant wraps the same layout in a
 * QPdfWriter and then checks that the written file is not empty.
 */
#include "tools/RoadPrint.h"

#include "toolkit/DisplayText.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace qm {

namespace {
constexpr int kLeft = 100;
constexpr int kTop = 30;
}  // namespace

bool PrintRoadPlan(QPagedPaintDevice &device, const std::array<std::string, 2> &headings,
                   const std::vector<RoadRow> &rows, const QFont &listFont) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const int pageHeight = device.height();  // of the page's paintable part
    int y = kTop;
    // Writes one line with its top at y and returns its text height.
    auto line = [&](const QString &text) {
        const QFontMetrics fm = painter.fontMetrics();
        // A line that is the first on its page (y still at kTop) is always drawn here, so a line
        // taller than the page cannot start new pages without end.
        if (y > kTop && y + fm.height() > pageHeight) {
            device.newPage();
            y = kTop;
        }
        // drawText places text by its baseline, so the ascent is added to put the line's top at y.
        painter.drawText(kLeft, y + fm.ascent(), text);
        return fm.height();
    };
    painter.setFont(QFont("Arial", 14));
    y += line(DisplayText(headings[0])) + 5;
    y += line(DisplayText(headings[1])) + 30;
    painter.setFont(listFont);
    for (const auto &r : rows) {
        const bool empty = r.step.empty() && r.distance.empty();
        y += line(empty ? QString() : DisplayText(r.step + " : " + r.distance)) + 3;
    }
    return painter.end();
}

bool PrintRoadPlanToPdf(const std::string &path, const std::array<std::string, 2> &headings,
                        const std::vector<RoadRow> &rows, const QFont &listFont) {
    {
        QPdfWriter pdf(QString::fromStdString(path));
        pdf.setResolution(96);  // the layout's positions are screen pixels
        if (!PrintRoadPlan(pdf, headings, rows, listFont)) return false;
    }
    // A missing or empty file counts as a failure even when painting reported success.
    return QFileInfo(QString::fromStdString(path)).size() > 0;
}

}  // namespace qm
