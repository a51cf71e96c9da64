/*
 * Draws a ring with a flame, a name and a rule as vector shapes, all measured in one unit taken
 * from the target area, so the proportions hold at any size. The widget fills its own ground
 * through its palette, then hands its whole rectangle to the drawing function.
 */
#include "coreui/emblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void paint_emblem(QPainter& p, const QRectF& area)
{
    // The caller's pen, brush, font and render hints come back at the matching restore.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The tighter side decides: 400 by 200 gives min(40, 50) = 40, so the ring's radius is 52.
    const qreal unit = std::min(area.width() / 10.0, area.height() / 4.0);
    const QPointF centre(area.center().x(), area.center().y() - unit * 0.3);

    // A ring with a flame inside it.
    const qreal ring = unit * 1.3;
    const QPointF ring_centre(centre.x() - unit * 3.0, centre.y());
    p.setPen(QPen(QColor(230, 230, 240), unit * 0.14));
    p.setBrush(QColor(0, 40, 110));
    p.drawEllipse(ring_centre, ring, ring);

    QPainterPath flame;
    const qreal fx = ring_centre.x();
    const qreal fy = ring_centre.y();
    flame.moveTo(fx, fy + unit * 0.95);
    flame.cubicTo(fx - unit * 0.95, fy + unit * 0.9, fx - unit * 0.8, fy - unit * 0.2, fx - unit * 0.05,
                  fy - unit * 1.0);
    flame.cubicTo(fx + unit * 0.05, fy - unit * 0.35, fx + unit * 0.75, fy - unit * 0.3, fx + unit * 0.55,
                  fy + unit * 0.45);
    flame.cubicTo(fx + unit * 0.45, fy + unit * 0.85, fx + unit * 0.2, fy + unit * 0.95, fx, fy + unit * 0.95);
    // Gradient points are painter coordinates, not relative to the path, so they must move with
    // the ring's centre.
    QLinearGradient fire(fx, fy - unit, fx, fy + unit);
    fire.setColorAt(0.0, QColor(255, 220, 60));
    fire.setColorAt(1.0, QColor(235, 90, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(fire);
    p.drawPath(flame);

    // The family name and a rule under it.
    QFont name_font(QStringLiteral("Arial"));
    name_font.setBold(true);
    name_font.setPixelSize(static_cast<int>(unit * 1.3));
    p.setFont(name_font);
    p.setPen(QColor(235, 235, 245));
    // Starts 1.2 units left of the centre (-3 + 1.3 + 0.5).
    const QRectF text_area(ring_centre.x() + ring + unit * 0.5, centre.y() - unit, area.width(), unit * 2.0);
    p.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VORMEX"));
    p.setPen(QPen(QColor(235, 90, 20), unit * 0.12));
    p.drawLine(QPointF(text_area.left(), centre.y() + unit * 1.05),
               QPointF(text_area.left() + unit * 5.2, centre.y() + unit * 1.05));
    p.restore();
}

EmblemPicture::EmblemPicture(QWidget* parent) : QWidget(parent)
{
    // Without this, Qt would not paint the Window colour before paintEvent.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 64));
    setPalette(pal);
}

void EmblemPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_emblem(p, rect());
}
