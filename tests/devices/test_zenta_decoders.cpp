// The climate modules' decoders and write values, model by model, over
// answer bytes and field texts.

#include "devices/zentadecoders.h"
#include "tests/devices/devicesfixture.h"

#include "core/vocabulary.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Feeds hand-built answer bytes and field texts through the climate-module functions and compares
// the results with fixed values, with no link and no window. On the way in, a type number gives a
// model, the model gives the reads of a tick, and an answer is decoded into registers that become
// shown fields, units and a heating curve. On the way out, tags tie fields to registers, and a
// field's text is turned back into the value to write. The M4 packs two fields into one register
// where M1 and M3 hold one, so expectations are set per model.
const QString kDegrees = QString::fromUtf8("\xC2\xB0" "C");

// Register k holds first + k, so an expected value tells which register it came from: with the
// default first, 108 can only be register 8.
QByteArray counting_registers(int n, int first = 100)
{
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += registers({first + k});
    return out;
}

// Pins the two process-wide settings the texts may depend on, the default locale and one
// vocabulary table. The locale is put back after each test; the table stays at its built-in rows.
class ZentaDecoders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QLocale() copies the current default, so it must be taken before setDefault replaces it.
        // The C locale gives the decimal point in texts such as 1.234.
        saved_ = QLocale();
        QLocale::setDefault(QLocale::c());
        for (const VocabularyTable& t : vocabulary_tables())
            if (t.name == QLatin1String("STR_input_conversion"))
                *t.table = t.builtin;
    }
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

// A read is a function code, a first address and a count. The holding read (function 3) is added
// at the end only when the flag is set, and its count depends on the model: 25 registers, but 19
// for type 11. Type 3 yields an empty list even with the flag set.
TEST_F(ZentaDecoders, ReadsOfATickByModel)
{
    struct Case {
        int tipo;
        bool holding;
        std::vector<ModuleRead> reads;
    };
    const Case cases[] = {
        {2, false, {{1, 0, 8}, {2, 0, 8}, {4, 0, 14}}},
        {2, true, {{1, 0, 8}, {2, 0, 8}, {4, 0, 14}, {3, 0, 25}}},
        {8, false, {{1, 0, 32}, {2, 0, 32}, {4, 0, 16}}},
        {8, true, {{1, 0, 32}, {2, 0, 32}, {4, 0, 16}, {3, 0, 25}}},
        {11, false, {{1, 0, 32}, {2, 0, 32}, {4, 0, 22}, {60, 0, 2}, {61, 0, 2}}},
        {11, true, {{1, 0, 32}, {2, 0, 32}, {4, 0, 22}, {60, 0, 2}, {61, 0, 2}, {3, 0, 19}}},
        {3, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zenta_reads(zenta_model(c.tipo), c.holding), c.reads) << c.tipo << " " << c.holding;
}

// The result is optional: positions 0 to 3 give a set of lamps, and a number on either side of
// that range gives none instead of a default set.
TEST_F(ZentaDecoders, OutputLampsByDipSwitch)
{
    EXPECT_EQ(zenta_output_lamps(0), (ZentaOutputLamps{true, true, false, false, false}));
    EXPECT_EQ(zenta_output_lamps(1), (ZentaOutputLamps{true, false, true, false, false}));
    EXPECT_EQ(zenta_output_lamps(2), (ZentaOutputLamps{false, false, true, true, false}));
    EXPECT_EQ(zenta_output_lamps(3), (ZentaOutputLamps{false, false, false, false, true}));
    EXPECT_FALSE(zenta_output_lamps(4));
    EXPECT_FALSE(zenta_output_lamps(-1));
}

// The first byte is the lowest: 80 40 03 00 becomes 0x80 + (0x40 << 8) + (0x03 << 16) = 0x034080.
// The byte count must suit the model, so the single byte that M1 accepts is refused for M3.
TEST_F(ZentaDecoders, BitWordsByModel)
{
    const ModuleAnswer one = as_answer(read_answer(1, 1, QByteArray::fromHex("ff")));
    const ModuleAnswer four = as_answer(read_answer(1, 1, QByteArray::fromHex("80400300")));
    EXPECT_EQ(zenta_bits(one, ZentaModel::M1), 0xFFu);
    EXPECT_FALSE(zenta_bits(one, ZentaModel::M3)) << "one byte where four are read";
    EXPECT_EQ(zenta_bits(four, ZentaModel::M4), 0x034080u);
    EXPECT_FALSE(zenta_bits(four, ZentaModel::None));
}

TEST_F(ZentaDecoders, HoldingRegistersOfAZentaM4SplitTheirPackedBytes)
{
    ZentaHolding regs{};
    QByteArray data = counting_registers(19, 20);
    // Overwrites one register in place. A register is two bytes, so register 9 starts at byte 18;
    // the untouched ones keep 20 + their number.
    const auto put = [&data](int reg, int value) { data.replace(2 * reg, 2, registers({value})); };
    put(1, 0x0203);
    put(9, 0x0C05);
    put(10, 0x0104);
    put(18, 0x0007);
    ASSERT_TRUE(zenta_decode_holding(as_answer(read_answer(1, 3, data)), ZentaModel::M4, regs));
    const ZentaHoldingView v = zenta_holding_view(regs, ZentaModel::M4);
    // The low byte comes first in each pair: register 1 = 0x0203 gives modes 3 and 2, register 10
    // = 0x0104 gives 4 and 1.
    EXPECT_EQ(v.modes, (std::array<qint16, 4>{3, 2, 4, 1}));
    // Register 9 = 0x0C05 splits into 5 in the low byte and 12 in the high byte; only the high
    // half carries the unit h.
    EXPECT_EQ(v.misc[7], (ZentaShown{5, ""}));
    EXPECT_EQ(v.misc[8], (ZentaShown{12, "h"}));
    EXPECT_EQ(v.misc2[7], (ZentaShown{7, ""}));
    EXPECT_EQ(v.misc2[8], (ZentaShown{0, "h"}));
    // Box 0 comes from register 2, hence 20 + 2 = 22.
    EXPECT_EQ(v.misc[0], (ZentaShown{22, kDegrees}));
    EXPECT_EQ(v.misc[2], (ZentaShown{24, ""})) << "KP1 has no unit";
    EXPECT_EQ(v.misc[6], (ZentaShown{28, ""})) << "TV0 has no unit on the M4";
    EXPECT_EQ(v.outside, (ZentaShown{20, kDegrees}));
    EXPECT_FALSE(v.targets);
}

// Here a register is one whole value, so the second half of each M4 pair has no source and reads
// kNoData. Box 7 takes all of register 9 (109) with the unit t, and registers 19 and 20, beyond
// the M4's block of 19, supply the two targets.
TEST_F(ZentaDecoders, HoldingRegistersOfZentaM1AndM3)
{
    for (const ZentaModel m : {ZentaModel::M1, ZentaModel::M3}) {
        ZentaHolding regs{};
        ASSERT_TRUE(zenta_decode_holding(as_answer(read_answer(1, 3, counting_registers(25))), m, regs));
        EXPECT_EQ(regs[24], 124);
        const ZentaHoldingView v = zenta_holding_view(regs, m);
        EXPECT_EQ(v.modes, (std::array<qint16, 4>{101, kNoData, 110, kNoData}));
        EXPECT_EQ(v.misc[6], (ZentaShown{108, "t"}));
        EXPECT_EQ(v.misc[7], (ZentaShown{109, "t"}));
        EXPECT_EQ(v.misc[8].value, kNoData);
        EXPECT_EQ(v.misc2[8].value, kNoData);
        EXPECT_EQ(v.misc2[0], (ZentaShown{111, kDegrees}));
        ASSERT_TRUE(v.targets);
        EXPECT_EQ((*v.targets)[0], (ZentaShown{119, kDegrees}));
        EXPECT_EQ((*v.targets)[1], (ZentaShown{120, kDegrees}));
    }
}

// Each answer is shorter than its model needs: 19 registers of 25, 21 of 22, and three bytes of
// four. A decoder must refuse before it stores anything, so that the previous values survive; the
// 7 put in beforehand shows this.
TEST_F(ZentaDecoders, AShortAnswerChangesNoRegister)
{
    ZentaHolding regs{};
    regs[0] = 7;
    EXPECT_FALSE(zenta_decode_holding(as_answer(read_answer(1, 3, counting_registers(19))), ZentaModel::M1, regs));
    EXPECT_EQ(regs[0], 7);
    ZentaInput input{};
    EXPECT_FALSE(zenta_decode_input(as_answer(read_answer(1, 4, counting_registers(21))), ZentaModel::M4, input));
    EXPECT_EQ(input[0], 0);
    EXPECT_FALSE(zenta_run_time_text(as_answer(read_answer(1, 60, QByteArray::fromHex("314000")))));
}

// The box an input register fills and the text it shows, per model.
TEST_F(ZentaDecoders, InputRegisterTablesByModel)
{
    struct Case {
        ZentaModel model;
        int reg;
        qint16 value;
        const char* array;
        int index;
        QString text;
    };
    // The same register can fill different boxes: register 7 is ADC_mV 0 on M1 but TK_Hex 0 on M3,
    // which moves ADC_mV on to register 8. Hex boxes show the raw 16 bits, so -1 is FFFF. ADC_mV
    // divides by 1000 and drops trailing zeros, RT_Temp divides by 10, and TK_Temp shows whole
    // degrees. The values -32001 and -32000 give a text instead of a number.
    const Case cases[] = {
        {ZentaModel::M1, 0, -1, "RT_Hex", 0, "FFFF"},
        {ZentaModel::M1, 6, 10, "IN_Hex", 4, "A"},
        {ZentaModel::M1, 7, 1234, "ADC_mV", 0, "1.234"},
        {ZentaModel::M1, 11, 500, "ADC_mV", 4, "0.5"},
        {ZentaModel::M1, 12, 215, "RT_Temp", 0, "21.5 " + kDegrees},
        {ZentaModel::M1, 13, -32001, "RT_Temp", 1, "Non conf."},
        {ZentaModel::M3, 7, 0x1A2B, "TK_Hex", 0, "1A2B"},
        {ZentaModel::M3, 8, 2000, "ADC_mV", 0, "2"},
        {ZentaModel::M3, 12, 3300, "ADC_mV", 4, "3.3"},
        {ZentaModel::M3, 14, 200, "RT_Temp", 1, "20 " + kDegrees},
        {ZentaModel::M3, 15, 350, "TK_Temp", 0, "350 " + kDegrees},
        {ZentaModel::M4, 15, 351, "TK_Temp", 0, "351 " + kDegrees},
        {ZentaModel::M4, 16, 45, "Target_temp", 0, "45" + kDegrees},
        {ZentaModel::M4, 17, -32000, "Target_temp", 1, "Not data"},
        {ZentaModel::M4, 20, 2500, "DAC_out", 0, "2500mV"},
        {ZentaModel::M4, 21, 0, "DAC_out", 1, "0mV"},
    };
    for (const Case& c : cases) {
        const auto boxes = zenta_input_boxes(c.model);
        const auto it = std::find_if(boxes.begin(), boxes.end(), [&c](const ZentaInputBox& b) { return b.reg == c.reg; });
        ASSERT_NE(it, boxes.end()) << c.reg;
        EXPECT_EQ(QLatin1String(it->array), QLatin1String(c.array)) << c.reg;
        EXPECT_EQ(it->index, c.index) << c.reg;
        EXPECT_EQ(zenta_input_text(*it, c.value).text, c.text) << c.reg;
    }
    EXPECT_EQ(zenta_input_boxes(ZentaModel::M1).size(), 14u);
    EXPECT_EQ(zenta_input_boxes(ZentaModel::M3).size(), 16u);
    // The M4 answer has 22 registers, and leaving out two makes 20 boxes.
    EXPECT_EQ(zenta_input_boxes(ZentaModel::M4).size(), 20u) << "registers 18 and 19 are not shown";
}

TEST_F(ZentaDecoders, PumpRunTime)
{
    // Byte 0x31 holds the day in its top three bits (1) and the hour in the low five (17). The top
    // three bits of 0x40 are 2, counted in tens of minutes, and the last byte is the weeks.
    const auto text = zenta_run_time_text(as_answer(read_answer(1, 60, QByteArray::fromHex("31400003"))));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Total Run time pump:\r\n3W 1D 17H 20M \r\n");
    // With the bits full the fields reach 7D 31H 70M: the text shows what was sent, without
    // clamping to a real time of day.
    EXPECT_EQ(*zenta_run_time_text(as_answer(read_answer(1, 61, QByteArray::fromHex("ffff00ff")))),
              "Total Run time pump:\r\n255W 7D 31H 70M \r\n");
}

// A tag is the number of the register a field writes, and must match the one the decoder reads it
// from. On the M4 two fields share a tag where they share a register, as modes 1, 1, 10, 10 show;
// an empty tag marks a field the model lacks.
TEST_F(ZentaDecoders, TagsByModel)
{
    const auto m1 = zenta_tags(ZentaModel::M1);
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->modes, (std::array<std::optional<int>, 4>{1, std::nullopt, 10, std::nullopt}));
    EXPECT_EQ(m1->misc[7], 9);
    EXPECT_FALSE(m1->misc[8]);
    EXPECT_EQ(m1->misc2[0], 11);
    EXPECT_FALSE(m1->misc2[8]);
    EXPECT_EQ(m1->coil_buttons, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(m1->dac, (std::array<std::optional<int>, 2>{23, 24}));
    EXPECT_FALSE(m1->pump_lists);
    const auto m4 = zenta_tags(ZentaModel::M4);
    ASSERT_TRUE(m4);
    EXPECT_EQ(m4->modes, (std::array<std::optional<int>, 4>{1, 1, 10, 10}));
    EXPECT_EQ(m4->misc[8], 9);
    EXPECT_EQ(m4->misc2[8], 18);
    EXPECT_EQ(m4->coil_buttons, (std::array<int, 4>{8, 9, 10, 11}));
    EXPECT_TRUE(m4->pump_lists);
    EXPECT_FALSE(zenta_tags(ZentaModel::None));
}

// On the M4 the second list goes into the high byte: 2 * 256 + 3 = 515. Both lists need a
// selection there, while M1 and M3 ignore the second one.
TEST_F(ZentaDecoders, ModeValues)
{
    EXPECT_EQ(zenta_mode_value(ZentaModel::M4, 3, 2), 515);
    EXPECT_EQ(zenta_mode_value(ZentaModel::M4, 1, 1), 257);
    EXPECT_EQ(zenta_mode_value(ZentaModel::M1, 4, -1), 4);
    EXPECT_EQ(zenta_mode_value(ZentaModel::M3, 0, -1), 0);
    EXPECT_FALSE(zenta_mode_value(ZentaModel::M4, 3, -1)) << "a pump list without a selection";
    EXPECT_FALSE(zenta_mode_value(ZentaModel::M4, -1, 2));
    EXPECT_FALSE(zenta_mode_value(ZentaModel::M1, -1, -1));
    EXPECT_FALSE(zenta_mode_value(ZentaModel::None, 1, 1));
}

TEST_F(ZentaDecoders, ValveValues)
{
    struct Case {
        ZentaModel model;
        int box;
        QString text, tv1, tp;
        std::optional<qint16> value;
    };
    // On the M4 boxes 7 and 8 both write the pair, 12 * 256 + 5 = 3077, whichever was edited. A
    // half that is empty, not a number or outside a byte (300, -1) stops the write. Units are
    // stripped first, so 12h counts as 12. An unpacked box ignores the other two texts, may be
    // negative, and must fit 16 signed bits, which 40000 does not.
    const Case cases[] = {
        {ZentaModel::M4, 8, "12", "5", "12", 3077},
        {ZentaModel::M4, 7, "5", "5", "12h", 3077},
        {ZentaModel::M4, 8, "300", "5", "300", std::nullopt},
        {ZentaModel::M4, 7, "-1", "-1", "12", std::nullopt},
        {ZentaModel::M4, 8, "12", "", "12", std::nullopt},
        {ZentaModel::M4, 8, "12", "Not data", "12", std::nullopt},
        {ZentaModel::M4, 2, "45" + kDegrees, "", "", 45},
        {ZentaModel::M1, 7, "5t", "5t", "Not data", 5},
        {ZentaModel::M1, 8, "12", "5", "12", std::nullopt},
        {ZentaModel::M3, 3, "-5", "", "", -5},
        {ZentaModel::M3, 3, "", "", "", std::nullopt},
        {ZentaModel::M3, 3, "Not data", "", "", std::nullopt},
        {ZentaModel::M3, 3, "40000", "", "", std::nullopt},
        {ZentaModel::None, 3, "5", "", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zenta_valve_value(c.model, c.box, c.text, c.tv1, c.tp), c.value)
            << c.box << " " << c.text.toStdString();
}

TEST_F(ZentaDecoders, CurveOfEachCircuit)
{
    ZentaHolding regs{};
    // Each register holds its own number, so the results below read as register numbers: 2 to 6
    // for the first circuit, and the same fields nine further on for the second.
    for (int k = 0; k < kZentaHoldingRegisters; ++k)
        regs[static_cast<size_t>(k)] = static_cast<qint16>(k);
    const HeatingCurveInput one = zenta_curve_input(regs, 0);
    EXPECT_EQ(one.lower_limit, 2);
    EXPECT_EQ(one.upper_limit, 3);
    EXPECT_EQ(one.slope, 4);
    EXPECT_EQ(one.day_correction, 5);
    EXPECT_EQ(one.night_correction, 6);
    const HeatingCurveInput two = zenta_curve_input(regs, 1);
    EXPECT_EQ(two.lower_limit, 11);
    EXPECT_EQ(two.night_correction, 15);
}

} // namespace
