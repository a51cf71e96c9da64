/*
 * Turns a raw loop record into what the window shows, without touching a widget. pid_box_texts()
 * gathers the texts of one loop, with the status word feeding both the status box and the
 * saturation box. The unit of a measured value depends on the loop. The bar functions limit the
 * bar only, so a text made by percent_text() still shows the raw number.
 */
#include "monitor/pidtexts.h"

#include "core/valuedisplay.h"

#include <algorithm>

namespace {

// A negative word is widened with its sign, which leaves bits 0 to 15 as they were.
bool bit(qint16 word, int n)
{
    return ((word >> n) & 1) != 0;
}

const QString kCrLf = QStringLiteral("\r\n");

QString integer(qint16 v)
{
    return QString::number(v);
}

QString temperature(qint16 v)
{
    return QString::number(v) + QStringLiteral("°C");
}

QString o2_percentage(qint16 v)
{
    return valore_o_errore(v, QStringLiteral("%"), 0.1F);
}

BarSetting bar(int minimum, int maximum, int value)
{
    return {minimum, maximum, std::clamp(value, minimum, maximum)};
}

} // namespace

// The first line is missing when the word is not 0 but bit 0 is clear. For example 17 (bits 0 and
// 4) gives "Enable", CR LF, "Under Target".
QString pid_status_text(qint16 word, PidLoop loop)
{
    QString text;
    if (word == 0)
        text = QStringLiteral("Disable") + kCrLf;
    else if (bit(word, 0))
        text = QStringLiteral("Enable") + kCrLf;
    if (bit(word, 1))
        text += loop == PidLoop::Fans ? QStringLiteral("Target OK") : QStringLiteral(",Target OK");
    if (bit(word, 4))
        text += QStringLiteral("Under Target");
    if (bit(word, 5))
        text += QStringLiteral("Over Target");
    return text;
}

// The four bits are tested independently, so lines can add up: 260 (bits 2 and 8) gives "HiSat"
// and "Halt +++".
QString pid_saturation_text(qint16 word)
{
    QString text;
    if (bit(word, 2))
        text += QStringLiteral("HiSat") + kCrLf;
    if (bit(word, 3))
        text += QStringLiteral("LowSat") + kCrLf;
    if (bit(word, 8))
        text += QStringLiteral("Halt +++") + kCrLf;
    if (bit(word, 9))
        text += QStringLiteral("Halt ---") + kCrLf;
    return text;
}

bool pid_not_connected(qint16 word)
{
    return bit(word, 10);
}

QColor pid_sign_colour(qint16 proportional)
{
    if (proportional < 0)
        return {255, 192, 192};
    if (proportional == 0)
        return {128, 255, 128};
    return {192, 192, 255};
}

std::array<std::optional<QString>, kPidBoxes> pid_box_texts(const T_PID_stato& r, PidLoop loop)
{
    // Fans show plain numbers, augers degrees, and O2 a percentage with factor 0.1.
    auto measured = [loop](qint16 v) {
        if (loop == PidLoop::Fans)
            return integer(v);
        return loop == PidLoop::Augers ? temperature(v) : o2_percentage(v);
    };
    // Box 10 is left as nullopt, which tells PID::draw_loop to skip it.
    std::array<std::optional<QString>, kPidBoxes> boxes;
    boxes[0] = pid_status_text(r.Stato_PID, loop);
    boxes[1] = measured(r.Valore_1);
    boxes[2] = measured(r.Valore_2);
    boxes[3] = integer(r.Valore_3);
    boxes[4] = integer(r.Errore_acc);
    boxes[5] = integer(r.Derivato);
    boxes[6] = integer(r.Proporzionale);
    boxes[7] = integer(r.Integrale);
    boxes[8] = integer(r.Scansione);
    boxes[9] = integer(r.Uscita);
    boxes[11] = pid_saturation_text(r.Stato_PID);
    boxes[12] = integer(r.Man_corr);
    boxes[13] = loop == PidLoop::O2 ? o2_percentage(r.Fumi_t1) : temperature(r.Fumi_t1);
    return boxes;
}

QString percent_text(qint16 value)
{
    return QString::number(value) + QStringLiteral("%");
}

// A field of -25 gives an empty bar and 130 a full one.
BarSetting percent_bar(qint16 field)
{
    return bar(0, 100, field);
}

// Zero sits in the middle at 100. A field of -25 gives 75, and 150 gives 250, which is cut to 200.
BarSetting o2_bar(qint16 field)
{
    return bar(0, 200, field + 100);
}
