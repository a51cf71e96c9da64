#include "link/registermap.h"

#include "link/identity.h"
#include "link/presets.h"
#include "link/tcplink.h"

#include <array>

namespace {

constexpr qint16 kBoardSecondGeneration = 14;
constexpr int kRecipeBase = 20000;
constexpr int kEventBase = 8000;
constexpr int kValveBase = 1100;
constexpr int kClimateBase = 1300;
constexpr int kClockBase = 8100;
constexpr int kClockRegisters = 5;

enum class Needs { Nothing, Protocol153, Solar, Climate };

// A parameter block: its first register, its lengths under 1.5.3 and 1.5.2
// (0: that version has no such block) and what the controller must declare.
struct Block {
    int first;
    int length_153;
    int length_152;
    Needs needs;
};

// clang-format off
constexpr std::array<Block, 13> kBlocks{{
    {600, 11, 6, Needs::Nothing},    // settings
    {700, 14, 12, Needs::Nothing},   // temperatures
    {800, 22, 18, Needs::Nothing},   // auxiliaries
    {900, 27, 21, Needs::Nothing},   // probes
    {1000, 17, 14, Needs::Nothing},  // functional parameters
    {kClimateBase, 7, 7, Needs::Climate},    // climate control
    {6800, 9, 9, Needs::Nothing},    // outputs
    {6900, 3, 0, Needs::Protocol153}, // thermocouple offsets
    {6920, 4, 0, Needs::Protocol153}, // probe offsets
    {6950, 12, 0, Needs::Protocol153}, // network
    {7000, 12, 8, Needs::Solar},     // solar circuit
    {7100, 10, 0, Needs::Protocol153}, // servers
    {kClockBase, kClockRegisters, kClockRegisters, Needs::Nothing}, // date and time
}};
// clang-format on

// The inputs block's length follows the board generation.
int input_registers()
{
    return scheda_connessa.tipo_scheda == kBoardSecondGeneration ? 13 : 22;
}

QString no_register(int reg, const QString& why)
{
    return QStringLiteral("Register %1 not written: %2").arg(reg).arg(why);
}

// The registers of record n lie in their own area: the clock events end
// where the date and time begin.
int record_limit(RepeatedRecord kind)
{
    switch (kind) {
    case RepeatedRecord::ClockEvent:
        return regs_evento_RTC > 0 ? (kClockBase - kEventBase) / regs_evento_RTC : 0;
    case RepeatedRecord::MixingValve:
        return regs_valvola > 0 ? (kClimateBase - kValveBase) / regs_valvola : 0;
    case RepeatedRecord::Recipe:
        break;
    }
    return 1 << 15;
}

std::optional<QString> missing_record(RepeatedRecord kind, int n)
{
    int count = 0;
    QString what;
    switch (kind) {
    case RepeatedRecord::Recipe:
        count = scheda_connessa.MAX_RICETTE;
        what = QStringLiteral("recipe");
        break;
    case RepeatedRecord::ClockEvent:
        count = scheda_connessa.MAX_RTC_PROG;
        what = QStringLiteral("clock event");
        break;
    case RepeatedRecord::MixingValve:
        count = scheda_connessa.MAX_VALV_MISCEL;
        what = QStringLiteral("mixing valve");
        break;
    }
    if (n >= 0 && n < count && n < record_limit(kind))
        return std::nullopt;
    return QStringLiteral("Not written: the controller has no %1 %2 (it has %3)").arg(what).arg(n + 1).arg(count);
}

// A register of a repeated record: nothing when the controller has its record.
std::optional<QString> register_of_record(int reg, RepeatedRecord kind, int base, int stride)
{
    if (const auto missing = missing_record(kind, (reg - base) / stride))
        return no_register(reg, missing->section(QStringLiteral(": "), 1));
    return std::nullopt;
}

std::optional<QString> block_missing(int reg, const Block& b, bool v152)
{
    const int length = v152 ? b.length_152 : b.length_153;
    if (b.needs == Needs::Solar && !scheda_connessa.SOLAR_SUPPORTED)
        return no_register(reg, QStringLiteral("the controller has no solar circuit"));
    if (b.needs == Needs::Climate && !scheda_connessa.ZENTA_SUPPORTED)
        return no_register(reg, QStringLiteral("the controller has no climate control"));
    if (reg - b.first >= length)
        return no_register(reg, QStringLiteral("protocol %1 has no such register").arg(scheda_connessa.Modbus_protocol_ver));
    return std::nullopt;
}

} // namespace

std::optional<QString> register_missing(int reg)
{
    if (!connesso_TCP)
        return no_register(reg, QStringLiteral("no controller connected"));
    const QString& version = scheda_connessa.Modbus_protocol_ver;
    const bool v152 = version == QLatin1String("1.5.2");
    if (!v152 && version != QLatin1String("1.5.3"))
        return no_register(reg, QStringLiteral("protocol %1 has no register map").arg(version));
    for (const Block& b : kBlocks) {
        const int span = std::max(b.length_153, b.length_152);
        if (reg >= b.first && reg < b.first + span)
            return block_missing(reg, b, v152);
    }
    if (reg >= 6700 && reg < 6700 + 22)
        return reg - 6700 < input_registers() ? std::nullopt
                                              : std::optional(no_register(reg, QStringLiteral("the board has no such input")));
    const int recipe_size = scheda_connessa.PID_SUPPORTED ? size_ricetta_PID : size_ricetta;
    if (recipe_size > 0 && reg >= kRecipeBase)
        return register_of_record(reg, RepeatedRecord::Recipe, kRecipeBase, recipe_size);
    if (regs_evento_RTC > 0 && reg >= kEventBase && reg < kClockBase)
        return register_of_record(reg, RepeatedRecord::ClockEvent, kEventBase, regs_evento_RTC);
    if (regs_valvola > 0 && reg >= kValveBase && reg < kClimateBase)
        return register_of_record(reg, RepeatedRecord::MixingValve, kValveBase, regs_valvola);
    return no_register(reg, QStringLiteral("not in the register map of protocol %1").arg(version));
}

std::optional<QString> record_missing(RepeatedRecord kind, int n)
{
    if (!connesso_TCP)
        return QStringLiteral("Not written: no controller connected");
    return missing_record(kind, n);
}
