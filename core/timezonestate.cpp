/*
 * Reports whether daylight saving is in force and what the zone is called. Both free functions
 * work on the source they are given; the system source asks for the zone and the clock again on
 * each call, so a change shows at the next call.
 */
#include "core/timezonestate.h"

#include "core/messages.h"
#include "core/services.h"

#include <QTimeZone>

namespace {

class SystemTimeZone final : public TimeZoneSource {
public:
    TimeZoneInformation current() const override
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        TimeZoneInformation info;
        info.result = state_of(zone);
        info.standard_name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
        info.daylight_name = zone.displayName(QTimeZone::DaylightTime, QTimeZone::LongName);
        return info;
    }

    // Without the names, whose look-up in the locale's data is the costly part.
    int state() const override { return state_of(QTimeZone::systemTimeZone()); }

private:
    static int state_of(const QTimeZone& zone)
    {
        // January and July are both probed because daylight saving falls in opposite halves of the
        // year north and south of the equator. A northern zone that keeps it gives 2 in July and 1
        // in January.
        const QDateTime now = clock_service().utc_now();
        const int year = now.date().year();
        const bool keeps_daylight_saving =
            zone.isDaylightTime(QDateTime(QDate(year, 1, 15), QTime(12, 0), Qt::UTC)) ||
            zone.isDaylightTime(QDateTime(QDate(year, 7, 15), QTime(12, 0), Qt::UTC));
        return !keeps_daylight_saving ? 0 : zone.isDaylightTime(now) ? 2 : 1;
    }
};

constexpr int kMaxNameLength = 32;

} // namespace

const TimeZoneSource& system_time_zone()
{
    static const SystemTimeZone zone;
    return zone;
}

QString stato_ora_legale(const TimeZoneSource& source)
{
    switch (source.state()) {
    case 0:
        return messaggio(15);
    case 1:
        return messaggio(16);
    case 2:
        return messaggio(17);
    default:
        return QStringLiteral("**** ERROR: Unknown Result From GetTimeZoneInformation");
    }
}

QString GetTimeZoneInfo(const TimeZoneSource& source)
{
    const TimeZoneInformation info = source.current();
    // A zone without daylight saving (0) takes the standard name, like state 1.
    const QString& name = info.result == 2 ? info.daylight_name : info.standard_name;
    // The system's name as it gives it, in any language: widgets show Unicode.
    QString text = name.left(kMaxNameLength);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    // The cut at 32 units can fall inside a surrogate pair; the name then ends at 31 units.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1); // never half a character
    return text;
}
