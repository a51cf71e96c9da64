/*
 * Builds one terminal picture for each board generation and refreshes them from the shared
 * controller records on a timer. build_frame creates the text boxes and add_box files them under
 * array name and index, which is how the write methods find them again. Timer_runtime_Timer
 * empties all boxes without a link; otherwise it shows the frame of the connected type, writes the
 * identity, and then inputs, lights and outputs as their request flags read 2. A configured text
 * has to go in before the raw converter line is appended, because it replaces what the box held.
 */
#include "monitor/runtime.h"

#include "datawindow/bindings.h"
#include "datawindow/twips.h"
#include "datawindow/windowtexts.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "monitor/boarddrawing.h"
#include "monitor/runtimetexts.h"
#include "monitor/statuslayout.h"

#include <QLabel>

namespace {

// Measures are in twips. The board picture spans 2760 to 15600 - 2760 = 12840, which leaves room
// for the identity columns, 120 to 2620 on the left and 12980 to 15480 on the right.
constexpr int kFrameWidth = 15600;
constexpr int kFrameHeight = 7800;
constexpr int kBoxHeight = 900;
constexpr int kLineHeight = 300;
constexpr int kColumnWidth = 2500;
constexpr int kBoardLeft = 2760;
constexpr int kBoardRight = kFrameWidth - 2760;

// Request-flag columns of the window.
constexpr int kCyclic = 0;
constexpr int kIoConfig = 8;
constexpr int kInputsAdcDac = 9;

// The text-box arrays cancella_campi empties.
const char* const kArrays[] = {
    "ACmains",        "LAN_info",           "Uscita_DAC_M2",        "Uscita_DAC_M3",   "Ingresso_ADC_M2",
    "Ingresso_ADC_M3", "Ingresso_ONOFF_M2", "Ingresso_ONOFF_M3",    "Uscita_ventola",  "Uscita_aspirazione",
    "Termostato_sicurezza", "Uscita_coclea1", "Uscita_coclea2",     "Uscita_pompa",    "Uscita_GAS",
    "IN_OUT_analogici", "Revisione_HW_scheda", "TEMP_elettronica",  "Numero_ricette",  "Numero_serie",
    "Revisione_FW",   "Revisione_FW_modbus",
};

// The terminal boxes hold up to four lines in their 900 twips.
void terminal_font(QWidget* box)
{
    QFont f = box->font();
    f.setPointSizeF(7);
    box->setFont(f);
}

// The same string serves as hash key and object name, so storing and looking up must both go
// through here.
QString key(const QString& array, int index)
{
    return array_name(array, index);
}

} // namespace

Runtime::Runtime(QWidget* parent)
    : StatusWindow(kRuntimeRow, {kIoConfig, kCyclic, kInputsAdcDac}, QStringLiteral("Timer_runtime"), 1000, parent)
{
    setObjectName(kRuntimeWindow);
    setWindowTitle(QStringLiteral("Runtime"));
    frame_ = new QGroupBox(QStringLiteral("Runtime Quarvel"), this);
    frame_->setObjectName(QStringLiteral("Frame_2"));
    set_twips_geometry(frame_, {0, 100, kFrameWidth + 360, kFrameHeight + 480});
    frame_m2_ = new QGroupBox(QStringLiteral("Hardware M2"), frame_);
    frame_m2_->setObjectName(QStringLiteral("Frame_M2"));
    frame_m3_ = new QGroupBox(QStringLiteral("Hardware M3"), frame_);
    frame_m3_->setObjectName(QStringLiteral("Frame_M3"));
    // The boxes must exist before cancella_campi walks them and before a tick writes to them, so
    // both frames are built first and ask_and_start comes last.
    build_frame(frame_m2_, false);
    build_frame(frame_m3_, true);

    // Load.
    frame_m2_->hide();
    set_language();
    redraw_form();
    cancella_campi();
    ask_and_start();
}

ReadoutBox* Runtime::add_box(QWidget* parent, const QString& array, int index, int left, int top, int width,
                             int height, bool multi_line)
{
    auto* b = new ReadoutBox(parent, multi_line);
    b->setObjectName(key(array, index));
    set_twips_geometry(b, {left, top, width, height});
    // The hash holds plain pointers; the Qt parent owns the boxes. A name and index may be added
    // once only: a second insert would replace the first entry, and the earlier box would stay on
    // screen out of reach of box().
    boxes_.insert(key(array, index), b);
    return b;
}

void Runtime::add_label(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    set_twips_geometry(l, {left, top, width, 240});
}

void Runtime::build_frame(QGroupBox* frame, bool third)
{
    // In the arrays shared by both frames index 0 belongs to M2 and 1 to M3, except for LAN_info
    // and ACmains, where M2 has 2 and M3 has 1.
    const int i = third ? 1 : 0;
    set_twips_geometry(frame, {120, 240, kFrameWidth, kFrameHeight});

    // Top edge, left to right, in two staggered rows.
    struct Slot {
        const char* array;
        int index;
    };
    // The order of entries is the place along the edge, while the index picks the channel or
    // terminal.
    const std::vector<Slot> top =
        third ? std::vector<Slot>{{"Ingresso_ADC_M3", 8},  {"Ingresso_ADC_M3", 9},  {"Ingresso_ADC_M3", 10},
                                  {"Ingresso_ADC_M3", 11}, {"Ingresso_ONOFF_M3", 0}, {"Ingresso_ADC_M3", 7},
                                  {"Ingresso_ADC_M3", 3},  {"Ingresso_ADC_M3", 1},  {"Ingresso_ADC_M3", 6},
                                  {"Ingresso_ADC_M3", 5},  {"Ingresso_ADC_M3", 4},  {"Ingresso_ADC_M3", 2},
                                  {"Uscita_DAC_M3", 1},    {"Uscita_DAC_M3", 0}}
              : std::vector<Slot>{{"Ingresso_ADC_M2", 5},  {"Ingresso_ADC_M2", 6}, {"Ingresso_ADC_M2", 7},
                                  {"Ingresso_ONOFF_M2", 0}, {"Ingresso_ONOFF_M2", 1}, {"Ingresso_ADC_M2", 4},
                                  {"Ingresso_ADC_M2", 2},  {"Ingresso_ADC_M2", 1}, {"Ingresso_ADC_M2", 3},
                                  {"Uscita_DAC_M2", 1},    {"Uscita_DAC_M2", 0}};
    // Fourteen boxes give 13360 / 13 = 1027, eleven give 13360 / 10 = 1336. The 2000 taken off is
    // the widest box, so the last one still ends inside the frame: 120 + 13360 + 2000 = 15480 for
    // M2.
    const int step = (kFrameWidth - 240 - 2000) / static_cast<int>(top.size() - 1);
    // Boxes in one row are two steps apart, and at least 60 twips stay free between them: 2 * 1027
    // - 60 = 1994 for M3, while M2 is held at 2000.
    const int width = std::min(2000, step * 2 - 60);
    for (size_t k = 0; k < top.size(); ++k)
        terminal_font(add_box(frame, QLatin1String(top[k].array), top[k].index, 120 + static_cast<int>(k) * step,
                              k % 2 == 0 ? 240 : 240 + kBoxHeight + 60, width, kBoxHeight));

    // The board in the middle.
    const int board_top = 240 + 2 * kBoxHeight + 240;
    const int bottom_top = kFrameHeight - kBoxHeight - 120;
    auto* board = new BoardDrawing(third ? QStringLiteral("M3") : QStringLiteral("M2"),
                                   static_cast<int>(top.size()), 7, frame);
    board->setObjectName(third ? QStringLiteral("Picture7") : QStringLiteral("Picture3"));
    set_twips_geometry(board, {kBoardLeft, board_top, kBoardRight - kBoardLeft, bottom_top - board_top - 120});

    // Bottom edge, left to right.
    const char* const bottom[] = {"Uscita_GAS",           "Uscita_pompa",       "Uscita_coclea2", "Uscita_coclea1",
                                  "Termostato_sicurezza", "Uscita_aspirazione", "Uscita_ventola"};
    const int bottom_step = (kBoardRight - kBoardLeft) / 7;
    for (int k = 0; k < 7; ++k)
        terminal_font(add_box(frame, QLatin1String(bottom[k]), i, kBoardLeft + k * bottom_step, bottom_top,
                              bottom_step - 60, kBoxHeight));

    // Identity columns.
    const int lan = third ? 1 : 2;
    struct Item {
        const char* label;
        const char* array;
        int index;
    };
    const Item left[] = {{"Numero di serie:", "Numero_serie", i},
                         {"Revisione FW:", "Revisione_FW", i},
                         {"Revisione FW ModBus:", "Revisione_FW_modbus", i},
                         {"Ethernet:", "LAN_info", lan}};
    const Item right[] = {{"Ingressi ADC Uscite DAC:", "IN_OUT_analogici", i},
                          {"Revisione HW:", "Revisione_HW_scheda", i},
                          {"Temperatura scheda:", "TEMP_elettronica", i},
                          {"", third ? "Ingresso_ADC_M3" : "Ingresso_ADC_M2", 0},
                          {"Ricette presenti:", "Numero_ricette", i},
                          {"Frequenza rete AC:", "ACmains", lan}};
    int y = board_top;
    for (const Item& item : left) {
        add_label(frame, QString::fromUtf8(item.label), 120, y, kColumnWidth);
        add_box(frame, QLatin1String(item.array), item.index, 120, y + 260, kColumnWidth, kLineHeight + 30, false);
        y += 700;
    }
    y = board_top;
    const int right_left = kFrameWidth - kColumnWidth - 120;
    for (const Item& item : right) {
        // An item with a label takes 260 + 440 = 700 twips, as on the left; the one without takes
        // 440, so the channel 0 box follows directly under the board temperature.
        if (item.label[0] != '\0') {
            add_label(frame, QString::fromUtf8(item.label), right_left, y, kColumnWidth);
            y += 260;
        }
        add_box(frame, QLatin1String(item.array), item.index, right_left, y, kColumnWidth, kLineHeight + 30, false);
        y += 440;
    }
}

ReadoutBox* Runtime::box(const QString& array, int index) const
{
    // Gives null for a name or index that was not built. set_box checks for this; callers that use
    // the result directly must keep to existing boxes.
    return boxes_.value(key(array, index));
}

void Runtime::set_box(const char* array, int index, const QString& text)
{
    if (ReadoutBox* b = box(QLatin1String(array), index))
        b->setText(text);
}

void Runtime::redraw_form()
{
    if (!place_status_frame(this, frame_, 200, 800))
        return;
    // Both board frames keep the rectangle build_frame gave them, so swapping one for the other
    // does not move the picture.
    set_twips_geometry(frame_m2_, {120, 240, kFrameWidth, kFrameHeight});
    set_twips_geometry(frame_m3_, {120, 240, kFrameWidth, kFrameHeight});
}

void Runtime::cancella_campi()
{
    for (ReadoutBox* b : std::as_const(boxes_))
        b->setText(QString());
}

void Runtime::set_language()
{
    // The file is loaded; the window reads no key of it.
    load_text_file(text_file(QStringLiteral("Runtime")));
}

void Runtime::Timer_runtime_Timer()
{
    if (!connesso_TCP) {
        cancella_campi();
        return;
    }
    // For a type other than 14 and 15 neither branch runs and the frame last shown stays; at first
    // that is M3, because the constructor hides M2.
    const qint16 type = scheda_connessa.tipo_scheda;
    if (type == kSecondGeneration) {
        frame_m2_->show();
        frame_m3_->hide();
    } else if (type == kThirdGeneration) {
        frame_m2_->hide();
        frame_m3_->show();
    }
    write_identity();
    // This flag is read but left as it is, so the texts are rewritten on each tick while the cell
    // stays 2.
    if (cell(kCyclic) == 2) {
        for (int i : {0, 1})
            set_box("TEMP_elettronica", i, runtime_board_temperature(Stato_Runtime.TVormex));
        for (int i : {1, 2}) {
            set_box("ACmains", i, runtime_mains_text(Stato_Runtime.AC_mains_Hz));
            set_box("LAN_info", i, runtime_lan_text(Stato_Runtime.Network_speed));
        }
    }
    if (cell(kIoConfig) == 2)
        write_inputs();
    if (cell(kInputsAdcDac) == 2) {
        // Storing 1 makes this a single pass: the lights wait here until the cell reads 2 again.
        // The M3 boxes can be coloured even while their frame is hidden; those of M2 are coloured
        // from write_inputs.
        cell(kInputsAdcDac) = 1;
        write_lights(kThirdGeneration);
    }
    if (cell(kIoConfig) == 2)
        write_outputs();
}

void Runtime::write_identity()
{
    for (int i : {0, 1}) {
        set_box("Revisione_FW", i, scheda_connessa.Firmware_ver);
        set_box("Revisione_FW_modbus", i, scheda_connessa.Modbus_protocol_ver);
        set_box("Numero_ricette", i, QString::number(scheda_connessa.MAX_RICETTE));
        set_box("IN_OUT_analogici", i, runtime_io_counts(num_ingressi_analogici, num_uscite_DAC));
        set_box("Revisione_HW_scheda", i, runtime_hw_revision(scheda_connessa.tipo_scheda));
        set_box("Numero_serie", i, runtime_serial_text(serial_bytes));
    }
}

void Runtime::write_inputs()
{
    const qint16 type = scheda_connessa.tipo_scheda;
    if (type != kSecondGeneration && type != kThirdGeneration)
        return;
    // The texts replace what the boxes hold, channel 0 with an empty text, so the raw lines
    // appended below do not pile up from tick to tick.
    const bool second = type == kSecondGeneration;
    for (const BoxText& t : second ? m2_input_texts(config_Ingressi_M2) : m3_input_texts(config_Ingressi_M3))
        set_box(t.array, t.index, t.text);
    // Channels beyond the frame's boxes have nowhere to show.
    const char* array = second ? "Ingresso_ADC_M2" : "Ingresso_ADC_M3";
    // Cut to the boxes there are, since box() gives null beyond them: a count of 10 on an M2 board
    // fills boxes 0 to 7. A count of zero or less skips the loop.
    const int channels = std::min<int>(num_ingressi_analogici, second ? kAdcBoxesM2 : kAdcBoxesM3);
    for (int i = 0; i < channels; ++i)
        box(QLatin1String(array), i)->append_text(raw_word_line(QStringLiteral("ADC=0x"), stato_ADC[i]));
    if (second)
        write_lights(kSecondGeneration);
}

void Runtime::write_lights(qint16 generation)
{
    const QColor text = window_text_colour();
    for (const InputLight& light : input_lights(generation, input_status))
        box(QLatin1String(light.array), light.index)->set_text_colour(input_colour(light.on, text));
    const bool tripped = thermostat_tripped(input_status);
    for (int i : {0, 1}) {
        set_box("Termostato_sicurezza", i, thermostat_text(tripped));
        box(QStringLiteral("Termostato_sicurezza"), i)->set_text_colour(thermostat_colour(tripped, text));
    }
}

void Runtime::write_outputs()
{
    // The list names index 0 and the M2 DAC boxes; the second call mirrors each entry to the other
    // frame, Uscita_pompa 0 to Uscita_pompa 1 and Uscita_DAC_M2 1 to Uscita_DAC_M3 1. qstrcmp
    // compares characters, as equal literals need not share an address.
    for (const BoxText& t : output_texts(config_Uscite)) {
        set_box(t.array, t.index, t.text);
        set_box(qstrcmp(t.array, "Uscita_DAC_M2") == 0 ? "Uscita_DAC_M3" : t.array,
                qstrcmp(t.array, "Uscita_DAC_M2") == 0 ? t.index : 1, t.text);
    }
    // The same limit as for the inputs; the raw line goes under the text set above.
    const int outputs = std::min<int>(num_uscite_DAC, kDacBoxes);
    for (int i = 0; i < outputs; ++i) {
        const QString line = raw_word_line(QStringLiteral("DAC=0x"), stato_DAC[i]);
        box(QStringLiteral("Uscita_DAC_M2"), i)->append_text(line);
        box(QStringLiteral("Uscita_DAC_M3"), i)->append_text(line);
    }
}
