#pragma once
// The controller family's emblem, drawn by the program itself: a ring with a
// flame and the family name beside it, light on a dark blue ground.

#include <QRectF>
#include <QWidget>

class QPainter;

// Draws the emblem centred in area (the ground is the caller's).
void paint_emblem(QPainter& p, const QRectF& area);

// The emblem on its dark blue ground, at the size the widget is given.
class EmblemPicture : public QWidget {
public:
    explicit EmblemPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
