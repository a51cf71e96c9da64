#pragma once
// The data words of controller events as text: the expansion-bus error, the
// run values and state of the seven drives on the controller's expansion bus,
// and the state of the last TCP connection.

#include <QString>
#include <QtGlobal>

#include <functional>

// A range of device-type codes, first and last included; empty by default.
struct DeviceTypeRange {
    int first = 0;
    int last = -1;
    bool contains(int type) const { return type >= first && type <= last; }
};

// The device-type codes of the drive families under the connected protocol.
struct DriveFamilyRanges {
    DeviceTypeRange delta;         // Delta VFD drives
    DeviceTypeRange atv12;         // Altivar ATV12
    DeviceTypeRange atv212;        // Altivar ATV212
    DeviceTypeRange atv61;         // Altivar ATV61
    DeviceTypeRange atv320_atv630; // Altivar ATV320 and ATV630
    DeviceTypeRange powerflex40;   // PowerFlex 40 (22B)
    DeviceTypeRange bonfiglioli;   // Bonfiglioli Agile, one code
};

// What the formatting needs of the controller link: the family ranges of the
// protocol presets and the device type of a record of the expansion-bus
// device table. Unset, no device type belongs to a family and every record
// reads type 0.
struct ExpansionBusLookup {
    std::function<DriveFamilyRanges()> drive_families;
    std::function<int(int device)> device_type;
};

extern ExpansionBusLookup expansion_bus_lookup;

enum class DriveFamily { None, Delta, Atv12, Atv212, Atv61, Atv320Atv630, PowerFlex40, Bonfiglioli };

// The first family whose range holds the type.
DriveFamily drive_family(int device_type);

// The text of an event's two data words; device_type 0 takes the drive's type
// from the expansion-bus device table. Events without data give "".
QString formatta_dato_evento(int id, qint16 w1, qint16 w2, quint8 device_type);

QString testo_frequenza_drive(quint8 device_type, qint16 value);
QString testo_corrente_drive(quint8 device_type, qint16 value);
QString testo_stato_drive(quint8 device_type, qint16 code, qint16 status);
QString testo_socket_tcp(qint16 value);
