/*
 * Builds the input/output module's window, polls the module and sends what the user types or
 * clicks. Each tick hands the poll the reads of the current model, and the answers reach the four
 * GET_ methods, which decode them for that model and update the boxes and lamps. Typed outputs
 * leave as function code 6 and coil buttons as code 5, both through write. A coil button sends the
 * tag its lamp got from the last coil answer, so the coil decoder and the buttons depend on each
 * other.
 */
#include "devices/iowindow.h"

#include "datawindow/bindings.h"
#include "datawindow/lamp.h"
#include "datawindow/twips.h"
#include "devices/modulewindow.h"
#include "link/identity.h"
#include "link/rs485ident.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr ModuleFrameDesign kFrames[] = {
    {"Frame2", "ADC", {120, 240, 2055, 1995}},
    {"Frame1", "ADC  Vin", {2280, 240, 2055, 1995}},
    {"Frame_RT", "ADC  Temperature", {4440, 240, 2175, 1650}},
    {"Frame_TK", "Termocouple K", {6720, 240, 2295, 1095}},
    {"Frame_Triac_DAC", "Triac + DAC", {6720, 1440, 2295, 1815}},
    {"Frame18", "Coil uscite", {120, 2340, 2895, 1215}},
    {"Frame4", "Input", {3120, 2340, 2895, 1215}},
};

} // namespace

MB_IO::MB_IO(QWidget* parent)
    : ModuleWindow([] { return int(MB_IO_slave_id); }, kIoWindow, QStringLiteral("Modbus IO"), parent)
{
    // The widgets have to exist before set_tag or cancella_campi runs, as both use the entries of
    // outputs_ directly and set_tag also looks up the coil buttons.
    build();
    poll_.set_decoder(1, [this](const ModuleAnswer& a) { GET_coils_status(a); });
    poll_.set_decoder(2, [this](const ModuleAnswer& a) { GET_input_status(a); });
    poll_.set_decoder(3, [this](const ModuleAnswer& a) { GET_registri_4x(a); });
    poll_.set_decoder(4, [this](const ModuleAnswer& a) { GET_registri_3x(a); });
    Form_Load();
}

void MB_IO::build()
{
    frame_ = build_module_frames(this, {0, 100, 9135, 3675}, kFrames);
    const auto add = [this](const char* frame_name, const char* array, int i, const QString& caption, int row,
                            int label_width, int box_width) {
        return add_module_box(frame(QLatin1String(frame_name)), array_name(QLatin1String(array), i), caption, row,
                              label_width, box_width);
    };
    for (int i = 0; i < 5; ++i) {
        add("Frame2", "IN_Hex", i, QStringLiteral("IN%1 (hex):").arg(i + 1), i, 900, 900);
        add("Frame1", "ADC_mV", i, QStringLiteral("IN%1 (mV):").arg(i + 1), i, 900, 900);
    }
    for (int i = 0; i < 2; ++i) {
        add("Frame_RT", "RT_Hex", i, QStringLiteral("RT%1 (hex):").arg(i + 1), i, 900, 1000);
        // Rows 2 and 3, below the hex boxes of the same two probes.
        add("Frame_RT", "RT_Temp", i, QStringLiteral("RT%1 ").arg(i + 1) + QString::fromUtf8("\xC2\xB0" "C:"), 2 + i,
            900, 1000);
    }
    add("Frame_TK", "TK_Hex", 0, QStringLiteral("TK (hex):"), 0, 900, 1100);
    add("Frame_TK", "TK_Temp", 0, QString::fromUtf8("TK \xC2\xB0" "C:"), 1, 900, 1100);
    static const char* const kOutputs[] = {"TV1 (%):", "DAC1 mV:", "DAC2 mV:"};
    for (int o = 0; o < kIoOutputs; ++o) {
        QLineEdit* edit = add_module_box(frame(QStringLiteral("Frame_Triac_DAC")), io_output_name(o),
                                         QLatin1String(kOutputs[o]), o, 1000, 1000);
        edit->setReadOnly(false);
        // The lambda captures the index and reads outputs_ when an edit arrives, because this
        // entry is assigned only after the field's constructor has returned.
        outputs_[static_cast<size_t>(o)] = new ModuleField(edit, edits(), false, [this, o](qint16 value) {
            if (serves_shown_slave())
                write(6, edit_register(outputs_[static_cast<size_t>(o)]->box()), value);
        });
    }
    auto* test = new QPushButton(QStringLiteral("Test"), frame(QStringLiteral("Frame_Triac_DAC")));
    test->setObjectName(QStringLiteral("BT_Test"));
    set_twips_geometry(test, {600, 1290, 1000, 375});
    connect(test, &QPushButton::clicked, this, [this] { test_clicked(); });

    QGroupBox* coils = frame(QStringLiteral("Frame18"));
    for (int i = 0; i < 4; ++i) {
        // Each lamp is centred over its button: 240 + 120 and 120 + 240 both give 360, and the
        // pairs repeat every 660 twips.
        add_module_lamp(coils, array_name(QStringLiteral("Coils"), i), {240 + i * 660, 300, 240, 240});
        // Captions count from 1, names and tags from 0: the button marked 1 switches coil 0.
        auto* b = new QPushButton(QString::number(i + 1), coils);
        b->setObjectName(array_name(QStringLiteral("EN_coils"), i));
        set_twips_geometry(b, {120 + i * 660, 660, 480, 375});
        connect(b, &QPushButton::clicked, this, [this, i] { coil_clicked(i); });
    }
    add_numbered_lamps(frame(QStringLiteral("Frame4")), QStringLiteral("Inp"), 10);
}

Lamp* MB_IO::lamp(const QString& array, int i) const
{
    return findChild<Lamp*>(array_name(array, i));
}

IoModel MB_IO::model() const
{
    // None when the type is neither 1 nor 6. Then io_reads is empty and every decoder returns
    // nothing, so the window keeps what it shows.
    return io_model(module_type(slave()));
}

void MB_IO::set_tag()
{
    // The tag is the number of the holding register the box writes.
    for (int o = 0; o < kIoOutputs; ++o)
        outputs_[static_cast<size_t>(o)]->box()->setProperty("Tag", QString::number(io_output_register(o)));
    for (int i = 0; i < 4; ++i)
        findChild<QPushButton*>(array_name(QStringLiteral("EN_coils"), i))->setProperty("Tag", QString::number(i));
}

void MB_IO::cancella_campi()
{
    // These loops have no fixed count: each runs until no widget of that name is found, so an
    // array must be numbered from 0 without a gap. If number 2 were absent, 3 and above would not
    // be cleared.
    for (const char* array : {"IN_Hex", "ADC_mV", "RT_Hex", "RT_Temp", "TK_Hex", "TK_Temp"})
        for (int i = 0; QLineEdit* b = box(QLatin1String(array), i); ++i)
            b->clear();
    for (ModuleField* f : outputs_)
        f->clear();
    for (const char* array : {"Coils", "Inp"})
        for (int i = 0; Lamp* l = lamp(QLatin1String(array), i); ++i)
            l->set_colour(kModuleLampOff);
}

void MB_IO::tick()
{
    // The result is not used here: the reads are handed to the poll either way.
    serves_shown_slave();
    poll_.tick(io_reads(model()));
}

void MB_IO::GET_coils_status(const ModuleAnswer& answer)
{
    // The model is the one found when the answer is decoded, not when its read was queued. An
    // answer too short for it leaves stato_coils and the lamps unchanged.
    if (const std::optional<ModuleView> view = io_coils(model(), answer)) {
        stato_coils = *view->bits;
        show_module_view(this, *view);
    }
}

void MB_IO::GET_input_status(const ModuleAnswer& answer)
{
    if (const std::optional<ModuleView> view = io_inputs(model(), answer)) {
        stato_input = *view->bits;
        show_module_view(this, *view);
    }
}

void MB_IO::GET_registri_4x(const ModuleAnswer& answer)
{
    const std::optional<ModuleView> view = io_holding(model(), answer);
    if (!view)
        return;
    // On M1 the view holds Triac_out_0 alone, so a missing name is normal here and the two DAC
    // boxes are left as they are.
    for (ModuleField* f : outputs_) {
        const auto it = view->texts.find(f->box()->objectName());
        if (it != view->texts.end())
            f->show(it->second);
    }
}

void MB_IO::GET_registri_3x(const ModuleAnswer& answer)
{
    const std::optional<ModuleView> view = io_input_registers(model(), answer);
    if (!view)
        return;
    // M1 gives 14 registers and M3 gives 16, so the array needs room for 16; after an M1 answer
    // the elements from 14 on keep their earlier values.
    std::copy(view->registers.begin(), view->registers.end(), registri_3x.begin());
    show_module_view(this, *view);
}

void MB_IO::write(int fc, int address, int value)
{
    // No read-back is asked for: the coils and holding registers are among every tick's reads for
    // both models, so a later answer shows what the module took.
    write_module(slave(), fc, address, value);
}

// Sends the opposite of the coil's last known state, which the lamp carries as its tag: a coil
// read as on has "0" and is switched off. Two clicks with no coil answer between them send the
// same value twice, as the click itself does not change the tag.
void MB_IO::coil_clicked(int i)
{
    serves_shown_slave(); // opened for another slave: its lamps are not known yet
    // The coil address comes from the button's tag, so set_tag must have run before a click.
    const int coil = findChild<QPushButton*>(array_name(QStringLiteral("EN_coils"), i))->property("Tag").toInt();
    // Before the first coil answer the lamp's tag is empty: 0, switched off.
    write(5, coil, lamp(QStringLiteral("Coils"), i)->property("Tag").toString().toInt());
}

void MB_IO::test_clicked()
{
    // One write for each entry, in list order: registers 0, 1 and 2 get 30, 3000 and 5000, the
    // same registers the output boxes write.
    for (const IoWrite& w : io_test_writes())
        write(6, w.reg, w.value);
}
