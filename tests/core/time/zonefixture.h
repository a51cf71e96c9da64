#pragma once
// The fixture of the time tests. Each executable runs them under its own TZ;
// the fixture takes the zone's name (ZONE_SUITE), so the two runs keep
// distinct test names.

#include "core/messages.h"

#include "tests/support/testsupport.h"

#include <QTimeZone>

class ZONE_SUITE : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray(ZONE_ID));
        saved_messages_ = STR_quarvel_trap_error;
        STR_quarvel_trap_error = messaggi_predefiniti();
    }
    void TearDown() override
    {
        STR_quarvel_trap_error = saved_messages_;
        ServicesFixture::TearDown();
    }
    static bool rome() { return QByteArray(ZONE_ID) == "Europe/Rome"; }
    static QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    }
    static QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    }

private:
    TextTable saved_messages_;
};
