/*
 * Decodes the answers of two module models that differ in how many bits and registers they send
 * and in which register holds what. io_model turns the device type into the model, io_reads lists
 * that model's blocks, and four decoders, one for each function code, check an answer's length
 * against the same model before they fill a view. With the model None there are no reads and no
 * views.
 */
#include "devices/iodecoders.h"

#include "core/valuedisplay.h"
#include "datawindow/bindings.h"

namespace {

const QString kDegreesC = QString::fromUtf8("\xC2\xB0" "C");

// Eight bits fill 1 byte and thirty-two fill 4, so these sizes must follow the bit counts asked
// for in io_reads.
int bit_bytes(IoModel model)
{
    return model == IoModel::M1 ? 1 : 4;
}

std::optional<quint32> io_bits(IoModel model, const ModuleAnswer& answer)
{
    if (model == IoModel::None || !answer_covers(answer, bit_bytes(model)))
        return std::nullopt;
    return answer_bits(answer, bit_bytes(model));
}

// Whether the answer carries registers 0 to count - 1.
bool covers_registers(const ModuleAnswer& answer, int count)
{
    return answer_covers(answer, 2 * count);
}

QString box(const char* array, int i)
{
    return array_name(QLatin1String(array), i);
}

} // namespace

IoModel io_model(int tipo_scheda)
{
    switch (tipo_scheda) {
    case 1:
        return IoModel::M1;
    case 6:
        return IoModel::M3;
    default:
        return IoModel::None;
    }
}

std::vector<ModuleRead> io_reads(IoModel model)
{
    // Each entry is function code, first address and count. The decoders check for the same
    // register counts, so a change here needs one there too.
    switch (model) {
    case IoModel::M1:
        return {{1, 0, 8}, {2, 0, 8}, {3, 0, 1}, {4, 0, 14}};
    case IoModel::M3:
        return {{1, 0, 32}, {2, 0, 32}, {3, 0, 3}, {4, 0, 16}};
    case IoModel::None:
        break;
    }
    return {};
}

std::optional<ModuleView> io_coils(IoModel model, const ModuleAnswer& answer)
{
    const std::optional<quint32> bits = io_bits(model, answer);
    if (!bits)
        return std::nullopt;
    ModuleView view;
    view.bits = bits;
    paint_bits(view, QStringLiteral("Coils"), 4, *bits);
    // The tag is the value a click on the coil's button sends, the opposite of the present state:
    // with bits 0101, coils 0 and 2 get "0" and coils 1 and 3 get "1".
    for (int i = 0; i < 4; ++i)
        view.tags[box("Coils", i)] = ((*bits >> i) & 1U) != 0 ? QStringLiteral("0") : QStringLiteral("1");
    return view;
}

std::optional<ModuleView> io_inputs(IoModel model, const ModuleAnswer& answer)
{
    const std::optional<quint32> bits = io_bits(model, answer);
    if (!bits)
        return std::nullopt;
    ModuleView view;
    view.bits = bits;
    paint_bits(view, QStringLiteral("Inp"), 10, *bits);
    return view;
}

std::optional<ModuleView> io_holding(IoModel model, const ModuleAnswer& answer)
{
    // None also gets 1 here, but the next test turns it away.
    const int count = model == IoModel::M3 ? 3 : 1;
    if (model == IoModel::None || !covers_registers(answer, count))
        return std::nullopt;
    ModuleView view;
    for (int o = 0; o < count; ++o) {
        view.registers.push_back(answer_register(answer, o));
        view.texts[io_output_name(o)] = QString::number(view.registers.back());
    }
    return view;
}

std::optional<ModuleView> io_input_registers(IoModel model, const ModuleAnswer& answer)
{
    const bool m3 = model == IoModel::M3;
    const int count = m3 ? 16 : 14;
    if (model == IoModel::None || !covers_registers(answer, count))
        return std::nullopt;
    ModuleView view;
    for (int k = 0; k < count; ++k)
        view.registers.push_back(answer_register(answer, k));
    const auto reg = [&view](int k) { return view.registers[static_cast<size_t>(k)]; };
    // Both models start with two probe words (0 and 1) and five analogue words (2 to 6) shown in
    // hex. M3 then has the thermocouple word at 7, so its analogue inputs are at 8 to 12 and its
    // probe temperatures at 13 and 14, where M1 has them at 7 to 11 and at 12 and 13. Register 15,
    // the thermocouple temperature, is read on M3 only.
    const int adc = m3 ? 8 : 7; // analogue input 1, shown in thousandths
    const int probe = m3 ? 13 : 12;
    for (int i = 0; i < 2; ++i) {
        view.texts[box("RT_Hex", i)] = module_hex_text(reg(i));
        view.texts[box("RT_Temp", i)] = valore_o_errore(reg(probe + i), kDegreesC, 0.1f);
    }
    for (int i = 0; i < 5; ++i) {
        view.texts[box("IN_Hex", i)] = module_hex_text(reg(2 + i));
        // A register of 2500 shows as 2.5.
        view.texts[box("ADC_mV", i)] = double_to_text(reg(adc + i) / 1000.0);
    }
    if (m3) {
        view.texts[box("TK_Hex", 0)] = module_hex_text(reg(7));
        view.texts[box("TK_Temp", 0)] = valore_o_errore(reg(15), kDegreesC, 1);
    }
    return view;
}

QString io_output_name(int output)
{
    // The window names its output boxes with this function too, which is how a decoded text finds
    // its box.
    return output == 0 ? box("Triac_out", 0) : box("DAC_out", output - 1);
}

std::vector<IoWrite> io_test_writes()
{
    // By the captions of the output boxes, 30 is a percentage and 3000 and 5000 are millivolts.
    return {{0, 30}, {1, 3000}, {2, 5000}};
}
