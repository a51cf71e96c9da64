#pragma once
// The climate module window's pictures, drawn by our own code: the sun of
// the day state, the moon of the night state and the clock of the chrono
// output. A double click on a picture runs its handler.

#include <QWidget>

#include <functional>

class ZentaPicture : public QWidget {
public:
    enum class Kind { Day, Night, Clock };
    explicit ZentaPicture(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    std::function<void()> on_double_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Kind kind_;
};
