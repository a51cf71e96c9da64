#pragma once
// The climate modules' answers and writes, model by model: which blocks a
// tick reads, where each value lies in the answers and how its box shows it,
// the pump run times of functions 60 and 61, which register or coil each
// control writes and the value it sends. Pure functions over answer bytes and
// field texts; the window only puts the results on its controls.
//
// Every decoder takes an answer only when its byte count covers every value it
// reads, so a short answer changes nothing.

#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "datawindow/heatingcurve.h"
#include "devices/modulepoll.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

enum class ZentaModel { None, M1, M3, M4 };

// The model of a device type code: 2 Zenta M1, 8 Zenta M3, 11 Zenta M4.
ZentaModel zenta_model(int tipo_scheda);

// The module's own functions: the pump run time of circuit 1 and circuit 2.
constexpr int kZentaRunTime1 = 60;
constexpr int kZentaRunTime2 = 61;

// One tick's reads in the order they are queued: coils, inputs, input
// registers, the two run times (Zenta M4), then the holding registers when
// asked for. None for another model.
std::vector<ModuleRead> zenta_reads(ZentaModel model, bool holding);

// The coil or discrete-input word (Zenta M1 one byte, the others four, the
// first least significant); nothing for another model or a short answer.
std::optional<quint32> zenta_bits(const ModuleAnswer& answer, ZentaModel model);

constexpr int kZentaCoilLamps = 12;  // Coils(0) to Coils(11)
constexpr int kZentaPumpLamps = 4;   // pompa(0) to pompa(3)
constexpr int kZentaInputLamps = 10; // Inp(0) to Inp(9)
constexpr int kZentaDayCoil = 7;
constexpr int kZentaChronoBit = 14;

// Which output lamps a Zenta M4 shows for its dip switches; nothing (all
// unchanged) for a value the table does not name.
struct ZentaOutputLamps {
    bool coils_0_1 = false;
    bool coils_2_3 = false;
    bool coils_8_9 = false;
    bool coils_10_11 = false;
    bool pumps = false; // pompa(0..3) and the coil buttons
    bool operator==(const ZentaOutputLamps&) const = default;
};
std::optional<ZentaOutputLamps> zenta_output_lamps(int dip_switch);

// Holding registers 0 to 24 (Zenta M4 reads 0 to 18) and input registers 0
// to 22, as the last answers gave them.
constexpr int kZentaHoldingRegisters = 25;
constexpr int kZentaInputRegisters = 23;
using ZentaHolding = std::array<qint16, kZentaHoldingRegisters>;
using ZentaInput = std::array<qint16, kZentaInputRegisters>;

int zenta_holding_count(ZentaModel model);
int zenta_input_count(ZentaModel model);

// Decode an answer into the registers; false, registers unchanged, for another
// model or a byte count that does not cover the model's registers.
bool zenta_decode_holding(const ModuleAnswer& answer, ZentaModel model, ZentaHolding& regs);
bool zenta_decode_input(const ModuleAnswer& answer, ZentaModel model, ZentaInput& regs);

// A value shown through mostra_valore (scale 1, the unit right after it).
struct ZentaShown {
    qint16 value = kNoData;
    QString unit;
    bool operator==(const ZentaShown&) const = default;
};

// The mode lists in this order: sel_VM0_modo, sel_P12_modo, sel_VM1_modo, sel_P34_modo.
constexpr int kZentaModeLists = 4;
constexpr int kZentaValveBoxes = 9; // Valvola_misc(0..8), Valvola_misc2(0..8)

// What the holding registers show.
struct ZentaHoldingView {
    ZentaShown outside;
    std::array<qint16, kZentaModeLists> modes{}; // list positions, -32000 no data
    std::array<ZentaShown, kZentaValveBoxes> misc{};
    std::array<ZentaShown, kZentaValveBoxes> misc2{};
    std::optional<std::array<ZentaShown, 2>> targets; // Zenta M1 and M3
};
ZentaHoldingView zenta_holding_view(const ZentaHolding& regs, ZentaModel model);

// How an input-register box shows its value.
enum class ZentaForm {
    Hex,         // upper-case hexadecimal, no leading zeros
    Thousandths, // the register / 1000, no unit
    Probe,       // valore_o_errore with scale and unit
    Value,       // mostra_valore with scale 1 and unit
};

struct ZentaInputBox {
    const char* array;
    int index;
    int reg;
    ZentaForm form;
    float scale;
    const char* unit; // UTF-8
};
// The boxes the model's input registers fill, in register order.
std::vector<ZentaInputBox> zenta_input_boxes(ZentaModel model);
ValueField zenta_input_text(const ZentaInputBox& box, qint16 value);

// The run time of a function-60 or -61 answer: "Total Run time pump:", CR LF,
// then weeks "W ", days "D ", hours "H ", minutes "M " and CR LF. Nothing for
// a short answer.
std::optional<QString> zenta_run_time_text(const ModuleAnswer& answer);

// The register or coil each writable control carries on a model.
struct ZentaTags {
    int outside = 0;
    std::array<std::optional<int>, kZentaModeLists> modes{};
    std::array<std::optional<int>, kZentaValveBoxes> misc{};
    std::array<std::optional<int>, kZentaValveBoxes> misc2{};
    std::array<int, 4> coil_buttons{};
    std::array<std::optional<int>, 2> dac{}; // DAC_out, shown only
    bool pump_lists = false;                 // the pump lists are filled
};
// Nothing for a model other than the three.
std::optional<ZentaTags> zenta_tags(ZentaModel model);

// The value a mode list writes: on Zenta M4 pump position × 256 + valve
// position of the register's pair, both 0 to 255; on the others the valve
// position. Nothing when a position it needs is not chosen.
std::optional<qint16> zenta_mode_value(ZentaModel model, int valve_position, int pump_position);

// The number a box writes: the number at the start of its text, rounded to a
// signed 16-bit value; nothing for a box that holds no number ("Not data", an
// empty box) or a number beyond 16 bits.
std::optional<qint16> zenta_entry(const QString& text);

// The value a valve box writes. On Zenta M4 boxes 7 and 8 share a register:
// TP (box 8) × 256 + TV1 (box 7), each a number 0 to 255. Box 8 has no
// register on Zenta M1 and M3. Nothing when a number it needs is missing or
// out of range.
std::optional<qint16> zenta_valve_value(ZentaModel model, int box, const QString& text, const QString& tv1_text,
                                        const QString& tp_text);

// The heating curve of circuit 0 (holding registers 2 to 6) or 1 (11 to 15):
// THM, THX, KP1, KG, KN.
HeatingCurveInput zenta_curve_input(const ZentaHolding& regs, int circuit);
