/*
 * Paints a rounded panel filling the widget, with a small symbol for the device kind in its lower
 * right corner, all sized from the widget so that it scales.
 */
#include "monitor/devicepicture.h"

#include <QPainter>

#include <algorithm>

DevicePicture::DevicePicture(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
}

void DevicePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn one pixel inside the edge so the outline is not cut off.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(214, 218, 224));
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(Qt::NoBrush);
    // A 102 by 62 widget leaves 100 by 60, so side is 60 * 0.35 = 21 and the centre lies 15.75
    // from the right and bottom edges.
    const double side = std::min(r.width(), r.height()) * 0.35;
    const QPointF centre(r.right() - side * 0.75, r.bottom() - side * 0.75);
    switch (kind_) {
    case Kind::Drive: // a motor's fan: a ring and four blades
        p.drawEllipse(centre, side / 2, side / 2);
        for (int a = 0; a < 4; ++a) {
            // Saved and restored for each blade, or the shifts and turns would add up.
            p.save();
            p.translate(centre);
            p.rotate(45 + 90 * a);
            p.drawEllipse(QRectF(0, -side / 10, side / 2.4, side / 5));
            p.restore();
        }
        break;
    case Kind::Meter: // a dial with its needle
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half circle.
        p.drawArc(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), 0, 180 * 16);
        p.drawLine(centre, centre + QPointF(side / 3, -side / 3));
        break;
    case Kind::Module: // a board with its terminal row
    case Kind::Analyser:
        p.drawRect(QRectF(centre.x() - side / 2, centre.y() - side / 3, side, side / 1.5));
        for (int t = 0; t < 4; ++t)
            p.drawEllipse(QPointF(centre.x() - side / 2 + side * (t + 0.5) / 4, centre.y() + side / 5), 1.5, 1.5);
        break;
    }
}
