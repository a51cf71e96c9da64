/*
 * Turns the sensor's raw answers into views, box texts and lamp states keyed by the window's
 * object names, and says which blocks to ask for and when. Each of the three decoders first checks
 * that the answer covers all it will read, then fills a fresh view. Nothing is kept between calls,
 * so the tick counter is passed in and handed back.
 */
#include "devices/envdecoders.h"

#include "core/valuedisplay.h"
#include "datawindow/bindings.h"

namespace {

// How input register k shows: hex (no unit), or scaled with its unit.
struct EnvShown {
    bool hex;
    float scale;
    const char* unit;
};

// Row k belongs to input register k, so the order must follow the module's. The degree sign's
// bytes stand in a literal of their own before "C", which would otherwise be read as a further hex
// digit of the escape.
const EnvShown kInputShown[kEnvInput] = {
    {true, 1, ""},          {true, 1, ""},   {true, 1, ""},   {true, 1, ""},
    {true, 1, ""},          {true, 1, ""},   {true, 1, ""},   {true, 1, ""},
    {true, 1, ""},          {true, 1, ""},   {false, 1, "lux"}, {false, 1, "lux"},
    {false, 1, "\xC2\xB0K"}, {false, 0.1f, "\xC2\xB0" "C"}, {false, 0.1f, "\xC2\xB0" "C"},
    {false, 0.1f, "%rel"},  {false, 1, "ppm"},
};

} // namespace

std::vector<ModuleRead> env_reads()
{
    return {{2, 0, 8}, {4, 0, kEnvInput}};
}

int env_next_tick(int conta_tick)
{
    // From the load value 100 the counter goes to 1, then up to 10, then to 1 again, so a caller
    // that tests for 10 or more before this call finds it on every tenth counted tick.
    return (conta_tick >= kEnvHoldingEvery ? 0 : conta_tick) + 1;
}

std::optional<ModuleView> env_inputs(const ModuleAnswer& answer)
{
    if (!answer_covers(answer, 1))
        return std::nullopt;
    ModuleView view;
    view.bits = answer_bits(answer, 1);
    paint_bits(view, QStringLiteral("Inp"), kEnvInputs, *view.bits);
    return view;
}

std::optional<ModuleView> env_holding(const ModuleAnswer& answer)
{
    if (!answer_covers(answer, 2 * kEnvHolding))
        return std::nullopt;
    ModuleView view;
    for (int i = 0; i < kEnvHolding; ++i) {
        view.registers.push_back(answer_register(answer, i));
        // The bus setting (register 0) is a code the module's list gives in hex.
        view.texts[array_name(QStringLiteral("Reg4x_data"), i)] =
            i == kEnvBusSettingRegister ? module_hex_text(view.registers.back())
                                        : QString::number(view.registers.back());
    }
    return view;
}

std::optional<ModuleView> env_input_registers(const ModuleAnswer& answer)
{
    if (!answer_covers(answer, 2 * kEnvInput))
        return std::nullopt;
    ModuleView view;
    for (int k = 0; k < kEnvInput; ++k) {
        const qint16 v = answer_register(answer, k);
        view.registers.push_back(v);
        const EnvShown& shown = kInputShown[k];
        view.texts[array_name(QStringLiteral("IN_Hex"), k)] =
            shown.hex ? module_hex_text(v) : valore_o_errore(v, QString::fromUtf8(shown.unit), shown.scale);
    }
    return view;
}
