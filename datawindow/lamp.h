#pragma once
// A lamp: a filled circle in one colour, drawn by our own code (the round
// Shape control of the windows). Tests read the colour back.

#include <QColor>
#include <QWidget>

class Lamp : public QWidget {
public:
    explicit Lamp(QWidget* parent = nullptr, const QColor& colour = Qt::gray);

    void set_colour(const QColor& colour);
    QColor colour() const { return colour_; }
    // The colour of the outline around the fill.
    void set_border_colour(const QColor& colour);
    QColor border_colour() const { return border_; }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    QColor border_ = Qt::black;
};
