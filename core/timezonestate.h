#pragma once
// The computer's time zone as the program shows it: the daylight-saving state
// and the name of the zone, read through a source that tests can feed.

#include <QString>

struct TimeZoneInformation {
    // 0 the zone keeps no daylight saving, 1 standard time, 2 daylight saving time in force.
    int result = 0;
    QString standard_name;
    QString daylight_name;
};

class TimeZoneSource {
public:
    virtual ~TimeZoneSource() = default;
    virtual TimeZoneInformation current() const = 0;
    // The state alone (current().result), for callers that need no names.
    virtual int state() const { return current().result; }
};

// The process time zone at the current instant of clock_service(); its names
// are the long names in the default locale's language.
const TimeZoneSource& system_time_zone();

// Message 15 (unknown), 16 (standard time) or 17 (daylight saving time) of the
// message table; any other state gives an error text.
QString stato_ora_legale(const TimeZoneSource& source = system_time_zone());

// The name of the zone in force (the daylight name while daylight saving is
// in force, else the standard name) as the system gives it in the user's
// language, up to a zero unit and at most 32 units.
QString GetTimeZoneInfo(const TimeZoneSource& source = system_time_zone());
