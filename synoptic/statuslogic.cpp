/*
 * Works out what the status displays should show, as plain results for the caller to draw: a state
 * picture, timed box arguments, a blink colour and a frame position. The link and board type
 * decide which data counts for the pictures and boxes. Blinking and the emergency frame take their
 * current look as input, so only CountdownGate remembers anything between calls.
 */
#include "synoptic/statuslogic.h"

#include "synoptic/synopticcolours.h"

namespace {

bool bit(qint32 word, int n) { return ((static_cast<quint32>(word) >> n) & 1U) != 0; }

// Code ranges to picture numbers: {last code of the range, picture}.
struct CodeRange {
    int last;
    int picture;
};

// Ranges must be in rising order, since the first one that reaches the code wins. Over TCP, code
// 13 passes 0, 5 and 12 and gets picture 5; code 18 is beyond them all and gets 0.
int picture_of(qint16 code, std::initializer_list<CodeRange> ranges)
{
    if (code < 0)
        return 0;
    for (const CodeRange& r : ranges)
        if (code <= r.last)
            return r.picture;
    return 0;
}

} // namespace

std::optional<StatePicture> icona_stato(qint16 code, bool tcp_link, bool rs485_link)
{
    // Tested first, so TCP wins when both links are up.
    if (tcp_link)
        return StatePicture{false, picture_of(code, {{0, 0}, {5, 3}, {12, 4}, {14, 5}, {16, 6}, {17, 7}})};
    if (rs485_link)
        return StatePicture{true, picture_of(code, {{0, 0}, {5, 2}, {12, 3}, {14, 4}, {16, 5}})};
    return std::nullopt;
}

std::vector<TimedBoxCall> countdown_calls(const CountdownInputs& in)
{
    const T_Mdata_realtime& m = in.mdata;
    if (in.tipo_scheda >= 14 && in.tcp_link) {
        const qint32 c = in.coils;
        const qint32 stellare = bit(c, 26) ? 1 : 0;
        // The masked coil is passed on unshifted, so a set bit 7 arrives as 128, not 1.
        return {
            {QStringLiteral("STAT_coclea1"), c & (1 << 7), m.Coclea1_TL, m.Coclea1_TP},
            {QStringLiteral("USR_STAT_coclea1"), c & (1 << 7), m.Coclea1_TL, m.Coclea1_TP},
            {QStringLiteral("USR_STAT_coclea2"), c & (1 << 8), m.Coclea2_TL, m.Coclea2_TP},
            {QStringLiteral("STAT_agitatore"), c & (1 << 27), m.Agitatore_TL, m.Agitatore_TP},
            {QStringLiteral("USR_STAT_agitatore"), c & (1 << 27), m.Agitatore_TL, m.Agitatore_TP},
            {QStringLiteral("USR_STAT_griglia"), c & (1 << 25), m.Griglia_TL, m.Griglia_TP},
            {QStringLiteral("USR_STAT_ceneri"), c & (1 << 28), m.Ceneri_TL, m.Ceneri_TP},
            {QStringLiteral("USR_STAT_stellare"), c & (1 << 26), static_cast<qint16>(stellare), 0},
        };
    }
    if (in.tipo_scheda == 4 && in.rs485_link) {
        const qint32 auger = in.inputs & (1 << 4);
        const qint16 tl = auger ? 1 : 0;
        std::vector<TimedBoxCall> calls{
            {QStringLiteral("STAT_coclea1"), auger, tl, 0},
            {QStringLiteral("USR_STAT_coclea1"), auger, tl, 0},
        };
        for (const char* box : {"USR_STAT_coclea2", "STAT_agitatore", "USR_STAT_agitatore", "USR_STAT_griglia",
                                "USR_STAT_ceneri", "USR_STAT_stellare"})
            calls.push_back({QLatin1String(box), 0, 0, 1});
        return calls;
    }
    return {};
}

bool CountdownGate::due(int second)
{
    // Any different second counts, so the wrap from 59 to 0 is due as well.
    const bool act = second != last_;
    last_ = second;
    return act;
}

QColor lampeggio(const QColor& current, qint32 exception_word, const QColor& normal)
{
    if (exception_word == 0)
        return normal;
    // Repeated calls alternate between off and normal as long as the caller feeds back the last
    // colour.
    return current == kLampOff ? normal : kLampOff;
}

EmergencyPlace doppio_click_emergenze(int frame_top, int io_top, int io_height, int tipo_scheda)
{
    // A frame away from the IO panel's top returns there; one already there moves below the panel,
    // with one of the two flags set by board type.
    if (frame_top != io_top)
        return {io_top, false, false};
    return {io_top + io_height + kEmergencyGapTwips, tipo_scheda >= 14, tipo_scheda <= 13};
}
