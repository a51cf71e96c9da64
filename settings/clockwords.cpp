#include "settings/clockwords.h"

#include "core/conversions.h"

std::array<qint16, kClockWords> clock_words(const QDateTime& local, qint16 registro_8104)
{
    const QDate d = local.date();
    const QTime t = local.time();
    const auto word = [](int high, int low) { return bytes_to_int(static_cast<quint8>(high), static_cast<quint8>(low)); };
    return {word(t.minute(), t.second()), word(d.day(), t.hour()), word(d.dayOfWeek() - 1, d.month()),
            static_cast<qint16>(d.year()), registro_8104};
}
