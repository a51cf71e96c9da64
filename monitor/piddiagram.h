#pragma once
// The block diagram of one PID loop, drawn by our own code: the "PID" group
// (set point, difference node, PID block), the "Ingresso" group (measurement
// line up to the node), the "AT" group (its block fed by the error and the
// output, a heavy arrow into the PID block), the "Uscita" group (the D/I
// block) and the loop's own output end: two corrected branches for the fans,
// one corrected line into the auger bar for the augers, a plain end for O2.
// Places are in twips of the 8100 x 5385 panel.

#include "monitor/pidtexts.h"

#include <QWidget>

// Where the diagram's boxes lie.
namespace pid_layout {
constexpr int kPanelWidth = 8100;
constexpr int kPanelHeight = 5385;
struct Place {
    int left, top, width, height;
};
constexpr Place kSetpoint{200, 700, 1100, 450};
constexpr Place kNode{1650, 775, 300, 300};
constexpr Place kPidBlock{2350, 450, 1750, 1350};
constexpr Place kMisura{200, 3100, 1100, 450};
constexpr Place kAtBlock{2350, 2750, 1750, 1350};
constexpr Place kDiBlock{4350, 700, 700, 450};
constexpr Place kUpperNode{6150, 325, 300, 300};
constexpr Place kLowerNode{6150, 1425, 300, 300};
constexpr Place kAugerNode{5850, 775, 300, 300};
constexpr Place kAugerBar{6900, 250, 150, 1650};
// The measurement line, where the not-connected cross sits.
constexpr Place kCross{600, 2300, 300, 300};
} // namespace pid_layout

class PidDiagram : public QWidget {
public:
    PidDiagram(PidLoop loop, QWidget* parent = nullptr);
    PidLoop loop() const { return loop_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PidLoop loop_;
};

// The loop's not-connected marker: a small red cross.
class NcCross : public QWidget {
public:
    explicit NcCross(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
