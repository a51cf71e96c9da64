// The gas-analyser conversions: full scale and the floor of the carbon
// monoxide fraction, the oxygen and nitrogen-oxide products, range texts,
// the slot that matches under each protocol version, in C and it_IT.

#include "devices/gasanalyser.h"

#include "link/identity.h"
#include "link/protocolversion.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, and a default-constructed QLocale copies the default
// of that moment. So saved_ holds the locale from before SetUp, and TearDown can put it back after
// a test has switched to Italian.
class GasAnalyser : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override
    {
        QLocale::setDefault(saved_);
        // The connected board is global state. Resetting it keeps a protocol version set by one
        // test from reaching the next.
        scheda_connessa = {};
    }
    QLocale saved_;
};

TEST_F(GasAnalyser, CarbonMonoxideAgainstFullScale)
{
    // The top text is the word over 1150, floored to a whole percent, and the bottom text takes
    // that floored percent of the range. So 667 gives 57%, then 57 × 2 / 100 = 1.14, not 1.16.
    // From 1151 up the reading is FULL and has no value.
    const struct {
        qint16 word;
        double range;
        const char *top, *bottom;
    } cases[] = {
        {0, 2, "0%", "0"},          {575, 2, "50%", "1"},      {667, 2, "57%", "1.14"}, // 0.58 × 100 lies below 58
        {1150, 2, "100%", "2"},     {1151, 2, "FULL", "--"},   {1150, 10, "100%", "10"},
        {575, 7, "50%", "3.5"},     {-115, 2, "-10%", "-0.2"}, {32767, 25, "FULL", "--"},
    };
    for (const auto& c : cases) {
        const GasTexts t = co_texts(c.word, c.range);
        EXPECT_EQ(t.top, c.top) << c.word;
        EXPECT_EQ(t.bottom, c.bottom) << c.word << " range " << c.range;
    }
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(co_texts(667, 2).bottom, "1,14");
}

TEST_F(GasAnalyser, OxygenAndNitrogenOxides)
{
    // The top text is the word over 1000 and the bottom text is that quotient times the range: 7
    // gives 0.007, and 0.007 × 25 = 0.175.
    EXPECT_EQ(o2_nox_texts(1000, 10000).top, "1");
    EXPECT_EQ(o2_nox_texts(1000, 10000).bottom, "10000");
    EXPECT_EQ(o2_nox_texts(7, 25).top, "0.007");
    EXPECT_EQ(o2_nox_texts(7, 25).bottom, "0.175");
    EXPECT_EQ(o2_nox_texts(500, 25).bottom, "12.5");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(o2_nox_texts(7, 25).bottom, "0,175");
    EXPECT_EQ(o2_nox_texts(500, 25).top, "0,5");
}

TEST_F(GasAnalyser, RangeTexts)
{
    // The number at the start of the text counts, after optional blanks. A text that starts with
    // something else gives 0, even if digits follow.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"2 %", 2}, {"10000 ppm", 10000}, {"7", 7}, {" 7ppm", 7}, {"2.5 %", 2.5}, {"abc", 0}, {"", 0},
                 {"% 5", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(range_value(QLatin1String(c.text)), c.value) << c.text;
}

TEST_F(GasAnalyser, LastMatchingSlotOfTheInterfaceType)
{
    std::array<T_RS485_MB_IO, kDispositiviMBIOLast + 1> table{};
    table[1].Tipo = 5;
    table[1].D3xreg[2] = 575;
    table[3].Tipo = 5;
    table[3].D3xreg[2] = 1150;
    table[3].D3xreg[4] = 1000;
    const GasRanges ranges{10000, 5, 5, 2};
    scheda_connessa.Modbus_protocol_ver = kProtocol_1_5_2;
    ASSERT_EQ(analyser_interface_type(), 5);
    auto readout = gas_readout(4, table, analyser_interface_type(), ranges);
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->co.top, "100%");
    EXPECT_EQ(readout->nox.bottom, "10000");
    readout = gas_readout(2, table, 5, ranges); // the table's count ends before slot 3
    EXPECT_EQ(readout->co.top, "50%");
    EXPECT_FALSE(gas_readout(0, table, 5, ranges));

    scheda_connessa.Modbus_protocol_ver = kProtocol_1_5_3;
    EXPECT_FALSE(gas_readout(4, table, analyser_interface_type(), ranges)) << "1.5.3 has no interface";
    EXPECT_FALSE(gas_readout(4, table, analyser_interface_type(), ranges)) << "type-0 slots never match";
    // Passing 5 directly bypasses the type lookup, so only the count is under test here.
    EXPECT_TRUE(gas_readout(500, table, 5, ranges)) << "a count beyond the table is bounded";
}

} // namespace
