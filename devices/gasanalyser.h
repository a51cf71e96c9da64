#pragma once
// The gas analysers behind the controller's expansion bus: four words of the
// analyser interface's record in the IO-device table, converted with the
// measuring range picked for each analyser. Plain functions; numbers follow
// the current locale.

#include "link/datamap_arrays.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The number a range text starts with ("2 %" 2, "10000 ppm" 10000); 0 when it
// starts with no number.
double range_value(const QString& text);

struct GasTexts {
    QString top;
    QString bottom;
};

// Carbon monoxide and dioxide: 1150 is full scale; above it "FULL" and "--".
GasTexts co_texts(qint16 word, double range);
// Oxygen and nitrogen oxides: the word in thousandths, and range × word / 1000.
GasTexts o2_nox_texts(qint16 word, double range);

// The device type of the analyser interface under the connected protocol
// version; none (-1) where the version's table has no such device.
int analyser_interface_type();

struct GasRanges {
    double nox = 0, o2 = 0, co2 = 0, co = 0;
};

struct GasReadout {
    GasTexts nox, o2, co2, co;
};

// The readout of the last slot of the table whose type is type, or nothing
// when no slot matches. At most the table's 41 records count.
std::optional<GasReadout> gas_readout(int devices, const std::array<T_RS485_MB_IO, kDispositiviMBIOLast + 1>& table,
                                      int type, const GasRanges& ranges);
