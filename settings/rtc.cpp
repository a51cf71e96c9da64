/*
 * Shows the controller's clock and edits its timed events one at a time, taken from the controller
 * or from an imported file. Selecting an event sets shown_event_, and the field bindings read
 * through that index, so one set of boxes serves whichever event is chosen. Reads are steered by
 * cells of the global richieste_query row: 1 asks for data, 2 says it may be drawn, 0 is at rest.
 * Writes go through rtc_cmd_to_slave, which drops them unless the edit flag is set; the time zone
 * takes its own branch, as it belongs to no event.
 */
#include "settings/rtc.h"

#include "core/language.h"
#include "core/services.h"
#include "core/vocabulary.h"
#include "coreui/languageui.h"
#include "datawindow/optionlist.h"
#include "datawindow/pictures.h"
#include "datawindow/twips.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/registermap.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "settings/clockwords.h"
#include "settings/settingscontrols.h"
#include "settings/settingstexts.h"
#include "datawindow/importedselector.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Only the events below the clock's registers are shown and offered.
constexpr int kEvents = kClockEventRoom;
constexpr int kFieldHeight = 285;
constexpr int kPicturePx[2] = {60, 70};

DataWindowSetup rtc_setup()
{
    DataWindowSetup s;
    s.timer_name = QStringLiteral("Timer_RTC");
    s.tick_ms = 1500;
    s.cells = RequestCells(kRtcRow, {{kRtcEventsColumn, 0}});
    s.click_request = 1; // the reload button reads the events again
    s.target = {WriteTarget::Link::Tcp, 1};
    s.gate = WriteGate::None;
    s.save_coil = kRtcSaveCoil;
    s.save_name = QStringLiteral("SALVA_eventi_orologio");
    return s;
}

// Event k of a source; nothing outside the slots, and no imported event the
// last import did not read from its file.
const T_Evento_RTC* event_at(DataSource source, int k)
{
    if (k < 0 || k >= kEvents)
        return nullptr;
    // k counts from 0 while the imported set holds event numbers from 1: for k = 2 the set is
    // searched for 3, and slot 2 is returned.
    if (source == DataSource::File)
        return file_parti_importate.eventi.contains(k + 1) ? &file_Evento_RTC[static_cast<size_t>(k)]
                                                           : nullptr;
    return &Evento_RTC[static_cast<size_t>(k)];
}

// A field of the shown event, read from either source at the same number. An
// event that has no partner in the other source is compared with itself, so
// it is drawn unmarked.
std::function<qint16(DataSource)> event_field(const int* shown, qint16 T_Evento_RTC::*member)
{
    // The lambda keeps the pointer, not the number behind it, so each call reads the event
    // selected at that moment. The int must therefore outlive the bindings.
    return [shown, member](DataSource source) -> qint16 {
        const T_Evento_RTC* e = event_at(source, *shown);
        if (!e)
            e = event_at(source == DataSource::File ? DataSource::Controller : DataSource::File, *shown);
        // Neither source may have the event, as with a negative index; the field then reads 0
        // instead of going through a null pointer.
        return e ? e->*member : qint16(0);
    };
}

// The event registers given here are those of event 0; field_register adds the offset of the
// selected event. The control names have to match the object names set in build_clock and
// build_scheduler.
BindingTable rtc_bindings(const int* shown)
{
    const auto text = [](const char* name, int reg, KeyFamily keys) {
        FieldBinding b;
        b.control = QLatin1String(name);
        b.reg = b.reg_no_pid = reg;
        b.form.keys = keys;
        return b;
    };
    const auto list = [](const char* name, int reg, const TextTable* names) {
        FieldBinding b;
        b.control = QLatin1String(name);
        b.list = true;
        b.reg = b.reg_no_pid = reg;
        b.names = names;
        return b;
    };
    // A controller's clock takes no impossible time.
    FieldBinding hour = text("RTC_evento_0", kRtcFirstRegister, KeyFamily::Whole);
    hour.value = event_field(shown, &T_Evento_RTC::HH);
    hour.range = std::pair{0, 23};
    FieldBinding minute = text("RTC_evento_1", kRtcFirstRegister + 1, KeyFamily::Whole);
    minute.value = event_field(shown, &T_Evento_RTC::MM);
    minute.range = std::pair{0, 59};
    FieldBinding day = list("LB_Day_of_week", kRtcFirstRegister + 2, &STR_giorni_SETT);
    day.value = event_field(shown, &T_Evento_RTC::Day_of_week);
    FieldBinding command = list("LB_Comando", kRtcFirstRegister + 3, &STR_funzione_orologio);
    command.value = event_field(shown, &T_Evento_RTC::CMD);
    // The zone is drawn by the clock step of the tick, not with the events.
    FieldBinding zone = text("Tx_TZone", kTimeZoneRegister, KeyFamily::Signed);
    return {hour, minute, day, command, zone};
}

} // namespace

// build_clock runs first because build_scheduler puts its frame inside frame_rtc_. The bindings
// get the address of shown_event_, so they follow the selection without being built again. The
// request cells are set at the end to ask for the clock, the events and the server block, the last
// of which brings the time zone.
RTC::RTC(QWidget* parent) : DataWindow(rtc_setup(), parent)
{
    setObjectName(kRtcWindow);
    build_clock();
    build_scheduler();
    set_rtc_initial_captions(this);
    bind_fields(rtc_bindings(&shown_event_));
    set_selector(std::make_unique<ImportedSelector>(ImportedSelector::Rules{
        .controller_count = [] { return clock_events_taken(scheda_connessa.MAX_RTC_PROG); },
        .imported = &file_parti_importate.eventi,
        .file_slots = kEvents}));
    Form_Load();
    cell(kRtcClockColumn) = 1;
    cell(kRtcEventsColumn) = 1;
    cell(kRtcServerColumn) = 1;
}

// The request cells are global and outlive the window. Clearing this one here covers a window
// destroyed without a close event, which would otherwise leave the clock asked for with nobody to
// draw it.
RTC::~RTC()
{
    cell(kRtcClockColumn) = 0;
}

void RTC::build_clock()
{
    frame_rtc_ = new QGroupBox(this);
    frame_rtc_->setObjectName(QStringLiteral("Frame_rtc"));
    const QString separators[] = {QStringLiteral(":"), QStringLiteral(":"), QString(),
                                  QStringLiteral("/"), QStringLiteral("/")};
    for (int i = 0; i < 6; ++i) {
        // Two rows of three boxes, time above date: box 5, the year, has column 2 and row 1, so
        // left is 200 + 2 * 900 = 2000 and top 360 + 420 = 780.
        const int left = 200 + (i % 3) * 900;
        const int top = 360 + (i / 3) * 420;
        auto* box = new QLineEdit(frame_rtc_);
        box->setObjectName(array_name(QStringLiteral("RTclock"), i));
        box->setEnabled(false);
        box->setAlignment(Qt::AlignCenter);
        set_twips_geometry(box, {left, top, i == 5 ? 750 : 600, kFieldHeight + 30});
        clock_[static_cast<size_t>(i)] = box;
        // The last box of a row has no separator after it. The test also keeps i = 5 from indexing
        // past the five entries of separators.
        if (i % 3 != 2)
            make_label(frame_rtc_, QStringLiteral("Label_sep_%1").arg(i), separators[i],
                       {left + 660, top + 30, 180, kFieldHeight});
    }
    lb_giorno_ = new QComboBox(frame_rtc_);
    lb_giorno_->setObjectName(QStringLiteral("LB_Giorno"));
    lb_giorno_->setEnabled(false);
    set_twips_geometry(lb_giorno_, {2900, 360, 1950, 330});

    auto* frame1 = new QGroupBox(frame_rtc_);
    frame1->setObjectName(QStringLiteral("Frame1"));
    set_twips_geometry(frame1, {120, 1200, 6300, 1200});
    synk_ = new QPushButton(frame1);
    synk_->setObjectName(QStringLiteral("Synk_date_time"));
    set_twips_geometry(synk_, {120, 240, 4700, 400});
    connect(synk_, &QPushButton::clicked, this, &RTC::Synk_date_time_Click);
    make_label(frame1, array_name(QStringLiteral("Label_TK_NTP"), 1), QStringLiteral("Time zone:"),
               {120, 780, 1100, kFieldHeight});
    tz_ = new QLineEdit(frame1);
    tz_->setObjectName(QStringLiteral("Tx_TZone"));
    set_twips_geometry(tz_, {1250, 750, 700, kFieldHeight + 30});
    // The clock frame holds the scheduler's frame too: the window follows it.
    set_twips_geometry(frame_rtc_, {0, 100, 6600, 6500});
}

void RTC::build_scheduler()
{
    frame_scheduler_ = new QGroupBox(frame_rtc_);
    frame_scheduler_->setObjectName(QStringLiteral("Frame_scheduler"));
    set_twips_geometry(frame_scheduler_, {120, 2500, 6300, 3850});
    QGroupBox* f = frame_scheduler_;
    // The selector, icons, wait label and buttons are taken from the base window and moved into
    // this frame, so the coordinates below count from the frame's corner, not the window's.
    sel_ricetta()->setParent(f);
    sel_ricetta()->setObjectName(QStringLiteral("sel_evento_RTC"));
    make_label(f, array_name(QStringLiteral("Label_gener"), 0), QString(), {120, 330, 1300, kFieldHeight});
    set_twips_geometry(sel_ricetta(), {1450, 300, 2000, 330});
    for (int i = 0; i < 2; ++i) {
        Ico_tipodati(i)->setParent(f);
        set_twips_geometry(Ico_tipodati(i), {3550, 285, 360, 360});
        Ico_tipodati(i)->hide();
    }
    Wait_msg()->setParent(f);
    set_twips_geometry(Wait_msg(), {3950, 330, 900, kFieldHeight});
    Wait_msg()->hide();
    make_label(f, array_name(QStringLiteral("Label_gener"), 1), QString(), {120, 780, 1300, kFieldHeight});
    RIC_Customer()->setParent(f);
    set_twips_geometry(RIC_Customer(), {1450, 750, 3300, 330});
    make_label(f, array_name(QStringLiteral("Label_gener"), 2), QString(), {120, 1200, 1300, kFieldHeight});
    RIC_Boiler()->setParent(f);
    set_twips_geometry(RIC_Boiler(), {1450, 1170, 3300, 330});

    const int heads = 1700;
    make_label(f, array_name(QStringLiteral("Label_orologio"), 0), QString(), {120, heads, 1200, kFieldHeight});
    make_label(f, array_name(QStringLiteral("Label_orologio"), 1), QString(), {1500, heads, 1900, kFieldHeight});
    make_label(f, array_name(QStringLiteral("Label_orologio"), 2), QString(), {3500, heads, 1700, kFieldHeight});
    for (int i = 0; i < 2; ++i) {
        auto* box = new QLineEdit(f);
        // These two names tie the boxes to the hour and minute bindings; a different base name or
        // order would leave a binding without its box or swap the two.
        box->setObjectName(array_name(QStringLiteral("RTC_evento"), i));
        set_twips_geometry(box, {120 + i * 620, heads + 320, 560, kFieldHeight + 30});
    }
    auto* day = new OptionList(f);
    day->setObjectName(QStringLiteral("LB_Day_of_week"));
    set_twips_geometry(day, {1500, heads + 320, 1900, 330});
    auto* command = new OptionList(f);
    command->setObjectName(QStringLiteral("LB_Comando"));
    set_twips_geometry(command, {3500, heads + 320, 1700, 330});

    // The note fits between the buttons, which end at 2950 + 375 = 3325, and the frame's lower
    // edge at 3850: it takes 3380 to 3800. It stays hidden until show_left_out has something to
    // say.
    left_out_ = make_label(f, QStringLiteral("Label_eventi_esclusi"), QString(), {120, 3380, 6050, 420});
    left_out_->setWordWrap(true);
    left_out_->hide();

    save_button()->setParent(f);
    set_twips_geometry(save_button(), {120, 2950, 2000, 375});
    reload_button()->setParent(f);
    set_twips_geometry(reload_button(), {2250, 2950, 2000, 375});
    // The picture can be absent, so it is tested before it is placed.
    if (Drag_vormex()) {
        Drag_vormex()->setParent(f);
        Drag_vormex()->setFixedSize(kPicturePx[0], kPicturePx[1]);
        Drag_vormex()->setPixmap(controller_picture(kPicturePx[0], kPicturePx[1]));
        Drag_vormex()->move(twips_to_px(5400), twips_to_px(heads - 100));
        Drag_vormex()->hide();
    }
}

// Returns a reference into the global table, so a const method can still change the request state
// through it.
qint16& RTC::cell(int column) const
{
    return richieste_query[kRtcRow][column];
}

// The list is emptied first, so a repeated call does not double the days. Each day's position is
// its number in STR_giorni_SETT, which show_clock relies on when it uses the weekday as an index.
void RTC::set_tag()
{
    DataWindow::set_tag();
    lb_giorno_->clear();
    for (int k = 0; k < STR_giorni_SETT.size(); ++k)
        lb_giorno_->addItem(converti_testo_lingua(get_enum_string(k, STR_giorni_SETT)));
    lb_giorno_->setCurrentIndex(0);
}

void RTC::set_language()
{
    set_rtc_language(this);
}

// Returns early when there is no clock frame yet, as its size is what the window is fitted to.
// With the frame at 6600 by 6500 twips the window becomes 6800 by 7000.
void RTC::redraw_form()
{
    if (minimised() || !frame_rtc_)
        return;
    const TwipsRect clock = twips_geometry(frame_rtc_);
    set_twips_geometry(frame_rtc_, {0, 100, clock.width, clock.height});
    resize_window(twips_to_px(clock.width + 200), twips_to_px(clock.height + 500));
}

void RTC::cancella_campi()
{
    DataWindow::cancella_campi();
    for (QLineEdit* box : clock_)
        box->clear();
    // Index -1 leaves the list with no day chosen, where 0 would show the first day as if it had
    // been read.
    lb_giorno_->setCurrentIndex(-1);
    sel_ricetta()->setCurrentText(QString());
}

void RTC::Timer_RTC_Timer()
{
    display_tick();
}

void RTC::tick_started()
{
    // The clock step runs between the selector and the events.
    show_clock();
    show_left_out();
}

// A controller counts only while connected, and a file only when events were imported from it. If
// both give the same words they are said once; if only the file has some they carry the prefix
// "File: "; if the two differ they take two lines, the controller's first.
QString rtc_events_left_out()
{
    const int reported = connesso_TCP ? scheda_connessa.MAX_RTC_PROG : 0;
    const QString controller = clock_events_left_out(clock_events_past_room(reported));
    const QString file = file_parti_importate.eventi.isEmpty()
                             ? QString()
                             : clock_events_left_out(clock_events_past_room(file_header_parm.MAX_RTC_PROG));
    if (file.isEmpty() || file == controller)
        return controller;
    return controller.isEmpty() ? QStringLiteral("File: ") + file
                                : controller + QStringLiteral("\nFile: ") + file;
}

void RTC::show_left_out()
{
    const QString text = rtc_events_left_out();
    // This runs at each tick, so the text is set only when it has changed, which spares the label
    // a needless repaint.
    if (left_out_->text() != text)
        left_out_->setText(text);
    left_out_->setHidden(text.isEmpty());
}

// Draws only when connected and a clock reading has arrived (cell at 2). Since the zone is
// refreshed in the same pass, it too waits for a clock reading.
void RTC::show_clock()
{
    if (!connesso_TCP || cell(kRtcClockColumn) != 2)
        return;
    // Back to 1 asks for the next reading, which keeps the clock running on the screen. Left at 2,
    // the same values would be drawn again at each tick.
    cell(kRtcClockColumn) = 1;
    const int values[] = {Date_Time.ora, Date_Time.minuto, Date_Time.secondo,
                          Date_Time.giorno, Date_Time.mese, Date_Time.anno};
    for (int i = 0; i < 6; ++i)
        clock_[static_cast<size_t>(i)]->setText(QString::number(values[i]));
    // A zone the user is in is left alone, and so is a zone written until
    // the server block has been read after the write.
    if (cell(kRtcServerColumn) == 2)
        zone_written_ = false;
    cell(kRtcServerColumn) = 1;
    // Example: a new zone is typed and queued. zone_written_ then keeps the old
    // config_server.TIME_ZONE from overwriting the box until the server cell reaches 2, after
    // which the controller's value is shown.
    if (!edits().held(tz_) && !zone_written_)
        tz_->setText(QString::number(config_server.TIME_ZONE));
    // A weekday past the end of the list is ignored and the day shown before stays; passing it on
    // would clear the choice.
    if (Date_Time.giorno_settimana < lb_giorno_->count())
        lb_giorno_->setCurrentIndex(Date_Time.giorno_settimana);
}

void RTC::show_view(DataSource, const ViewIdentity&)
{
    Wait_msg()->hide();
    // The event bindings read through this index, so it has to be set before the fields are drawn
    // for the new view.
    shown_event_ = selected_item().index;
}

// Gives the register a field writes to, or kNoRegister for none. With drop set, the imported value
// is meant for the controller's event of the same number; the time zone is no part of an event and
// so takes no drop.
int RTC::field_register(const FieldBinding& b, int tag, bool drop) const
{
    if (b.control == QLatin1String("Tx_TZone"))
        return drop ? kNoRegister : tag;
    const SelectorItem item = selected_item();
    if (item.source == DataSource::None)
        return kNoRegister;
    if (drop) {
        // File event k goes to controller event k, when the controller has one.
        if (item.source != DataSource::File || record_missing(RepeatedRecord::ClockEvent, item.index))
            return kNoRegister;
        return tag + item.index * regs_evento_RTC;
    }
    // Events lie one after another, regs_evento_RTC registers each: for the third event, index 2,
    // the hour goes to kRtcFirstRegister + 2 * regs_evento_RTC.
    return tag + sel_ricetta()->currentIndex() * regs_evento_RTC;
}

// An empty result means nothing is missing, which is also the answer when the selected event is
// not from the file.
std::optional<QString> RTC::drop_record_missing() const
{
    const SelectorItem item = selected_item();
    if (item.source != DataSource::File)
        return std::nullopt;
    return record_missing(RepeatedRecord::ClockEvent, item.index);
}

void RTC::selector_clicked()
{
    // Redraw the chosen event from the events held; a read still pending
    // stays asked for, so no unread event is drawn as the controller's.
    Wait_msg()->show();
    if (cell(kRtcEventsColumn) == 0)
        cell(kRtcEventsColumn) = 2;
}

// Returns true only if the write was queued. With file data shown nothing is sent: the edit ends
// and the held events are drawn again, unless a read is pending. Otherwise the edit flag must be
// set beforehand. datarq 1 has the events read again after the write; 0 suits a write that others
// follow.
bool RTC::rtc_cmd_to_slave(int cmd, int startreg, int newval, qint16 datarq)
{
    if (dati_da_file()) {
        set_campo_modificato(false);
        if (cell(kRtcEventsColumn) == 0)
            cell(kRtcEventsColumn) = 2;
        return false;
    }
    if (!campo_modificato())
        return false;
    Wait_msg()->show();
    const bool queued =
        queue_write(setup().target, cmd, startreg, newval, datarq == 1 ? ask_after_write() : AskAfterWrite{});
    // Set whether or not the write was queued, so with datarq 1 a write that did not go out also
    // leads to a fresh read, and the field returns to the controller's value.
    cell(kRtcEventsColumn) = datarq;
    return queued;
}

// An event field is written and the events are read again. The zone is checked against its limits
// first, both ends included, and its path ends by setting the server cell to 1; this also discards
// a 2 left by a read from before the write, which would release zone_written_ too early.
void RTC::form_cmd_to_slave(int cmd, int startreg, int newval, bool, bool)
{
    if (startreg != kTimeZoneRegister) {
        rtc_cmd_to_slave(cmd, startreg, newval, 1);
        return;
    }
    const bool in_range = newval >= -kTimeZoneLimit && newval <= kTimeZoneLimit;
    // zone_written_ is raised only for a write that was really queued. Raised for a dropped one,
    // it would hold back the controller's zone although nothing had changed.
    if (in_range && rtc_cmd_to_slave(cmd, startreg, newval, 1))
        zone_written_ = true;
    // A refused zone ends the edit, said: nothing else goes out for it.
    if (!in_range) {
        set_campo_modificato(false);
        say_refusal(outside_range_word(control(QStringLiteral("Tx_TZone")), startreg, QString::number(newval),
                                       -kTimeZoneLimit, kTimeZoneLimit));
    }
    // The controller's stored zone shows again within a tick or two.
    cell(kRtcServerColumn) = 1;
}

// Writes the PC's local time to the controller, one register per write in rising order. The edit
// flag is raised by hand because no field was typed in and rtc_cmd_to_slave drops writes without
// it; it is lowered at the end so that no edit seems open.
void RTC::Synk_date_time_Click()
{
    set_campo_modificato(true);
    const std::array<qint16, kClockWords> words = clock_words(clock_service().local_now(), Date_Time.registro_8104);
    // Only the last word passes 1, so the events are asked for once, after the whole series, not
    // after each word.
    for (int i = 0; i < kClockWords; ++i)
        rtc_cmd_to_slave(6, kClockFirstRegister + i, words[static_cast<size_t>(i)], i == kClockWords - 1 ? 1 : 0);
    set_campo_modificato(false);
}

// show_clock sets this cell back to 1 after each reading, so the clock would go on being asked for
// after closing. At 0 the cycle stops, as show_clock acts only on a 2.
void RTC::closeEvent(QCloseEvent* event)
{
    cell(kRtcClockColumn) = 0;
    DataWindow::closeEvent(event);
}
