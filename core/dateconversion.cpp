/*
 * Converts wall-clock dates between local time and UTC, and reads and writes them as database
 * text. Field values pass through field_date and, for texts, parse_date_text; campo_data then puts
 * in the default and converts to UTC if asked, and data_sql formats that result. Validity is
 * judged by has_fields instead of QDateTime::isValid, so a local time skipped by the clock change
 * still gets through.
 */
#include "core/dateconversion.h"

#include "core/steperror.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace {

// A date with a valid date and time of day. Qt marks a local time that the
// clocks skip in spring as invalid but keeps its fields.
bool has_fields(const QDateTime& d)
{
    return d.date().isValid() && d.time().isValid();
}

QDateTime whole_seconds(const QDateTime& d, Qt::TimeSpec kind)
{
    const QTime t = d.time();
    // Keeps the fields and only changes the time zone kind they are read with; nothing is
    // converted. Milliseconds are dropped.
    return QDateTime(d.date(), QTime(t.hour(), t.minute(), t.second()), kind);
}

// The UTC instant of a local wall time. Qt refuses the local times skipped
// when the clocks go forward; those read with the offset of the day before.
QDateTime local_fields_to_utc(const QDateTime& fields)
{
    const QDateTime local = whole_seconds(fields, Qt::LocalTime);
    if (local.isValid())
        return local.toUTC();
    const QDateTime as_utc = whole_seconds(fields, Qt::UTC);
    // Where clocks go from 02:00 to 03:00 and the offset from +1 to +2 hours, 02:30 does not
    // exist. The offset of the day before is 3600 seconds, so the result is 01:30 UTC.
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(as_utc.addDays(-1));
    return as_utc.addSecs(-offset);
}

// Day and month of a regional date form with one or two digits, the year with four.
QString flexible_date_format(QString format)
{
    // The lookarounds match a run of exactly two letters, so day and month names (dddd, MMM) and a
    // four-letter year stay as they are: "dd/MM/yy" becomes "d/M/yyyy".
    static const QRegularExpression two_days(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression two_months(QStringLiteral("(?<!M)MM(?!M)"));
    static const QRegularExpression two_year_digits(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(two_days, QStringLiteral("d"));
    format.replace(two_months, QStringLiteral("M"));
    format.replace(two_year_digits, QStringLiteral("yyyy"));
    return format;
}

QDateTime parse_date_text(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    // The fixed ISO forms go first, so the regional settings cannot change how database text is
    // read.
    for (const char* iso : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime d = QDateTime::fromString(text, QLatin1String(iso));
        if (has_fields(d))
            return d;
    }
    const QDate iso_day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (iso_day.isValid())
        return QDateTime(iso_day, QTime(0, 0));

    const QLocale locale;
    const QStringList date_formats = {flexible_date_format(locale.dateFormat(QLocale::ShortFormat)),
                                      locale.dateFormat(QLocale::LongFormat)};
    const QStringList time_formats = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"),
                                      locale.timeFormat(QLocale::ShortFormat)};
    for (const QString& df : date_formats) {
        // Each date form is tried with a time before it is tried alone. A date alone means
        // midnight.
        for (const QString& tf : time_formats) {
            const QDateTime d = locale.toDateTime(text, df + QLatin1Char(' ') + tf);
            if (has_fields(d))
                return d;
        }
        const QDate day = locale.toDate(text, df);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
    }
    return {};
}

QDateTime field_date(const QVariant& field)
{
    if (field.isNull())
        return {};
    switch (field.typeId()) {
    case QMetaType::QDateTime:
        return field.toDateTime();
    case QMetaType::QDate:
        return QDateTime(field.toDate(), QTime(0, 0));
    case QMetaType::QString:
        return parse_date_text(field.toString());
    // Other types, numbers among them, are not read as dates, so campo_data falls back to its
    // default.
    default:
        return {};
    }
}

} // namespace

void data_a_systemtime(const QDateTime& d, SystemTime& st)
{
    const QDate day = d.date();
    const QTime time = d.time();
    // Clears weekday and milliseconds, which would otherwise keep what the caller's record held.
    st = SystemTime{};
    st.year = static_cast<quint16>(day.year());
    st.month = static_cast<quint16>(day.month());
    st.day = static_cast<quint16>(day.day());
    st.hour = static_cast<quint16>(time.hour());
    st.minute = static_cast<quint16>(time.minute());
    st.second = static_cast<quint16>(time.second());
}

void systemtime_a_data(const SystemTime& st, QDateTime& d)
{
    const QDate day(st.year, st.month, st.day);
    const QTime time(st.hour, st.minute, st.second);
    // A record with 31 February, or with hour 24, gives an invalid date instead of rolling over to
    // the next day.
    d = day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

QDateTime LocalTimeToUTC(const QDateTime& local)
{
    if (!has_fields(local)) {
        log_invalid_argument(QStringLiteral("LocalTimeToUTC"), 1);
        return local;
    }
    return whole_seconds(local_fields_to_utc(local), Qt::UTC);
}

QDateTime UTCToLocalTime(const QDateTime& utc)
{
    if (!has_fields(utc)) {
        log_invalid_argument(QStringLiteral("UTCToLocalTime"), 1);
        return utc;
    }
    // The fields are taken as UTC whatever kind the argument carries, so a database value that Qt
    // labels local is still converted.
    return whole_seconds(utc, Qt::UTC).toLocalTime();
}

QString db_date_text(const QDateTime& d)
{
    if (!has_fields(d))
        return QString();
    // Date and time are formatted separately because QDateTime::toString gives an empty text for
    // an invalid value, which would lose a local time skipped in spring.
    return d.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           d.time().toString(QStringLiteral("HH:mm:ss"));
}

QString nz_testo(const QVariant& field)
{
    if (field.isNull())
        return QString();
    // Only a QDateTime is formatted here; a plain QDate takes the toString path and comes out
    // without a time.
    if (field.typeId() == QMetaType::QDateTime)
        return db_date_text(field.toDateTime());
    return field.toString();
}

QDateTime campo_data(const QVariant& field, bool to_utc, const QDateTime& default_date)
{
    QDateTime d = field_date(field);
    // The default is put in before the conversion, so it must be local time when to_utc is set. If
    // it is invalid too, LocalTimeToUTC logs it and returns it unchanged, and data_sql ends with
    // an empty text.
    if (!has_fields(d))
        d = default_date;
    return to_utc ? LocalTimeToUTC(d) : d;
}

QString data_sql(const QVariant& field, bool to_utc, const QDateTime& default_date)
{
    return db_date_text(campo_data(field, to_utc, default_date));
}

QString general_date_text(const QDateTime& d)
{
    // The regional short date with the whole year.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // The test is needed because "yyyy" also contains "yy" twice, and the replacement would
    // stretch it to eight letters.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(d.date(), format) + QLatin1Char(' ') +
           d.time().toString(QStringLiteral("HH:mm:ss"));
}
