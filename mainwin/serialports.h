#pragma once
// The settings file's port map, section "Serial_ports": one line per port
// number that means a device of its own, "3=/dev/ttyUSB0"; numbers without a
// line mean /dev/ttyS(n-1). Read at start-up into the serial layer's map and
// written back at shut-down as it was read.

#include "core/textfile.h"

inline const QString kSerialPortsSection = QStringLiteral("Serial_ports");

// Replaces the serial layer's port map with the section's lines; a line whose
// key is no port number (1 to 32767) or whose device is empty is left out,
// with a log line.
void leggi_porte_seriali(const LineArray& lines);

// Writes the section from the serial layer's port map, in number order.
void scrivi_porte_seriali(IniWriter& writer);
