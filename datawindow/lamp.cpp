#include "datawindow/lamp.h"

#include <QPainter>

Lamp::Lamp(QWidget* parent, const QColor& colour)
    : QWidget(parent)
    , colour_(colour)
{
}

void Lamp::set_colour(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void Lamp::set_border_colour(const QColor& colour)
{
    border_ = colour;
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(colour_);
    const int side = qMin(width(), height()) - 2;
    p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}
