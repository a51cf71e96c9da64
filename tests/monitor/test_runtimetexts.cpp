// The runtime status window's texts and colours: terminal boxes of both board
// generations, identity texts, raw words and the input and thermostat colours.

#include "monitor/runtimetexts.h"

#include "core/texttable.h"
#include "core/vocabulary.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <span>

namespace {

// Passes hand-filled configuration structs and plain numbers to the text and colour functions and
// compares what they return; no window is built. The functions take their names from global text
// tables, so SetUp copies those tables aside, fills them with short known rows and makes the C
// locale the default, and TearDown undoes this. Box lists are checked first by size and then entry
// by entry through find(), so their order is free but a missing or surplus entry fails. The input
// lights are compared by position instead.
class RuntimeTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale = QLocale();
        QLocale::setDefault(QLocale::c());
        // Each table is stored with its address, which is how TearDown knows where the rows
        // belong. A table that is overwritten below but absent from this list would carry its test
        // rows into later tests.
        for (TextTable* t : {&STR_cfg_inputs, &STR_cfg_ADC, &STR_cfg_RT, &STR_cfg_TC, &STR_RTTYPE, &STR_TCTYPE,
                             &STR_FUMI, &STR_COCLEA, &STR_POMPA, &STR_GAS, &STR_DAC})
            saved.emplace_back(t, *t);
        // A configuration value is the row number in its table: M2_Input1 = 1 gives "Termostato
        // ambiente", and 0 gives "Off".
        STR_cfg_inputs = {"Off", "Termostato ambiente", "Consenso"};
        STR_cfg_ADC = {"Off", "Sonda boiler", "Sonda puffer"};
        STR_cfg_RT = {"Off", "Temperatura acqua", "Temperatura ritorno"};
        STR_cfg_TC = {"Off", "Temperatura fumi", "Temperatura fiamma"};
        STR_RTTYPE = {"PT100", "PT1000", "NTC"};
        STR_TCTYPE = {"K", "J"};
        STR_FUMI = {"Off", "Ventola primaria", "Aspiratore"};
        STR_COCLEA = {"Off", "Coclea carico", "Coclea caldaia"};
        STR_POMPA = {"Off", "Pompa impianto"};
        STR_GAS = {"Off", "Valvola gas"};
        STR_DAC = {"Off", "Inverter ventola", "Inverter coclea"};
    }
    void TearDown() override
    {
        for (auto& [table, rows] : saved)
            *table = rows;
        QLocale::setDefault(saved_locale);
    }

    // The explicit failure matters because the null string returned for a missing entry compares
    // equal to "". Without it, the cases that expect an empty text would pass even if the box was
    // not in the list.
    static QString find(const std::vector<BoxText>& texts, const char* array, int index)
    {
        // qstrcmp compares characters; equal literals in different source files need not share one
        // address.
        for (const BoxText& t : texts)
            if (qstrcmp(t.array, array) == 0 && t.index == index)
                return t.text;
        ADD_FAILURE() << array << "(" << index << ") not written";
        return {};
    }

    std::vector<std::pair<TextTable*, TextTable>> saved;
    QLocale saved_locale;
};

TEST_F(RuntimeTexts, SecondGenerationInputBoxes)
{
    T_config_Ingressi_M2 c;
    c.M2_Input1 = 1;
    c.M2_Input2 = 2;
    c.M2_Input_AD5 = 1;
    c.M2_Input_AD6 = 2;
    c.M2_Input_AD7 = 9; // no entry
    c.M2_RT1_AD2 = 1;
    c.M2_RT2_AD4 = 2;
    c.M2_TC1_AD1 = 1;
    // The type is a row of STR_TCTYPE, so 1 prints "J" as the third line of the box.
    c.M2_Type_TC1 = 1;
    // The expected text for this box has no offset, so a value other than 0 shows that it is left
    // out here, while the M3 boxes print theirs.
    c.M2_Offset_TC1 = 5;
    c.M2_TC2_AD3 = 2;
    c.M2_Type_TC2 = 0;
    const auto texts = m2_input_texts(c);
    // The box index is the ADC channel, not the input's number: RT2 sits on ADC4 and lands in box
    // 4. Box 0 has no configured input, yet its entry must exist with an empty text.
    struct Case {
        const char* array;
        int index;
        const char* text;
    } cases[] = {
        {"Ingresso_ONOFF_M2", 0, "Input 1:\r\nTermostato ambiente\r\n"},
        {"Ingresso_ONOFF_M2", 1, "Input 2:\r\nConsenso\r\n"},
        {"Ingresso_ADC_M2", 5, "Input ADC5:\r\nSonda boiler\r\n"},
        {"Ingresso_ADC_M2", 6, "Input ADC6:\r\nSonda puffer\r\n"},
        {"Ingresso_ADC_M2", 7, "Input ADC7:\r\n*****STRING_NOT_FOUND*******\r\n"},
        {"Ingresso_ADC_M2", 2, "Input RT1 (ADC2):\r\nTemperatura acqua\r\n"},
        {"Ingresso_ADC_M2", 4, "Input RT2 (ADC4):\r\nTemperatura ritorno\r\n"},
        {"Ingresso_ADC_M2", 1, "Input TC1 (ADC1):\r\nTemperatura fumi\r\nJ\r\n"},
        {"Ingresso_ADC_M2", 3, "Input TC2 (ADC3):\r\nTemperatura fiamma\r\nK\r\n"},
        {"Ingresso_ADC_M2", 0, ""},
    };
    EXPECT_EQ(texts.size(), std::size(cases));
    for (const Case& k : cases)
        EXPECT_EQ(find(texts, k.array, k.index), QString::fromUtf8(k.text)) << k.array << k.index;
}

TEST_F(RuntimeTexts, ThirdGenerationInputBoxes)
{
    T_config_Ingressi_M3 c;
    c.M3_Analog1 = 1;
    c.M3_Analog2 = 2;
    c.M3_Analog3 = 0;
    c.M3_Analog4 = 1;
    c.M3_Input5 = 1;
    c.M3_RT1_AD2 = 1;
    c.M3_Type_RT1 = 1;
    c.M3_RT2_AD4 = 2;
    c.M3_Type_RT2 = 2;
    c.M3_RT3_AD5 = 0;
    c.M3_Type_RT3 = 0;
    c.M3_RT4_AD6 = 1;
    // 7 is past the three rows of STR_RTTYPE. Only the type line turns into the not-found text;
    // the name line above it still reads "Temperatura acqua".
    c.M3_Type_RT4 = 7;
    c.M3_TC1_AD1 = 1;
    c.M3_Type_TC1 = 0;
    c.M3_Offset_TC1 = -3;
    c.M3_TC2_AD3 = 2;
    c.M3_Type_TC2 = 1;
    // A zero offset is still printed, as "J Offset:0". TC3 below goes further: its input is "Off"
    // and the type and offset appear all the same.
    c.M3_Offset_TC2 = 0;
    c.M3_TC3_AD7 = 0;
    c.M3_Type_TC3 = 1;
    c.M3_Offset_TC3 = 12;
    const auto texts = m3_input_texts(c);
    // The RT and TC inputs use their ADC channel, 1 to 7, as box index, and the analog inputs
    // follow: Analog n goes to box n + 7, so Analog 4 is box 11.
    struct Case {
        const char* array;
        int index;
        const char* text;
    } cases[] = {
        {"Ingresso_ONOFF_M3", 0, "Input 1:\r\nTermostato ambiente\r\n"},
        {"Ingresso_ADC_M3", 1, "Input TC1 (ADC1):\r\nTemperatura fumi\r\nK Offset:-3\r\n"},
        {"Ingresso_ADC_M3", 2, "Input RT1 (ADC2):\r\nTemperatura acqua\r\nPT1000\r\n"},
        {"Ingresso_ADC_M3", 3, "Input TC2 (ADC3):\r\nTemperatura fiamma\r\nJ Offset:0\r\n"},
        {"Ingresso_ADC_M3", 4, "Input RT2 (ADC4):\r\nTemperatura ritorno\r\nNTC\r\n"},
        {"Ingresso_ADC_M3", 5, "Input RT3 (ADC5):\r\nOff\r\nPT100\r\n"},
        {"Ingresso_ADC_M3", 6, "Input RT4 (ADC6):\r\nTemperatura acqua\r\n*****STRING_NOT_FOUND*******\r\n"},
        {"Ingresso_ADC_M3", 7, "Input TC3 (ADC7):\r\nOff\r\nJ Offset:12\r\n"},
        {"Ingresso_ADC_M3", 8, "Analog 1:\r\nSonda boiler\r\n"},
        {"Ingresso_ADC_M3", 9, "Analog 2:\r\nSonda puffer\r\n"},
        {"Ingresso_ADC_M3", 10, "Analog 3:\r\nOff\r\n"},
        {"Ingresso_ADC_M3", 11, "Analog 4:\r\nSonda boiler\r\n"},
        {"Ingresso_ADC_M3", 0, ""},
    };
    EXPECT_EQ(texts.size(), std::size(cases));
    for (const Case& k : cases)
        EXPECT_EQ(find(texts, k.array, k.index), QString::fromUtf8(k.text)) << k.array << k.index;
}

TEST_F(RuntimeTexts, OutputBoxes)
{
    // The braces fill the members in declaration order, so moving or inserting a member in the
    // struct would hand these values to other outputs.
    T_config_Uscite c{1, 2, 1, 2, 1, 1, 1, 1, 2};
    // A non-zero value makes the igniter count as configured, so a box written for it would raise
    // the size above the eight expected cases.
    c.RP1_Accenditore = 5;
    const auto texts = output_texts(c);
    struct Case {
        const char* array;
        int index;
        const char* text;
    } cases[] = {
        {"Uscita_ventola", 0, "Output ventola:\r\nVentola primaria\r\n"},
        {"Uscita_aspirazione", 0, "Output fumi:\r\nAspiratore\r\n"},
        {"Uscita_coclea1", 0, "Output coclea 1:\r\nCoclea carico\r\n"},
        {"Uscita_coclea2", 0, "Output coclea 2:\r\nCoclea caldaia\r\n"},
        {"Uscita_pompa", 0, "Output pompa:\r\nPompa impianto\r\n"},
        {"Uscita_GAS", 0, "Output gas:\r\nValvola gas\r\n"},
        {"Uscita_DAC_M2", 0, "DAC1:\r\nInverter ventola\r\n"},
        {"Uscita_DAC_M2", 1, "DAC2:\r\nInverter coclea\r\n"},
    };
    EXPECT_EQ(texts.size(), std::size(cases)) << "the igniter relay is not shown";
    for (const Case& k : cases)
        EXPECT_EQ(find(texts, k.array, k.index), QString::fromUtf8(k.text)) << k.array;
}

TEST_F(RuntimeTexts, IdentityTexts)
{
    // Each byte becomes two upper-case hex digits and keeps its leading zero: 0x0A, 0x00 gives
    // "0A00". The raw word lines further down do not pad.
    EXPECT_EQ(runtime_serial_text({0x0A, 0x00, 0x1B, 0x2C, 0x3D, 0x4E}), "#0A001B2C3D4E");
    EXPECT_EQ(runtime_serial_text({0xFF, 0x01, 0x10, 0x00, 0x00, 0x05}), "#FF0110000005");
    EXPECT_EQ(runtime_io_counts(8, 2), "IN:8 OUT:2");
    EXPECT_EQ(runtime_io_counts(0, 0), "IN:0 OUT:0");
    // 14 and 15 have names. The neighbour 16 and the lower values fall back to "NC".
    struct {
        qint16 type;
        const char* text;
    } revisions[] = {{14, "M2"}, {15, "M3"}, {0, "NC"}, {4, "NC"}, {16, "NC"}};
    for (const auto& r : revisions)
        EXPECT_EQ(runtime_hw_revision(r.type), r.text) << r.type;
    EXPECT_EQ(runtime_board_temperature(35), QString::fromUtf8("35 °C"));
    EXPECT_EQ(runtime_board_temperature(-32000), QString::fromUtf8("-32000 °C")) << "no data is no error code";
    // SetUp does not cover this table, so it is saved and restored here. The built-in rows must be
    // in place before -32001 is converted, because its text comes from them. EXPECT_EQ lets the
    // test run on after a failure, so the restore is still reached.
    const TextTable saved_errors = STR_input_conversion;
    STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
    EXPECT_EQ(runtime_board_temperature(-32001), "Non conf.");
    STR_input_conversion = saved_errors;
    EXPECT_EQ(runtime_lan_text(100), "Speed: 100Mb");
    EXPECT_EQ(runtime_mains_text(50), "50Hz");
}

TEST_F(RuntimeTexts, RawWordLines)
{
    // The signed word is printed as its 16-bit pattern without padding: -1 gives FFFF, -32768
    // gives 8000 and 0x0A3 gives A3.
    struct {
        qint16 word;
        const char* line;
    } cases[] = {{-1, "ADC=0xFFFF\r\n"}, {255, "ADC=0xFF\r\n"}, {0, "ADC=0x0\r\n"}, {0x0A3, "ADC=0xA3\r\n"},
                 {-32768, "ADC=0x8000\r\n"}};
    for (const auto& c : cases)
        EXPECT_EQ(raw_word_line(QStringLiteral("ADC=0x"), c.word), c.line) << c.word;
    EXPECT_EQ(raw_word_line(QStringLiteral("DAC=0x"), 4095), "DAC=0xFFF\r\n");
}

TEST_F(RuntimeTexts, InputLightsByGeneration)
{
    // The alternating pattern gives neighbouring lights different states, so a mapping that is off
    // by one bit fails.
    const qint32 inputs = 0b010101; // bits 0, 2, 4
    struct Light {
        const char* array;
        int index;
        bool on;
    };
    // Bits 0 and 1 belong to the two on/off boxes and bits 2 to 4 to ADC boxes 5 to 7, so bit 2
    // lights box 5.
    const Light m2[] = {{"Ingresso_ONOFF_M2", 0, true}, {"Ingresso_ONOFF_M2", 1, false}, {"Ingresso_ADC_M2", 5, true},
                        {"Ingresso_ADC_M2", 6, false},  {"Ingresso_ADC_M2", 7, true}};
    // Here bit 0 is the single on/off box and bits 1 to 4 are the analog boxes 8 to 11, so bit 2
    // lights box 9.
    const Light m3[] = {{"Ingresso_ONOFF_M3", 0, true}, {"Ingresso_ADC_M3", 8, false}, {"Ingresso_ADC_M3", 9, true},
                        {"Ingresso_ADC_M3", 10, false}, {"Ingresso_ADC_M3", 11, true}};
    for (auto [generation, expected] : {std::pair{qint16(14), std::span<const Light>(m2)},
                                        std::pair{qint16(15), std::span<const Light>(m3)}}) {
        const auto lights = input_lights(generation, inputs);
        // This has to stop the test, since the loop below indexes expected by the size of lights.
        ASSERT_EQ(lights.size(), expected.size());
        for (size_t i = 0; i < lights.size(); ++i) {
            EXPECT_STREQ(lights[i].array, expected[i].array);
            EXPECT_EQ(lights[i].index, expected[i].index);
            EXPECT_EQ(lights[i].on, expected[i].on) << generation << " bit " << i;
        }
    }
    EXPECT_TRUE(input_lights(0, inputs).empty());
    const QColor text(10, 20, 30);
    EXPECT_EQ(input_colour(true, text), QColor(0, 192, 0));
    // An input that is off takes the text colour passed in, not a fixed one.
    EXPECT_EQ(input_colour(false, text), text);
}

TEST_F(RuntimeTexts, Thermostat)
{
    const QColor text(10, 20, 30);
    // The thermostat is bit 5. 0x1F sets the five bits below it, which must not trip it.
    EXPECT_TRUE(thermostat_tripped(0x20));
    EXPECT_FALSE(thermostat_tripped(0x1F));
    EXPECT_EQ(thermostat_text(true), "Attivo! HIGH TEMP");
    EXPECT_EQ(thermostat_text(false), "TEMP OK");
    EXPECT_EQ(thermostat_colour(true, text), QColor(255, 0, 0));
    EXPECT_EQ(thermostat_colour(false, text), text);
}

} // namespace
