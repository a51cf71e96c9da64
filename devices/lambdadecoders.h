#pragma once
// The lambda modules' answers, model by model: which blocks a tick reads,
// where each value lies in the answers and how its box shows it, and which
// register or coil each output writes. Pure functions over answer bytes; the
// window only puts the results on its controls.

#include "devices/modulepoll.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

enum class LambdaModel { None, M1, M3, M4 };

// The model of a device type code: 3 Lambda-M1, 7 Lambda-M3, 5 Lambda-M4.
LambdaModel lambda_model(int tipo_scheda);

// One tick's reads, in the order they are queued; none for another model.
std::vector<ModuleRead> lambda_reads(LambdaModel model);

// The coil or discrete-input bits of an answer (Lambda-M1 one byte, the
// others four); nothing when the byte count does not cover them.
std::optional<quint32> lambda_bits(const ModuleAnswer& answer, LambdaModel model);

// The lamps the discrete inputs paint: Inp(0) to Inp(9) (Lambda-M1 only the
// first two) and the three flags.
struct LambdaInputLamps {
    int inputs = 0; // how many Inp lamps the model paints
    std::array<bool, 10> inp{};
    bool rampa = false;
    bool warm = false;
    bool error = false;
};
LambdaInputLamps lambda_input_lamps(quint32 bits, LambdaModel model);

// The twenty holding-register values the window keeps, by box.
enum LambdaHoldingBox {
    kLambda4xFirst = 0, // Lambda_4x(0) to Lambda_4x(9): boxes 0 to 9
    kTriac = 10,
    kDac0 = 11,
    kDac1 = 12,
    kRt0 = 13,
    kRt1 = 14,
    kTk = 15,
    kDebFirst = 16, // Deb(0) to Deb(3): boxes 16 to 19
    kLambdaHoldingBoxes = 20,
};
using LambdaHolding = std::array<qint16, kLambdaHoldingBoxes>;

// Decodes a holding-register answer into values; false, values unchanged,
// for another model or a byte count that does not cover every register read.
bool lambda_decode_holding(const ModuleAnswer& answer, LambdaModel model, LambdaHolding& values);

// The text of box b for a value.
QString lambda_holding_text(int box, qint16 value);
// DC_minus_lambda: VS DCval minus VS Lambda, in millivolts.
QString lambda_dc_minus_text(const LambdaHolding& values);

// One input-register box: array name, member, register, shown as hex or volts.
struct LambdaInputBox {
    const char* array;
    int index;
    int reg;
    bool hex;
};
// The boxes the model's input registers fill.
std::vector<LambdaInputBox> lambda_input_boxes(LambdaModel model);
// How many input registers the model's answer carries.
int lambda_input_count(LambdaModel model);
// Decodes an input-register answer into the first registers of adc; false,
// adc unchanged, for another model or a short byte count.
bool lambda_decode_input(const ModuleAnswer& answer, LambdaModel model, qint16* adc, int adc_size);
QString lambda_input_text(const LambdaInputBox& box, qint16 value);

// "0x" and the upper-case hexadecimal digits of the 16-bit value.
QString hex_text(qint16 value);

// The register of output o (0 the triac, 1 and 2 the DACs), none on a model
// without it.
std::optional<int> lambda_output_register(LambdaModel model, int output);
// The coil of output button i (0 to 3), and of the lambda on/off button.
constexpr int lambda_coil(int i) { return i; }
constexpr int kLambdaOnOffCoil = 7;

// Which frames the model shows.
struct LambdaFrames {
    bool triac_dac = true;
    bool temperatures = true; // Frame_RT and Frame_TK
};
LambdaFrames lambda_frames(LambdaModel model);
