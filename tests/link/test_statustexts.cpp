/*
 * Checks how status words become lines of text, one line ended by CR LF for each set bit that has
 * a text, lowest bit first. The fixture loads the built-in rows into the global tables STR_alarm
 * and STR_signals before each test and empties them afterwards, so a test may shorten a table
 * freely.
 */
#include "link/statustexts.h"

#include "core/texttable.h"
#include "core/vocabulary.h"

#include <gtest/gtest.h>

namespace {

class StatusTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        STR_alarm = builtin_rows(QStringLiteral("STR_alarm"));
        STR_signals = builtin_rows(QStringLiteral("STR_signals"));
    }
    void TearDown() override
    {
        STR_alarm.clear();
        STR_signals.clear();
    }
};

// Builds a word from bit numbers, so bits({0, 19}) is 1 + 524288 = 524289. The shift is unsigned
// because bit 31 would not fit a signed 1.
qint32 bits(std::initializer_list<int> set)
{
    quint32 word = 0;
    for (int k : set)
        word |= 1U << k;
    return static_cast<qint32>(word);
}

TEST_F(StatusTexts, AlarmLinesLowestBitFirst)
{
    struct Case {
        qint32 word;
        QString text;
    };
    const Case cases[] = {
        {0, QString()},
        {48, QString()}, // flags 4 and 5 are never listed
        {bits({0, 19}), QStringLiteral("CPU\r\nEmergenza\r\n")},
        {bits({31}), QString()},
        {bits({31, 30, 1}), QStringLiteral("Batteria RTC\r\nSistema estintore scarico\r\n")},
        {bits({3, 4, 5, 6}), QStringLiteral("File EEprom non validi\r\nLivello combustibile 1 / extra carico 1\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testo_exception_status(c.word), c.text) << c.word;
}

TEST_F(StatusTexts, SignalLinesUpToBit30)
{
    EXPECT_EQ(testo_stato_runtime_bits(0), QString());
    EXPECT_EQ(testo_stato_runtime_bits(1), QStringLiteral("Signal 1\r\n"));
    EXPECT_EQ(testo_stato_runtime_bits(bits({4, 5, 30})), QStringLiteral("Signal 5\r\nSignal 6\r\nSignal 31\r\n"));
    // -1: every bit but 31.
    const QString all = testo_stato_runtime_bits(-1);
    // Bits 0 to 30 give 31 lines; the sign bit adds none.
    EXPECT_EQ(all.count(QStringLiteral("\r\n")), 31);
    EXPECT_FALSE(all.contains(QStringLiteral("Signal 32")));
}

TEST_F(StatusTexts, RowsMissingFromAShortTableReadNotFound)
{
    // Ten rows still cover bit 1 but not bit 12, which must show the placeholder rather than
    // vanish.
    STR_alarm = builtin_rows(QStringLiteral("STR_alarm")).mid(0, 10);
    EXPECT_EQ(testo_exception_status(bits({1, 12})), QStringLiteral("Batteria RTC\r\n") + kStringNotFound + "\r\n");
    STR_signals.clear();
    EXPECT_EQ(testo_stato_runtime_bits(bits({2})), kStringNotFound + "\r\n");
}

} // namespace
