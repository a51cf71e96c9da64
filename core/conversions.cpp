/*
 * Splits registers into bytes and bit texts, joins bytes into signed values and formats registers
 * for display. The functions keep no state. Signed input is first cast to the unsigned type of the
 * same width, so the sign bit is handled as an ordinary bit.
 */
#include "core/conversions.h"

int get_byte(qint16 value, int n)
{
    // Without the cast a negative value would shift in sign bits: -2 is 0xFFFE, whose high byte
    // must read 255, not -1. Any n other than 0 selects the high byte.
    const auto bits = static_cast<quint16>(value);
    return n == 0 ? (bits & 0xFF) : (bits >> 8);
}

int get_byte(qint32 value, int n)
{
    const auto bits = static_cast<quint32>(value);
    // Any n outside 0 to 2 selects the top byte.
    const int shift = n == 0 ? 0 : n == 1 ? 8 : n == 2 ? 16 : 24;
    return static_cast<int>((bits >> shift) & 0xFF);
}

namespace {

QString bit_text(quint32 bits, int first_bit, int count)
{
    QString text;
    for (int i = first_bit + count - 1; i >= first_bit; --i) {
        text += (bits >> i) & 1U ? QLatin1Char('1') : QLatin1Char('0');
        // Value 5 with bits 7 to 0 gives "0000-0101": the dash follows bit 4, and bit 0 gets none.
        if (i > 0 && i < 32 && i % 4 == 0)
            text += QLatin1Char('-');
    }
    return text;
}

const QString kCbinaryError = QStringLiteral("Cbinary Error");

} // namespace

QString Cbinary(qint16 value, int first_bit, int count)
{
    if (count > 16 || first_bit >= 15 || first_bit + count >= 16)
        return kCbinaryError;
    if (first_bit < 0)
        return kCbinaryError;
    return bit_text(static_cast<quint16>(value), first_bit, count);
}

QString Cbinary(qint32 value, int first_bit, int count)
{
    if (count > 32 || first_bit >= 31 || first_bit + count >= 32)
        return kCbinaryError;
    if (first_bit < 0)
        return kCbinaryError;
    return bit_text(static_cast<quint32>(value), first_bit, count);
}

qint16 bytes_to_int(quint8 high, quint8 low)
{
    // 0xFF and 0xFE join to 0xFFFE, which is -2.
    return static_cast<qint16>(static_cast<quint16>((high << 8) | low));
}

qint32 bytes_to_long(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    // Each byte is widened before its shift, because b3 << 24 in a signed int could overflow.
    const quint32 bits = static_cast<quint32>(b0) | (static_cast<quint32>(b1) << 8) |
                         (static_cast<quint32>(b2) << 16) | (static_cast<quint32>(b3) << 24);
    return static_cast<qint32>(bits);
}

QString on_off(qint16 value)
{
    return value > 0 ? QStringLiteral("On") : QStringLiteral("Off");
}

QString hex_pad(int width, qint16 value)
{
    // With width 4, 10 gives "000A" and -1 gives "FFFF".
    return QString::number(static_cast<quint16>(value), 16).toUpper().rightJustified(width, QLatin1Char('0'));
}
