/*
 * Formats bytes as one line of traffic text by working out the exact length first and then writing
 * each character through a moving pointer.
 */
#include "link/traceline.h"

#include <algorithm>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr qsizetype kCharsPerByte = 5; // " 0x" and two digits

QChar* put(QChar* out, QLatin1StringView text)
{
    for (const char c : text)
        *out++ = QLatin1Char(c);
    return out;
}

} // namespace

QString trace_line(QLatin1StringView head, const quint8* bytes, qsizetype count, QLatin1StringView tail, TraceMask mask)
{
    count = std::max<qsizetype>(count, 0);
    // The string starts uninitialized, so this length must match what is written below: "TX>" with
    // two bytes and no tail takes 3 + 10 + 0 + 2 = 15 characters.
    QString line(head.size() + kCharsPerByte * count + tail.size() + 2, Qt::Uninitialized);
    QChar* out = put(line.data(), head);
    for (qsizetype i = 0; i < count; ++i) {
        *out++ = QLatin1Char(' ');
        *out++ = QLatin1Char('0');
        *out++ = QLatin1Char('x');
        // Both mask ends are inclusive; the default -1 to -1 hides nothing because i starts at 0.
        if (i >= mask.from && i <= mask.to) {
            *out++ = QLatin1Char('*');
            *out++ = QLatin1Char('*');
        } else {
            *out++ = QLatin1Char(kDigits[bytes[i] >> 4]);
            *out++ = QLatin1Char(kDigits[bytes[i] & 0x0F]);
        }
    }
    out = put(out, tail);
    *out++ = QLatin1Char('\r');
    *out = QLatin1Char('\n');
    return line;
}
