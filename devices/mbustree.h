#pragma once
// The meter trees of the two M-Bus windows as plain node lists: the meters
// this program has read on its own M-Bus line, and the controller's table of
// the meters it reads itself. Each node has its key, its text, its parent's
// key (empty for a root) and its image name ("FOUND", or empty). The windows
// put the list into their tree views; tests compare the lists.

#include "devices/mbusmeter.h"
#include "link/datamap_arrays.h"

#include <QString>

#include <vector>

inline const QString kMBusImageFound = QStringLiteral("FOUND");
inline const QString kMBusImageInfo = QStringLiteral("INFO");

struct MBusTreeNode {
    QString key;
    QString text;
    QString parent;
    QString image;
    bool operator==(const MBusTreeNode&) const = default;
};

using MBusTree = std::vector<MBusTreeNode>;

// A 32-bit number in upper-case hexadecimal without leading zeros, a
// negative one as its 8-digit two's complement.
QString mbus_hex(qint64 value);

// The regional short date with the whole year; empty for the zero date.
QString mbus_date_text(const QDate& date);

// One root per primary address 0 to 254 whose reading holds a model, in
// address order, each with its seven readings.
MBusTree mbus_meter_tree(const std::array<T_MBus_meter, kMBusAddresses>& meters);

// One root per controller table entry 0 to 39, whatever its model, each with
// its sixteen readings.
MBusTree meterbus_device_tree(const std::array<T_Meterbus_device, kMeterbusLast + 1>& table);
