/*
 * Checks the message that tells whether daylight saving is in force and the zone name that goes
 * with it. Three tests feed a hand-filled source, so their results do not depend on the machine's
 * zone; the other three use the system's zone and move the test clock between January and July. In
 * both functions the result code decides: 1 stands for standard time, 2 for daylight time and 0
 * for a zone without daylight saving.
 */
#include "core/timezonestate.h"

#include "zonefixture.h"

namespace {

// Hands out whatever info holds at the moment of the call, so a test can change the public member
// between calls and keep using the same object.
class FedTimeZone final : public TimeZoneSource {
public:
    TimeZoneInformation current() const override { return info; }
    TimeZoneInformation info;
};

TEST_F(ZONE_SUITE, DaylightSavingStateGivesItsMessage)
{
    // Codes outside 0 to 2, on either side, share one error text.
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {0, "Windows cannot determine DST"},
        {1, "Ora solare"},
        {2, "Ora legale"},
        {3, "**** ERROR: Unknown Result From GetTimeZoneInformation"},
        {-1, "**** ERROR: Unknown Result From GetTimeZoneInformation"},
    };
    FedTimeZone zone;
    for (const auto& c : cases) {
        zone.info.result = c.result;
        EXPECT_EQ(stato_ora_legale(zone), c.text) << c.result;
    }
    // The messages come from the message table as the language left it.
    STR_quarvel_trap_error[16] = "Standard time";
    // Result 1 now gives the replaced text, so the table is read at each call and not copied
    // beforehand. The fixture puts the table back afterwards.
    zone.info.result = 1;
    EXPECT_EQ(stato_ora_legale(zone), "Standard time");
}

TEST_F(ZONE_SUITE, SystemStateFollowsTheClockInstant)
{
    // The season comes from the test clock, not from the day the test runs. The zone of the other
    // run has no daylight saving, so both months give the message of code 0.
    clock.set(local(2025, 1, 15, 12, 0));
    const QString winter = stato_ora_legale();
    clock.set(local(2025, 7, 15, 12, 0));
    const QString summer = stato_ora_legale();
    if (rome()) {
        EXPECT_EQ(winter, "Ora solare");
        EXPECT_EQ(summer, "Ora legale");
    } else {
        EXPECT_EQ(winter, "Windows cannot determine DST");
        EXPECT_EQ(summer, "Windows cannot determine DST");
    }
}

TEST_F(ZONE_SUITE, ZoneNameIsTheNameInForceCutAt32)
{
    const QString name32 = "W. Europe Standard Time 12345678";
    ASSERT_EQ(name32.size(), 32);
    // The cut falls after 32 characters: a name of exactly 32 stays whole, and one of 35 loses its
    // "ABC". A zero unit ends the name sooner, while the control unit 0x80 is kept like a letter.
    const struct {
        const char* what;
        int result;
        QString standard;
        QString daylight;
        QString expected;
    } cases[] = {
        {"standard time", 1, "W. Europe Standard Time", "W. Europe Daylight Time", "W. Europe Standard Time"},
        {"daylight time", 2, "W. Europe Standard Time", "W. Europe Daylight Time", "W. Europe Daylight Time"},
        {"no daylight saving", 0, "UTC", "", "UTC"},
        {"32 characters", 1, name32, "", name32},
        {"longer than 32", 1, name32 + "ABC", "", name32},
        {"ends at a zero unit", 1, QString("Ora") + QChar(0) + "xyz", "", "Ora"},
        {"Latin-1 letters", 1, QString::fromUtf8("Hora estándar"), "", QString::fromUtf8("Hora estándar")},
        {"Latin-1 control unit kept", 1, QString(QChar(0x80)), "", QString(QChar(0x80))},
        {"empty", 1, "", "", ""},
    };
    FedTimeZone zone;
    for (const auto& c : cases) {
        zone.info = {c.result, c.standard, c.daylight};
        EXPECT_EQ(GetTimeZoneInfo(zone), c.expected) << c.what;
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(ZONE_SUITE, NamesInAnyLanguageComeWhole)
{
    // The limit counts UTF-16 units, not bytes. The Italian standard name has 33 and loses its
    // last letter, the daylight name has 31 and stays whole, and the Russian name fits with 25
    // although its UTF-8 form takes 47 bytes.
    const struct {
        int result;
        const char* standard;
        const char* daylight;
        const char* expected;
    } cases[] = {
        {1, "Ora standard dell’Europa centrale", "", "Ora standard dell’Europa central"},
        {2, "", "Ora legale dell’Europa centrale", "Ora legale dell’Europa centrale"},
        {1, "Mitteleuropäische Normalzeit", "", "Mitteleuropäische Normalzeit"},
        {1, "Ora€", "", "Ora€"},
        {2, "Ora", "日本標準時", "日本標準時"},
        {1, "Москва, стандартное "
            "время",
         "", "Москва, стандартное "
             "время"},
    };
    FedTimeZone zone;
    for (const auto& c : cases) {
        zone.info = {c.result, QString::fromUtf8(c.standard), QString::fromUtf8(c.daylight)};
        EXPECT_EQ(GetTimeZoneInfo(zone), QString::fromUtf8(c.expected)) << c.expected;
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(ZONE_SUITE, SystemZoneHasAName)
{
    clock.set(local(2025, 1, 15, 12, 0));
    const QString winter = GetTimeZoneInfo();
    clock.set(local(2025, 7, 15, 12, 0));
    const QString summer = GetTimeZoneInfo();
    for (const QString& name : {winter, summer}) {
        EXPECT_FALSE(name.isEmpty());
        EXPECT_LE(name.size(), 32);
        EXPECT_NE(name, "UTC??");
    }
    // Only a zone with daylight saving has a second name to change to in July.
    if (rome())
        EXPECT_NE(winter, summer);
    else
        EXPECT_EQ(winter, summer);
}

// The zone's names as the system gives them in the user's language (the
// runs under it_IT.UTF-8 and de_DE.UTF-8), in English otherwise.
TEST_F(ZONE_SUITE, SystemNamesInTheUsersLanguage)
{
    if (!rome())
        GTEST_SKIP() << "names of a zone with daylight saving";
    // The Italian winter name is expected in its cut form, 32 of 33 characters.
    const struct {
        const char* language;
        const char* winter;
        const char* summer;
    } cases[] = {
        {"it", "Ora standard dell’Europa central", "Ora legale dell’Europa centrale"},
        {"de", "Mitteleuropäische Normalzeit", "Mitteleuropäische Sommerzeit"},
        {"en", "Central European Standard Time", "Central European Summer Time"},
    };
    const QString language = QLocale::languageToCode(QLocale().language());
    // Any language other than Italian or German is held to the English row, so exactly one row is
    // checked in each run.
    const QString wanted = language == QLatin1String("it") || language == QLatin1String("de") ? language : "en";
    for (const auto& c : cases) {
        if (wanted != QLatin1String(c.language))
            continue;
        clock.set(local(2025, 1, 15, 12, 0));
        EXPECT_EQ(GetTimeZoneInfo(), QString::fromUtf8(c.winter));
        clock.set(local(2025, 7, 15, 12, 0));
        EXPECT_EQ(GetTimeZoneInfo(), QString::fromUtf8(c.summer));
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

} // namespace
