/*
 * Builds the PID window and refreshes it from the link's global records. Four panels share one
 * frame: a diagram with value boxes for each of the three loops, and a panel of relative
 * percentages. Boxes, bars and crosses are entered by object name in hashes when they are built,
 * and all later access goes through those names, so names must be unique and agree between
 * building and drawing. On a timer tick the window draws only when both data flags read 2, then
 * sets them to 1. Without a link or PID support it hides the frame and blanks the fields.
 */
#include "monitor/pidwindow.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "datawindow/bindings.h"
#include "datawindow/twips.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "monitor/pidlanguage.h"
#include "monitor/statuslayout.h"

#include <QLabel>

using pid_layout::Place;

namespace {

// Request-flag columns of the window.
constexpr int kCyclic = 0;
constexpr int kCurrentParameters = 6;
constexpr int kPidBlocks = 12;

constexpr int kPanelWidth = pid_layout::kPanelWidth;
constexpr int kPanelHeight = pid_layout::kPanelHeight;

QLabel* add_label(QWidget* parent, const QString& name, const Place& place,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(align);
    set_twips_geometry(l, {place.left, place.top, place.width, place.height});
    return l;
}

// The right-hand column: row r (from 0) of the label and of the box.
Place column_label(int r)
{
    return {4400, 2350 + r * 420, 1950, 260};
}
Place column_box(int r)
{
    return {6400, 2330 + r * 420, 1550, 300};
}

// Pairs a box index with a label index; the position in kColumn is the row on screen. The two
// numberings differ, so row 0 puts box 12 beside label 5.
struct ColumnRow {
    int box;
    int label;
};
constexpr ColumnRow kColumn[] = {{12, 5}, {4, 6}, {6, 7}, {7, 8}, {5, 9}, {8, 10}, {13, 11}};

} // namespace

PID::PID(QWidget* parent)
    : StatusWindow(kPidRow, {kPidBlocks, kCurrentParameters, kCyclic}, QStringLiteral("Timer_PID"), 1000, parent)
{
    setObjectName(kPidWindow);
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("Frame_PID"));
    set_twips_geometry(frame_, {0, 100, 16455, 11025});

    QWidget* fans = build_loop(PidLoop::Fans, "PID_ventola", "Label_testo_v", "PID_V_NC", "Label_PID_V", "Picture4");
    QWidget* augers =
        build_loop(PidLoop::Augers, "PID_coclea", "Label_testo_c", "PID_C_NC", "Label_PID_C", "Picture5");
    QWidget* oxygen = build_loop(PidLoop::O2, "PID_lambda", "Label_testo_l", "PID_O_NC", "Label_PID_L", "Picture1");
    auto* percent = new QGroupBox(frame_);
    percent->setObjectName(QStringLiteral("Frame_percen"));
    build_percentages(percent);
    set_twips_geometry(fans, {100, 250, kPanelWidth, kPanelHeight});
    set_twips_geometry(augers, {8250, 250, kPanelWidth, kPanelHeight});
    set_twips_geometry(percent, {100, 5550, kPanelWidth, kPanelHeight});
    set_twips_geometry(oxygen, {8250, 5550, kPanelWidth, kPanelHeight});

    // The fans' and augers' output boxes.
    auto output = [this](QWidget* panel, int index, const Place& place, const char* labels, int label,
                         const Place& label_place) {
        add_box(panel, QStringLiteral("Calcolo_errore"), index, place);
        add_label(panel, array_name(QLatin1String(labels), label), label_place);
    };
    output(fans, 5, {7000, 330, 1000, 300}, "Label_testo_v", 1, {7000, 80, 1000, 240});
    output(fans, 9, {5950, 700, 750, 300}, "Label_testo_v", 2, {6750, 730, 1000, 240});
    output(fans, 6, {7000, 1430, 1000, 300}, "Label_testo_v", 3, {7000, 1180, 1000, 240});
    output(fans, 10, {5950, 1800, 750, 300}, "Label_testo_v", 4, {6750, 1830, 1000, 240});
    output(augers, 7, {7150, 150, 850, 300}, "Label_testo_c", 1, {7150, 460, 850, 240});
    output(augers, 8, {7150, 1650, 850, 300}, "Label_testo_c", 2, {7150, 1400, 850, 240});
    output(augers, 11, {5600, 1150, 800, 300}, "Label_testo_c", 3, {5600, 1460, 800, 240});

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    // The labels must exist by now. The built captions go in before set_language(), so they remain
    // if the language file does not load.
    set_pid_initial_captions(this);
    // Load.
    set_language();
    redraw_form();
    cancella_campi();
    ask_and_start();
}

// Qt's parent owns the box; boxes_ only holds a pointer to it. A second box with the same array
// and index would replace the first in the hash, which would then no longer be written or cleared.
ReadoutBox* PID::add_box(QWidget* parent, const QString& array, int index, const Place& place, bool multi_line)
{
    auto* b = new ReadoutBox(parent, multi_line);
    b->setObjectName(array_name(array, index));
    set_twips_geometry(b, {place.left, place.top, place.width, place.height});
    boxes_.insert(b->objectName(), b);
    return b;
}

// Creates boxes 0 to 13 for every loop, even those that stay hidden, because draw_loop() looks
// boxes up by index and uses the result directly.
QWidget* PID::build_loop(PidLoop loop, const char* array, const char* labels, const char* cross, const char* title,
                         const char* picture)
{
    auto* diagram = new PidDiagram(loop, frame_);
    diagram->setObjectName(QLatin1String(picture));
    const QString boxes = QLatin1String(array);
    const bool o2 = loop == PidLoop::O2;

    ReadoutBox* status = add_box(diagram, boxes, 0, {2420, 720, 1610, 1020}, true);
    // For O2 this white stays, as draw_loop() colours the status box of the fans and augers only.
    status->set_background(Qt::white);
    // Label 11 is the status heading for O2, 12 for the other two loops, matching the numbering in
    // the language table.
    add_label(diagram, array_name(QLatin1String(labels), o2 ? 11 : 12), {2420, 470, 1100, 240});
    add_box(diagram, boxes, 1, {200, 1200, 1100, 300});
    add_box(diagram, boxes, 2, {200, 3600, 1100, 300});
    add_box(diagram, boxes, 3, {1450, 1150, 700, 300});
    add_box(diagram, boxes, 9, {4300, 1250, 900, 300});
    add_label(diagram, array_name(QLatin1String(labels), 0), {4300, 1560, 3000, 240});
    add_box(diagram, boxes, 11, {2420, 3050, 1610, 1000}, true);
    for (const ColumnRow& row : kColumn) {
        // The row number comes from the element's address, so the loop variable has to stay a
        // reference; a copy would have an address outside the table.
        const int r = static_cast<int>(&row - kColumn);
        ReadoutBox* b = add_box(diagram, boxes, row.box, column_box(r));
        // O2 keeps box 13 hidden but registered, since its text is still written. Its label is
        // skipped because label 11 already heads the status box in this loop.
        if (o2 && row.box == 13) {
            b->hide();
            continue;
        }
        add_label(diagram, array_name(QLatin1String(labels), row.label), column_label(r));
    }
    // Never filled by pid_box_texts() and never shown; it completes the index range.
    add_box(diagram, boxes, 10, {0, 0, 300, 300})->hide();

    auto* nc = new NcCross(diagram);
    nc->setObjectName(QLatin1String(cross));
    const Place c = pid_layout::kCross;
    set_twips_geometry(nc, {c.left, c.top, c.width, c.height});
    nc->hide();
    crosses_.insert(nc->objectName(), nc);

    QLabel* heading = add_label(diagram, QLatin1String(title), {150, 20, 2000, 260});
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    return diagram;
}

void PID::build_percentages(QWidget* panel)
{
    // The order fixes the box index: names[r] goes with Calcolo_errore element r, and
    // Timer_PID_Timer() passes the same pairs to set_bar().
    const char* const names[] = {"Perc_tempF_THFMAX", "Perc_tempU_a1tempcald", "Perc_tempU_tempF",
                                 "Perc_C1_C2_pid", "Perc_O2_L01"};
    // Each row takes three labels: 3r at the lower left, 3r + 1 as the heading and 3r + 2 at the
    // lower right. Row 4 uses 12, 13 and 14 and starts at y 4300, so its last label ends at 5180,
    // inside the panel's 5385.
    for (int r = 0; r < 5; ++r) {
        const int y = 300 + r * 1000;
        add_label(panel, array_name(QStringLiteral("Label_PR"), 3 * r + 1), {1000, y, 4600, 260},
                  Qt::AlignHCenter | Qt::AlignVCenter);
        add_box(panel, QStringLiteral("Calcolo_errore"), r, {5700, y - 20, 900, 300});
        auto* bar = new QProgressBar(panel);
        bar->setObjectName(QLatin1String(names[r]));
        bar->setTextVisible(false);
        set_twips_geometry(bar, {300, y + 320, 7500, 300});
        bars_.insert(bar->objectName(), bar);
        add_label(panel, array_name(QStringLiteral("Label_PR"), 3 * r), {300, y + 640, 3000, 240});
        add_label(panel, array_name(QStringLiteral("Label_PR"), 3 * r + 2), {4800, y + 640, 3000, 240},
                  Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Gives null for a name that was never registered. The callers here use the result unchecked, so a
// new index must first be built with add_box().
ReadoutBox* PID::box(const QString& array, int index) const
{
    return boxes_.value(array_name(array, index));
}

QProgressBar* PID::bar(const QString& name) const
{
    return bars_.value(name);
}

QWidget* PID::cross(const QString& name) const
{
    return crosses_.value(name);
}

void PID::redraw_form()
{
    place_status_frame(this, frame_, 100, 900);
}

// Blanks every box and puts the bars at rest. The index -1 makes set_bar() leave the text boxes
// alone, which would otherwise read "0%". At rest the O2 bar stands at 100 of 200, its middle, and
// the others at 0.
void PID::cancella_campi()
{
    for (ReadoutBox* b : std::as_const(boxes_))
        b->setText(QString());
    for (const char* name : {"Perc_C1_C2_pid", "Perc_tempF_THFMAX", "Perc_tempU_a1tempcald", "Perc_tempU_tempF"})
        set_bar(name, -1, percent_bar(0), 0);
    set_bar("Perc_O2_L01", -1, o2_bar(0), 0);
}

void PID::set_language()
{
    set_pid_language(this);
}

void PID::set_bar(const char* name, int box_index, const BarSetting& setting, qint16 field)
{
    QProgressBar* b = bar(QLatin1String(name));
    // The range has to come first, because QProgressBar ignores a value outside its current range:
    // 150 for the O2 bar would be lost on a range of 0 to 100.
    b->setRange(setting.minimum, setting.maximum);
    b->setValue(setting.value);
    // The text takes the raw field, not the limited bar value, so a field of -25 reads "-25%"
    // beside an empty percent bar.
    if (box_index >= 0)
        box(QStringLiteral("Calcolo_errore"), box_index)->setText(percent_text(field));
}

void PID::draw_loop(const LoopView& view, const T_PID_stato& record)
{
    const auto texts = pid_box_texts(record, view.loop);
    for (int i = 0; i < kPidBoxes; ++i)
        if (texts[static_cast<size_t>(i)])
            box(QLatin1String(view.array), i)->setText(*texts[static_cast<size_t>(i)]);
    cross(QLatin1String(view.cross))->setHidden(!pid_not_connected(record.Stato_PID));
    if (view.loop != PidLoop::O2)
        box(QLatin1String(view.array), 0)->set_background(pid_sign_colour(record.Proporzionale));
}

void PID::Timer_PID_Timer()
{
    // Clearing while hidden keeps old values from showing when the frame returns. The request
    // flags are not touched on this path.
    if (!connesso_TCP || !scheda_connessa.PID_SUPPORTED) {
        frame_->hide();
        cancella_campi();
        return;
    }
    frame_->show();
    // Both blocks must be in before anything is drawn, as the tick uses the loop records and the
    // real-time data together. Until then the last values stay on screen.
    if (cell(kPidBlocks) != 2 || cell(kCurrentParameters) != 2)
        return;
    // Setting the flags back to 1 holds off the next drawing until both read 2 again. The cyclic
    // column is set along with them but is not waited for.
    cell(kPidBlocks) = 1;
    cell(kCurrentParameters) = 1;
    cell(kCyclic) = 1;
    draw_loop({PidLoop::Fans, "PID_ventola", "PID_V_NC"}, PID_ventole);
    draw_loop({PidLoop::O2, "PID_lambda", "PID_O_NC"}, PID_O2);
    draw_loop({PidLoop::Augers, "PID_coclea", "PID_C_NC"}, PID_coclee);

    const T_Mdata_realtime& m = Mdata_realtime;
    set_bar("Perc_C1_C2_pid", 3, percent_bar(m.Perc_C1_C2), m.Perc_C1_C2);
    set_bar("Perc_tempF_THFMAX", 0, percent_bar(m.Perc_tempF_THFMAX), m.Perc_tempF_THFMAX);
    set_bar("Perc_tempU_a1tempcald", 1, percent_bar(m.Perc_tempU_a1tempcald), m.Perc_tempU_a1tempcald);
    set_bar("Perc_tempU_tempF", 2, percent_bar(m.Perc_tempU_tempF), m.Perc_tempU_tempF);
    set_bar("Perc_O2_L01", 4, o2_bar(m.Perc_O2_L01), m.Perc_O2_L01);

    // Pairs of Calcolo_errore index and output value, following the places given in the
    // constructor: for the fans 5 and 6 are the outputs and 9 and 10 their O2 corrections.
    const std::pair<int, qint16> outputs[] = {
        {5, m.Vent_primaria},     {6, m.Vent_secondaria},   {7, m.Coclea1_out},   {8, m.Coclea2_out},
        {9, m.CorrO2_primaria},   {10, m.CorrO2_secondaria}, {11, m.CorrO2_coclee},
    };
    for (auto [index, value] : outputs)
        box(QStringLiteral("Calcolo_errore"), index)->setText(QString::number(value));
}
