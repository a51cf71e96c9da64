#pragma once
// Colours of the synoptic's lamps and status boxes.

#include <QColor>

// Lamp of an output that is on; back of the safety-relay and star-valve boxes while on.
inline const QColor kLampOn{0x00, 0xC0, 0x00};
// Lamp of an output that is off.
inline const QColor kLampOff{0xFF, 0x00, 0x00};
// Status box that is on; highlighted temperature box.
inline const QColor kBoxOn{0x00, 0xFF, 0x00};
// Status box that is off; temperature box not highlighted.
inline const QColor kBoxOff{0xFF, 0x80, 0x80};
