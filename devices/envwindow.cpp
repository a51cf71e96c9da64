/*
 * Builds the sensor's window, polls the module and writes the holding registers the user edits.
 * Each tick drains the stored answers into the three GET_ decoders and then queues new reads;
 * while the slave is not a sensor the decoders drop the answers and nothing is queued. An edit
 * passes from its field to write, which asks for the holding block back. The counter conta_tick,
 * shared by tick, write and fields_emptied, decides when that block is asked for again.
 */
#include "devices/envwindow.h"

#include "datawindow/bindings.h"
#include "datawindow/lamp.h"
#include "datawindow/twips.h"
#include "devices/modulewindow.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The numbers are left, top, width and height in twips: the first frame ends at 120 + 2655 = 2775
// and its neighbour starts at 2880. The first string is the name build finds the frame by, so the
// two must change together.
constexpr ModuleFrameDesign kFrames[] = {
    {"Frame_3x_register", "REG3x from register", {120, 240, 2655, 3660}},
    {"Frame_3x_calculation", "REG3x from calculation", {2880, 240, 2655, 2640}},
    {"Frame_Input", "Input", {2880, 3000, 2655, 900}},
    {"Frame_4x", "REG4X offset preset", {5640, 240, 6375, 5415}},
};

// Indexed by input register and kept in step with the table in envdecoders.cpp: the ten captions
// that say hex are the ten registers shown in hex there.
const char* const kInputCaptions[kEnvInput] = {
    "AD0 (hex):",    "AD3 (hex):",     "AD7 (hex):",  "Visible (hex):", "IR (hex):",  "Red (hex):",
    "Green (hex):",  "Blue (hex):",    "Temp (hex):", "Hum (hex):",     "Visible Lux:", "IR Lux:",
    "CCT Kelvin:",   "LM61 temp:",     "I2C temp:",   "Humidity:",      "C02 ppm:",
};

const char* const kHoldingCaptions[kEnvHolding] = {
    "Modbus UM (hex):",
    "MB Address:",
    "Virtual DIP:",
    "LM61 offset:",
    "I2C Temp offset:",
    "I2C Humidity offset:",
    "Heater I2C chip:",
    "ISL29 Full scale range: TCS3414 gain:",
    "ISL29 IR beta factor: TCS3414 Prescaler:",
    "Visible offset:",
    "IR offset:",
    "C02 offset:",
    "ISL29 Lower limit:",
    "ISL29 Upper limit:",
};

const char* const kBusSettings[] = {"UM: 45=1200-8-E-1", "UM: 44=2400-8-E-1", "UM: 40=9600-8-E-1",
                                    "UM: 41=19200-8-E-1"};

constexpr int kHoldingLabelWidth = 3300;
constexpr int kHoldingBoxWidth = 900;

} // namespace

MB_ENV_Sensor::MB_ENV_Sensor(QWidget* parent)
    : ModuleWindow([] { return int(MB_ENV_Sensor_slave_id); }, kEnvWindow,
                   QStringLiteral("Modbus Environment Sensor"), parent)
{
    // The widgets have to exist before set_tag or cancella_campi runs, as both use the entries of
    // holding_ directly.
    build();
    poll_.set_decoder(2, [this](const ModuleAnswer& a) { GET_input_status(a); });
    poll_.set_decoder(3, [this](const ModuleAnswer& a) { GET_registri_4x(a); });
    poll_.set_decoder(4, [this](const ModuleAnswer& a) { GET_registri_3x(a); });
    Form_Load();
    conta_tick = kEnvTickAtLoad;
}

void MB_ENV_Sensor::build()
{
    frame_ = build_module_frames(this, {0, 100, 12135, 5775}, kFrames);
    for (int k = 0; k < kEnvInput; ++k) {
        // Registers 0 to 9 fill the first frame. From 10 on they go to the second, where rows
        // start from 0 again: register 12 lands on row 2.
        const bool calculated = k >= 10;
        add_module_box(frame(QLatin1String(calculated ? "Frame_3x_calculation" : "Frame_3x_register")),
                       array_name(QStringLiteral("IN_Hex"), k), QString::fromUtf8(kInputCaptions[k]),
                       calculated ? k - 10 : k, 1200, 1200);
    }
    QGroupBox* regs = frame(QStringLiteral("Frame_4x"));
    for (int i = 0; i < kEnvHolding; ++i) {
        QLineEdit* edit = add_module_box(regs, array_name(QStringLiteral("Reg4x_data"), i),
                                         QLatin1String(kHoldingCaptions[i]), i, kHoldingLabelWidth, kHoldingBoxWidth);
        edit->setReadOnly(false);
        const ModuleDigits digits = i == kEnvBusSettingRegister ? ModuleDigits::Hex : ModuleDigits::Signed;
        // An edit goes on to write only if serves_shown_slave returns true at that moment;
        // otherwise it ends here. The register is taken from the box, not from the loop index.
        holding_[static_cast<size_t>(i)] = new ModuleField(edit, edits(), digits, [this, edit](qint16 value) {
            if (serves_shown_slave())
                write(edit_register(edit), value);
        });
    }
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QLatin1String(kBusSettings[i]), regs);
        label->setObjectName(array_name(QStringLiteral("Label_UM"), i));
        // The legend stands to the right of the boxes: x is 240 + 3300 + 900 = 4440, and with a
        // width of 1650 it ends at 6090, inside the frame's 6375.
        set_twips_geometry(label, {240 + kHoldingLabelWidth + kHoldingBoxWidth, 270 + i * 330, 1650, 285});
    }
    auto* preset = new QPushButton(QStringLiteral("Preset default"), regs);
    preset->setObjectName(QStringLiteral("BT_Test"));
    set_twips_geometry(preset, {120, 4920, 1500, 375});
    // Which preset the module would take is not known: the button sends nothing.

    add_numbered_lamps(frame(QStringLiteral("Frame_Input")), QStringLiteral("Inp"), kEnvInputs);
}

Lamp* MB_ENV_Sensor::lamp(int i) const
{
    return findChild<Lamp*>(array_name(QStringLiteral("Inp"), i));
}

bool MB_ENV_Sensor::sensor() const
{
    return module_type(slave()) == kEnvSensorType;
}

void MB_ENV_Sensor::set_tag()
{
    for (int i = 0; i < kEnvHolding; ++i)
        holding_[static_cast<size_t>(i)]->box()->setProperty("Tag", QString::number(i));
}

void MB_ENV_Sensor::cancella_campi()
{
    // Only what is on show is emptied; stato_input and registri_3x keep their last values.
    for (int k = 0; k < kEnvInput; ++k)
        box(QStringLiteral("IN_Hex"), k)->clear();
    for (ModuleField* f : holding_)
        f->clear();
    for (int i = 0; i < kEnvInputs; ++i)
        lamp(i)->set_colour(kModuleLampOff);
}

void MB_ENV_Sensor::tick()
{
    serves_shown_slave();
    // The answers first: a block answered is not asked again.
    poll_.drain();
    // Tested after the drain, so the stored answers of a slave that is not a sensor are still
    // taken out of the poll, though the decoders ignore them.
    if (!sensor())
        return;
    // The holding registers are asked on every tenth tick (at once after
    // the fields were emptied) and read until they are answered.
    if (conta_tick >= kEnvHoldingEvery && !poll_.asked(kEnvHoldingRead.fc))
        poll_.ask(kEnvHoldingRead);
    // A tick whose reads are held back (earlier reads still wait) does not count.
    if (poll_.queue(env_reads()))
        conta_tick = env_next_tick(conta_tick);
}

void MB_ENV_Sensor::GET_input_status(const ModuleAnswer& answer)
{
    if (!sensor())
        return;
    // An answer too short gives no view, and then stato_input and the lamps both stay as they
    // were.
    if (const std::optional<ModuleView> view = env_inputs(answer)) {
        stato_input = *view->bits;
        show_module_view(this, *view);
    }
}

void MB_ENV_Sensor::GET_registri_4x(const ModuleAnswer& answer)
{
    if (!sensor())
        return;
    const std::optional<ModuleView> view = env_holding(answer);
    if (!view)
        return;
    // These boxes can be typed in, so their texts go through the fields and not through
    // show_module_view. The lookup with at throws on a missing name: the box names must stay the
    // ones env_holding fills, Reg4x_data_0 to Reg4x_data_13.
    for (ModuleField* f : holding_)
        f->show(view->texts.at(f->box()->objectName()));
}

void MB_ENV_Sensor::GET_registri_3x(const ModuleAnswer& answer)
{
    if (!sensor())
        return;
    const std::optional<ModuleView> view = env_input_registers(answer);
    if (!view)
        return;
    // The view holds 17 registers and the array 18, so the last element is not touched. More than
    // 18 input registers would need a larger array.
    std::copy(view->registers.begin(), view->registers.end(), registri_3x.begin());
    show_module_view(this, *view);
}

void MB_ENV_Sensor::write(int reg, qint16 value)
{
    // When write_module returns false no read-back is asked and the counter keeps its value.
    if (!write_module(slave(), 6, reg, value))
        return;
    // The holding registers read back behind the write, asked until they
    // are answered, and read again with the next tick's reads: the box
    // shows what the sensor took.
    poll_.ask(kEnvHoldingRead);
    poll_.queue_asked();
    // Ten makes the test in tick hold at once; the counter restarts from 1 when that tick's reads
    // are queued.
    conta_tick = kEnvHoldingEvery;
}
