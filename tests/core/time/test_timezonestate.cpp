#include "core/timezonestate.h"

#include "zonefixture.h"

namespace {

class FedTimeZone final : public TimeZoneSource {
public:
    TimeZoneInformation current() const override { return info; }
    TimeZoneInformation info;
};

TEST_F(ZONE_SUITE, DaylightSavingStateGivesItsMessage)
{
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
    zone.info.result = 1;
    EXPECT_EQ(stato_ora_legale(zone), "Standard time");
}

TEST_F(ZONE_SUITE, SystemStateFollowsTheClockInstant)
{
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
        {"unit read through Windows-1252", 1, QString(QChar(0x80)), "", QString::fromUtf8("€")},
        {"empty", 1, "", "", ""},
    };
    FedTimeZone zone;
    for (const auto& c : cases) {
        zone.info = {c.result, c.standard, c.daylight};
        EXPECT_EQ(GetTimeZoneInfo(zone), c.expected) << c.what;
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(ZONE_SUITE, CharacterAbove255GivesUtcQuestionMarksAndItsStep)
{
    FedTimeZone zone;
    zone.info = {1, QString::fromUtf8("Ora€"), QString::fromUtf8("Ora estiva")};
    EXPECT_EQ(GetTimeZoneInfo(zone), "UTC??");
    zone.info = {2, QString::fromUtf8("Ora"), QString::fromUtf8("日本")};
    EXPECT_EQ(GetTimeZoneInfo(zone), "UTC??");
    EXPECT_EQ(log_texts(),
              QStringList({"GetTimeZoneInfo() ERROR passo 203 5 Invalid procedure call or argument",
                           "GetTimeZoneInfo() ERROR passo 100 5 Invalid procedure call or argument"}));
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
    if (rome())
        EXPECT_NE(winter, summer);
    else
        EXPECT_EQ(winter, summer);
}

} // namespace
