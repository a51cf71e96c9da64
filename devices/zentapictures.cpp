/*
 * Paints one of three symbols, chosen once at construction, in proportion to the widget's size,
 * and passes a double click to a handler the owner may set.
 */
#include "devices/zentapictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

ZentaPicture::ZentaPicture(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

void ZentaPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side scales every length and pen width, so the symbol stays round in a widget
    // that is not square.
    const qreal side = qMin(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (kind_) {
    case Kind::Day: {
        p.setPen(QPen(QColor(230, 150, 0), side / 20));
        for (int ray = 0; ray < 8; ++ray) {
            const qreal a = ray * M_PI / 4;
            p.drawLine(centre + QPointF(qCos(a), qSin(a)) * side * 0.3, centre + QPointF(qCos(a), qSin(a)) * side * 0.46);
        }
        p.setBrush(QColor(255, 210, 0));
        p.drawEllipse(centre, side * 0.22, side * 0.22);
        break;
    }
    case Kind::Night: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 110));
        p.drawEllipse(centre, side * 0.46, side * 0.46);
        QPainterPath moon;
        moon.addEllipse(centre, side * 0.3, side * 0.3);
        QPainterPath bite;
        // The crescent is the pale disc less this second disc. y grows downwards, so the negative
        // offset moves the bite up.
        bite.addEllipse(centre + QPointF(side * 0.14, -side * 0.1), side * 0.26, side * 0.26);
        p.setBrush(QColor(250, 240, 170));
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case Kind::Clock: {
        p.setPen(QPen(Qt::black, side / 24));
        p.setBrush(Qt::white);
        p.drawEllipse(centre, side * 0.44, side * 0.44);
        for (int hour = 0; hour < 12; ++hour) {
            const qreal a = hour * M_PI / 6;
            p.drawLine(centre + QPointF(qCos(a), qSin(a)) * side * 0.36, centre + QPointF(qCos(a), qSin(a)) * side * 0.42);
        }
        // The hands stand at three o'clock, the longer one pointing up.
        p.drawLine(centre, centre + QPointF(0, -side * 0.3));
        p.drawLine(centre, centre + QPointF(side * 0.2, 0));
        break;
    }
    }
}

void ZentaPicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Calling an empty std::function would throw, and the owner may leave the handler unset, as
    // the clock's does.
    if (on_double_click)
        on_double_click();
    event->accept();
}
