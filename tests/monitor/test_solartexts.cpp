// The solar window's texts: state names and the run-wide state text, the
// pump and set texts, temperatures and the pump lamp.

#include "monitor/solartexts.h"

#include "core/vocabulary.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Calls the solar text functions directly, without a window. One of them has memory:
// update_solar_state() stores the name of a known state in the global testo_stato_solare and
// returns the stored text for an unknown one. The string is therefore cleared before and after
// each test, so that no test starts with a state left by another.
class SolarTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale::c());
        testo_stato_solare.clear();
    }
    void TearDown() override
    {
        testo_stato_solare.clear();
        QLocale::setDefault(saved);
    }
    QLocale saved;
};

TEST_F(SolarTexts, StateNames)
{
    const char* names[] = {"Off",
                           "On",
                           "Max temperatura boiler",
                           "Emergenza temperatura solare",
                           "Bassa temperatura solare",
                           "Protezione ghiaccio solare"};
    for (qint16 s = 0; s < 6; ++s)
        EXPECT_EQ(solar_state_name(s), QString::fromLatin1(names[s]));
    // The names cover 0 to 5, so -1 and 6 are the nearest values outside on either side.
    for (qint16 s : {-1, 6, 7, -32000})
        EXPECT_FALSE(solar_state_name(s).has_value()) << s;
}

TEST_F(SolarTexts, StateTextKeptForUnknownStates)
{
    EXPECT_EQ(update_solar_state(7), "") << "empty until a known state is seen";
    EXPECT_EQ(update_solar_state(3), "Emergenza temperatura solare");
    EXPECT_EQ(update_solar_state(1), "On");
    EXPECT_EQ(update_solar_state(7), "On");
    EXPECT_EQ(update_solar_state(-32000), "On");
    EXPECT_EQ(testo_stato_solare, "On");
    EXPECT_EQ(update_solar_state(0), "Off");
}

TEST_F(SolarTexts, FixedTexts)
{
    EXPECT_EQ(solar_pump_text(8, 3), QString::fromUtf8("DT-on:8°C\r\nDT-off:3°C"));
    // Pump thresholds are printed as plain numbers, so -32000 passes through unconverted.
    EXPECT_EQ(solar_pump_text(-2, -32000), QString::fromUtf8("DT-on:-2°C\r\nDT-off:-32000°C"));
    EXPECT_EQ(solar_set_text(45), QString::fromUtf8("Set:45°C"));
    EXPECT_EQ(solar_temperature_text(65), QString::fromUtf8("65 °C"));
    EXPECT_EQ(solar_temperature_text(-32000), QString::fromUtf8("-32000 °C"));
    const TextTable saved_errors = STR_input_conversion;
    STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
    EXPECT_EQ(solar_temperature_text(-9700), STR_input_conversion.value(0));
    // The text must replace the number, not accompany it.
    EXPECT_FALSE(solar_temperature_text(-9700).contains(QLatin1String("9700")));
    // SetUp does not save this table, so the test puts it back itself.
    STR_input_conversion = saved_errors;
}

TEST_F(SolarTexts, PumpLamp)
{
    // The lamp follows bit 4. -1 has all bits set, and 0xEF has the low byte's other seven bits
    // but not this one.
    EXPECT_TRUE(solar_pump_on(0x10));
    EXPECT_TRUE(solar_pump_on(-1));
    EXPECT_FALSE(solar_pump_on(0xEF));
    EXPECT_EQ(solar_lamp_colour(true), QColor(0, 192, 0));
    EXPECT_EQ(solar_lamp_colour(false), QColor(255, 0, 0));
}

} // namespace
