// Typed text to register value: the leading number, "." or the display's
// separator, the write rules, halves to the even neighbour, and the texts
// that give nothing to write.

#include "datawindow/entryvalue.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <optional>

namespace {

struct EntryCase {
    const char* text;
    WriteRule rule;
    std::optional<int> expected;
};

class EntryValues : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryValues, ReadWithPointSeparator)
{
    const EntryCase& c = GetParam();
    const std::optional<qint16> v = entry_value(QString::fromUtf8(c.text), c.rule, QLatin1Char('.'));
    if (c.expected)
        EXPECT_EQ(v, std::optional<qint16>(static_cast<qint16>(*c.expected))) << c.text;
    else
        EXPECT_FALSE(v.has_value()) << c.text << " gave " << *v;
}

constexpr WriteRule U = WriteRule::Unchanged;
constexpr WriteRule T = WriteRule::Times10;
constexpr WriteRule M = WriteRule::MinusOne;

INSTANTIATE_TEST_SUITE_P(
    Table, EntryValues,
    ::testing::Values(
        EntryCase{"4.5", T, 45}, EntryCase{"0.25", T, 2}, EntryCase{"0.75", T, 8}, EntryCase{"1", M, 0},
        EntryCase{"0", M, -1}, EntryCase{"6.5", T, 65}, EntryCase{"6.5", U, 6}, EntryCase{"13.5", U, 14},
        EntryCase{"12.5", U, 12}, EntryCase{"-2.5", U, -2}, EntryCase{"2.5", U, 2}, EntryCase{"3.5", U, 4},
        EntryCase{"1.5 bar", T, 15}, EntryCase{"180\xC2\xB0" "C", U, 180}, EntryCase{"  42 sec", U, 42},
        EntryCase{"4 2", U, 42}, EntryCase{"-0.05", T, 0}, EntryCase{"-0.15", T, -2}, EntryCase{"+7", U, 7},
        EntryCase{".5", T, 5}, EntryCase{"5.", U, 5}, EntryCase{"0007", U, 7}, EntryCase{"2.50000000000001", U, 3},
        EntryCase{"2.500000000000000", U, 2}, EntryCase{"-2.500000000000001", U, -3},
        EntryCase{"0.500000000000001", M, 0},
        EntryCase{"32767", U, 32767}, EntryCase{"-32768", U, -32768}, EntryCase{"32767.5", U, std::nullopt},
        EntryCase{"40000", U, std::nullopt}, EntryCase{"3276.8", T, std::nullopt},
        EntryCase{"-32768", M, std::nullopt}, EntryCase{"99999999999", U, std::nullopt},
        EntryCase{"Not data", U, std::nullopt}, EntryCase{"", U, std::nullopt}, EntryCase{"-", U, std::nullopt},
        EntryCase{".", T, std::nullopt}, EntryCase{"bar 5", U, std::nullopt},
        // The whole text is judged: a second number after the first, or a
        // sign inside, is no value.
        EntryCase{"1.2.3", U, std::nullopt}, EntryCase{"1-2", U, std::nullopt}, EntryCase{"--7", U, std::nullopt},
        EntryCase{"12 C 5", U, std::nullopt}, EntryCase{"12ab3", U, std::nullopt},
        EntryCase{"45 \xC2\xB0" "C ", U, 45}));

// "," and "." are both the decimal point, whatever the display's separator:
// the number typed is the number meant, never ten or a hundred times it.
TEST(EntryValue, CommaAndPointReadAlikeWhateverTheSeparator)
{
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        EXPECT_EQ(entry_value(QStringLiteral("1,5"), WriteRule::Times10, separator), 15);
        EXPECT_EQ(entry_value(QStringLiteral("1,5 bar"), WriteRule::Times10, separator), 15);
        EXPECT_EQ(entry_value(QStringLiteral("1.5"), WriteRule::Times10, separator), 15);
        EXPECT_EQ(entry_value(QStringLiteral("1,25"), WriteRule::Times10, separator), 12);
        EXPECT_EQ(entry_value(QStringLiteral("-2,5"), WriteRule::Unchanged, separator), -2);
        EXPECT_EQ(entry_value(QStringLiteral("1,2,3"), WriteRule::Unchanged, separator), std::nullopt);
        EXPECT_EQ(entry_value(QStringLiteral("1,2.3"), WriteRule::Unchanged, separator), std::nullopt);
        EXPECT_EQ(whole_number(QStringLiteral("2,5"), separator), 2.5);
    }
    // Numbers of files keep "." alone as their point.
    EXPECT_EQ(leading_value(QStringLiteral("2,5")), 2);
}

TEST(EntryValue, EveryLocaleReadsBothPoints)
{
    const QLocale saved;
    for (const char* name : {"it_IT", "C", "de_DE", "en_US"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QLatin1String(name)));
        EXPECT_EQ(entry_value(QStringLiteral("1,5"), WriteRule::Times10), 15);
        EXPECT_EQ(entry_value(QStringLiteral("4.5"), WriteRule::Times10), 45);
    }
    QLocale::setDefault(saved);
}

// A box whose key filter takes no minus stands for a register that holds
// no negative number: a negative text is refused, never wrapped.
TEST(EntryValue, NegativeRefusedWhereTheBoxTakesNoMinus)
{
    struct Case {
        const char* text;
        bool takes_minus;
        std::optional<int> expected;
    };
    for (const Case& c : {Case{"-5", false, std::nullopt}, Case{"-5", true, -5}, Case{"5", false, 5},
                          Case{"-0", false, 0}, Case{"-0.4", false, std::nullopt}, Case{"70000", false, std::nullopt}}) {
        const std::optional<qint16> v = entry_value(QLatin1String(c.text), WriteRule::Unchanged, QLatin1Char('.'),
                                                    c.takes_minus);
        EXPECT_EQ(v, c.expected ? std::optional<qint16>(static_cast<qint16>(*c.expected)) : std::nullopt)
            << c.text << (c.takes_minus ? " with" : " without") << " a minus";
    }
}

// A unit the box shows after the number may hold digits of its own.
TEST(EntryValue, TheBoxsOwnUnitIsNoSecondNumber)
{
    const QString unit = QStringLiteral(" (5 sec)");
    EXPECT_EQ(entry_value(QStringLiteral("24 (5 sec)"), WriteRule::Unchanged, QLatin1Char('.'), true, unit), 24);
    EXPECT_EQ(entry_value(QStringLiteral("24"), WriteRule::Unchanged, QLatin1Char('.'), true, unit), 24);
    EXPECT_EQ(entry_value(QStringLiteral("24 (5 sec)9"), WriteRule::Unchanged, QLatin1Char('.'), true, unit),
              std::nullopt);
    EXPECT_EQ(entry_value(QStringLiteral("24 (6 sec)"), WriteRule::Unchanged, QLatin1Char('.'), true, unit),
              std::nullopt);
}

TEST(EntryValue, LeadingNumberKeepsDigitsExactly)
{
    const auto n = leading_number(QStringLiteral(" -12.340 %"), QLatin1Char('.'));
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->negative);
    EXPECT_EQ(n->digits, "12340");
    EXPECT_EQ(n->fraction_digits, 3);
}

} // namespace
