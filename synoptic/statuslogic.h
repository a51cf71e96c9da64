#pragma once
// The boiler window's state picture, the countdown pass of its timed boxes,
// the blinking alarm text and the emergency frame's two places.

#include "link/datamap_runtime.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// Which state picture a state code shows: on a TCP link one of PIC_status
// (0 to 7), on an RS485 link one of PIC_status_ML (0 to 5); nothing without a link.
struct StatePicture {
    bool compact = false; // PIC_status_ML instead of PIC_status
    int index = 0;
};
std::optional<StatePicture> icona_stato(qint16 code, bool tcp_link, bool rs485_link);

// One timed box the countdown pass drives.
struct TimedBoxCall {
    QString box; // the box array
    qint32 en;
    qint16 TL;
    qint16 TP;
};

// What the countdown pass needs of the link.
struct CountdownInputs {
    int tipo_scheda = 0;
    bool tcp_link = false;
    bool rs485_link = false;
    qint32 coils = 0;
    qint32 inputs = 0;
    T_Mdata_realtime mdata;
};

// The boxes the countdown pass drives, in order: the full-size controller's
// from its coils and work and pause times, the compact controller's from its
// auger input; none without a link.
std::vector<TimedBoxCall> countdown_calls(const CountdownInputs& in);

// Acts once per wall-clock second: true when second differs from the one of
// the last pass; either way the second is remembered.
class CountdownGate {
public:
    bool due(int second);
    int secondo_countdown() const { return last_; }

private:
    int last_ = 0;
};

// The alarm text's next colour: while any emergency flag is set it changes
// between red and the normal colour, otherwise it is the normal colour.
QColor lampeggio(const QColor& current, qint32 exception_word, const QColor& normal);

// The emergency frame either stands below the input/output panel or takes its place.
struct EmergencyPlace {
    int top = 0;            // twips
    bool io_full = false;   // Frame_IO(0) shown
    bool io_compact = false; // Frame_IO(1) shown
};
// The place a double click moves the frame to.
EmergencyPlace doppio_click_emergenze(int frame_top, int io_top, int io_height, int tipo_scheda);
// The gap between the input/output panel and the frame below it.
constexpr int kEmergencyGapTwips = 30;
