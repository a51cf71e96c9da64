/*
 * Builds the lambda module window and runs the traffic between its controls and the module. Each
 * tick decodes the stored answers through the four GET_ methods, then queues the next reads; the
 * coil lamps painted on the way also hold the value a click on their button will send. An output
 * box goes the other way: an edit arms it, leaving it leads to output_left, and that either writes
 * the register or puts the last known value back. Controls are found by object name, so build has
 * to run before anything else touches them.
 */
#include "devices/lambdawindow.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "datawindow/bindings.h"
#include "datawindow/datawindow.h"
#include "datawindow/editdiscipline.h"
#include "datawindow/entryvalue.h"
#include "datawindow/fieldkeys.h"
#include "datawindow/lamp.h"
#include "datawindow/twips.h"
#include "devices/modulewindow.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/rs485ident.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QColor kOn(0, 192, 0);
const QColor kOff(255, 0, 0);
constexpr int kBoxHeight = 285;
// With boxes 285 high, this pitch leaves 45 twips between rows.
constexpr int kRowStep = 330;

struct FrameDesign {
    const char* name;
    const char* caption;
    TwipsRect place;
    bool red;
};

constexpr FrameDesign kFrames[] = {
    {"Frame2", "ADC", {120, 240, 2055, 2175}, true},
    {"Frame1", "ADC  Vin", {2280, 240, 2055, 2175}, true},
    {"Frame_RT", "ADC  Temperature", {4440, 240, 2175, 2175}, true},
    {"Frame8", "Reg 4x", {7320, 240, 2895, 4335}, true},
    {"Frame10", "Reg 3x", {7320, 4560, 2895, 2175}, true},
    {"Frame18", "Coil uscite", {120, 2400, 2895, 1215}, false},
    {"Frame_TK", "Termocouple K", {3120, 2400, 2295, 1215}, true},
    {"Frame4", "Input", {120, 3600, 2895, 1215}, false},
    {"Frame6", "Flags Input e Out", {3120, 3600, 4095, 1215}, false},
    {"Frame7", "Debug variables", {120, 4800, 2895, 1695}, false},
    {"Frame_Triac_DAC", "Triac + DAC", {3120, 4800, 2895, 1695}, false},
};

const char* const kLambda4xLabels[] = {"Air %:",       "Lambda ratio:",       "Heater IH:",    "IP Pump:",
                                       "Virtual gnd:", "DAC PID pump:",       "VS Lambda:",    "VS DCval:",
                                       "Measure temp (hex):", "DAC PID temp:"};

// Characters that are no digit never reach an output box; erasing, the
// cursor keys, cut and paste pass (the box's textEdited arms the edit).
bool discarded(const QKeyEvent* key)
{
    const QString text = key->text();
    // Cursor keys give no text, backspace gives a character that is not printable, and shortcuts
    // carry a modifier, so all of these pass. Pasted text passes unchecked too, which is why
    // output_left still has to test the whole entry.
    if (text.isEmpty() || !text.front().isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A minus sign or a decimal point is dropped as well. Comparing with 0 to 9 directly also
    // keeps out digits of other scripts, which a general digit test would accept.
    return !(text.size() == 1 && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9'));
}

} // namespace

MB_Lambda::MB_Lambda(QWidget* parent)
    : ModuleWindow([] { return int(MB_Lambda_slave_id); }, kLambdaWindow, QStringLiteral("Modbus Lambda"), parent)
{
    // The controls must exist before Form_Load and before the first answer: the decoders use the
    // boxes and lamps they look up without a null check.
    build();
    // The numbers are Modbus function codes: 1 reads coils, 2 discrete inputs, 3 holding
    // registers, 4 input registers. Each answer reaches the method for its code.
    poll_.set_decoder(1, [this](const ModuleAnswer& a) { GET_coils_status(a); });
    poll_.set_decoder(2, [this](const ModuleAnswer& a) { GET_input_status(a); });
    poll_.set_decoder(3, [this](const ModuleAnswer& a) { GET_registri_4x(a); });
    poll_.set_decoder(4, [this](const ModuleAnswer& a) { GET_registri_3x(a); });
    Form_Load();
}

void MB_Lambda::build()
{
    frame_ = new QGroupBox(QStringLiteral("Parametri generali"), this);
    frame_->setObjectName(QStringLiteral("Frame"));
    set_twips_geometry(frame_, {0, 100, 10335, 6855});
    // The frames come first because add_box and the lamp code below look them up by name to use
    // them as parents.
    for (const FrameDesign& f : kFrames) {
        auto* box = new QGroupBox(QLatin1String(f.caption), frame_);
        box->setObjectName(QLatin1String(f.name));
        if (f.red)
            box->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(255, 0, 0); }"));
        set_twips_geometry(box, f.place);
    }
    // Places a label and a read-only box on one row of a frame. For row 2 with a label width of
    // 900, the label lies at 90, 930 and the box at 1020, 900. The object name is what later
    // lookups rely on.
    const auto add_box = [this](const char* frame_name, const QString& name, const QString& caption, int row,
                                int label_width, int box_width) {
        QGroupBox* f = frame(QLatin1String(frame_name));
        auto* label = new QLabel(caption, f);
        set_twips_geometry(label, {90, 270 + row * kRowStep, label_width, kBoxHeight});
        auto* edit = new QLineEdit(f);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        set_twips_geometry(edit, {120 + label_width, 240 + row * kRowStep, box_width, kBoxHeight});
        return edit;
    };
    for (int i = 0; i < 5; ++i) {
        add_box("Frame2", array_name(QStringLiteral("IN_Hex"), i), QStringLiteral("IN%1 (hex):").arg(i + 1), i, 900,
                900);
        add_box("Frame1", array_name(QStringLiteral("ADC_mV"), i), QStringLiteral("IN%1 (mV):").arg(i + 1), i, 900,
                900);
    }
    add_box("Frame_RT", array_name(QStringLiteral("RT_Hex"), 0), QStringLiteral("RT1 (hex):"), 0, 900, 1000);
    add_box("Frame_RT", array_name(QStringLiteral("RT_Hex"), 1), QStringLiteral("RT2 (hex):"), 1, 900, 1000);
    add_box("Frame_RT", array_name(QStringLiteral("RT_Temp"), 0), QString::fromUtf8("RT1 \xC2\xB0" "C:"), 2, 900,
            1000);
    add_box("Frame_RT", array_name(QStringLiteral("RT_Temp"), 1), QString::fromUtf8("RT2 \xC2\xB0" "C:"), 3, 900,
            1000);
    for (int i = 0; i < 10; ++i)
        add_box("Frame8", array_name(QStringLiteral("Lambda_4x"), i), QLatin1String(kLambda4xLabels[i]), i, 1800,
                900);
    add_box("Frame8", QStringLiteral("DC_minus_lambda"), QStringLiteral("DCval-lambda:"), 10, 1800, 900);
    static const char* const k3x[] = {"Vsx DCval (hex):", "Vsx Lambda (hex):", "IH (hex):", "IP (hex):",
                                      "Vgnd (hex):"};
    for (int i = 0; i < 5; ++i)
        add_box("Frame10", array_name(QStringLiteral("Lambda_3x"), i), QLatin1String(k3x[i]), i, 1800, 900);
    add_box("Frame_TK", array_name(QStringLiteral("TK_Hex"), 0), QStringLiteral("TK (hex):"), 0, 900, 1100);
    add_box("Frame_TK", array_name(QStringLiteral("TK_Temp"), 0), QString::fromUtf8("TK \xC2\xB0" "C:"), 1, 900,
            1100);
    for (int i = 0; i < 4; ++i)
        add_box("Frame7", array_name(QStringLiteral("Deb"), i), QString(), i, 300, 2300);
    static const char* const kOutputs[] = {"TV1 (%):", "DAC1 mV:", "DAC2 mV:"};
    static const char* const kOutputNames[][2] = {{"Triac_out", "0"}, {"DAC_out", "0"}, {"DAC_out", "1"}};
    // The index o means the same output everywhere: in outputs_, output_filled_ and last_output_,
    // and in lambda_output_register. Reordering these rows would send a value to another output's
    // register.
    for (int o = 0; o < 3; ++o) {
        QLineEdit* edit = add_box("Frame_Triac_DAC",
                                  QLatin1String(kOutputNames[o][0]) + QLatin1Char('_') + QLatin1String(kOutputNames[o][1]),
                                  QLatin1String(kOutputs[o]), o, 1200, 1300);
        // add_box makes every box read-only; these three are the ones the user may type in, so
        // they alone get the key filter and the edit watch.
        edit->setReadOnly(false);
        edit->installEventFilter(this);
        new WholeNumberPoint(edit);
        edits().watch(edit);
        // textEdited fires for the user's changes and not for setText, so showing an answer does
        // not pass for typing. A value typed before the first answer therefore still counts as
        // filled.
        connect(edit, &QLineEdit::textEdited, this, [this, o] { output_filled_[static_cast<size_t>(o)] = true; });
        outputs_[static_cast<size_t>(o)] = edit;
    }

    const auto add_lamp = [](QWidget* parent, const QString& name, TwipsRect place) {
        auto* l = new Lamp(parent, kOff);
        l->setObjectName(name);
        set_twips_geometry(l, place);
        return l;
    };
    QGroupBox* coils = frame(QStringLiteral("Frame18"));
    for (int i = 0; i < 4; ++i) {
        add_lamp(coils, array_name(QStringLiteral("Coils"), i), {240 + i * 660, 300, 240, 240});
        auto* b = new QPushButton(QString::number(i + 1), coils);
        b->setObjectName(array_name(QStringLiteral("EN_coils"), i));
        set_twips_geometry(b, {120 + i * 660, 660, 480, 375});
        connect(b, &QPushButton::clicked, this, [this, i] { coil_clicked(i); });
    }
    QGroupBox* inputs = frame(QStringLiteral("Frame4"));
    for (int i = 0; i < 10; ++i) {
        // Two rows of five: input 7 falls in row 1, column 2, with its lamp at 1320, 720.
        const int row = i / 5;
        const int col = i % 5;
        add_lamp(inputs, array_name(QStringLiteral("Inp"), i), {240 + col * 540, 300 + row * 420, 240, 240});
        auto* label = new QLabel(QString::number(i + 1), inputs);
        set_twips_geometry(label, {510 + col * 540, 300 + row * 420, 240, 240});
    }
    QGroupBox* flags = frame(QStringLiteral("Frame6"));
    static const char* const kFlags[][2] = {
        {"SPIA_Rampa", "Ramp flag"}, {"SPIA_Error", "Error"}, {"SPIA_Warm", "Warm limit OK"}, {"SPIA_ON_OFF", ""}};
    for (int i = 0; i < 4; ++i) {
        const int row = i / 2;
        const int col = i % 2;
        add_lamp(flags, QLatin1String(kFlags[i][0]), {150 + col * 2000, 300 + row * 420, 240, 240});
        // The fourth lamp gets no label, since the On/Off button takes the place beside it.
        if (i < 3) {
            auto* label = new QLabel(QLatin1String(kFlags[i][1]), flags);
            set_twips_geometry(label, {450 + col * 2000, 285 + row * 420, 1500, 270});
        }
    }
    auto* on_off = new QPushButton(QStringLiteral("On/Off"), flags);
    on_off->setObjectName(QStringLiteral("EN_Lambda_coils_0"));
    set_twips_geometry(on_off, {2450, 660, 1000, 375});
    connect(on_off, &QPushButton::clicked, this, [this] { lambda_coil_clicked(); });
}

Lamp* MB_Lambda::lamp(const QString& name) const
{
    return findChild<Lamp*>(name);
}

LambdaModel MB_Lambda::model() const
{
    // Looked up on each call and not kept, so a change of slave or of its device type takes effect
    // at the next use.
    return lambda_model(module_type(slave()));
}

void MB_Lambda::set_tag()
{
    // Tag holds the register or coil number of a control as text. The outputs get 10 to 12 on M3,
    // 13 to 15 on M4 and an empty Tag on M1, which has no register for them.
    const LambdaModel m = model();
    for (int o = 0; o < 3; ++o) {
        const std::optional<int> reg = lambda_output_register(m, o);
        outputs_[static_cast<size_t>(o)]->setProperty("Tag", reg ? QString::number(*reg) : QString());
    }
    for (int i = 0; i < 4; ++i)
        findChild<QPushButton*>(array_name(QStringLiteral("EN_coils"), i))
            ->setProperty("Tag", QString::number(lambda_coil(i)));
    findChild<QPushButton*>(QStringLiteral("EN_Lambda_coils_0"))->setProperty("Tag", QString::number(kLambdaOnOffCoil));
}

void MB_Lambda::cancella_campi()
{
    // Each inner loop ends at the first index for which no box is found, so the members of an
    // array must be numbered from 0 without gaps.
    for (const char* array : {"IN_Hex", "ADC_mV", "Lambda_3x", "Lambda_4x", "RT_Hex", "RT_Temp", "TK_Hex", "TK_Temp",
                              "Deb", "Triac_out", "DAC_out"})
        for (int i = 0; QLineEdit* b = box(QLatin1String(array), i); ++i) {
            // Emptied, not typed into: the next answer fills it again.
            b->clear();
            b->setModified(false);
        }
    findChild<QLineEdit*>(QStringLiteral("DC_minus_lambda"))->clear();
    // The remembered output values go together with the texts; otherwise leaving a box could bring
    // back a value of the previous slave. Disarming drops an edit begun for that slave.
    output_filled_ = {};
    outputs_sent_ = false;
    last_output_ = {};
    edits().disarm();
    for (const char* array : {"Coils", "Inp"})
        for (int i = 0; Lamp* l = lamp(array_name(QLatin1String(array), i)); ++i) {
            l->set_colour(kOff);
            // Without a Tag the lamp reads as 0 in the click handlers, so a click before the next
            // coil answer sends 0.
            l->setProperty("Tag", QVariant());
        }
    for (const char* flag : {"SPIA_Rampa", "SPIA_Error", "SPIA_Warm", "SPIA_ON_OFF"}) {
        lamp(QLatin1String(flag))->set_colour(kOff);
        lamp(QLatin1String(flag))->setProperty("Tag", QVariant());
    }
}

void MB_Lambda::tick()
{
    // The slave is checked before the stored answers are decoded, and new reads are queued last,
    // so what is queued here is decoded on a later tick.
    serves_shown_slave();
    poll_.drain();
    const LambdaModel m = model();
    poll_.queue(lambda_reads(m));
    // For an unknown model the list of reads is empty and the frames keep the visibility they had.
    if (m == LambdaModel::None)
        return;
    const LambdaFrames shown = lambda_frames(m);
    frame(QStringLiteral("Frame_Triac_DAC"))->setVisible(shown.triac_dac);
    frame(QStringLiteral("Frame_TK"))->setVisible(shown.temperatures);
    frame(QStringLiteral("Frame_RT"))->setVisible(shown.temperatures);
}

void MB_Lambda::paint(Lamp* l, bool on, bool tag)
{
    l->set_colour(on ? kOn : kOff);
    // Tag is the value the next click writes, the opposite of the state shown: a coil that is on
    // gets 0, one that is off gets 1. Input lamps and flags only display, so they are painted
    // without it.
    if (tag)
        l->setProperty("Tag", on ? QStringLiteral("0") : QStringLiteral("1"));
}

void MB_Lambda::GET_coils_status(const ModuleAnswer& answer)
{
    const std::optional<quint32> bits = lambda_bits(answer, model());
    if (!bits)
        return;
    // Bit i belongs to coil i: bits 0x05 paint coils 0 and 2 green with Tag 0, and coils 1 and 3
    // red with Tag 1.
    for (int i = 0; i < 4; ++i)
        paint(lamp(array_name(QStringLiteral("Coils"), i)), ((*bits >> i) & 1U) != 0, true);
    paint(lamp(QStringLiteral("SPIA_ON_OFF")), ((*bits >> kLambdaOnOffCoil) & 1U) != 0, true);
}

void MB_Lambda::GET_input_status(const ModuleAnswer& answer)
{
    const LambdaModel m = model();
    const std::optional<quint32> bits = lambda_bits(answer, m);
    if (!bits)
        return;
    const LambdaInputLamps lamps = lambda_input_lamps(*bits, m);
    // Only the lamps the model has are painted, two on M1 and ten on the others; the rest keep
    // their colour.
    for (int i = 0; i < lamps.inputs; ++i)
        paint(lamp(array_name(QStringLiteral("Inp"), i)), lamps.inp[static_cast<size_t>(i)], false);
    paint(lamp(QStringLiteral("SPIA_Rampa")), lamps.rampa, false);
    paint(lamp(QStringLiteral("SPIA_Warm")), lamps.warm, false);
    paint(lamp(QStringLiteral("SPIA_Error")), lamps.error, false);
}

void MB_Lambda::GET_registri_4x(const ModuleAnswer& answer)
{
    const LambdaModel m = model();
    if (m != LambdaModel::None) {
        // A short answer is dropped: the boxes keep what they show.
        if (!lambda_decode_holding(answer, m, holding_))
            return;
        // M1 does not send the triac and DAC values, so its answer must not mark those boxes as
        // filled.
        if (m != LambdaModel::M1) {
            output_filled_ = {true, true, true};
            outputs_sent_ = true;
        }
    }
    show_holding();
}

void MB_Lambda::show_holding()
{
    // A box the user is in keeps what it shows until he leaves it.
    const auto put = [this](const QString& array, int i, int b) {
        QLineEdit* edit = box(array, i);
        const QString text = lambda_holding_text(b, holding_[static_cast<size_t>(b)]);
        // The module's value is remembered even while the user holds the box, so that giving up
        // the edit shows the newest value and not the one from before he started typing.
        if (const auto o = std::find(outputs_.begin(), outputs_.end(), edit); o != outputs_.end())
            last_output_[static_cast<size_t>(o - outputs_.begin())] = text;
        if (!edits().held(edit))
            edit->setText(text);
    };
    for (int i = 0; i < 10; ++i)
        put(QStringLiteral("Lambda_4x"), i, kLambda4xFirst + i);
    // Computed from two stored values and written straight to its box; it is no register of its
    // own and is never edited.
    findChild<QLineEdit*>(QStringLiteral("DC_minus_lambda"))->setText(lambda_dc_minus_text(holding_));
    put(QStringLiteral("Triac_out"), 0, kTriac);
    put(QStringLiteral("DAC_out"), 0, kDac0);
    put(QStringLiteral("DAC_out"), 1, kDac1);
    put(QStringLiteral("RT_Temp"), 0, kRt0);
    put(QStringLiteral("RT_Temp"), 1, kRt1);
    put(QStringLiteral("TK_Temp"), 0, kTk);
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("Deb"), i, kDebFirst + i);
}

void MB_Lambda::GET_registri_3x(const ModuleAnswer& answer)
{
    // A refused answer, short or for an unknown model, leaves both stato_ADC and the boxes
    // untouched.
    const LambdaModel m = model();
    if (!lambda_decode_input(answer, m, stato_ADC.data(), static_cast<int>(stato_ADC.size())))
        return;
    for (const LambdaInputBox& b : lambda_input_boxes(m))
        box(QLatin1String(b.array), b.index)->setText(lambda_input_text(b, stato_ADC[static_cast<size_t>(b.reg)]));
}

void MB_Lambda::output_left(int output)
{
    // Decides what becomes of an output box the user leaves. Only an armed edit, on a slave that
    // is still the one shown, with a register on this model and a box that was filled, gets as far
    // as the write; every other way out restores the last value.
    const std::optional<int> reg = lambda_output_register(model(), output);
    QLineEdit* edit = outputs_[static_cast<size_t>(output)];
    edit->setProperty("Tag", reg ? QString::number(*reg) : QString());
    // Left: the next answer shows the module's value again.
    edit->setModified(false);
    // A refused entry also loses its arming, otherwise the restored text would still count as the
    // user's edit.
    if (WholeNumberPoint::entry_refused(edit)) {
        if (edits().armed_for(edit))
            edits().disarm();
        restore_output(output);
        return;
    }
    if (!edits().armed_for(edit)) {
        restore_output(output);
        return;
    }
    // Disarmed before the checks and the write, so one edit leads to one attempt at most, even
    // when focus moves again during a message.
    edits().disarm();
    if (!serves_shown_slave() || !reg || !output_filled_[static_cast<size_t>(output)]) {
        restore_output(output);
        return;
    }
    // An emptied box means 0. Any other text must pass entry_value, whatever way it got into the
    // box.
    const std::optional<qint16> value = edit->text().trimmed().isEmpty()
                                            ? std::optional<qint16>(0)
                                            : entry_value(edit->text(), WriteRule::Unchanged, QLatin1Char('.'), false);
    if (!value) {
        say_refusal(not_a_value_word(edit, *reg, edit->text()), edit);
        restore_output(output);
        return;
    }
    // Function code 6 writes a single holding register. When the write is not accepted the box
    // goes back, so it does not show a value that was not taken.
    if (!write_module(slave(), 6, *reg, *value)) {
        restore_output(output);
        return;
    }
    // Until the module answers again, the value it was sent is its last.
    last_output_[static_cast<size_t>(output)] = edit->text();
}

void MB_Lambda::restore_output(int output)
{
    QLineEdit* edit = outputs_[static_cast<size_t>(output)];
    // Sets the text only, nothing is written. setText raises no textEdited, so output_filled_
    // stays as it was.
    edit->setText(last_output_[static_cast<size_t>(output)]);
    edit->setModified(false);
}

void MB_Lambda::coil_clicked(int i)
{
    // Opened for another slave: nothing shown of the last one is written.
    if (!serves_shown_slave())
        return;
    // The lamp's Tag already holds the opposite of the last state read, so the click toggles the
    // coil. The lamp is not repainted here; it changes with the next coil answer, and until then a
    // second click sends the same value again.
    const int value = lamp(array_name(QStringLiteral("Coils"), i))->property("Tag").toString().toInt();
    write_module(slave(), 5, lambda_coil(i), value);
}

void MB_Lambda::lambda_coil_clicked()
{
    if (!serves_shown_slave())
        return;
    // Same toggle as for the output coils, with the lamp SPIA_ON_OFF and coil 7.
    const int value = lamp(QStringLiteral("SPIA_ON_OFF"))->property("Tag").toString().toInt();
    write_module(slave(), 5, kLambdaOnOffCoil, value);
}

bool MB_Lambda::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = std::find(outputs_.begin(), outputs_.end(), watched);
    if (it == outputs_.end())
        return QWidget::eventFilter(watched, event);
    const int output = static_cast<int>(it - outputs_.begin());
    // Returning true swallows the key, so the box never sees it.
    if (event->type() == QEvent::KeyPress)
        return discarded(static_cast<QKeyEvent*>(event));
    // left_by decides whether this loss of focus counts as leaving the box. The event itself is
    // passed on below, because the line edit needs it for its own focus handling.
    if (event->type() == QEvent::FocusOut &&
        edits().left_by(outputs_[static_cast<size_t>(output)], static_cast<QFocusEvent*>(event)))
        output_left(output);
    return false;
}

void MB_Lambda::restore_field(QWidget* field)
{
    // Widgets other than the three outputs are ignored, here and in field_left. This one only puts
    // the text back, while field_left takes the full path and may write to the module.
    const auto it = std::find(outputs_.begin(), outputs_.end(), field);
    if (it != outputs_.end())
        restore_output(static_cast<int>(it - outputs_.begin()));
}

void MB_Lambda::field_left(QWidget* field)
{
    const auto it = std::find(outputs_.begin(), outputs_.end(), field);
    if (it != outputs_.end())
        output_left(static_cast<int>(it - outputs_.begin()));
}
