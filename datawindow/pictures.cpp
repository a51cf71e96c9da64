#include "datawindow/pictures.h"

#include <QPainter>

namespace {

QPixmap blank(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QPixmap file_source_icon(int side)
{
    QPixmap pix = blank(side, side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = side * 0.15;
    const qreal fold = side * 0.25;
    QPolygonF sheet;
    sheet << QPointF(m, m) << QPointF(side - m - fold, m) << QPointF(side - m, m + fold) << QPointF(side - m, side - m)
          << QPointF(m, side - m);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    for (int i = 1; i <= 3; ++i) {
        const qreal y = m + fold + i * (side - 2 * m - fold) / 4.5;
        p.drawLine(QPointF(m * 2, y), QPointF(side - m * 2, y));
    }
    return pix;
}

QPixmap controller_source_icon(int side)
{
    QPixmap pix = blank(side, side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = side * 0.12;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(m, m, side - 2 * m, side - 2 * m), 2, 2);
    p.setBrush(QColor(120, 220, 120));
    p.drawRect(QRectF(side * 0.25, side * 0.25, side * 0.5, side * 0.3));
    p.setBrush(QColor(230, 60, 40));
    p.drawEllipse(QPointF(side * 0.35, side * 0.72), side * 0.07, side * 0.07);
    p.setBrush(QColor(60, 200, 60));
    p.drawEllipse(QPointF(side * 0.65, side * 0.72), side * 0.07, side * 0.07);
    return pix;
}

QPixmap controller_picture(int width, int height)
{
    QPixmap pix = blank(width, height);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(width * 0.08, height * 0.05, width * 0.84, height * 0.9);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(215, 215, 220));
    p.drawRoundedRect(body, 6, 6);
    const QRectF screen(body.left() + body.width() * 0.12, body.top() + body.height() * 0.1, body.width() * 0.76,
                        body.height() * 0.3);
    p.setBrush(QColor(40, 70, 40));
    p.drawRect(screen);
    p.setPen(QColor(140, 240, 140));
    QFont f = p.font();
    f.setPixelSize(qMax(6, static_cast<int>(screen.height() * 0.35)));
    p.setFont(f);
    p.drawText(screen, Qt::AlignCenter, QStringLiteral("VORMEX"));
    p.setPen(QPen(Qt::black, 1));
    const qreal key = body.width() * 0.16;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(row == 0 && col == 0 ? QColor(60, 180, 60) : QColor(90, 90, 100));
            p.drawRoundedRect(QRectF(body.left() + body.width() * 0.14 + col * key * 1.6,
                                     body.top() + body.height() * (0.52 + row * 0.2), key, key * 0.8),
                              2, 2);
        }
    return pix;
}
