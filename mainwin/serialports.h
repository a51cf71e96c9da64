#pragma once
// The settings file's port map, section "Serial_ports": one line per port
// number that means a device of its own, "3=/dev/ttyUSB0"; numbers without a
// line mean /dev/ttyS(n-1). A ";" starts a comment, on a line of its own or
// after a device. Read at start-up into the serial layer's map; at shut-down
// every line of the section is written back as the user wrote it, in its
// place, whether the program took it or not.

#include "core/textfile.h"

inline const QString kSerialPortsSection = QStringLiteral("Serial_ports");

// Replaces the serial layer's port map with the lines of every section of
// that name; a line whose key is no port number (1 to 32767) or whose device
// is empty is not taken, with a log line, and kept for the writing. Of two
// lines for one port the first counts.
void leggi_porte_seriali(const LineArray& lines);

// Writes the section: the lines of every such section of present (the file
// as it is at the writing, read again so that lines added while the program
// ran stay), or the lines read at start-up where present is none, each as it
// stands; a port the program mapped otherwise since the reading takes the
// place of its first line, and a port it added follows, in number order.
void scrivi_porte_seriali(IniWriter& writer, const LineArray* present = nullptr);
