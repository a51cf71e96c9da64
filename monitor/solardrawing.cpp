/*
 * Paints the solar plant behind the boxes and lamps of the solar window, from the places in
 * solar_layout turned into pixels. paintEvent works from back to front: the pipes come before the
 * bodies they run into, which then cover their ends. The helpers pipe, thermometer and pump
 * restore the painter they change, while caption writes with the pen in force, so a pen set in
 * paintEvent carries on to the captions after it.
 */
#include "monitor/solardrawing.h"

#include "datawindow/twips.h"

#include <QPainter>

using namespace solar_layout;

namespace {

QRectF px(const Place& p)
{
    // The double divisor keeps fractions of a pixel.
    const double k = kTwipsPerPixel;
    return {p.left / k, p.top / k, p.width / k, p.height / k};
}

void pipe(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A polyline is left open and unfilled, whatever brush is set.
    p.drawPolyline(std::data(points), static_cast<int>(points.size()));
    p.restore();
}

void thermometer(QPainter& p, QPointF at)
{
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The point is the bulb's centre; the stem rises 16 pixels from it and is drawn first, so that
    // the bulb covers its lower end.
    p.drawRoundedRect(QRectF(at.x() - 3, at.y() - 16, 6, 16), 3, 3);
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(at, 5, 5);
    p.restore();
}

void pump(QPainter& p, const Place& place)
{
    const QRectF r = px(place);
    p.save();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(r);
    p.restore();
}

void caption(QPainter& p, const QRectF& r, const QString& text, Qt::Alignment a = Qt::AlignCenter)
{
    // The caller has to set a pen colour that stands out from the ground beforehand.
    p.drawText(r, a, text);
}

} // namespace

SolarDrawing::SolarDrawing(QWidget* parent) : QWidget(parent) {}

void SolarDrawing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(245, 248, 255));

    const QColor hot(210, 40, 40);
    const QColor cold(40, 90, 210);
    const QRectF collector = px(kCollector);
    const QRectF tank = px(kTank);
    const QRectF boiler = px(kBoiler);
    const QRectF solar_pump = px(kSolarPump);

    // Collector flow: from its top right into the tank's upper coil; return
    // from the tank's lower coil through the solar pump to the collector's bottom.
    const qreal flow_x = collector.right() - 12;
    // Neighbouring points share an x or a y, which keeps each leg upright or level. The last point
    // lies 10 pixels inside the tank, and the tank painted later hides that end.
    pipe(p, {QPointF(flow_x, collector.top()), QPointF(flow_x, collector.top() - 12),
             QPointF(tank.left() - 30, collector.top() - 12), QPointF(tank.left() - 30, tank.top() + tank.height() * 0.55),
             QPointF(tank.left() + 10, tank.top() + tank.height() * 0.55)},
         hot);
    // The run passes through the pump's centre, where the circle drawn near the end covers it.
    pipe(p, {QPointF(tank.left() + 10, tank.bottom() - 20), QPointF(tank.left() - 50, tank.bottom() - 20),
             QPointF(tank.left() - 50, solar_pump.center().y()), solar_pump.center(),
             QPointF(collector.left() + 12, solar_pump.center().y()), QPointF(collector.left() + 12, collector.bottom())},
         cold);
    thermometer(p, QPointF(flow_x + 14, collector.top() - 4));
    thermometer(p, QPointF(collector.left() + 26, collector.bottom() + 40));

    // The collector: a tilted panel of tubes.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(40, 60, 110));
    p.drawRect(collector);
    p.setPen(QPen(QColor(150, 170, 220), 1));
    // Nine lines part the panel into ten: at a width of 100 pixels they would stand 10, 20 and so
    // on to 90 from the left edge, 3 pixels short of top and bottom.
    for (int i = 1; i < 10; ++i) {
        const qreal x = collector.left() + collector.width() * i / 10;
        p.drawLine(QPointF(x, collector.top() + 3), QPointF(x, collector.bottom() - 3));
    }
    p.setPen(Qt::black);
    caption(p, QRectF(collector.left(), collector.bottom() + 2, collector.width(), 16), QStringLiteral("Collettore solare"));

    // The boiler and its pump into the tank's top.
    pipe(p, {QPointF(boiler.left(), boiler.top() + 20), QPointF(tank.right(), boiler.top() + 20)}, hot);
    // The last leg is upright only while the pump and the boiler have the same centre x in the
    // layout.
    pipe(p, {QPointF(tank.right(), tank.bottom() - 60), QPointF(px(kBoilerPump).center().x(), tank.bottom() - 60),
             px(kBoilerPump).center(), QPointF(boiler.center().x(), boiler.bottom())},
         cold);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(boiler, 6, 6);
    p.setBrush(QColor(255, 140, 0));
    p.drawRect(QRectF(boiler.left() + 15, boiler.bottom() - 40, boiler.width() - 30, 24));
    caption(p, boiler.adjusted(0, 10, 0, 0), QStringLiteral("Caldaia"), Qt::AlignHCenter | Qt::AlignTop);

    // Hot and cold water connections of the tank.
    pipe(p, {QPointF(tank.center().x(), tank.top()), QPointF(tank.center().x(), tank.top() - 30),
             QPointF(tank.center().x() + 40, tank.top() - 30)},
         hot);
    pipe(p, {QPointF(tank.center().x(), tank.bottom()), QPointF(tank.center().x(), tank.bottom() + 24),
             QPointF(tank.center().x() + 40, tank.bottom() + 24)},
         cold);
    p.setPen(Qt::black);
    caption(p, QRectF(tank.center().x() + 42, tank.top() - 40, 110, 18), QStringLiteral("Acqua calda"),
            Qt::AlignLeft | Qt::AlignVCenter);
    caption(p, QRectF(tank.center().x() + 42, tank.bottom() + 14, 110, 18), QStringLiteral("Acqua fredda"),
            Qt::AlignLeft | Qt::AlignVCenter);

    // The tank.
    QLinearGradient shade(tank.topLeft(), tank.bottomLeft());
    shade.setColorAt(0, QColor(255, 200, 200));
    shade.setColorAt(1, QColor(200, 215, 255));
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(shade);
    p.drawRoundedRect(tank, 20, 20);
    caption(p, QRectF(tank.left(), tank.bottom() - 40, tank.width(), 18), QStringLiteral("Accumulo"));

    // The controller with its sensor lines to the collector and the tank.
    const QRectF controller = px(kController);
    p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    p.drawLine(QPointF(controller.center().x(), controller.top()),
               QPointF(controller.center().x(), collector.bottom() + 20));
    p.drawLine(QPointF(controller.right(), controller.top() + 10), QPointF(px(kTBoiler).left(), controller.top() + 10));
    p.drawLine(QPointF(px(kTBoiler).left(), controller.top() + 10), px(kTBoiler).bottomLeft());
    // From the middle of the box's right edge, level, to 12 pixels inside the tank. That end is
    // visible because the tank has been painted before.
    p.drawLine(px(kTBoiler).center() + QPointF(px(kTBoiler).width() / 2, 0), QPointF(tank.left() + 12, px(kTBoiler).center().y()));
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(controller, 5, 5);
    p.setPen(Qt::white);
    caption(p, controller.adjusted(0, 2, 0, 0), QStringLiteral("Centralina"), Qt::AlignHCenter | Qt::AlignTop);

    pump(p, kSolarPump);
    pump(p, kBoilerPump);
    // The pen is still the white one of the controller's caption, since pump restores it; without
    // black here the pump names would be white on the light ground.
    p.setPen(Qt::black);
    caption(p, QRectF(solar_pump.right() + 4, solar_pump.top(), 120, 18), QStringLiteral("Pompa solare"),
            Qt::AlignLeft | Qt::AlignVCenter);
    // The field starts 125 pixels left of the pump and is 120 wide, so the right-aligned text ends
    // 5 pixels before the circle.
    caption(p, QRectF(px(kBoilerPump).left() - 125, px(kBoilerPump).top(), 120, 18), QStringLiteral("Pompa caldaia"),
            Qt::AlignRight | Qt::AlignVCenter);
}
