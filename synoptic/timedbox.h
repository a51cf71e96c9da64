#pragma once
// The status boxes of the synoptic: a box that follows one value, and a timed
// box that shows "ON", "OFF" or the seconds left of an output's running work
// or pause phase.

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

// What a status box following one value shows: above 0 "On" (modo set) or the
// value followed directly by ch, on the on colour; else "OFF" on the off colour.
struct SpiaLook {
    QString text;
    QColor back;
};
SpiaLook SET_STAT_spia(qint16 v, bool modo, const QString& ch);

// The state a timed box keeps between calls. It lives beside the box's other
// properties, so the layout element string of a layout box stays as it is.
enum class TimedState : int {
    None = 0,       // nothing shown yet
    SteadyOff = 1,  // "OFF"
    SteadyOn = 2,   // "ON"
    CountingOn = 3, // seconds left of the work time, then "ON"
    CountingOff = 4 // seconds left of the pause, then "OFF"
};

struct TimedBox {
    QString text;
    std::optional<QColor> back; // none: as the window left it
    TimedState state = TimedState::None;
};

// One call of the timed box for an output that is on (en non-zero) with TL
// seconds of work and TP of pause left. The controller's time is taken once,
// at the switch; later calls count the shown number down by one and end on
// "ON" or "OFF". A start below 0 shows "ON" or "OFF" at once.
TimedBox SET_STAT_TL_TP(const TimedBox& box, qint32 en, qint16 TL, qint16 TP);

// The number a box text begins with ("12 sec" gives 12), 0 when none.
int timed_box_number(const QString& text);
