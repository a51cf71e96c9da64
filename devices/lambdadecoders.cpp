/*
 * Turns the raw Modbus answers of the lambda modules into register values, lamp states and box
 * texts, model by model. The counts a tick asks for and the sizes the decoders check must agree,
 * because each decoder tests the byte count before it touches its output. Holding values pass
 * through one fixed set of twenty boxes, so the caller sees a single layout while the tables here
 * place each model's registers in it. No state is kept between calls; the arrays filled belong to
 * the caller.
 */
#include "devices/lambdadecoders.h"

#include "core/valuedisplay.h"

namespace {

// Marks a box whose register the model's answer lacks but whose old value must stay; kNoInput
// instead overwrites the box on every decode.
constexpr int kNotDecoded = -1;
constexpr int kNoInput = -2; // the model has no such input: -32000
constexpr qint16 kNoDataValue = -32000;

// The register of each box by model.
constexpr std::array<int, kLambdaHoldingBoxes> kHoldingM1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                             kNotDecoded, kNotDecoded, kNotDecoded,
                                                             kNoInput, kNoInput, kNoInput, 10, 11, 12, 13};
constexpr std::array<int, kLambdaHoldingBoxes> kHoldingM3 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                             kNoInput, kNoInput, kNoInput, 13, 14, 15, 16};
// M4 sends RT and TK first, which moves the following values up by three: box 7 comes from
// register 10 here and from register 7 on M1 and M3. From box 16 on, box and register number are
// equal again.
constexpr std::array<int, kLambdaHoldingBoxes> kHoldingM4 = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                             0, 1, 2, 16, 17, 18, 19};

const std::array<int, kLambdaHoldingBoxes>* holding_layout(LambdaModel model)
{
    switch (model) {
    case LambdaModel::M1:
        return &kHoldingM1;
    case LambdaModel::M3:
        return &kHoldingM3;
    case LambdaModel::M4:
        return &kHoldingM4;
    case LambdaModel::None:
        break;
    }
    return nullptr;
}

// Follows the bit counts in lambda_reads: 8 bits fit one byte, 32 need four. Change the two
// together, or good answers are refused.
int bit_bytes(LambdaModel model)
{
    return model == LambdaModel::M1 ? 1 : 4;
}

struct Shown {
    bool scaled;
    float scale;
    const char* unit;
};

// Boxes not picked out below, namely the triac, the DACs and the Deb values, fall through to the
// plain unscaled number.
Shown holding_form(int box)
{
    static const Shown lambda4x[10] = {{true, 0.01f, "%"},   {true, 0.01f, ""},    {true, 1, "mA"},
                                       {true, 0.01f, "mA"},  {true, 0.001f, "V"},  {false, 1, ""},
                                       {true, 0.001f, "V"},  {true, 0.001f, "V"},  {false, 1, ""},
                                       {false, 1, ""}};
    if (box >= kLambda4xFirst && box < kTriac)
        return lambda4x[box];
    if (box == kRt0 || box == kRt1)
        return {true, 0.1f, "\xC2\xB0"};
    if (box == kTk)
        return {true, 1, "\xC2\xB0"};
    return {false, 1, ""};
}

} // namespace

LambdaModel lambda_model(int tipo_scheda)
{
    switch (tipo_scheda) {
    case 3:
        return LambdaModel::M1;
    case 7:
        return LambdaModel::M3;
    case 5:
        return LambdaModel::M4;
    default:
        return LambdaModel::None;
    }
}

// The counts are one more than the highest register each decoder reads: M1 reads holding registers
// 0 to 13, hence 14. A smaller count would make every holding answer fail its size check.
std::vector<ModuleRead> lambda_reads(LambdaModel model)
{
    switch (model) {
    case LambdaModel::M1:
        return {{1, 0, 8}, {2, 0, 8}, {3, 0, 14}, {4, 0, 9}};
    case LambdaModel::M3:
        return {{1, 0, 32}, {2, 0, 32}, {3, 0, 17}, {4, 0, 15}};
    case LambdaModel::M4:
        return {{1, 0, 32}, {2, 0, 32}, {3, 0, 20}, {4, 0, 18}};
    case LambdaModel::None:
        break;
    }
    return {};
}

std::optional<quint32> lambda_bits(const ModuleAnswer& answer, LambdaModel model)
{
    if (model == LambdaModel::None || !answer_covers(answer, bit_bytes(model)))
        return std::nullopt;
    return answer_bits(answer, bit_bytes(model));
}

LambdaInputLamps lambda_input_lamps(quint32 bits, LambdaModel model)
{
    LambdaInputLamps lamps;
    const auto bit = [bits](int n) { return ((bits >> n) & 1U) != 0; };
    // On M1 the error flag is bit 7, not next to the other two. Bits 0x85 light Inp(0), the ramp
    // flag and the error, and leave Inp(1) and the warm flag off.
    if (model == LambdaModel::M1) {
        lamps.inputs = 2;
        lamps.inp[0] = bit(0);
        lamps.inp[1] = bit(1);
        lamps.rampa = bit(2);
        lamps.warm = bit(3);
        lamps.error = bit(7);
        return lamps;
    }
    lamps.inputs = 10;
    for (int i = 0; i < 10; ++i)
        lamps.inp[static_cast<size_t>(i)] = bit(i);
    lamps.rampa = bit(10);
    lamps.warm = bit(11);
    lamps.error = bit(12);
    return lamps;
}

bool lambda_decode_holding(const ModuleAnswer& answer, LambdaModel model, LambdaHolding& values)
{
    const auto* layout = holding_layout(model);
    if (!layout)
        return false;
    // Starting at 0 keeps the negative markers out of the maximum. The size needed becomes 28
    // bytes on M1, 34 on M3 and 40 on M4, tested before the first write so that a short answer
    // changes nothing.
    int highest = 0;
    for (int reg : *layout)
        highest = std::max(highest, reg);
    if (!answer_covers(answer, 2 * (highest + 1)))
        return false;
    for (size_t box = 0; box < layout->size(); ++box) {
        const int reg = (*layout)[box];
        if (reg >= 0)
            values[box] = answer_register(answer, reg);
        else if (reg == kNoInput)
            values[box] = kNoDataValue;
    }
    return true;
}

QString lambda_holding_text(int box, qint16 value)
{
    const Shown form = holding_form(box);
    if (!form.scaled)
        return QString::number(value);
    return valore_o_errore(value, QString::fromUtf8(form.unit), form.scale);
}

QString lambda_dc_minus_text(const LambdaHolding& values)
{
    // Both registers count in thousandths of a volt, so their plain difference is already in
    // millivolts: 900 in box 7 and 850 in box 6 give 50.
    const int difference = values[kLambda4xFirst + 7] - values[kLambda4xFirst + 6];
    return valore_o_errore(static_cast<qint16>(difference), QStringLiteral("mV"), 1);
}

std::vector<LambdaInputBox> lambda_input_boxes(LambdaModel model)
{
    std::vector<LambdaInputBox> boxes;
    // Ties count boxes of one array to consecutive registers from first on; the runs of a model
    // together cover each of its registers once.
    const auto run = [&boxes](const char* array, int count, int first, bool hex) {
        for (int i = 0; i < count; ++i)
            boxes.push_back({array, i, first + i, hex});
    };
    switch (model) {
    case LambdaModel::M1:
        run("IN_Hex", 2, 0, true);
        run("Lambda_3x", 5, 2, true);
        run("ADC_mV", 2, 7, false);
        break;
    case LambdaModel::M3:
        run("IN_Hex", 5, 0, true);
        run("Lambda_3x", 5, 5, true);
        run("ADC_mV", 5, 10, false);
        break;
    case LambdaModel::M4:
        run("IN_Hex", 5, 0, true);
        // The RT and TK registers 5 to 7 lie between IN_Hex and Lambda_3x on this model, so
        // Lambda_3x starts at 8 instead of 5.
        run("Lambda_3x", 5, 8, true);
        run("RT_Hex", 2, 5, true);
        run("TK_Hex", 1, 7, true);
        run("ADC_mV", 5, 13, false);
        break;
    case LambdaModel::None:
        break;
    }
    return boxes;
}

int lambda_input_count(LambdaModel model)
{
    switch (model) {
    case LambdaModel::M1:
        return 9;
    case LambdaModel::M3:
        return 15;
    case LambdaModel::M4:
        return 18;
    case LambdaModel::None:
        break;
    }
    return 0;
}

bool lambda_decode_input(const ModuleAnswer& answer, LambdaModel model, qint16* adc, int adc_size)
{
    const int n = lambda_input_count(model);
    // An array too small for the model is refused as a whole, never filled in part.
    if (n == 0 || n > adc_size || !answer_covers(answer, 2 * n))
        return false;
    for (int k = 0; k < n; ++k)
        adc[k] = answer_register(answer, k);
    return true;
}

QString hex_text(qint16 value)
{
    // Without the unsigned cast a negative value would print with a minus sign; -1 gives 0xFFFF.
    // Digits are not padded, so 10 gives 0xA.
    return QStringLiteral("0x") + QString::number(static_cast<quint16>(value), 16).toUpper();
}

QString lambda_input_text(const LambdaInputBox& box, qint16 value)
{
    return box.hex ? hex_text(value) : valore_o_errore(value, QStringLiteral("V"), 0.001f);
}

std::optional<int> lambda_output_register(LambdaModel model, int output)
{
    if (output < 0 || output > 2)
        return std::nullopt;
    // These are the registers from which the holding layouts fill boxes 10 to 12, so a value
    // written comes back in the same box.
    switch (model) {
    case LambdaModel::M3:
        return 10 + output;
    case LambdaModel::M4:
        return 13 + output;
    case LambdaModel::M1:
    case LambdaModel::None:
        break;
    }
    return std::nullopt;
}

LambdaFrames lambda_frames(LambdaModel model)
{
    switch (model) {
    case LambdaModel::M1:
        return {false, false};
    case LambdaModel::M3:
        return {true, false};
    case LambdaModel::M4:
        return {true, true};
    case LambdaModel::None:
        break;
    }
    return {};
}
