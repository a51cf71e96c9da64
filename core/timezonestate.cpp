#include "core/timezonestate.h"

#include "core/ansicodec.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/steperror.h"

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
    const bool daylight = info.result == 2;
    const QString& name = daylight ? info.daylight_name : info.standard_name;
    const int first_step = daylight ? 100 : 200;
    QString text;
    for (int i = 0; i < kMaxNameLength && i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (unit == 0)
            break;
        if (unit > 255) {
            log_invalid_argument(QStringLiteral("GetTimeZoneInfo"), first_step + i);
            return QStringLiteral("UTC??");
        }
        text += decode_ansi(QByteArray(1, static_cast<char>(unit)));
    }
    return text;
}
