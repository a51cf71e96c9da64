/*
 * Decides whether the connected controller has a given register or numbered record, and gives the
 * reason as text when it does not; an empty optional means it is there. register_missing tries the
 * fixed blocks, then the inputs, the clock and the repeated records, while record_missing starts
 * from a record number. Both end in absent_record for repeated records, so they apply the same
 * limits. The answers depend on scheda_connessa and on the strides loaded by the presets, which
 * must belong to the current link.
 */
#include "link/registermap.h"

#include "link/identity.h"
#include "link/presets.h"
#include "link/tcplink.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr qint16 kBoardSecondGeneration = 14;
constexpr int kInputBase = 6700;
constexpr int kInputRegisters = 22;       // third generation
constexpr int kInputRegistersSecond = 13; // second generation
constexpr int kValveBase = 1100;
constexpr int kClimateBase = 1300;
constexpr int kEventBase = kClockEventsBase;
constexpr int kClockBase = kClockEventsEnd;
constexpr int kClockRegisters = 5;
constexpr int kRecipeBase = 20000;

enum class Needs { Nothing, Solar, Climate };

// A parameter block: its first register, its lengths under 1.5.3 and 1.5.2
// (0: that version has no such block) and the feature it belongs to.
struct Block {
    int first;
    int length_153;
    int length_152;
    Needs needs;
};

// The ranges do not overlap, so the order of the rows does not matter and the first match decides.
// A new row must also keep clear of the input, valve, clock and recipe ranges, since this table is
// searched before them.
constexpr std::array<Block, 12> kBlocks{{
    {600, 11, 6, Needs::Nothing},           // settings
    {700, 14, 12, Needs::Nothing},          // temperatures
    {800, 22, 18, Needs::Nothing},          // auxiliaries
    {900, 27, 21, Needs::Nothing},          // probes
    {1000, 17, 14, Needs::Nothing},         // functional parameters
    {kClimateBase, 7, 7, Needs::Climate},   // climate control
    {6800, 9, 9, Needs::Nothing},           // outputs
    {6900, 3, 0, Needs::Nothing},           // thermocouple offsets
    {6920, 4, 0, Needs::Nothing},           // probe offsets
    {6950, 12, 0, Needs::Nothing},          // network
    {7000, 12, 8, Needs::Solar},            // solar circuit
    {7100, 10, 0, Needs::Nothing},          // servers
}};

QString no_register(int reg, const QString& why)
{
    return QStringLiteral("Register %1 not written: %2").arg(reg).arg(why);
}

// How many records of a kind the controller reported, how many of them have
// registers of their own, and what one is called.
struct RecordCount {
    // Usable can be lower than reported when the records would run into the next register area;
    // the two are kept apart so that the refusal can say which limit was hit.
    int reported;
    int usable;
    QString name;
};

RecordCount record_count(RepeatedRecord kind)
{
    switch (kind) {
    case RepeatedRecord::Recipe:
        return {scheda_connessa.MAX_RICETTE, scheda_connessa.MAX_RICETTE, QStringLiteral("recipe")};
    case RepeatedRecord::ClockEvent: {
        // The events end where the date and time begin.
        const int reported = scheda_connessa.MAX_RTC_PROG;
        // A stride of 0 means no presets are loaded, and then no event counts as usable.
        const int usable = regs_evento_RTC > 0 ? clock_events_taken(reported) : 0;
        return {reported, usable, QStringLiteral("clock event")};
    }
    case RepeatedRecord::MixingValve: {
        // The valves end where the climate control begins.
        const int room = regs_valvola > 0 ? (kClimateBase - kValveBase) / regs_valvola : 0;
        // With a stride of 9 the 200 registers from 1100 hold 22 whole valves, so a controller
        // that reports 24 has 22 usable ones. The zero test above also prevents a division by
        // zero.
        return {scheda_connessa.MAX_VALV_MISCEL, std::min<int>(scheda_connessa.MAX_VALV_MISCEL, room),
                QStringLiteral("mixing valve")};
    }
    }
    return {0, 0, QString()};
}

// Why record n (from 0) is not the controller's: "no clock event 5 (it has 3)".
std::optional<QString> absent_record(RepeatedRecord kind, int n)
{
    const RecordCount r = record_count(kind);
    if (n >= 0 && n < r.usable)
        return std::nullopt;
    // The controller reports this record, but it lies past the usable room: with 22 usable valves
    // of 24, n = 22 is refused here as valve 23.
    if (n >= 0 && n < r.reported)
        return QStringLiteral("%1 %2 would lie on the registers that follow").arg(r.name).arg(n + 1);
    return QStringLiteral("the controller has no %1 %2 (it has %3)").arg(r.name).arg(n + 1).arg(r.reported);
}

std::optional<QString> register_of_record(int reg, RepeatedRecord kind, int base, int stride)
{
    // The integer division maps any register of a record to its number from 0: register 1120 with
    // base 1100 and stride 9 gives 2, the third valve. Callers ensure that reg is not below base
    // and that stride is above 0.
    if (const std::optional<QString> absent = absent_record(kind, (reg - base) / stride))
        return no_register(reg, *absent);
    return std::nullopt;
}

std::optional<QString> block_missing(int reg, const Block& b, bool v152)
{
    // The missing feature is tested before the length, so a controller without solar gets that
    // reason even for a register its protocol lacks as well.
    if (b.needs == Needs::Solar && !scheda_connessa.SOLAR_SUPPORTED)
        return no_register(reg, QStringLiteral("the controller has no solar circuit"));
    if (b.needs == Needs::Climate && !scheda_connessa.ZENTA_SUPPORTED)
        return no_register(reg, QStringLiteral("the controller has no climate control"));
    // Register 608 has offset 8 in the settings block: within the 11 registers of 1.5.3, but past
    // the 6 of 1.5.2. A length of 0 refuses the whole block.
    if (reg - b.first >= (v152 ? b.length_152 : b.length_153))
        return no_register(reg,
                           QStringLiteral("protocol %1 has no such register").arg(scheda_connessa.Modbus_protocol_ver));
    return std::nullopt;
}

} // namespace

std::optional<QString> register_missing(int reg)
{
    if (!connesso_TCP)
        return no_register(reg, QStringLiteral("no controller connected"));
    const QString& version = scheda_connessa.Modbus_protocol_ver;
    const bool v152 = version == QLatin1String("1.5.2");
    // Past this test the version is one of the two known ones, so a false v152 means 1.5.3 in the
    // block lookup.
    if (!v152 && version != QLatin1String("1.5.3"))
        return no_register(reg, QStringLiteral("protocol %1 has no register map").arg(version));
    for (const Block& b : kBlocks) {
        // The longer of the two lengths is used, so register 6900 under 1.5.2 still matches its
        // block and gets the reason about the protocol instead of the general one at the end.
        if (reg >= b.first && reg < b.first + std::max(b.length_153, b.length_152))
            return block_missing(reg, b, v152);
    }
    if (reg >= kInputBase && reg < kInputBase + kInputRegisters) {
        // On board type 14 the inputs end at 6712, so 6713 is refused there, while other boards go
        // on to 6721.
        const int inputs =
            scheda_connessa.tipo_scheda == kBoardSecondGeneration ? kInputRegistersSecond : kInputRegisters;
        if (reg - kInputBase < inputs)
            return std::nullopt;
        return no_register(reg, QStringLiteral("the board has no such input"));
    }
    if (reg >= kClockBase && reg < kClockBase + kClockRegisters)
        return std::nullopt;
    // Without a loaded stride the range is skipped, which keeps the division in register_of_record
    // from dividing by zero.
    if (regs_valvola > 0 && reg >= kValveBase && reg < kClimateBase)
        return register_of_record(reg, RepeatedRecord::MixingValve, kValveBase, regs_valvola);
    if (regs_evento_RTC > 0 && reg >= kEventBase && reg < kClockBase)
        return register_of_record(reg, RepeatedRecord::ClockEvent, kEventBase, regs_evento_RTC);
    // The stride depends on PID support, and so does the recipe a register belongs to: 20130 is in
    // recipe 2 with a stride of 81 but in recipe 3 with 64. The range has no upper end here; the
    // reported recipe count limits it.
    const int recipe_size = scheda_connessa.PID_SUPPORTED ? size_ricetta_PID : size_ricetta;
    if (recipe_size > 0 && reg >= kRecipeBase)
        return register_of_record(reg, RepeatedRecord::Recipe, kRecipeBase, recipe_size);
    return no_register(reg, QStringLiteral("not in the register map of protocol %1").arg(version));
}

QList<int> clock_events_past_room(int count)
{
    // Numbers count from 1, as shown to the user; a count within the room gives an empty list.
    QList<int> numbers;
    for (int n = kClockEventRoom + 1; n <= count; ++n)
        numbers.append(n);
    return numbers;
}

QString clock_events_left_out(const QList<int>& numbers)
{
    if (numbers.isEmpty())
        return QString();
    // A run of numbers reads as first-last.
    bool run = true;
    // One gap anywhere turns the run off: 5, 6, 7 reads as "5-7", but 5, 6, 8 is listed as "5 6
    // 8".
    for (qsizetype i = 1; i < numbers.size(); ++i)
        run = run && numbers[i] == numbers[i - 1] + 1;
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    const bool one = numbers.size() == 1;
    const QString which =
        one || !run ? texts.join(QLatin1Char(' ')) : texts.first() + QLatin1Char('-') + texts.last();
    // Each literal gets its own arguments before the two are joined, so the %1 of the second is
    // not filled with the event numbers.
    return (one ? QStringLiteral("Evento orologio %1 escluso: starebbe")
                : QStringLiteral("Eventi orologio %1 esclusi: starebbero"))
               .arg(which) +
           QStringLiteral(" sui registri dell'orologio (da %1); valgono solo gli eventi 1-%2")
               .arg(kClockEventsEnd)
               .arg(kClockEventRoom);
}

std::optional<QString> record_missing(RepeatedRecord kind, int n)
{
    if (!connesso_TCP)
        return QStringLiteral("Not written: no controller connected");
    // Here n counts from 0, while the text names the record as n + 1.
    if (const std::optional<QString> absent = absent_record(kind, n))
        return QStringLiteral("Not written: ") + *absent;
    return std::nullopt;
}
