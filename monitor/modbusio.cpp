/*
 * Shows the expansion devices on the controller's bus, one frame per device, in a scrolling grid.
 * The constructor builds all frames hidden, with a view for each device family and a register view
 * in the same place. Two timers drive the rest through cells of the shared request table: 1 asks
 * for data, and the display waits for 2. A display tick then takes a snapshot, turns it into frame
 * contents, fills and shows the frames needed, hides the others and lays out the grid again when
 * their number changes. Double clicks switch a frame between its device view and its registers.
 */
#include "monitor/modbusio.h"

#include "coreui/windowframe.h"
#include "monitor/busdiagnostics.h"
#include "monitor/devicepicture.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "datawindow/lamp.h"
#include "datawindow/twips.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

constexpr int kDisplayTickMs = 1000;
constexpr int kValveTickMs = 30000;
const QColor kNotFoundColour(255, 128, 128);
// Property that keeps a box's text as it was given, before line ends are changed for display;
// set_box compares against it and box_text returns it.
const char* const kRawText = "rawText";

// Returns a reference into the shared table, so assigning to the result places or withdraws a
// request.
qint16& cell(int column)
{
    return richieste_query[kModbusIoRow][static_cast<std::size_t>(column)];
}

bool valves_reported()
{
    return scheda_connessa.VALV_MISCEL_SUPPORTED;
}

// One control of a sub-frame as designed: name, place in twips, kind.
enum class Kind { Line, Multi, Lamp, Label };
struct Control {
    const char* name; // the label's caption for Kind::Label
    Kind kind;
    TwipsRect place;
    // When set, place is measured from the picture's corner instead of the sub-frame's, provided
    // the design has a picture.
    bool in_picture = false;
};

struct SubFrameDesign {
    SubFrame which;
    const char* caption;
    const char* picture; // empty: none
    DevicePicture::Kind picture_kind;
    TwipsRect picture_place;
    std::vector<Control> controls;
};

// Built once on the first call and kept until the program ends, so pointers to its entries stay
// valid. The control names are the keys under which display_tick delivers texts and colours; a
// name that differs from the one delivered is passed over in silence.
const std::vector<SubFrameDesign>& sub_frame_designs()
{
    using K = Kind;
    using P = DevicePicture::Kind;
    static const std::vector<SubFrameDesign> designs{
        {SubFrame::Io, "Input Output", "", P::Module, {}, {
             {"Input:", K::Label, {120, 120, 1500, 240}}, {"MB_Input", K::Multi, {120, 360, 3015, 1335}},
             {"Output:", K::Label, {120, 1700, 1500, 240}}, {"MB_Output", K::Multi, {120, 1920, 3015, 1455}}}},
        {SubFrame::Vmix, "Valvola miscelatrice", "", P::Module, {}, {
             {"MB_Vmix1", K::Multi, {120, 240, 3015, 1455}}, {"MB_Vmix2", K::Multi, {120, 1920, 3015, 1455}}}},
        {SubFrame::Lambda, "Lambda", "Picture_Lambda", P::Module, {120, 2160, 3015, 1215}, {
             {"MB_lambda1", K::Multi, {120, 360, 3015, 1695}}}},
        {SubFrame::Horiba, "Strumentazione Horiba", "Picture_Horiba", P::Analyser, {120, 2880, 3015, 495}, {
             {"MB_Horiba", K::Multi, {120, 360, 3015, 2415}}}},
        {SubFrame::Delta, "Inverter DELTA", "Picture_DELTA", P::Drive, {120, 240, 3015, 2115}, {
             {"DELTA_output_Freq", K::Line, {720, 240, 1335, 405}, true},
             {"DELTA_output_curr", K::Line, {720, 720, 1335, 405}, true},
             {"Delta_RUN_LED", K::Lamp, {600, 240, 135, 135}, true},
             {"Delta_FWD_LED", K::Lamp, {600, 360, 135, 135}, true},
             {"Delta_REV_LED", K::Lamp, {600, 480, 135, 135}, true},
             {"Delta_STOP_LED", K::Lamp, {2040, 240, 135, 135}, true},
             {"Status:", K::Label, {240, 2400, 1500, 240}}, {"DELTA_ERROR", K::Line, {240, 2640, 2775, 285}}}},
        {SubFrame::Altivar312, "Inverter Altivar", "Picture_ALTIVAR", P::Drive, {120, 240, 3015, 2535}, {
             {"ALTIVAR_output_Freq", K::Line, {120, 1200, 1335, 465}, true},
             {"ALTIVAR_output_curr", K::Line, {1440, 1200, 1335, 465}, true},
             {"ALTIVAR_status_display", K::Line, {120, 2040, 2655, 405}, true},
             {"Status:", K::Label, {240, 2880, 1500, 240}}, {"ALTIVAR_ERROR", K::Line, {240, 3120, 2775, 285}}}},
        {SubFrame::Altivar212, "Inverter Altivar", "Picture_ALTIVAR212", P::Drive, {120, 240, 3015, 2055}, {
             {"ALTIVAR212_output_Freq", K::Line, {0, 240, 1335, 405}, true},
             {"ALTIVAR212_output_curr", K::Line, {0, 720, 1335, 405}, true},
             {"ALTIVAR212_status_display", K::Line, {120, 1560, 2655, 405}, true},
             {"Status:", K::Label, {240, 2360, 1500, 240}}, {"ALTIVAR212_ERROR", K::Line, {240, 2600, 2775, 285}},
             {"Trip code:", K::Label, {240, 2880, 1500, 240}}, {"ALTIVAR212_TRIP", K::Line, {240, 3120, 2775, 285}}}},
        {SubFrame::PowerFlex40, "Inverter Powerflex 40", "Picture_POWERFLEX40", P::Drive, {120, 240, 3015, 2115}, {
             {"POWERFLEX40_output_Freq", K::Line, {600, 0, 1335, 465}, true},
             {"POWERFLEX40_output_curr", K::Line, {600, 480, 1335, 405}, true},
             {"POWERFLEX40_status_display", K::Line, {0, 1600, 2415, 465}, true},
             {"Status:", K::Label, {240, 2360, 1500, 240}}, {"POWERFLEX40_ERROR", K::Line, {240, 2600, 2775, 285}},
             {"Trip code:", K::Label, {240, 2880, 1500, 240}}, {"POWERFLEX40_TRIP", K::Line, {240, 3120, 2775, 285}}}},
        {SubFrame::Agile, "Inverter Bonfiglioli Agile", "Picture_AGILE", P::Drive, {120, 240, 3015, 1935}, {
             {"AGILE_output_Freq", K::Line, {120, 120, 1815, 405}, true},
             {"AGILE_output_curr", K::Line, {120, 480, 1815, 405}, true},
             {"Error (260):", K::Label, {240, 2280, 1800, 240}}, {"AGILE_ERROR", K::Line, {240, 2520, 2775, 285}},
             {"Warning (270):", K::Label, {240, 2880, 1800, 240}}, {"AGILE_WARNING", K::Line, {240, 3120, 2775, 285}}}},
        {SubFrame::Pm700, "Powermeter", "Picture_PM700", P::Meter, {120, 240, 3015, 3135}, {
             {"PM700_data", K::Multi, {240, 360, 2655, 2295}, true}}},
    };
    return designs;
}

// Value 1 maps to index 0. SubFrame::None has no slot, so callers must rule it out first.
std::size_t slot(SubFrame which)
{
    return static_cast<std::size_t>(which) - 1;
}

QLabel* add_label(QWidget* parent, const QString& text, const TwipsRect& place)
{
    auto* label = new QLabel(text, parent);
    set_twips_geometry(label, place);
    return label;
}

} // namespace

ModBus_IO::ModBus_IO(QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), sheet_(new QWidget)
{
    setObjectName(kModbusIoWindow);
    setWindowTitle(QStringLiteral("ModBus I/O expansion board"));
    scroll_->setObjectName(QStringLiteral("MB_IO_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(sheet_);
    // Four columns beside the vertical bar that three rows need.
    resize(twips_to_px(4 * kFrameWidth) + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
           twips_to_px(kFrameHeight));
    // The frames must be built before redraw_form, which reads the width of the first one, and
    // before cancella_campi, which empties their boxes.
    for (int k = 0; k < kBusFrames; ++k)
        build_frame(k);
    Label_nessuno_ = add_label(this, QString(), {240, 240, 4 * kFrameWidth - 480, 400});
    Label_nessuno_->setObjectName(QStringLiteral("Label_nessuno"));
    timer_mbio_.setObjectName(QStringLiteral("Timer_MBIO"));
    timer_mbio_.setInterval(kDisplayTickMs);
    connect(&timer_mbio_, &QTimer::timeout, this, [this] { display_tick(); });
    timer_valvole_.setObjectName(QStringLiteral("Timer_valvole"));
    timer_valvole_.setInterval(kValveTickMs);
    connect(&timer_valvole_, &QTimer::timeout, this, [this] { valve_tick(); });

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    redraw_form();
    cancella_campi();
    cell(kModbusIoTableColumn) = 1;
    // A controller without mixing valves gets 2 at once, as if the valves had answered; with 1 the
    // display tick would wait for an answer to a request that was not needed.
    cell(kModbusIoValveColumn) = valves_reported() ? 1 : 2;
    timer_mbio_.start();
    timer_valvole_.start();
}

ModBus_IO::~ModBus_IO()
{
    // Withdraws both requests, so none stays in the shared table after the window is gone.
    cell(kModbusIoTableColumn) = 0;
    cell(kModbusIoValveColumn) = 0;
}

// Builds frame k once, with all its views; later ticks only fill, show and hide them. Object names
// carry the index k, while the maps use the bare names, so the same key finds the matching box in
// each frame.
void ModBus_IO::build_frame(int k)
{
    Frame& f = frames_[static_cast<std::size_t>(k)];
    f.box = new QGroupBox(sheet_);
    f.box->setObjectName(control_array_name(QStringLiteral("MB_IO"), k));
    set_twips_geometry(f.box, {0, 0, kFrameDesignedWidth, kFrameHeight});
    f.box->installEventFilter(this);
    const struct {
        const char* name;
        const char* label;
        TwipsRect place;
    } common[] = {{"MB_FAIL", "Fail:", {720, 240, 615, 285}},
                  {"MB_STATUS", "", {1440, 240, 1935, 285}},
                  {"MB_TYPE", "Type:", {720, 600, 2655, 285}},
                  {"MB_FUNZ", "Funz:", {720, 960, 2655, 285}}};
    for (const auto& c : common) {
        auto* box = new QLineEdit(f.box);
        box->setObjectName(control_array_name(QLatin1String(c.name), k));
        box->setReadOnly(true);
        set_twips_geometry(box, c.place);
        f.boxes.insert(QLatin1String(c.name), box);
        // MB_STATUS has no caption. The other labels start at 60 and are 660 wide, ending at 720
        // where their boxes begin.
        if (*c.label != '\0')
            add_label(f.box, QLatin1String(c.label), {60, c.place.top, 660, c.place.height});
    }
    f.debug = new QGroupBox(QStringLiteral("Debug"), f.box);
    f.debug->setObjectName(control_array_name(QStringLiteral("MB_Frame_debug"), k));
    set_twips_geometry(f.debug, {kSubFrameLeft, kSubFrameTop, kSubFrameWidth, kSubFrameHeight});
    auto* regs = new QPlainTextEdit(f.debug);
    regs->setObjectName(control_array_name(QStringLiteral("MB_Regs"), k));
    regs->setReadOnly(true);
    // Mouse events on a text box arrive at its viewport, so the filter has to sit there and not on
    // the box itself.
    regs->viewport()->installEventFilter(this);
    set_twips_geometry(regs, {120, 240, 3015, 3135});
    f.boxes.insert(QStringLiteral("MB_Regs"), regs);
    for (const SubFrameDesign& d : sub_frame_designs())
        add_sub_frame(f, k, d.which, QLatin1String(d.caption));
}

// Creates one device view from its design and enters its controls in the frame's maps. The given
// sub-frame must have an entry in the design list, because the lookup result is used without a
// test.
QGroupBox* ModBus_IO::add_sub_frame(Frame& f, int k, SubFrame which, const QString& caption)
{
    auto* sub = new QGroupBox(caption, f.box);
    sub->setObjectName(control_array_name(sub_frame_name(which), k));
    set_twips_geometry(sub, {kSubFrameLeft, kSubFrameTop, kSubFrameWidth, kSubFrameHeight});
    f.subs[slot(which)] = sub;
    const SubFrameDesign* design = nullptr;
    for (const SubFrameDesign& d : sub_frame_designs()) {
        if (d.which == which)
            design = &d;
    }
    QWidget* picture = nullptr;
    if (*design->picture != '\0') {
        picture = new DevicePicture(design->picture_kind, sub);
        picture->setObjectName(control_array_name(QLatin1String(design->picture), k));
        set_twips_geometry(picture, design->picture_place);
    }
    for (const Control& c : design->controls) {
        // Controls drawn on the picture become its children. DELTA_output_Freq at left 720 in a
        // picture at left 120 therefore stands at 840 in the sub-frame.
        QWidget* parent = c.in_picture && picture != nullptr ? picture : sub;
        const QString name = QLatin1String(c.name);
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Label:
            add_label(parent, name, c.place);
            // Continues the loop over the controls, not the switch: a label's name field is its
            // caption, so it gets no object name and no map entry.
            continue;
        case Kind::Lamp: {
            auto* lamp = new Lamp(parent, kLampGrey);
            f.lamps.insert(name, lamp);
            w = lamp;
            break;
        }
        case Kind::Line: {
            auto* line = new QLineEdit(parent);
            line->setReadOnly(true);
            w = line;
            break;
        }
        case Kind::Multi: {
            auto* multi = new QPlainTextEdit(parent);
            multi->setReadOnly(true);
            w = multi;
            break;
        }
        }
        w->setObjectName(control_array_name(name, k));
        set_twips_geometry(w, c.place);
        // Lamps are kept in their own map, since set_box writes text and handles only line and
        // multi-line boxes.
        if (c.kind != Kind::Lamp)
            f.boxes.insert(name, w);
    }
    return sub;
}

QGroupBox* ModBus_IO::sub_frame(int k, SubFrame which) const
{
    if (which == SubFrame::None)
        return nullptr;
    return frames_[static_cast<std::size_t>(k)].subs[slot(which)];
}

// Lays out all frames, hidden ones included, from the current window size and the number shown. It
// runs on each resize and whenever that number changes.
void ModBus_IO::redraw_form()
{
    if (window_frame(this)->isMinimized())
        return;
    scroll_->setGeometry(rect());
    // The width the frames stand in (inside the MDI frame's border), so that
    // no column is cut; when the rows of the frames shown are higher than the
    // window, the vertical bar takes its width from that.
    const int frame_width = twips_geometry(frames_[0].box).width;
    columns_ = bus_grid_columns(px_to_twips(width()), frame_width);
    // Rounds up: 5 frames in 4 columns give (5 + 3) / 4 = 2 rows, and 0 frames give 0. The
    // division needs at least one column.
    const int rows = (shown_ + columns_ - 1) / columns_;
    if (twips_to_px(rows * kFrameHeight) > height()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        columns_ = bus_grid_columns(px_to_twips(width() - bar), frame_width);
    }
    for (int i = 0; i < kBusFrames; ++i) {
        Frame& f = frames_[static_cast<std::size_t>(i)];
        for (QGroupBox* sub : f.subs)
            set_twips_geometry(sub, {kSubFrameLeft, kSubFrameTop, kSubFrameWidth, kSubFrameHeight});
        // With 4 columns, frame 5 goes to column 1 of row 1, both counted from 0.
        set_twips_geometry(f.box, {(i % columns_) * kFrameWidth, (i / columns_) * kFrameHeight, kFrameWidth,
                                   kFrameHeight});
    }
    // The sheet holds the frames shown, and the scroll bars reach the last.
    const QRect used = sheet_->childrenRect();
    // childrenRect leaves hidden children out, so frames must be shown or hidden before this runs.
    // QRect::right is the last pixel inside, hence the + 1: a width of 100 from 0 has right 99.
    sheet_->resize(used.right() + 1, used.bottom() + 1);
}

void ModBus_IO::set_shown(int count)
{
    // Ticks call this once a second at most; an unchanged count skips the layout work.
    if (count == shown_)
        return;
    shown_ = count;
    redraw_form();
}

// Returns the window to its empty state, at opening and on each display tick without a link. The
// message depends on whether a link exists.
void ModBus_IO::cancella_campi()
{
    Label_nessuno_->setText(connesso_TCP ? QStringLiteral("Waiting for the expansion devices of the controller...")
                                         : QStringLiteral("Connection closed: no expansion device to show."));
    Label_nessuno_->show();
    for (Frame& f : frames_) {
        for (const QString& name : f.boxes.keys())
            set_box(f, name, QString());
        f.box->hide();
        f.debug->hide();
        for (QGroupBox* sub : f.subs)
            sub->hide();
    }
    set_shown(0);
}

void ModBus_IO::set_box(Frame& f, const QString& name, const QString& text)
{
    QWidget* box = f.boxes.value(name);
    if (box == nullptr)
        return;
    // A box whose text is unchanged is left alone: where the user scrolled
    // it, or what he selected, stays.
    if (box->property(kRawText).toString() == text && box->property(kRawText).isValid())
        return;
    box->setProperty(kRawText, text);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setText(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) {
        // New values keep the lines the user scrolled to in view.
        const int scrolled = multi->verticalScrollBar()->value();
        multi->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Setting the text moves the view back to the top. If the new text is shorter, the scroll
        // bar limits the old position to its new range.
        multi->verticalScrollBar()->setValue(scrolled);
    }
}

// Gives the text as it was passed to set_box, with its original CR LF, not what the widget holds.
// An unknown name or a box not yet written gives an empty string.
QString ModBus_IO::box_text(int k, const QString& name) const
{
    const QWidget* box = frames_[static_cast<std::size_t>(k)].boxes.value(name);
    return box != nullptr ? box->property(kRawText).toString() : QString();
}

Lamp* ModBus_IO::lamp(int k, const QString& name) const
{
    return frames_[static_cast<std::size_t>(k)].lamps.value(name);
}

QColor ModBus_IO::frame_colour(int k) const
{
    return frame(k)->palette().color(QPalette::Window);
}

void ModBus_IO::show_frame_colour(Frame& f, bool not_found)
{
    QPalette palette = f.box->palette();
    // Only the Window role is overwritten. The Button role stays untouched, so the normal colour
    // can be taken from it once a missing device is found again.
    palette.setColor(QPalette::Window, not_found ? kNotFoundColour : palette.color(QPalette::Button));
    f.box->setAutoFillBackground(true);
    f.box->setPalette(palette);
}

void ModBus_IO::show_type_view(Frame& f, int type)
{
    const BusTypeCodes codes = current_bus_type_codes();
    const SubFrame which = sub_frame_of(bus_family(type, codes));
    // One type view at a time: a frame that served another device type drops
    // that view, so no values of an earlier device stay on show. The view a
    // double click gives the type stays as the user left it.
    const SubFrame kept = double_click_sub_frame(type, codes);
    for (int n = 0; n < kSubFrameCount; ++n) {
        if (n != static_cast<int>(kept) - 1)
            f.subs[static_cast<std::size_t>(n)]->hide();
    }
    // While the registers are open the device view stays hidden; otherwise the next tick would
    // show it in the same place as the registers.
    if (which != SubFrame::None && f.debug->isHidden())
        f.subs[slot(which)]->show();
}

// Refreshes the window once both answers are in. Until then the frames keep their last contents
// and the next tick tries again.
void ModBus_IO::display_tick()
{
    if (!connesso_TCP) {
        cancella_campi();
        return;
    }
    if (cell(kModbusIoTableColumn) != 2 || cell(kModbusIoValveColumn) != 2)
        return;
    // Asks for the next table at once, while the valve cell stays at 2 until valve_tick renews it.
    // The table can thus refresh every few ticks without waiting for the 30-second valve cycle.
    cell(kModbusIoTableColumn) = 1;
    // The result must not hold more entries than there are frames, because the loop indexes
    // frames_ by its position.
    const std::vector<BusFrameContent> shown = bus_frames(current_bus_snapshot(debug_));
    std::size_t k = 0;
    for (; k < shown.size(); ++k) {
        const BusFrameContent& c = shown[k];
        Frame& f = frames_[k];
        f.box->show();
        // double_click reads the device type back from this property.
        f.box->setProperty("tag", QString::number(c.type));
        f.box->setTitle(c.caption);
        show_frame_colour(f, c.not_found);
        set_box(f, QStringLiteral("MB_TYPE"), c.type_name);
        set_box(f, QStringLiteral("MB_FAIL"), c.fail);
        set_box(f, QStringLiteral("MB_Regs"), c.regs);
        set_box(f, QStringLiteral("MB_STATUS"), c.status);
        for (const auto& [name, text] : c.view.texts)
            set_box(f, name, text);
        for (const auto& [name, colour] : c.view.lamps) {
            if (Lamp* l = f.lamps.value(name))
                l->set_colour(colour);
        }
        show_type_view(f, c.type);
    }
    Label_nessuno_->setText(QStringLiteral("No expansion device is available on the controller's bus."));
    Label_nessuno_->setHidden(!shown.empty());
    // Goes on from where the filling loop stopped: with 3 devices, frames 3 and up are hidden.
    // Closing the registers as well means that a frame used again later opens on its device view.
    for (; k < frames_.size(); ++k) {
        Frame& f = frames_[k];
        f.box->hide();
        f.debug->hide();
        f.subs[slot(SubFrame::Io)]->hide();
        f.subs[slot(SubFrame::Delta)]->hide();
    }
    // Comes last because the layout measures the frames that are visible by now.
    set_shown(static_cast<int>(shown.size()));
}

// Renews the valve request only after the previous one was answered; a cell still at 1 is left
// pending. Without a link or valves the cell is held at 2, which keeps the valve condition in
// display_tick fulfilled.
void ModBus_IO::valve_tick()
{
    if (connesso_TCP && valves_reported()) {
        if (cell(kModbusIoValveColumn) == 2)
            cell(kModbusIoValveColumn) = 1;
    } else {
        cell(kModbusIoValveColumn) = 2;
    }
}

void ModBus_IO::double_click(int k)
{
    Frame& f = frames_[static_cast<std::size_t>(k)];
    const int type = f.box->property("tag").toString().toInt();
    const SubFrame which = double_click_sub_frame(type, current_bus_type_codes());
    // isHidden tells whether the register view itself was hidden, even when a parent is not on
    // screen. A type without a view of its own for double clicks fails the second test, so its
    // registers stay open on further double clicks.
    if (!f.debug->isHidden() && which != SubFrame::None) {
        f.debug->hide();
        f.subs[slot(which)]->show();
        return;
    }
    f.debug->show();
    for (QGroupBox* sub : f.subs)
        sub->hide();
}

void ModBus_IO::regs_click()
{
    // One switch for all frames. It is handed to the snapshot, so the register texts change with
    // the next refresh and not at the click.
    debug_ = !debug_;
}

void ModBus_IO::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

bool ModBus_IO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int k = 0; k < kBusFrames; ++k) {
            if (watched == frames_[static_cast<std::size_t>(k)].box) {
                double_click(k);
                // The double click ends here and does not reach the group box.
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (const Frame& f : frames_) {
            // Each frame must have its MB_Regs box in the map, as build_frame ensures, because the
            // result is used without a null test.
            if (watched == static_cast<QPlainTextEdit*>(f.boxes.value(QStringLiteral("MB_Regs")))->viewport()) {
                regs_click();
                // Leaves the loop without consuming the press, so the text box still gets it for
                // selecting text. Qt reports the second press of a double click as its own event
                // type, so a double click on the registers flips the switch once.
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
