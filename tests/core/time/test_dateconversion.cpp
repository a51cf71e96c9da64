/*
 * Checks the conversions between local time and UTC, the database date text and the reading of
 * typed dates against fixed expected values. Expectations come in two forms: under Europe/Rome the
 * Rome column or literal applies, and in the other run the clock fields must come out unchanged,
 * as in a zone that sits at UTC all year. A run under a third zone would therefore fail many
 * cases. Two tests also read the log, to see that good input writes nothing and that an invalid
 * date leaves one entry per call.
 */
#include "core/dateconversion.h"

#include "zonefixture.h"

#include <QLocale>

namespace {

TEST_F(ZONE_SUITE, LocalToUtcUsesTheOffsetInForceAtTheConvertedInstant)
{
    // Converted in summer: a winter date still moves by the winter offset.
    clock.set(local(2019, 7, 15, 12, 0));
    // Rome is one hour ahead of UTC in winter and two in summer, so 10:00 gives 09:00 in January
    // and 08:00 in July. The skipped 02:30 of 31 March is taken with the winter hour and gives
    // 01:30. No row lies between 02:00 and 02:59 on 27 October, since such a time names two
    // instants.
    const struct {
        const char* what;
        QDateTime local;
        QDateTime utc_rome;
    } cases[] = {
        {"winter", local(2019, 1, 15, 10, 0), utc(2019, 1, 15, 9, 0)},
        {"summer", local(2019, 7, 15, 10, 0), utc(2019, 7, 15, 8, 0)},
        {"last second before spring change", local(2019, 3, 31, 1, 59, 59), utc(2019, 3, 31, 0, 59, 59)},
        {"first second after spring change", local(2019, 3, 31, 3, 0), utc(2019, 3, 31, 1, 0)},
        {"hour skipped in spring", local(2019, 3, 31, 2, 30), utc(2019, 3, 31, 1, 30)},
        {"before autumn change", local(2019, 10, 27, 1, 59, 59), utc(2019, 10, 26, 23, 59, 59)},
        {"after autumn change", local(2019, 10, 27, 3, 0), utc(2019, 10, 27, 2, 0)},
        {"new year", local(2020, 1, 1, 0, 30), utc(2019, 12, 31, 23, 30)},
    };
    for (const auto& c : cases) {
        const QDateTime expected = rome() ? c.utc_rome : QDateTime(c.local.date(), c.local.time(), Qt::UTC);
        const QDateTime got = LocalTimeToUTC(c.local);
        EXPECT_EQ(got, expected) << c.what;
        // Equality of QDateTime compares instants only, so a result left in local time could pass
        // it; the time spec and the text are checked separately.
        EXPECT_EQ(got.timeSpec(), Qt::UTC) << c.what;
        EXPECT_EQ(db_date_text(got), db_date_text(expected)) << c.what;
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(ZONE_SUITE, UtcToLocalAcrossTheChanges)
{
    // One second of UTC moves the Rome clock from 01:59:59 to 03:00 in March, and from 02:59:59
    // back to 02:00 in October.
    const struct {
        QDateTime utc;
        QDateTime local_rome;
    } cases[] = {
        {utc(2019, 3, 31, 0, 59, 59), local(2019, 3, 31, 1, 59, 59)},
        {utc(2019, 3, 31, 1, 0), local(2019, 3, 31, 3, 0)},
        {utc(2019, 10, 27, 0, 59, 59), local(2019, 10, 27, 2, 59, 59)},
        {utc(2019, 10, 27, 1, 0), local(2019, 10, 27, 2, 0)},
        {utc(2019, 1, 15, 9, 0), local(2019, 1, 15, 10, 0)},
    };
    for (const auto& c : cases) {
        const QDateTime got = UTCToLocalTime(c.utc);
        const QDateTime expected = rome() ? c.local_rome : QDateTime(c.utc.date(), c.utc.time());
        // Compared as text because 02:00 on 27 October happens twice in Rome: a local QDateTime
        // built from those fields may stand for the other instant, an hour away.
        EXPECT_EQ(db_date_text(got), db_date_text(expected)) << db_date_text(c.utc).toStdString();
        EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
    }
}

TEST_F(ZONE_SUITE, ConversionsReadTheFieldsAndWorkInWholeSeconds)
{
    // A stored UTC time read back from its text has no zone of its own.
    const QDateTime stored = QDateTime::fromString("2019-07-15 08:00:00", "yyyy-MM-dd HH:mm:ss");
    // fromString gives a date-time marked as local, yet its fields must be read as UTC: 08:00
    // becomes 10:00 in Rome. Honouring the mark would leave it at 08:00.
    EXPECT_EQ(db_date_text(UTCToLocalTime(stored)), rome() ? "2019-07-15 10:00:00" : "2019-07-15 08:00:00");
    const QDateTime with_ms(QDate(2019, 1, 15), QTime(10, 0, 0, 750));
    EXPECT_EQ(LocalTimeToUTC(with_ms).time().msec(), 0);
    EXPECT_EQ(UTCToLocalTime(with_ms).time().msec(), 0);
}

TEST_F(ZONE_SUITE, LocalTimeRoundTripsAroundBothChanges)
{
    for (const QDate day : {QDate(2019, 3, 31), QDate(2019, 10, 27)}) {
        // Walks in quarter hours from the midnight before each change to the end of the day after.
        // In the repeated October hour the text matches whichever of the two instants the
        // conversion picks.
        for (QDateTime d(day.addDays(-1), QTime(0, 0)); d < QDateTime(day.addDays(1), QTime(23, 59));
             d = d.addSecs(900)) {
            // A time in this hour cannot come back as it was: 02:30 gives 01:30 UTC, which is
            // 03:30 local.
            if (rome() && day.month() == 3 && d.date() == day && d.time().hour() == 2)
                continue; // the skipped hour
            EXPECT_EQ(db_date_text(UTCToLocalTime(LocalTimeToUTC(d))), db_date_text(d));
        }
    }
}

TEST_F(ZONE_SUITE, InvalidDateIsLoggedAndReturned)
{
    EXPECT_FALSE(LocalTimeToUTC(QDateTime()).isValid());
    EXPECT_FALSE(UTCToLocalTime(QDateTime()).isValid());
    // The whole log is compared, so each call must add exactly one entry, under its own name and
    // in call order.
    EXPECT_EQ(log_texts(),
              QStringList({"LocalTimeToUTC() ERROR passo 1 5 Invalid procedure call or argument",
                           "UTCToLocalTime() ERROR passo 1 5 Invalid procedure call or argument"}));
}

TEST_F(ZONE_SUITE, CalendarRecordKeepsDateAndTimeOnly)
{
    SystemTime st;
    // Weekday and milliseconds start out non-zero so that the zeros below prove they are
    // overwritten. The weekday is not worked out either: 5 March 2019 was a Tuesday, and the
    // record still gets 0.
    st.weekday = 4;
    st.milliseconds = 999;
    data_a_systemtime(QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3, 250)), st);
    EXPECT_EQ(st.year, 2019);
    EXPECT_EQ(st.month, 3);
    EXPECT_EQ(st.day, 5);
    EXPECT_EQ(st.hour, 9);
    EXPECT_EQ(st.minute, 7);
    EXPECT_EQ(st.second, 3);
    EXPECT_EQ(st.weekday, 0);
    EXPECT_EQ(st.milliseconds, 0);

    // On the way back a wrong weekday and the milliseconds are ignored.
    st.weekday = 6;
    st.milliseconds = 500;
    QDateTime back;
    systemtime_a_data(st, back);
    EXPECT_EQ(back, QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3)));

    // The variable still holds the valid date of the call before, so an impossible month must
    // overwrite it with an invalid one.
    st.month = 13;
    systemtime_a_data(st, back);
    EXPECT_FALSE(back.isValid());
}

TEST_F(ZONE_SUITE, DataSqlIsTheDatabaseDateText)
{
    const QDateTime def(QDate(1970, 1, 1), QTime(0, 0));
    const QVariant winter = QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3));
    const QVariant summer = QDateTime(QDate(2019, 7, 5), QTime(9, 7, 3));
    EXPECT_EQ(data_sql(winter, false, def), "2019-03-05 09:07:03");
    // With true the value is converted from local time to UTC before it is written; with false its
    // fields are written as they are.
    EXPECT_EQ(data_sql(winter, true, def), rome() ? "2019-03-05 08:07:03" : "2019-03-05 09:07:03");
    EXPECT_EQ(data_sql(summer, true, def), rome() ? "2019-07-05 07:07:03" : "2019-07-05 09:07:03");
    EXPECT_EQ(data_sql(QVariant(), false, def), "1970-01-01 00:00:00");
    // A typed time in the hour the clocks skip keeps its fields.
    const QVariant skipped = QString("2019-03-31 02:30:00");
    EXPECT_EQ(data_sql(skipped, false, def), "2019-03-31 02:30:00");
    EXPECT_EQ(data_sql(skipped, true, def), rome() ? "2019-03-31 01:30:00" : "2019-03-31 02:30:00");
    // The default goes through the conversion too.
    EXPECT_EQ(data_sql(QVariant(), true, def), rome() ? "1969-12-31 23:00:00" : "1970-01-01 00:00:00");
}

TEST_F(ZONE_SUITE, CampoDataReadsTypedDatesAndFallsBackOnlyForNullOrNoDate)
{
    const QDateTime def(QDate(1970, 1, 1), QTime(0, 0));
    const QDateTime midnight(QDate(2019, 3, 5), QTime(0, 0));
    // The fallback is for null, empty, unreadable or impossible values. A time of midnight is a
    // real value and must not be taken for a missing one, 30 February does not roll over into
    // March, and a bare number is not read as a day count.
    const struct {
        const char* what;
        QVariant field;
        QDateTime expected;
    } cases[] = {
        {"null", QVariant(), def},
        {"database null", QVariant(QMetaType(QMetaType::QString)), def},
        {"midnight date-time", midnight, midnight},
        {"date", QDate(2019, 3, 5), midnight},
        {"database text at midnight", QString("2019-03-05 00:00:00"), midnight},
        {"database text", QString("2019-03-05 09:07:03"), QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3))},
        {"ISO with T", QString("2019-03-05T09:07:03"), QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3))},
        {"date text", QString("2019-03-05"), midnight},
        {"no date", QString("not a date at all"), def},
        {"impossible date", QString("2019-02-30 10:00:00"), def},
        {"empty", QString(""), def},
        {"number", QVariant(12), def},
    };
    for (const auto& c : cases)
        EXPECT_EQ(campo_data(c.field, false, def), c.expected) << c.what;
    EXPECT_EQ(campo_data(midnight, true, def), LocalTimeToUTC(midnight));
}

TEST_F(ZONE_SUITE, CampoDataReadsTheRegionalForm)
{
    // The default locale is shared by the whole process, so it is copied before the change and put
    // back at the end; otherwise later tests would read dates the Italian way.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const QDateTime def(QDate(1970, 1, 1), QTime(0, 0));
    EXPECT_EQ(campo_data(QString("05/03/2019 09:07:03"), false, def),
              QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3)));
    EXPECT_EQ(campo_data(QString("5/3/2019"), false, def), QDateTime(QDate(2019, 3, 5), QTime(0, 0)));
    EXPECT_EQ(campo_data(QString("5/3/2019 9:07"), false, def), QDateTime(QDate(2019, 3, 5), QTime(9, 7)));
    // One stray character after a readable date rejects the whole text.
    EXPECT_EQ(campo_data(QString("1/1/19x"), false, def), def);
    QLocale::setDefault(saved);
}

TEST_F(ZONE_SUITE, NzTestoGivesEmptyForNull)
{
    EXPECT_EQ(nz_testo(QVariant()), "");
    EXPECT_EQ(nz_testo(QVariant(QMetaType(QMetaType::QString))), "");
    EXPECT_EQ(nz_testo(12), "12");
    EXPECT_EQ(nz_testo(QString("Rossi")), "Rossi");
    // A date comes out in the database form, with a space where Qt's own conversion of the variant
    // would put a T.
    EXPECT_EQ(nz_testo(QDateTime(QDate(2019, 3, 5), QTime(9, 7, 3))), "2019-03-05 09:07:03");
}

} // namespace
