/*
 * Turns four words of the analyser interface's record into the texts of a gas readout. The record
 * is found by its device type, which depends on the connected protocol version, and each word is
 * converted with the range given for its gas. Nothing is kept between calls.
 */
#include "devices/gasanalyser.h"

#include "core/valuedisplay.h"
#include "datawindow/entryvalue.h"
#include "link/identity.h"
#include "link/protocolversion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCoFullScale = 1150;
constexpr int kInterfaceType_1_5_2 = 5;
constexpr int kNoType = -1;

// The analyser words of a record: CO2, CO, O2, NOx.
constexpr int kCo2Word = 1;
constexpr int kCoWord = 2;
constexpr int kO2Word = 3;
constexpr int kNoxWord = 4;

} // namespace

double range_value(const QString& text)
{
    return leading_value(text);
}

GasTexts co_texts(qint16 word, double range)
{
    if (word > kCoFullScale)
        return {QStringLiteral("FULL"), QStringLiteral("--")};
    // The percentage is rounded down to a whole number and the lower text is worked out from it,
    // not from the word: 575 with range 10000 gives 50% and 5000.
    const double p = std::floor((word / kCoFullScale) * 100);
    return {double_to_text(p) + QLatin1Char('%'), double_to_text((range / 100) * p)};
}

GasTexts o2_nox_texts(qint16 word, double range)
{
    // Word 210 with range 25 gives 0.21 above and 5.25 below.
    return {double_to_text(word / 1000.0), double_to_text((range / 1000) * word)};
}

int analyser_interface_type()
{
    return scheda_connessa.Modbus_protocol_ver == kProtocol_1_5_2 ? kInterfaceType_1_5_2 : kNoType;
}

std::optional<GasReadout> gas_readout(int devices, const std::array<T_RS485_MB_IO, kDispositiviMBIOLast + 1>& table,
                                      int type, const GasRanges& ranges)
{
    std::optional<GasReadout> readout;
    // A negative count reads no record, and one larger than the table stops at its end.
    const int count = std::clamp(devices, 0, static_cast<int>(table.size()));
    for (int i = 0; i < count; ++i) {
        const T_RS485_MB_IO& d = table[static_cast<std::size_t>(i)];
        if (d.Tipo != type)
            continue;
        const auto word = [&d](int n) { return d.D3xreg[static_cast<std::size_t>(n)]; };
        // The loop goes on after a match, so a later slot of the same type replaces this readout.
        readout = GasReadout{o2_nox_texts(word(kNoxWord), ranges.nox), o2_nox_texts(word(kO2Word), ranges.o2),
                             co_texts(word(kCo2Word), ranges.co2), co_texts(word(kCoWord), ranges.co)};
    }
    return readout;
}
