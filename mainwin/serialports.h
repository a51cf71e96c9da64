#pragma once
// The settings file's port map, section "Serial_ports": one line per port
// number that means a device of its own, "3=/dev/ttyUSB0"; numbers without a
// line mean /dev/ttyS(n-1). A ";" starts a comment, on a line of its own or
// after a device. Read at start-up into the serial layer's map; at shut-down
// every line of the section is written back as the user wrote it, in its
// place, whether the program took it or not.

#include "core/textfile.h"

inline const QString kSerialPortsSection = QStringLiteral("Serial_ports");

// Replaces the serial layer's port map with the section's lines; a line whose
// key is no port number (1 to 32767) or whose device is empty is not taken,
// with a log line, and kept for the writing.
void leggi_porte_seriali(const LineArray& lines);

// Writes the section: the lines read, as read, then any port the map holds
// that no line read gives, in number order.
void scrivi_porte_seriali(IniWriter& writer);
