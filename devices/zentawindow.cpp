/*
 * Runs the window of one climate module on the RS485 line: it builds the controls, polls the
 * module and writes back what the user edits. A timer tick queues the reads; answers pass through
 * drain and dispatch to the GET_ methods, which decode them and fill lamps, boxes, lists and
 * curves. Leaving an edited field leads through field_left to a register write or, where two
 * values share a register, to a byte write that bytes_ completes. When the slave, its model or the
 * line is lost or changes, not_reading empties the window, and writing stays barred until an
 * answer is accepted.
 */
#include "devices/zentawindow.h"

#include "core/conversions.h"
#include "core/programsettings.h"
#include "core/vocabulary.h"
#include "core/wait.h"
#include "coreui/languageui.h"
#include "coreui/valuefields.h"
#include "coreui/windowframe.h"
#include "datawindow/bindings.h"
#include "datawindow/editdiscipline.h"
#include "datawindow/fieldkeys.h"
#include "datawindow/writepath.h"
#include "datawindow/heatingcurve.h"
#include "datawindow/lamp.h"
#include "datawindow/optionlist.h"
#include "datawindow/twips.h"
#include "devices/modulewindow.h"
#include "devices/zentapictures.h"
#include "devices/zentatexts.h"
#include "link/identity.h"
#include "link/rs485ident.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include <span>

namespace {

const QColor kOn(0, 192, 0);
const QColor kOff(255, 0, 0);
// The literal is split before the C: in one piece the hexadecimal escape would run on and take the
// C as another digit.
const QString kDegrees = QString::fromUtf8("\xC2\xB0" "C");

// The design, in twips.
constexpr int kPageWidth = 13400;
constexpr int kPageHeight = 6700;
// The pages start right below: 240 + 360 and a gap of 30 give 630, the top that build sets and
// redraw_form works out again from the strip.
constexpr TwipsRect kTabStrip{120, 240, 6000, 360};
constexpr int kRowHeight = 315;
// A valve tab has eleven rows; the last starts at 330 + 10 × 450 = 4830 and ends at 5145, inside
// the page height of 6700.
constexpr int kValveRowStep = 450;
constexpr int kValveLabelWidth = 5300;
constexpr int kValveControlLeft = 5550;
constexpr int kLampSide = 240;
// The function code that reads the holding registers.
constexpr int kHoldingFc = 3;

// Even positions are valve lists, odd ones pump lists, and position / 2 is the circuit.
// build_valve_tab, set_tag and mode_left count on this order, as do the mode arrays of the tags
// and the holding view, so it cannot change here alone.
const char* const kModeLists[kZentaModeLists] = {"sel_VM0_modo", "sel_P12_modo", "sel_VM1_modo", "sel_P34_modo"};
const char* const kValveArrays[2] = {"Valvola_misc", "Valvola_misc2"};
const char* const kValveLabels[2] = {"Label_valvole", "Label_valvole2"};

// The coil lamps of the two output pictures, in the order they are placed.
constexpr int kPicture0Coils[] = {0, 1, 5, 8, 9};
// Together the two lists hold each coil from 0 to 11 once. GET_coils_status looks up a lamp for
// each of these numbers and paints it, so none may be dropped.
constexpr int kPicture1Coils[] = {2, 3, 4, 6, 7, 10, 11};

// A printable character that is no part of a number never reaches a box;
// erasing, the cursor keys, cut and paste pass.
bool discarded(const QKeyEvent* key)
{
    // Cursor keys bring no text and Backspace an unprintable character, so both pass at the first
    // test; Ctrl+V passes through its modifier.
    const QString text = key->text();
    if (text.isEmpty() || !text.front().isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = text.front();
    // '7' and '-' pass, while 'a', '.' and a text of several characters are held back. Where the
    // minus stands is not looked at here; the whole text is judged when the field is left.
    return !(text.size() == 1 && (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))));
}

// A box only shows its value unless read_only is false; build goes by this flag to decide which
// boxes get the edit handling.
QLineEdit* add_box(QWidget* parent, const QString& name, const TwipsRect& place, bool read_only = true)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(read_only);
    set_twips_geometry(edit, place);
    return edit;
}

QLabel* add_label(QWidget* parent, const QString& text, const TwipsRect& place, const QString& name = QString())
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    set_twips_geometry(label, place);
    return label;
}

QGroupBox* add_frame(QWidget* parent, const QString& name, const QString& caption, const TwipsRect& place)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    set_twips_geometry(frame, place);
    return frame;
}

Lamp* add_lamp(QWidget* parent, const QString& name, int left, int top)
{
    auto* l = new Lamp(parent, kOff);
    l->setObjectName(name);
    set_twips_geometry(l, {left, top, kLampSide, kLampSide});
    return l;
}

// A column of labelled boxes of one array in a frame.
void add_box_column(QGroupBox* frame, const char* array, int count, const QString& caption_pattern,
                    int label_width, int box_width, int first = 0)
{
    // Captions count from 1 and object names from 0, so the box captioned IN1 is element 0; first
    // shifts the captions only. Five rows end at 300 + 4 × 400 + 315 = 2215, within their frames
    // of 2300.
    for (int i = 0; i < count; ++i) {
        const int top = 300 + i * 400;
        add_label(frame, caption_pattern.arg(first + i + 1), {150, top + 15, label_width, 285});
        add_box(frame, array_name(QLatin1String(array), i), {200 + label_width, top, box_width, kRowHeight});
    }
}

} // namespace

// poll_ and bytes_ get the slave as a function, not as a number, so both follow MB_Zenta_slave_id
// when the window turns to another module. The two callbacks are how a queued byte write ends:
// byte_written with the complete register word, or byte_refused with the reason.
MB_Zenta::MB_Zenta(QWidget* parent)
    : QWidget(parent), poll_([] { return int(MB_Zenta_slave_id); }),
      bytes_([] { return int(MB_Zenta_slave_id); },
             {[this](int reg, qint16 word, const QString& caption) { byte_written(reg, word, caption); },
              [this](int reg, const QString& why) { byte_refused(reg, why); }})
{
    setObjectName(kMBZentaWindow);
    setWindowTitle(QStringLiteral("Modbus Zentacontrol"));
    // Must exist before build, which registers the editable fields with it.
    edits_ = new EditDiscipline(
        this, [this](QWidget* field) { field_left(field); }, [this](QWidget* field) { restore_field(field); });
    build();
    set_mb_zenta_initial_captions(this);
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(kZentaTickMs);
    connect(&timer_, &QTimer::timeout, this, &MB_Zenta::tick);
    // Not started here: write_byte starts it when a byte write is waiting, and check_byte_writes
    // stops it once none is.
    byte_check_.setInterval(kTimer3IntervalMs);
    connect(&byte_check_, &QTimer::timeout, this, &MB_Zenta::check_byte_writes);
    poll_.set_lost([this] { not_reading(RS485_port_closed_word()); });

    // Stays disabled until dispatch meets the first input-register answer.
    frame_->setEnabled(false);
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_language();
    // The order matters: redraw_form shows the page that tab_corrente_ names, and set_tag selects
    // entry 0 in the lists, which cancella_campi then takes back so that no mode shows before the
    // module has sent one.
    tab_corrente_ = 1;
    redraw_form();
    set_tag();
    cancella_campi();
    shown_slave_ = slave();
    ask_holding();
    timer_.start();
}

// The fields outlive this part of the window: their edit goes with it.
MB_Zenta::~MB_Zenta() { edits_->window_ending(); }

void MB_Zenta::build()
{
    frame_ = add_frame(this, QStringLiteral("Frame"), QStringLiteral("Parametri generali"),
                       {0, 100, kPageWidth + 200, kPageHeight + 1030});
    tabs_ = new QTabBar(frame_);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setExpanding(false);
    for (const char* caption : {"Miscelatrice 1", "Miscelatrice 2", "Stato"})
        tabs_->addTab(QLatin1String(caption));
    set_twips_geometry(tabs_, kTabStrip);
    // Connected only after the tabs are added: the first tab added becomes current and emits
    // currentChanged, at a time when no page exists yet. Tab numbers run from 1 to 3, the bar's
    // indexes from 0.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { tab_clicked(index + 1); });
    wait_msg_ = add_label(frame_, QStringLiteral("Wait..."), {kTabStrip.right() + 300, 300, 1500, 285},
                          QStringLiteral("Wait_msg"));
    foot_ = add_foot_line(this);

    static const char* const kPages[] = {"Valvola miscelatrice 1", "Valvola miscelatrice 2", "Parametri generali"};
    for (int k = 0; k < 3; ++k)
        pages_[static_cast<size_t>(k)] = add_frame(frame_, array_name(QStringLiteral("Pan_data"), k),
                                                   QLatin1String(kPages[k]), {30, 630, kPageWidth, kPageHeight});
    build_valve_tab(0);
    build_valve_tab(1);
    build_status_tab();
    // Runs after the three tabs are built, since it finds the boxes by search: the 18 valve boxes
    // and the outside temperature. textEdited comes only from the user's editing, not from
    // setText, so filling a box from an answer does not ask for another read.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (!edit->isReadOnly()) {
            edit->installEventFilter(this);
            new WholeNumberPoint(edit);
            edits_->watch(edit);
            connect(edit, &QLineEdit::textEdited, this, [this] { ask_holding(); });
        }
}

// Row 0 holds the valve mode list, rows 1 to 8 the boxes 0 to 7, row 9 the pump mode list and row
// 10 box 8. A label has the index of its row, not of its box, so box 3 stands beside label 4. The
// labels are created empty; the window's texts fill them later.
void MB_Zenta::build_valve_tab(int circuit)
{
    QGroupBox* page = pages_[static_cast<size_t>(circuit)];
    const auto row_top = [](int row) { return 330 + row * kValveRowStep; };
    const auto label = [&](int i, int row) {
        add_label(page, QString(), {150, row_top(row) + 15, kValveLabelWidth, 285},
                  array_name(QLatin1String(kValveLabels[circuit]), i));
    };
    const auto list = [&](int index, int row) {
        auto* l = new OptionList(page);
        l->setObjectName(QLatin1String(kModeLists[index]));
        set_twips_geometry(l, {kValveControlLeft, row_top(row), 1900, kRowHeight});
        l->installEventFilter(this);
        // Dropped down, the list asks for the module's modes again; only a
        // new entry chosen arms it.
        connect(l, &OptionList::dropped_down, this, [this] { mode_dropped_down(); });
        edits_->watch(l);
        // activated comes only from a choice by the user, not from setCurrentIndex, so the entry
        // preset by set_tag does not count as known and mode_left will not write it.
        connect(l, &QComboBox::activated, this,
                [this, index] { mode_known_[static_cast<size_t>(index)] = true; });
        modes_[static_cast<size_t>(index)] = l;
    };
    label(0, 0);
    list(2 * circuit, 0);
    for (int b = 0; b < 8; ++b) {
        label(b + 1, b + 1);
        add_box(page, array_name(QLatin1String(kValveArrays[circuit]), b),
                {kValveControlLeft, row_top(b + 1), 1200, kRowHeight}, false);
    }
    label(9, 9);
    list(2 * circuit + 1, 9);
    label(10, 10);
    add_box(page, array_name(QLatin1String(kValveArrays[circuit]), 8), {kValveControlLeft, row_top(10), 1200, kRowHeight},
            false);

    auto* chart = new HeatingCurveView(page);
    chart->setObjectName(circuit == 0 ? QStringLiteral("MSChart1") : QStringLiteral("MSChart2"));
    set_twips_geometry(chart, {7600, 250, 5650, 6300});
    charts_[static_cast<size_t>(circuit)] = chart;
}

void MB_Zenta::build_status_tab()
{
    QGroupBox* page = pages_[2];

    QGroupBox* chrono = add_frame(page, QStringLiteral("Frame_chrono"), QStringLiteral("Chrono OUT"),
                                  {120, 240, 2700, 1100});
    add_box(chrono, QStringLiteral("Chrono_status"), {150, 330, 1000, kRowHeight});
    auto* clock = new ZentaPicture(ZentaPicture::Kind::Clock, chrono);
    clock->setObjectName(QStringLiteral("Picture_cronotermo"));
    set_twips_geometry(clock, {1500, 250, 720, 720});

    QGroupBox* day_night = add_frame(page, QStringLiteral("Frame_day_night"), QStringLiteral("Dat-Night"),
                                     {120, 1440, 2700, 1900});
    add_label(day_night, QStringLiteral("Temp estrena outside:"), {150, 330, 2400, 285});
    outside_ = add_box(day_night, QStringLiteral("Outside_temp"), {150, 690, 1200, kRowHeight}, false);
    auto* day = new ZentaPicture(ZentaPicture::Kind::Day, day_night);
    day->setObjectName(QStringLiteral("Picture_day"));
    day->on_double_click = [this] { day_double_clicked(); };
    auto* night = new ZentaPicture(ZentaPicture::Kind::Night, day_night);
    night->setObjectName(QStringLiteral("Picture_night"));
    night->on_double_click = [this] { night_double_clicked(); };
    // Sun and moon lie on the same spot; each coil answer shows the one and hides the other.
    for (QWidget* p : {static_cast<QWidget*>(day), static_cast<QWidget*>(night)})
        set_twips_geometry(p, {1500, 1050, 720, 720});
    picture_day_ = day;
    picture_night_ = night;

    QGroupBox* outputs = add_frame(page, QStringLiteral("Frame_triac_dac"), QStringLiteral("Triac + DAC"),
                                   {120, 3440, 2700, 1500});
    static const char* const kOutputs[][3] = {{"Triac_out", "0", "TV1 (%):"},
                                              {"DAC_out", "0", "DAC1 mV:"},
                                              {"DAC_out", "1", "DAC2 mV:"}};
    for (int i = 0; i < 3; ++i) {
        add_label(outputs, QLatin1String(kOutputs[i][2]), {150, 315 + i * 400, 1200, 285});
        add_box(outputs, QLatin1String(kOutputs[i][0]) + QLatin1Char('_') + QLatin1String(kOutputs[i][1]),
                {1400, 300 + i * 400, 1150, kRowHeight});
    }

    QGroupBox* inputs = add_frame(page, QStringLiteral("Frame_input"), QStringLiteral("Input"), {2940, 240, 3000, 1100});
    for (int i = 0; i < kZentaInputLamps; ++i) {
        // Two rows of five: lamp 7 gets column 2 and row 1, so left is 200 + 2 × 560 = 1320 and
        // top 330 + 380 = 710, and its caption reads 8.
        const int left = 200 + (i % 5) * 560;
        const int top = 330 + (i / 5) * 380;
        add_lamp(inputs, array_name(QStringLiteral("Inp"), i), left, top);
        add_label(inputs, QString::number(i + 1), {left + 270, top - 15, 280, 270});
    }

    QGroupBox* temps = add_frame(page, QStringLiteral("Frame_RT"), QStringLiteral("ADC  Temp"), {2940, 1440, 3000, 1900});
    add_box_column(temps, "RT_Hex", 2, QStringLiteral("RT%1 (hex):"), 1300, 1300);
    for (int i = 0; i < 2; ++i) {
        add_label(temps, QStringLiteral("RT%1 ").arg(i + 1) + kDegrees + QLatin1Char(':'),
                  {150, 1115 + i * 400, 1300, 285});
        add_box(temps, array_name(QStringLiteral("RT_Temp"), i), {1500, 1100 + i * 400, 1300, kRowHeight});
    }

    QGroupBox* tk = add_frame(page, QStringLiteral("Frame_TK"), QStringLiteral("Termocouple K"), {2940, 3440, 3000, 1100});
    add_label(tk, QStringLiteral("TK (hex):"), {150, 315, 1300, 285});
    add_box(tk, array_name(QStringLiteral("TK_Hex"), 0), {1500, 300, 1300, kRowHeight});
    add_label(tk, QStringLiteral("TK ") + kDegrees + QLatin1Char(':'), {150, 715, 1300, 285});
    add_box(tk, array_name(QStringLiteral("TK_Temp"), 0), {1500, 700, 1300, kRowHeight});

    QGroupBox* vin = add_frame(page, QStringLiteral("Frame_vin"), QStringLiteral("ADC  Vin"), {6060, 240, 2700, 2300});
    add_box_column(vin, "ADC_mV", 5, QStringLiteral("IN%1 (mV):"), 1200, 1150);
    QGroupBox* adc = add_frame(page, QStringLiteral("Frame_adc"), QStringLiteral("ADC"), {6060, 2640, 2700, 2300});
    add_box_column(adc, "IN_Hex", 5, QStringLiteral("IN%1 (hex):"), 1200, 1150);

    QGroupBox* out = add_frame(page, QStringLiteral("Frame_output"), QStringLiteral("Output"), {8880, 240, 4400, 6300});
    const auto coil_picture = [&](int k, const TwipsRect& place, std::span<const int> coils) {
        auto* picture = new QWidget(out);
        picture->setObjectName(array_name(QStringLiteral("Picture1"), k));
        set_twips_geometry(picture, place);
        // Three lamps to a row, placed by position in the list, while name and caption come from
        // the coil number: coil 11, seventh in its list, goes to column 0 of row 2 and reads 12.
        // GET_coils_status and show_outputs look the lamps up by that number.
        for (size_t n = 0; n < coils.size(); ++n) {
            const int left = 120 + static_cast<int>(n % 3) * 560;
            const int top = 150 + static_cast<int>(n / 3) * 450;
            add_lamp(picture, array_name(QStringLiteral("Coils"), coils[n]), left, top);
            add_label(picture, QString::number(coils[n] + 1), {left + 270, top - 15, 280, 270},
                      array_name(QStringLiteral("Label_Coils"), coils[n]));
        }
    };
    coil_picture(0, {100, 300, 1750, 1500}, kPicture0Coils);
    coil_picture(1, {2250, 300, 1750, 1500}, kPicture1Coils);
    for (int i = 0; i < kZentaPumpLamps; ++i) {
        add_lamp(out, array_name(QStringLiteral("pompa"), i), 540 + i * 1000, 1950);
        auto* b = new QPushButton(QString::number(i + 1), out);
        b->setObjectName(array_name(QStringLiteral("EN_coils"), i));
        set_twips_geometry(b, {420 + i * 1000, 2300, 480, 375});
        connect(b, &QPushButton::clicked, this, [this, i] { coil_clicked(i); });
    }
    for (int c = 0; c < 2; ++c) {
        const int left = 100 + c * 2150;
        add_box(out, array_name(QStringLiteral("Target_temp"), c), {left, 2900, 2050, kRowHeight});
        auto* status = new QPlainTextEdit(out);
        status->setObjectName(array_name(QStringLiteral("Valvle_status"), c));
        status->setReadOnly(true);
        status->setLineWrapMode(QPlainTextEdit::NoWrap);
        status->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        set_twips_geometry(status, {left, 3300, 2050, 750});
        // Element 0 takes the answers of function 60, element 1 those of function 61.
        run_times_[static_cast<size_t>(c)] = status;
    }
}

QGroupBox* MB_Zenta::frame(const QString& name) const
{
    return findChild<QGroupBox*>(name);
}

// Null for an element that does not exist; cancella_campi uses that as the end of its loops.
QLineEdit* MB_Zenta::box(const QString& array, int i) const
{
    return findChild<QLineEdit*>(array_name(array, i));
}

QLineEdit* MB_Zenta::box(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

Lamp* MB_Zenta::lamp(const QString& array, int i) const
{
    return findChild<Lamp*>(array_name(array, i));
}

QLineEdit* MB_Zenta::valve_box(int circuit, int b) const
{
    return box(QLatin1String(kValveArrays[circuit]), b);
}

QWidget* MB_Zenta::control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

int MB_Zenta::slave() const
{
    return MB_Zenta_slave_id;
}

// Looked up anew at each call, so a module type that changes while the window is open is seen;
// reopened compares it with tagged_model_.
ZentaModel MB_Zenta::model() const
{
    return zenta_model(module_type(slave()));
}

// Puts the register or coil number of each writable control into its "Tag" property, where tag_of
// finds it when the field is left, and refills the mode lists for the model.
void MB_Zenta::set_tag()
{
    const ZentaModel m = model();
    // Recorded before the early return below: otherwise a slave of no known model would differ
    // from tagged_model_ at every tick, and reopened would empty the window each time.
    tagged_model_ = m;
    mode_known_ = {};
    const std::optional<ZentaTags> tags = zenta_tags(m);
    if (!tags)
        return;
    // A control without a register on this model gets an empty text, which tag_of reads as no
    // register, so leaving it writes nothing.
    const auto tag = [](QWidget* w, std::optional<int> reg) {
        w->setProperty("Tag", reg ? QString::number(*reg) : QString());
    };
    tag(outside_, tags->outside);
    for (int l = 0; l < kZentaModeLists; ++l) {
        OptionList* list = modes_[static_cast<size_t>(l)];
        tag(list, tags->modes[static_cast<size_t>(l)]);
        const bool pump = l % 2 == 1;
        list->clear();
        if (pump && !tags->pump_lists)
            continue;
        list->addItems(pump ? STR_modo_pompe_gemellate : STR_modo_valvola_misc);
        // Entry 0 is only a preset, not the module's mode; mode_known_ was cleared above and keeps
        // it from being written.
        list->setCurrentIndex(0);
    }
    for (int b = 0; b < kZentaValveBoxes; ++b) {
        tag(valve_box(0, b), tags->misc[static_cast<size_t>(b)]);
        tag(valve_box(1, b), tags->misc2[static_cast<size_t>(b)]);
    }
    for (int i = 0; i < 4; ++i)
        tag(control(array_name(QStringLiteral("EN_coils"), i)), tags->coil_buttons[static_cast<size_t>(i)]);
    for (int i = 0; i < 2; ++i)
        tag(box(QStringLiteral("DAC_out"), i), tags->dac[static_cast<size_t>(i)]);
}

void MB_Zenta::cancella_campi()
{
    // The inner loop ends at the first element box() does not find, so arrays of different sizes
    // need no counts: ADC_mV stops after 5, Valvola_misc after 9.
    for (const char* array : {"IN_Hex", "ADC_mV", "RT_Hex", "RT_Temp", "TK_Hex", "TK_Temp", "Triac_out", "DAC_out",
                              "Valvola_misc", "Valvola_misc2", "Target_temp"})
        for (int i = 0; QLineEdit* b = box(QLatin1String(array), i); ++i) {
            // Emptied, not typed into: the next answer fills it again.
            b->clear();
            b->setModified(false);
            set_field_background(b, FieldBackground::Normal);
        }
    for (QPlainTextEdit* status : run_times_)
        status->clear();
    box(QStringLiteral("Chrono_status"))->clear();
    outside_->clear();
    outside_->setModified(false);
    // An edit begun on the old values is given up here, so that leaving the field later cannot
    // send it to a module that now answers in its place.
    edits_->disarm();
    for (OptionList* list : modes_)
        list->setCurrentIndex(-1);
    mode_known_ = {};
    // From here until the next holding answer, restore_field and byte_refused put nothing back,
    // since holding_ no longer speaks for what the module has.
    holding_read_ = false;
    for (const char* array : {"Coils", "Inp"})
        for (int i = 0; Lamp* l = lamp(QLatin1String(array), i); ++i)
            l->set_colour(kOff);
}

void MB_Zenta::set_language()
{
    set_mb_zenta_language(this);
}

// Lays the pages below the tab strip, sizes the frame around them and then the window around the
// frame. With the design's numbers the frame comes to 13400 + 200 by 6700 + 630 + 400 twips, or
// 13600 by 7730, as build made it. A minimized window is left alone, and a maximized one keeps its
// outer size.
void MB_Zenta::redraw_form()
{
    const QWidget* outer = window_frame(this);
    if (outer->isMinimized())
        return;
    const TwipsRect strip = twips_geometry(tabs_);
    const TwipsRect status = twips_geometry(pages_[2]);
    for (int k = 0; k < 3; ++k) {
        set_twips_geometry(pages_[static_cast<size_t>(k)],
                           {30, strip.top + strip.height + 30, status.width, status.height});
        pages_[static_cast<size_t>(k)]->setVisible(k + 1 == tab_corrente_);
    }
    const TwipsRect first = twips_geometry(pages_[0]);
    const TwipsRect main{0, 100, first.width + 200, first.height + first.top + 400};
    set_twips_geometry(frame_, main);
    const int foot = place_foot_line(this, main);
    if (!outer->isMaximized())
        resize_window_frame(this,
                            QSize(twips_to_px(main.width + 200), twips_to_px(main.height + 600 + foot)));
}

void MB_Zenta::tab_clicked(int number)
{
    if (number == tab_corrente_ || number < 1 || number > 3)
        return;
    pages_[static_cast<size_t>(number - 1)]->show();
    pages_[static_cast<size_t>(tab_corrente_ - 1)]->hide();
    // Set before the bar is moved: setCurrentIndex emits currentChanged and calls this method
    // again, and that inner call must find the number already current and return.
    tab_corrente_ = number;
    if (tabs_->currentIndex() != number - 1)
        tabs_->setCurrentIndex(number - 1);
}

// Empties the window when it now stands for another slave, or for the same slave with another
// model, whose registers and tags differ. The new module starts out as not marked silent, whatever
// the old one was.
void MB_Zenta::reopened()
{
    if (slave() == shown_slave_ && model() == tagged_model_)
        return;
    shown_slave_ = slave();
    not_reading(QStringLiteral("the window now shows another module"));
    marked_not_answered_ = false;
    emptied_word_.clear();
}

// Acts only when the module falls silent or answers again, not at every tick in between. While the
// user has an edit under way the emptying is put off, since not_reading would wipe what he typed;
// a later tick does it once the edit is over.
void MB_Zenta::show_answering()
{
    const bool silent = poll_.not_answering();
    if (silent == marked_not_answered_ || (silent && edits_->armed())) {
        emptied_word_.tick();
        return;
    }
    marked_not_answered_ = silent;
    if (silent) {
        emptied_word_.not_answered();
        not_reading(QStringLiteral("the module does not answer"));
    } else {
        emptied_word_.answers_again();
    }
}

// Takes the window back to its state before the first answer. answered_ goes first, so nothing can
// be written while bytes_ gives up its waiting writes. set_tag must run before cancella_campi,
// because it selects an entry in the lists that cancella_campi clears again.
void MB_Zenta::not_reading(const QString& why)
{
    answered_ = false;
    bytes_.drop(why);
    holding_ = {};
    set_tag();
    cancella_campi();
    for (HeatingCurveView* chart : charts_)
        chart->show_curve({});
    frame_->setEnabled(false);
    wait_msg_->show();
    // The tick's own reads leave out the holding registers, so without this the emptied boxes
    // would not be filled again.
    ask_holding();
}

// Run and pump controls belong to the Zenta M4 only. There the dip switches decide which output
// lamps show; for a setting without an entry they stay as they were. It runs at each tick, so a
// changed dip switch takes effect without reopening the window.
void MB_Zenta::show_outputs(ZentaModel m)
{
    const auto show = [this](const char* array, int first, int count, bool on) {
        for (int i = first; i < first + count; ++i)
            if (QWidget* w = control(array_name(QLatin1String(array), i)))
                w->setVisible(on);
    };
    if (m != ZentaModel::M4) {
        for (QPlainTextEdit* status : run_times_)
            status->hide();
        show("EN_coils", 0, 4, false);
        show("pompa", 0, 4, false);
        return;
    }
    for (QPlainTextEdit* status : run_times_)
        status->show();
    const std::optional<ZentaOutputLamps> lamps =
        zenta_output_lamps(schede_RS485[static_cast<size_t>(slave())].DipSwitch);
    if (!lamps)
        return;
    for (const char* array : {"Coils", "Label_Coils"}) {
        show(array, 0, 2, lamps->coils_0_1);
        show(array, 2, 2, lamps->coils_2_3);
        show(array, 8, 2, lamps->coils_8_9);
        show(array, 10, 2, lamps->coils_10_11);
    }
    show("pompa", 0, 4, lamps->pumps);
    show("EN_coils", 0, 4, lamps->pumps);
}

void MB_Zenta::tick()
{
    // drain lets pending events run, and the timer may fire among them. A nested tick would
    // overwrite answer_ while the outer one is still working on it.
    if (ticking_)
        return;
    ticking_ = true;
    reopened(); // the slave or its model may have changed since the last tick
    poll_.notice_lost();
    // Comes after reopened and notice_lost, so it judges the slave that is now shown.
    show_answering();
    // The answers first: a block answered is not asked again.
    if (!take_answers())
        return; // the window went meanwhile
    const ZentaModel m = model();
    if (m != ZentaModel::None) {
        show_outputs(m);
        // false leaves the holding registers out: they are read on request through ask_holding,
        // while coils, inputs and input registers are read all the time.
        poll_.queue(zenta_reads(m, false));
    }
    show_module_foot_line(foot_, emptied_word_, poll_, m != ZentaModel::None);
    ticking_ = false;
}

// Called wherever the shown settings may be out of date: on typing, on dropping down a list, after
// a write and after the window was emptied. The count depends on the model, so it is worked out at
// each request.
void MB_Zenta::ask_holding()
{
    poll_.ask({kHoldingFc, 0, zenta_holding_count(model())});
}

bool MB_Zenta::rileggi_4x() const
{
    return poll_.asked(kHoldingFc);
}

// Moves waiting byte writes on between two ticks. It shares the ticking_ guard with tick, because
// both empty the same answer queue through answer_.
void MB_Zenta::check_byte_writes()
{
    // The tick takes the answers and moves the writes on itself.
    if (ticking_)
        return;
    ticking_ = true;
    // The window is gone here, so ticking_ must not be touched any more.
    if (!take_answers())
        return;
    ticking_ = false;
    if (!bytes_.waiting())
        byte_check_.stop();
}

// False means the window was destroyed while drain let events run; the caller must then return
// without using a member. The QPointer turns null by itself when the widget dies. Byte writes
// advance only after the waiting answers are taken in, so they work from the latest ones.
bool MB_Zenta::take_answers()
{
    QPointer<MB_Zenta> alive(this);
    drain();
    if (!alive)
        return false;
    bytes_.advance();
    return true;
}

void MB_Zenta::drain()
{
    QPointer<MB_Zenta> alive(this);
    // Goes on until the queue for this slave is empty. Each answer is reported to poll_ before the
    // events run, so a read requested by a click at that moment comes after it.
    while (RS485_get_queue_response(slave(), answer_) != 0) {
        poll_.taken(answer_);
        // A click or a field left meanwhile runs here, between two answers.
        process_pending_events();
        if (!alive)
            return;
        dispatch();
    }
}

void MB_Zenta::dispatch()
{
    // Byte writes look first, since an answer they waited for is not meant for the display.
    if (bytes_.take_answer(answer_))
        return;
    // Byte 1 of a Modbus answer is the function code. An exception sets its top bit, so a failed
    // read with function 3 comes back as 131 and matches no case.
    switch (answer_[1]) {
    case 1:
        GET_coils_status();
        break;
    case 2:
        GET_input_status();
        break;
    case 3:
        GET_registri_4x();
        break;
    case 4:
        GET_registri_3x();
        // Ends the wait that the constructor or not_reading began.
        frame_->setEnabled(true);
        wait_msg_->hide();
        break;
    case kZentaRunTime1:
        GET_timer_60(0);
        break;
    case kZentaRunTime2:
        GET_timer_60(1);
        break;
    default:
        break; // the echo of a write, an exception answer
    }
}

// With tag set, the lamp also keeps the value that would switch it over: "0" while it is lit, "1"
// while it is dark. coil_clicked sends that value, which makes the button a toggle.
void MB_Zenta::paint(Lamp* l, bool on, bool tag)
{
    l->set_colour(on ? kOn : kOff);
    if (tag)
        l->setProperty("Tag", on ? QStringLiteral("0") : QStringLiteral("1"));
}

void MB_Zenta::GET_coils_status()
{
    const std::optional<quint32> bits = zenta_bits(answer_, model());
    if (!bits)
        return;
    stato_coils_ = *bits;
    // Set only once an answer was accepted; this is what lets may_write agree.
    answered_ = true;
    // Bit n of the word is coil n: 0x4080 has bits 7 and 14 set, so the sun shows, Chrono reads On
    // and the twelve coil lamps are dark but for number 7.
    const auto bit = [this](int n) { return ((stato_coils_ >> n) & 1U) != 0; };
    for (int i = 0; i < kZentaCoilLamps; ++i)
        paint(lamp(QStringLiteral("Coils"), i), bit(i), true);
    for (int i = 0; i < kZentaPumpLamps; ++i)
        paint(lamp(QStringLiteral("pompa"), i), bit(i), true);
    picture_day_->setVisible(bit(kZentaDayCoil));
    picture_night_->setVisible(!bit(kZentaDayCoil));
    QLineEdit* chrono = box(QStringLiteral("Chrono_status"));
    const bool on = bit(kZentaChronoBit);
    chrono->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
    QPalette palette = chrono->palette();
    palette.setColor(QPalette::Base, on ? kOn : kOff);
    chrono->setPalette(palette);
}

void MB_Zenta::GET_input_status()
{
    const std::optional<quint32> bits = zenta_bits(answer_, model());
    if (!bits)
        return;
    stato_input_ = *bits;
    answered_ = true;
    // Inputs cannot be switched, so their lamps keep no value to send.
    for (int i = 0; i < kZentaInputLamps; ++i)
        paint(lamp(QStringLiteral("Inp"), i), ((stato_input_ >> i) & 1U) != 0, false);
}

void MB_Zenta::GET_registri_4x()
{
    const ZentaModel m = model();
    // A refused answer leaves holding_ as it was, so the boxes, the curves and restore_field go on
    // with the last good values.
    if (!zenta_decode_holding(answer_, m, holding_))
        return;
    answered_ = true;
    holding_read_ = true;
    // A box or list the user is in keeps what it shows until he leaves it.
    show_holding([this](const QWidget* field) { return !edits_->held(field); });
    Aggiorna_grafico();
}

// Fills from holding_ just the fields the predicate accepts. The callers use it in three ways: for
// all fields the user is not in, for one field to be put back, and for the fields that carry one
// register.
void MB_Zenta::show_holding(const std::function<bool(const QWidget*)>& shown)
{
    const ZentaHoldingView view = zenta_holding_view(holding_, model());
    const auto show = [&shown](QLineEdit* b, const ZentaShown& v) {
        if (shown(b))
            mostra_valore(b, v.value, v.unit, 1);
    };
    show(outside_, view.outside);
    for (int l = 0; l < kZentaModeLists; ++l) {
        OptionList* list = modes_[static_cast<size_t>(l)];
        if (!shown(list))
            continue;
        mostra_scelta(list, view.modes[static_cast<size_t>(l)]);
        // The list now shows the module's own mode, so mode_left may write it from here on.
        mode_known_[static_cast<size_t>(l)] = true;
    }
    for (int b = 0; b < kZentaValveBoxes; ++b) {
        show(valve_box(0, b), view.misc[static_cast<size_t>(b)]);
        show(valve_box(1, b), view.misc2[static_cast<size_t>(b)]);
    }
    // Only Zenta M1 and M3 give target temperatures; for a Zenta M4 the two boxes are left as they
    // are.
    if (view.targets)
        for (int i = 0; i < 2; ++i)
            show(box(QStringLiteral("Target_temp"), i), (*view.targets)[static_cast<size_t>(i)]);
}

void MB_Zenta::GET_registri_3x()
{
    const ZentaModel m = model();
    if (!zenta_decode_input(answer_, m, input_))
        return;
    answered_ = true;
    // The table pairs each box with its register and its form, so the models' differences stay out
    // of this loop. Text and background come from one result and are set together, so a colour
    // does not outlast the value it belongs to.
    for (const ZentaInputBox& b : zenta_input_boxes(m)) {
        QLineEdit* edit = box(QLatin1String(b.array), b.index);
        const ValueField field = zenta_input_text(b, input_[static_cast<size_t>(b.reg)]);
        edit->setText(field.text);
        set_field_background(edit, field.background);
    }
}

void MB_Zenta::GET_timer_60(int index)
{
    if (model() != ZentaModel::M4 || index < 0 || index > 1)
        return;
    // The answer text ends its lines with CR LF; the text box gets plain LF instead. A short
    // answer leaves the last run time standing.
    const std::optional<QString> text = zenta_run_time_text(answer_);
    if (text)
        run_times_[static_cast<size_t>(index)]->setPlainText(QString(*text).replace(QStringLiteral("\r\n"),
                                                                                    QStringLiteral("\n")));
}

// Puts the last value read back into one field, without waiting for a new answer. Before the first
// holding answer there is nothing to put back, and the field keeps its text.
void MB_Zenta::restore_field(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setModified(false);
    if (!holding_read_)
        return;
    show_holding([field](const QWidget* w) { return w == field; });
}

void MB_Zenta::Aggiorna_grafico()
{
    // Each chart stops its own series where the slope product leaves 16 bits.
    for (int c = 0; c < 2; ++c)
        charts_[static_cast<size_t>(c)]->draw(zenta_curve_input(holding_, c));
}

// An empty or unset "Tag" does not convert to a number and gives nothing, which callers take as a
// field without a register on this model.
std::optional<int> MB_Zenta::tag_of(const QWidget* w) const
{
    bool ok = false;
    const int reg = w->property("Tag").toString().toInt(&ok);
    return ok ? std::optional<int>(reg) : std::nullopt;
}

// MB_Zenta_slave_id can change before the next tick notices it. Until then the fields still show
// the old module's values, and comparing with shown_slave_ keeps them from being written to the
// new one.
bool MB_Zenta::may_write() const
{
    return RS485_port_open() && model() != ZentaModel::None && slave() == shown_slave_ && answered_;
}

// With the port open, a write that may_write does not allow is dropped without a word. A closed
// port goes on to write_module, and its result decides whether the registers are read again.
void MB_Zenta::write(int fc, int address, qint16 value)
{
    if (RS485_port_open() && !may_write())
        return;
    // Read after the write in the ring, the holding registers show what the
    // module took.
    if (write_module(slave(), fc, address, value))
        ask_holding();
}

void MB_Zenta::mode_dropped_down()
{
    ask_holding();
}

void MB_Zenta::mode_left(int list)
{
    const std::optional<int> reg = tag_of(modes_[static_cast<size_t>(list)]);
    if (!reg)
        return;
    // Lists 2 and 3 both give pair 2, so modes_[pair] is the valve list and modes_[pair + 1] the
    // pump list of the same circuit.
    const int pair = list - list % 2; // the valve list of the register's pair
    // Until the module's modes came or the user chose, the lists show the
    // entry set_tag selected, which the module never sent.
    if (!mode_known_[static_cast<size_t>(list)])
        return;
    const int valve = modes_[static_cast<size_t>(pair)]->currentIndex();
    const int pump = modes_[static_cast<size_t>(pair + 1)]->currentIndex();
    // On a Zenta M4 the list's own byte only; the other is the module's.
    const bool one_byte = model() == ZentaModel::M4;
    // The other half is passed as 0, so a list there without a choice cannot block this one. Pump
    // position 2 on a Zenta M4 gives 2 × 256 + 0 = 512; the high byte, 2, is then queued as byte 1
    // and the 0 is not sent.
    const std::optional<qint16> value = zenta_mode_value(model(), one_byte && list != pair ? 0 : valve,
                                                         one_byte && list == pair ? 0 : pump);
    if (!value)
        refused(modes_[static_cast<size_t>(list)],
                refusal_word(modes_[static_cast<size_t>(list)], *reg, QStringLiteral("no entry chosen")));
    else if (one_byte)
        write_byte(modes_[static_cast<size_t>(list)], *reg, list == pair ? 0 : 1, get_byte(*value, list == pair ? 0 : 1));
    else
        write(6, *reg, *value);
}

// Changes one half of a register, byte 0 being the low and byte 1 the high one. Nothing goes out
// here: the byte is queued in bytes_, which later hands the complete word to byte_written or a
// reason to byte_refused.
void MB_Zenta::write_byte(QWidget* field, int reg, int byte, int value)
{
    if (!may_write()) {
        refused(field, refusal_word(field, reg,
                                    RS485_port_open() ? QStringLiteral("the module has not answered yet")
                                                      : QStringLiteral("the RS485 port is closed")));
        return;
    }
    // A refusal told of the register later names this field.
    name_register_field(field, reg);
    bytes_.queue(reg, byte, static_cast<quint8>(value), field_caption(field));
    // Answers are needed to finish the write, so the extra timer runs as long as one is waiting.
    if (bytes_.waiting())
        byte_check_.start();
}

void MB_Zenta::byte_written(int reg, qint16 word, const QString& caption)
{
    ask_holding();
    // Time has passed since the byte was queued: the port may have closed or the slave changed, so
    // the right to write is tested again and a write that cannot go out is reported with the
    // field's caption, if there is one.
    if (may_write())
        write(6, reg, word);
    else
        byte_refused(reg, caption.isEmpty()
                              ? QStringLiteral("Register %1 not written: the module cannot be written now").arg(reg)
                              : QStringLiteral("%1: the module cannot be written now (register %2)").arg(caption).arg(reg));
}

void MB_Zenta::byte_refused(int reg, const QString& why)
{
    // Said, and the module's value shown again where the user is not in it.
    say_refusal(why);
    ask_holding();
    // On a Zenta M4 two fields can carry the same register, and both are put back; a field the
    // user is in is left alone. A field without a register compares unequal to any number.
    if (holding_read_)
        show_holding([this, reg](const QWidget* w) { return tag_of(w) == reg && !edits_->held(w); });
}

void MB_Zenta::refused(QWidget* field, const QString& why)
{
    // Said, and the module's value shown again.
    say_refusal(why, field);
    // The edit ends here, so the refused text is not sent on a later leave, and the field returns
    // to the last value read.
    edits_->disarm();
    restore_field(field);
}

void MB_Zenta::outside_left()
{
    const std::optional<int> reg = tag_of(outside_);
    const std::optional<qint16> value = zenta_entry(outside_->text());
    // A text such as "-5" goes out as one register with function 6. An empty box or "Not data"
    // gives no value and is refused instead of being written as 0.
    if (reg && value)
        write(6, *reg, *value);
    else if (reg)
        refused(outside_, not_a_value_word(outside_, *reg, outside_->text()));
}

void MB_Zenta::valve_left(int circuit, int b)
{
    const std::optional<int> reg = tag_of(valve_box(circuit, b));
    // Box 8 on a Zenta M1 or M3 ends here, since it has no register there.
    if (!reg)
        return;
    const QString typed = valve_box(circuit, b)->text();
    // On a Zenta M4, TV1 and TP share the register: the typed byte only, the
    // other is the module's.
    const bool one_byte = model() == ZentaModel::M4 && (b == 7 || b == 8);
    const QString other = one_byte ? QStringLiteral("0") : QString();
    // As with the mode lists, the half not typed counts as 0. TP = 12 on a Zenta M4 gives 12 × 256
    // + 0 = 3072, of which only the high byte, 12, is queued. TV1 = 300 does not fit a byte, gives
    // nothing and is refused.
    const std::optional<qint16> value =
        zenta_valve_value(model(), b, typed, one_byte ? (b == 7 ? typed : other) : valve_box(circuit, 7)->text(),
                          one_byte ? (b == 8 ? typed : other) : valve_box(circuit, 8)->text());
    if (!value)
        refused(valve_box(circuit, b), not_a_value_word(valve_box(circuit, b), *reg, typed));
    else if (one_byte)
        write_byte(valve_box(circuit, b), *reg, b == 7 ? 0 : 1, get_byte(*value, b == 7 ? 0 : 1));
    else
        write(6, *reg, *value);
}

// The sun shows while the day coil is on, so a double click on it switches the coil off; the moon
// does the reverse. Function 5 writes a single coil.
void MB_Zenta::day_double_clicked()
{
    ask_holding();
    write(5, kZentaDayCoil, 0);
}

void MB_Zenta::night_double_clicked()
{
    ask_holding();
    write(5, kZentaDayCoil, 1);
}

void MB_Zenta::coil_clicked(int i)
{
    ask_holding();
    const std::optional<int> coil = tag_of(control(array_name(QStringLiteral("EN_coils"), i)));
    if (!coil)
        return;
    // Button i goes with lamp i + 8, and the "Tag" that paint left there is the opposite of the
    // lamp's state: with coil 8 lit, button 0 sends 0.
    const int value = lamp(QStringLiteral("Coils"), i + 8)->property("Tag").toString().toInt();
    write(5, *coil, static_cast<qint16>(value));
}

bool MB_Zenta::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusOut))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Not every loss of focus is a leave; edits_ decides. The event is passed on in either
        // case, because the field needs it for its own drawing and cursor.
        if (edits_->left_by(widget, static_cast<QFocusEvent*>(event)))
            field_left(widget);
        return false;
    }
    // Lists keep all their keys, since they choose an entry and take no number.
    if (qobject_cast<OptionList*>(widget))
        return false;
    // The box's own textEdited arms the edit; this keeps out characters that
    // are no part of a number.
    return discarded(static_cast<QKeyEvent*>(event));
}

// The one place where an edit turns into a write. A refused entry or a field without an armed edit
// gets the module's value back; otherwise the field is matched to its handler, which works out the
// register and value.
void MB_Zenta::field_left(QWidget* field)
{
    // Left: the next read shows the module's value again.
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (edit)
        edit->setModified(false);
    if (edit && WholeNumberPoint::entry_refused(edit)) {
        if (edits_->armed_for(field))
            edits_->disarm();
        restore_field(field);
        return;
    }
    if (!edits_->armed_for(field)) {
        restore_field(field);
        return;
    }
    // The position in modes_ is the list number that mode_left expects.
    if (const auto it = std::find(modes_.begin(), modes_.end(), field); it != modes_.end())
        mode_left(static_cast<int>(it - modes_.begin()));
    if (field == outside_)
        outside_left();
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < kZentaValveBoxes; ++b)
            if (field == valve_box(c, b))
                valve_left(c, b);
    // Only after the handlers, so that leaving the field a second time without a new edit writes
    // nothing.
    edits_->disarm();
}

void MB_Zenta::closeEvent(QCloseEvent* event)
{
    timer_.stop();
    // With both timers stopped no answer is taken in any more, so a byte write still waiting could
    // not finish; it is dropped with a reason instead of being left open.
    byte_check_.stop();
    bytes_.drop(QStringLiteral("the window was closed before the module answered"));
    QWidget::closeEvent(event);
}
