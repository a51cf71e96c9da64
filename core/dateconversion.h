#pragma once
// Dates between local time and UTC, the calendar record of the platform, and
// database fields read as text or date.
//
// Dates are plain wall-clock values, as the database stores them: the
// converters read the date and time fields of their argument (whatever its
// time zone kind) and work in whole seconds. Each conversion applies the offset in
// force at the instant converted, daylight saving included.

#include <QDateTime>
#include <QString>
#include <QVariant>

// The calendar record: 16-bit fields, weekday and milliseconds unused.
struct SystemTime {
    quint16 year = 0;
    quint16 month = 0;
    quint16 weekday = 0;
    quint16 day = 0;
    quint16 hour = 0;
    quint16 minute = 0;
    quint16 second = 0;
    quint16 milliseconds = 0;
};

// Fills year, month, day, hour, minute and second of st from d; weekday and
// milliseconds become 0.
void data_a_systemtime(const QDateTime& d, SystemTime& st);
// Builds d (local wall time) from the record's date and time, ignoring
// weekday and milliseconds; d is invalid when the fields are no date.
void systemtime_a_data(const SystemTime& st, QDateTime& d);

// The same instant in UTC (a UTC QDateTime). A local time that the clocks
// skip in spring reads with the offset in force just before the change. An
// invalid date is logged ("LocalTimeToUTC() ERROR passo ...") and returned
// unchanged.
QDateTime LocalTimeToUTC(const QDateTime& local);
// The same instant in local time (a local QDateTime); an invalid date is
// logged ("UTCToLocalTime() ERROR passo ...") and returned unchanged.
QDateTime UTCToLocalTime(const QDateTime& utc);

// A date and time in the system's general form: the regional short date with
// the whole year and the time with seconds.
QString general_date_text(const QDateTime& d);

// The database's date text, "yyyy-MM-dd HH:mm:ss".
QString db_date_text(const QDateTime& d);

// A database field as text: Null gives the empty text, a date its database text.
QString nz_testo(const QVariant& field);
// A database field (or a typed text) as a date. A date value is taken as it
// is, midnight included; a text is read in the database's ISO form or in the
// regional short or long date form, with or without a time. Null, an empty
// value or a text that is no date give default_date. With to_utc the result,
// default included, goes through LocalTimeToUTC.
QDateTime campo_data(const QVariant& field, bool to_utc, const QDateTime& default_date);
// The date of campo_data as the database's date text.
QString data_sql(const QVariant& field, bool to_utc, const QDateTime& default_date);
