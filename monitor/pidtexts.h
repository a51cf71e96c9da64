#pragma once
// What the PID loops window shows, as plain functions of a loop record and
// the real-time data: the status and saturation texts, the not-connected
// marker, the sign colour of the status box, the value boxes and the bars.

#include "link/datamap_runtime.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

enum class PidLoop { Fans, Augers, O2 };

constexpr int kPidBoxes = 14;

// Box 0: "Disable" or "Enable" with CR LF, then the target texts.
QString pid_status_text(qint16 word, PidLoop loop);
// Box 11: the saturation and halt lines, each ended by CR LF.
QString pid_saturation_text(qint16 word);
// The loop's not-connected cross (bit 10).
bool pid_not_connected(qint16 word);
// Box 0's background by the sign of the proportional term.
QColor pid_sign_colour(qint16 proportional);

// The texts of boxes 0 to 13 from a loop record; box 10 is never written
// (nullopt), the O2 loop's box 13 is written though hidden.
std::array<std::optional<QString>, kPidBoxes> pid_box_texts(const T_PID_stato& r, PidLoop loop);

// "-25%": the raw value directly followed by "%".
QString percent_text(qint16 value);

// A progress bar's setting: the value kept inside its range.
struct BarSetting {
    int minimum = 0;
    int maximum = 100;
    int value = 0;
};
// A bar of 0 to 100 showing the field.
BarSetting percent_bar(qint16 field);
// The O2 bar: the field plus 100 on 0 to 200.
BarSetting o2_bar(qint16 field);
