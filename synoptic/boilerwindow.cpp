/*
 * Runs the boiler window: it builds the controls, follows the link to the controller and paints
 * the incoming values. Controls are registered by add under an array name, and the refresh tables
 * reach them by that name through BoilerTarget. Timer_boiler_Timer is the main path: without a
 * link it clears the window, with one it loads the connected controller's layout once and then
 * refreshes the values on each tick. redraw_form measures the window, has the placement computed
 * and applies it. A layout leaves the screen through layout_off_screen, which saves pending
 * changes, so it must run before another controller's layout is loaded. The controls must be built
 * before the commands are connected and Form_Load runs.
 */
#include "synoptic/boilerwindow.h"

#include "coreui/windowframe.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "coreui/languageui.h"
#include "coreui/widgetnames.h"
#include "datawindow/lamp.h"
#include "link/boilerlayout.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/linkports.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "synoptic/boilerparts.h"
#include "synoptic/boilertexts.h"
#include "synoptic/commands.h"
#include "synoptic/compactview.h"
#include "synoptic/drawings.h"
#include "synoptic/elementlook.h"
#include "synoptic/runtimetables.h"
#include "synoptic/synopticcolours.h"
#include "synoptic/timedbox.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>

using namespace boiler_parts;

namespace {

// Name of the dynamic property that holds a box's timed state. A box that has not been through
// timed_box yet has no such property; it reads as 0, which is then its starting state.
const char* const kTimedState = "timed_state";

// Line and text edits paint their background from Base, labels from Window, so both roles are set
// and one routine serves every kind of box. A label leaves its background unpainted by default,
// hence the auto fill.
void set_back(QWidget* w, const QColor& c)
{
    note_back_colour(w, c);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Gives an empty string for a null pointer or a widget of another kind, so callers need no test of
// their own.
QString text_of(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return {};
}

// A box whose text stays the same is left alone: no relayout or repaint on
// each refresh, and a cursor or selection the user placed in it is kept.
void set_text_of(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != text)
            e->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        // A text edit returns its line breaks as a bare "\n". Without this step a text with "\r\n"
        // would differ from the shown one on every refresh and be set again each time. The
        // replacement works on a copy, as the argument is const.
        const QString plain = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (t->toPlainText() != plain)
            t->setPlainText(plain);
    }
}

// What controls() returns for an unknown name: it hands out a reference, so the empty list has to
// outlive the call.
const std::vector<QWidget*> kNone;

} // namespace

// The refresh tables' writes, on the window's controls.
class BoilerTarget final : public SynopticTarget {
public:
    // Holds nothing but the reference to the window, so it is cheap to make on the stack for a
    // single tick. It must not outlive the window.
    explicit BoilerTarget(Boiler& w) : w_(w) {}

    // An index of 0 or more addresses one element, a negative one the whole array; cancella_campi
    // passes -1. An unknown array or an index past its end writes nothing.
    void set_text(const QString& array, const QString& text, int index) override
    {
        if (index >= 0) {
            if (QWidget* c = w_.control(array, index))
                set_text_of(c, text);
            return;
        }
        for (QWidget* c : w_.controls(array))
            set_text_of(c, text);
    }
    void set_back(const QString& array, const QColor& colour) override
    {
        // The leading :: picks the helper at the top of the file. Without it the name would find
        // this member function, which takes other arguments.
        for (QWidget* c : w_.controls(array))
            ::set_back(c, colour);
    }
    void set_lamps(const QString& array, bool on) override
    {
        for (QWidget* c : w_.controls(array))
            if (auto* lamp = dynamic_cast<Lamp*>(c))
                lamp->set_colour(on ? kLampOn : kLampOff);
    }
    void set_lamp(const QString& array, int index, bool on) override
    {
        // An index outside the array gives a null pointer, and the cast of null is null again, so
        // a missing lamp is skipped like a control of another kind.
        if (auto* lamp = dynamic_cast<Lamp*>(w_.control(array, index)))
            lamp->set_colour(on ? kLampOn : kLampOff);
    }
    // The first two elements form a pair of which one can be pressed at a time: with the bit set,
    // element 0 is enabled and element 1 disabled, and the other way round when it is clear. An
    // array with fewer than two elements is left alone, and further elements are not touched.
    void set_buttons(const QString& array, bool bit) override
    {
        const std::vector<QWidget*>& pair = w_.controls(array);
        if (pair.size() < 2)
            return;
        pair[0]->setEnabled(bit);
        pair[1]->setEnabled(!bit);
    }
    void set_shown(const QString& array, bool shown) override
    {
        for (QWidget* c : w_.controls(array))
            c->setHidden(!shown);
    }
    void set_bar(const QString& array, int value) override
    {
        for (QWidget* c : w_.controls(array))
            if (auto* bar = qobject_cast<QProgressBar*>(c)) {
                // The range comes before the value because a progress bar ignores a value outside
                // its range: 120 leaves the bar where it stood instead of filling it.
                bar->setRange(0, 100);
                bar->setValue(value);
            }
    }
    // Each element keeps its timed state in a property of its own, so a
    // layout box's element string (its Tag) stays as it is.
    void timed_box(const QString& array, qint32 en, qint16 TL, qint16 TP) override
    {
        // Each element goes through the calculation with its own text and its own state, so
        // elements of one array may differ. Text and state are written back every time, the
        // background just when the result carries a colour.
        for (QWidget* c : w_.controls(array)) {
            TimedBox box{text_of(c), std::nullopt, static_cast<TimedState>(c->property(kTimedState).toInt())};
            const TimedBox out = SET_STAT_TL_TP(box, en, TL, TP);
            set_text_of(c, out.text);
            if (out.back)
                ::set_back(c, *out.back);
            c->setProperty(kTimedState, static_cast<int>(out.state));
        }
    }
    void animation(const QString& name, bool on) override { w_.set_animation(name, on); }
    void state_picture(qint16 code) override { w_.icona_stato(code); }
    void status_panel(int n, const QString& text) override
    {
        // The status bar belongs to another part of the program and may not be there, so the
        // pointer is tested at each call.
        if (link_ports.StatusBar1)
            link_ports.StatusBar1->set_panel(n, text);
    }

private:
    Boiler& w_;
};

Boiler::Boiler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Boiler"));
    setWindowTitle(QStringLiteral("Caldaia"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    // The normal text colour, taken once here; Timer_lampeggio_Timer passes it to the blinking as
    // the colour to work with.
    text_colour_ = palette().color(QPalette::ButtonText);
    Label3_ = label(this, QStringLiteral("Connection closed"), {240, 240, 3000, 300});
    Label3_->setObjectName(QStringLiteral("Label3"));
    // The order matters: connect_commands looks the buttons up in arrays_, and Form_Load measures
    // the frames and starts the timers, so both need the controls in place.
    build_frames();
    build_pictures();
    build_timers();
    connect_commands();
    set_twips_geometry(this, {0, 0, 12600, 11050});
    Form_Load();
}

// An accepted close has already released the refresh request. This covers a window destroyed
// without one, such as when its parent is deleted.
Boiler::~Boiler()
{
    if (!unloaded_)
        Form_Unload();
}

// Unloading stops the window's cyclic refresh; the solar cell stays as it is.
// It runs when the window closes, not when it is destroyed later, so a window
// built again meanwhile keeps its own request.
void Boiler::Form_Unload()
{
    unloaded_ = true;
    cyclic_.release();
}

// The new control's index is the number of elements already there: the first of an array gets 0,
// the next 1, so the order of building fixes the indexes used elsewhere. A single control keeps
// its bare name but is still found as element 0 of its array. The list does not own the widgets.
QWidget* Boiler::add(const QString& array, QWidget* w, bool single)
{
    std::vector<QWidget*>& elements = arrays_[array];
    w->setObjectName(single ? array : control_array_name(array, static_cast<int>(elements.size())));
    elements.push_back(w);
    return w;
}

const std::vector<QWidget*>& Boiler::controls(const QString& array) const
{
    // A const lookup, so asking for an unknown name does not create an empty array.
    const auto it = arrays_.constFind(array);
    return it == arrays_.constEnd() ? kNone : *it;
}

// Null for an unknown array or an index out of range. The callers that use the frames without a
// test rely on build_frames having made them.
QWidget* Boiler::control(const QString& array, int index) const
{
    const std::vector<QWidget*>& c = controls(array);
    return index >= 0 && index < static_cast<int>(c.size()) ? c[static_cast<size_t>(index)] : nullptr;
}


// Brings the built window to its starting state. Clearing the fields also hides every picture, so
// the one placed by redraw_form here is not seen until a tick of Timer_boiler_Timer has loaded a
// layout and draws again.
void Boiler::Form_Load()
{
    layout_loaded_ = false;
    redraw_form();
    default_Schema_caldaia_std();
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    // Follows the building of the controls, because the texts are put on them by name.
    set_language();
    cancella_campi();
    icona_stato(0);
    cyclic_.ask();
    solar_.ask();
    drag_attivo_ = false;
    timer_boiler_.start();
    timer_countdown_.start();
    timer_lampeggio_.start();
}

void Boiler::set_language()
{
    set_boiler_language(this);
}

QWidget* Boiler::outer() const
{
    return window_frame(const_cast<Boiler*>(this));
}

// Takes a snapshot of everything the placement depends on, with sizes in twips. Element 0 of
// Frame_comandi and Frame_IO is the full panel; its geometry is the one measured. The size
// functions stored here refer to this window, so the result must not be kept longer than the
// window lives.
LayoutInputs Boiler::layout_inputs() const
{
    LayoutInputs in;
    const QWidget* o = outer();
    // Minimised is tested first because Qt can report a window as minimised and maximised at once,
    // when it was maximised before.
    in.state = o->isMinimized()   ? LayoutInputs::State::Minimised
               : o->isMaximized() ? LayoutInputs::State::Maximised
                                  : LayoutInputs::State::Normal;
    // The window's whole size: in a small window area its frame shows part
    // of it, the rest behind scroll bars.
    const QSize whole = window_outer_size(const_cast<Boiler*>(this));
    in.window_width = px_to_twips(whole.width());
    in.window_height = px_to_twips(whole.height());
    in.tipo_scheda = scheda_connessa.tipo_scheda;
    in.link = connesso_TCP || connesso_RS485;
    in.maker = scheda_connessa.costruttore;
    in.model = scheda_connessa.modello;
    const TwipsRect comandi = twips_geometry(control(QStringLiteral("Frame_comandi"), 0));
    const TwipsRect io = twips_geometry(control(QStringLiteral("Frame_IO"), 0));
    in.comandi_width = comandi.width;
    in.comandi_height = comandi.height;
    in.comandi_top = comandi.top;
    in.comandi_left = comandi.left;
    in.io_top = io.top;
    in.io_left = io.left;
    in.io_width = io.width;
    in.io_height = io.height;
    in.emergenze_height = twips_geometry(Frame_emergenze_).height;
    in.layout_pictures = 1;
    // The set None stands for the layout picture, whose array name comes from its drawing; other
    // sets have an array of their own. A picture that does not exist measures 0 by 0.
    const auto picture = [this](PictureSet set, int i) {
        return control(set == PictureSet::None ? layout_drawing().array : picture_set_name(set), i);
    };
    in.picture_width = [picture](PictureSet set, int i) {
        const QWidget* pic = picture(set, i);
        return pic ? px_to_twips(pic->width()) : 0;
    };
    in.picture_height = [picture](PictureSet set, int i) {
        const QWidget* pic = picture(set, i);
        return pic ? px_to_twips(pic->height()) : 0;
    };
    in.schema = schema_caldaia;
    return in;
}

void Boiler::redraw_form()
{
    // Resizing the window raises a resize, which would run this again: one
    // more pass fits the main frame to the new size, and that is all.
    if (in_layout_)
        return;
    in_layout_ = true;
    // Stops early when the placement reports no change or when applying it left the window's size
    // as it was. The limit of two passes keeps two sizes that lead to each other from looping for
    // ever.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize before = window_outer_size(this);
        const LayoutResult r = ::redraw_form(layout_inputs());
        if (!r.changed)
            break;
        apply_layout(r);
        if (window_outer_size(this) == before)
            break;
    }
    in_layout_ = false;
}

// Elements 0 and 1 of each frame array are the full and the compact panel, and exactly one of the
// two is left unhidden. Optional parts of the result that are empty leave the window as it is.
void Boiler::apply_layout(const LayoutResult& r)
{
    control(QStringLiteral("Frame_comandi"), 0)->setHidden(!r.full_panels);
    control(QStringLiteral("Frame_IO"), 0)->setHidden(!r.full_panels);
    control(QStringLiteral("Frame_comandi"), 1)->setHidden(r.full_panels);
    control(QStringLiteral("Frame_IO"), 1)->setHidden(r.full_panels);
    // The frame routine sizes the window: its frame stays inside the window
    // area, and a window larger than that scrolls.
    if (r.window_height)
        resize_window_frame(this, QSize(window_outer_size(this).width(), twips_to_px(*r.window_height)));
    // The compact command panel is moved but keeps its size, while the compact IO panel next to it
    // gets a full geometry.
    QWidget* compact = control(QStringLiteral("Frame_comandi"), 1);
    compact->move(twips_to_px(r.comandi_compact.left), twips_to_px(r.comandi_compact.top));
    set_twips_geometry(control(QStringLiteral("Frame_IO"), 1),
                       {r.io_compact.left, r.io_compact.top, r.io_compact.width, r.io_compact.height});
    QWidget* property = control(QStringLiteral("frame_Property"));
    // The property panel takes its place and width from the result but keeps its own height, which
    // the placement does not supply.
    set_twips_geometry(property, {r.property.left, r.property.top, r.property.width, twips_geometry(property).height});
    set_twips_geometry(Frame_main_, {r.frame_main.left, r.frame_main.top, r.frame_main.width, r.frame_main.height});
    // The placement may choose another schema than the one passed in, so the choice is stored for
    // the next run and for the up and down buttons. Without a picture to show, the schema and the
    // pictures stay.
    if (r.shown) {
        schema_caldaia = r.schema;
        show_picture(r);
    }
    // The height is read again at this point, so the height set further up is kept. A size taken
    // at the start of the routine would undo it.
    if (r.window_width)
        resize_window_frame(this, QSize(twips_to_px(*r.window_width), window_outer_size(this).height()));
}

// Goes through the layout picture and the pictures of the current set, shows the chosen one and
// hides the rest of them.
void Boiler::show_picture(const LayoutResult& r)
{
    const QString set = picture_set_name(r.set);
    const QString layout = layout_drawing().array;
    for (BoilerPicture* pic : pictures_) {
        const Drawing& d = pic->drawing();
        const bool in_set = !set.isEmpty() && d.array == set;
        if (d.array != layout && !in_set)
            continue; // pictures of other sets stay as they are
        // Both the kind and the index must agree. If the result names set picture 2, the layout
        // picture is hidden because its kind differs, and set pictures 0 and 1 because their index
        // does.
        const bool shown = (d.array == layout) == r.shown->layout && d.index == r.shown->index;
        pic->setHidden(!shown);
        if (shown) {
            pic->move(twips_to_px(r.shown->left), twips_to_px(r.shown->top));
            pic->raise();
        }
    }
}

// The selector changes schema_caldaia in place, and redraw_form passes it to the placement, which
// may still settle on another value.
void Boiler::UpDown1_DownClick()
{
    selector_down(schema_caldaia);
    redraw_form();
}

void Boiler::UpDown1_UpClick()
{
    selector_up(schema_caldaia);
    redraw_form();
}

// Empties the value boxes and puts the lamps and pictures back to their unconnected look. It hides
// the layout picture too, so whoever wants a picture afterwards has to call redraw_form. It
// repeats on each tick without a link and must stay harmless when repeated.
void Boiler::cancella_campi()
{
    BoilerTarget t(*this);
    for (const char* array :
         {"USR_M_Pompa1", "tmp_caldaia",  "USR_tmp_caldaia", "Temp_H2O_OUT",      "USR_Temp_H2O_OUT",
          "Temp_H2O_IN",  "USR_Temp_H2O_IN", "USR_Portata_LTora", "Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh",
          "Temp_Fumi",    "USR_Temp_Fumi", "Stato_Caldaia",   "Stato",             "TExter",
          "USR_TExter",   "TIntern",       "USR_TIntern",     "Pres_Vapore",       "USR_Pres_Vapore",
          "tmp_fiamma",   "USR_tmp_fiamma", "Ore_lavoro_tot", "Status_solare",     "TBoiler",
          "USR_TBoiler",  "TSolare",       "USR_TSolare",     "TAccumulo",         "USR_TAccumulo",
          "TEXT_user",    "Time_left",     "Stato_succ"})
        t.set_text(QLatin1String(array), QString(), -1);
    t.set_shown(QStringLiteral("M_Gas"), false);
    t.set_shown(QStringLiteral("USR_M_Gas"), false);
    // These lamps are switched off but made visible, since a refresh may have left them hidden.
    for (const char* array : {"Spia_pompa3", "Spia_pompa2", "Spia_pompa1", "Spia_Rsic", "Spia_coclea1"}) {
        t.set_lamps(QLatin1String(array), false);
        t.set_shown(QLatin1String(array), true);
    }
    t.set_shown(QStringLiteral("PIC_status"), false);
    Text_emergenze_->clear();
    for (BoilerPicture* pic : pictures_)
        pic->hide();
    // An armed command does not survive the clearing, so it cannot carry over from one connection
    // to the next.
    comando_armato_ = false;
}

// Shows one picture of the row chosen by the board's kind and hides its neighbours. Without a
// result nothing changes, and the row of the other kind is not touched. An index that the row does
// not have hides the whole row.
void Boiler::icona_stato(qint16 code)
{
    const std::optional<StatePicture> pic = ::icona_stato(code, connesso_TCP, connesso_RS485);
    if (!pic)
        return;
    const QString array = pic->compact ? QStringLiteral("PIC_status_ML") : QStringLiteral("PIC_status");
    const std::vector<QWidget*>& row = controls(array);
    for (size_t i = 0; i < row.size(); ++i)
        row[i]->setHidden(static_cast<int>(i) != pic->index);
}

void Boiler::Timer_boiler_Timer()
{
    // A box of the load or of the save lets events run: the tick does not
    // run again inside itself.
    if (in_tick_)
        return;
    in_tick_ = true;
    // The destructor clears the flag on every way out. The routine returns from several places,
    // and one that missed the reset would stop all later ticks.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{in_tick_};

    // The layout goes first, so that its pending changes are saved before the fields are cleared.
    // On later ticks without a link layout_off_screen returns at once, as no layout is loaded
    // then.
    if (!connesso_TCP && !connesso_RS485) {
        layout_off_screen(true);
        cancella_campi();
        reset_schema_caldaia();
        Frame_main_->hide();
        return;
    }
    // The layout and the board's panels wait for the controller's identity.
    if (!is_controller_serial(scheda_connessa.serial))
        return;
    // Another controller answered since the layout was loaded (a reconnect
    // within one tick): the shown layout goes, into its own controller's
    // file, and the new controller's is loaded.
    if (layout_loaded_ && !layout_identity_connected())
        layout_off_screen(true);
    if (!layout_loaded_) {
        // Set before the load and whatever its outcome, so a layout that fails to load is not
        // tried again on each tick, with its message box coming back every time.
        layout_loaded_ = true;
        // The identity is taken first: a load's message box lets the link
        // close, and the identity record with it, before the load returns.
        layout_maker_ = scheda_connessa.costruttore;
        layout_model_ = scheda_connessa.modello;
        layout_serial_ = scheda_connessa.serial;
        load_Schema_caldaia_std();
        if (!connesso_TCP && !connesso_RS485)
            return; // the next tick sees the link gone
        // The clearing of the unconnected ticks hid every picture: show the
        // one of this boiler.
        redraw_form();
    }
    // Undoes the hiding done while there was no link.
    Frame_main_->show();
    const bool zenta = scheda_connessa.ZENTA_SUPPORTED;
    BoilerTarget t(*this);
    t.set_shown(QStringLiteral("Day_Night_mode"), zenta);
    t.set_shown(QStringLiteral("Label_ON_OFF_zenta"), zenta);
    // Board types from 14 up use the full refresh and type 4 the compact one; type 13, for
    // instance, gets neither.
    if (scheda_connessa.tipo_scheda >= 14)
        aggiorna_runtime(cyclic_, solar_, SynopticData::from_data_map(), t, comando_armato_);
    else if (scheda_connessa.tipo_scheda == 4)
        aggiorna_runtime_ML(cyclic_, CompactData::from_data_map(), t, comando_armato_);
    // Other types leave the window as it is.
}

// All three parts have to match: two controllers of the same maker and model still differ by
// serial, and each has a layout of its own.
bool Boiler::layout_identity_connected() const
{
    return scheda_connessa.costruttore == layout_maker_ && scheda_connessa.modello == layout_model_ &&
           scheda_connessa.serial == layout_serial_;
}

void Boiler::layout_off_screen(bool tell)
{
    if (!layout_loaded_)
        return;
    // Cleared before the save: a message box there lets events run, and a second call arriving
    // meanwhile then returns at once instead of saving twice.
    layout_loaded_ = false;
    // An edit under way ends as F10 ends it, and every element goes back to
    // its string, so the file gets the element strings: not a drag that was
    // never applied, nor a colour of the live view.
    if (modo_edit_)
        end_edit_mode();
    // Must come before the save, which would otherwise store what the live view shows. The unsaved
    // mark is tested last, when the edit has ended.
    restore_elements();
    if (layout_dirty_)
        save_layout(tell);
}

// The timer stops first. With the link still up, the next tick would find no layout loaded and
// load it again.
void Boiler::unload_by_program(bool tell)
{
    timer_boiler_.stop();
    layout_off_screen(tell);
}

// Passes the click on together with the window's armed flag and its refresh request. The wait
// message is shown here when asked for; this routine does not hide it.
void Boiler::command_click(const QString& button, int index)
{
    if (click_command(button, index, comando_armato_, cyclic_).wait)
        BoilerTarget(*this).set_shown(QStringLiteral("Wait_msg"), true);
}

// Each button reports its array name and its index, both copied into the handler: the second
// button of an array arrives as index 1. To be called once, after the building; a second call
// would make each click count twice.
void Boiler::connect_commands()
{
    for (const CommandButton& b : command_buttons()) {
        const QString name = QLatin1String(b.name);
        const std::vector<QWidget*>& buttons = controls(name);
        for (size_t i = 0; i < buttons.size(); ++i)
            if (auto* button = qobject_cast<QAbstractButton*>(buttons[i]))
                connect(button, &QAbstractButton::clicked, this,
                        [this, name, i] { command_click(name, static_cast<int>(i)); });
    }
}

void Boiler::Timer_countdown_Timer()
{
    // The clock's second of the minute decides whether the work is due, so the timer may tick more
    // often than the boxes change.
    if (!countdown_.due(clock_service().local_now().time().second()))
        return;
    const CountdownInputs in{scheda_connessa.tipo_scheda, connesso_TCP, connesso_RS485,
                             coils_status, input_status, Mdata_realtime};
    BoilerTarget t(*this);
    // The list of calls depends on the board type, the link and the present data; each call then
    // updates every element of its box array.
    for (const TimedBoxCall& c : countdown_calls(in))
        t.timed_box(c.box, c.en, c.TL, c.TP);
}

void Boiler::Timer_lampeggio_Timer()
{
    QPalette pal = Text_emergenze_->palette();
    // The next colour is worked out from the one now in the box, so the palette itself remembers
    // the phase of the blinking and no extra flag is needed.
    pal.setColor(QPalette::Text, lampeggio(pal.color(QPalette::Text), exception_status, text_colour_));
    Text_emergenze_->setPalette(pal);
}

// Moves the emergency frame according to where it stands now, so repeated double clicks can take
// it back and forth. The IO panels are shown or hidden to suit, and the frame is raised so that
// neither covers it.
void Boiler::Frame_emergenze_DblClick()
{
    QWidget* io_full = control(QStringLiteral("Frame_IO"), 0);
    const TwipsRect io = twips_geometry(io_full);
    const EmergencyPlace place =
        doppio_click_emergenze(twips_geometry(Frame_emergenze_).top, io.top, io.height, scheda_connessa.tipo_scheda);
    io_full->setHidden(!place.io_full);
    control(QStringLiteral("Frame_IO"), 1)->setHidden(!place.io_compact);
    Frame_emergenze_->move(Frame_emergenze_->x(), twips_to_px(place.top));
    Frame_emergenze_->raise();
}

// Sees the events of several watched widgets before they do. The tests run from the particular to
// the general, and true means that the event ends here.
bool Boiler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Frame_emergenze_ && event->type() == QEvent::MouseButtonDblClick) {
        Frame_emergenze_DblClick();
        return true;
    }
    if (watched == follower_box_) {
        // The box is merely observed: after the caption has moved, the event goes on through the
        // tests below and reaches the box. The ToParent events report the box's own showing and
        // hiding, even while the window around it is not visible.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent: place_follower_caption(); break;
        default: break;
        }
    }
    // Layout elements have their own handling, and its answer decides whether the event goes on to
    // the element.
    if (auto* w = qobject_cast<QWidget*>(watched); w && element_kind(w) != ElementKind::Other)
        return element_event(w, event);
    if (watched == layout_picture()) {
        // A resize moves the edit label along but is not consumed. F9, F10 and a double click are;
        // other keys pass on.
        if (event->type() == QEvent::Resize) {
            place_edit_label();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F9 || key == Qt::Key_F10) {
                Schema_caldaia_std_KeyDown(key);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            Schema_caldaia_std_DblClick(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The thermostat's caption has no line in the layout file: it stands above
// its box wherever the layout puts the box, and is shown with it.
void Boiler::place_follower_caption()
{
    // The events can arrive before both widgets exist, so either may still be null.
    if (!follower_box_ || !follower_caption_)
        return;
    // The caption's lower edge meets the upper edge of the box: with the box at y 100 and a
    // caption 15 high, the caption goes to y 85, at the same x.
    follower_caption_->move(follower_box_->x(), follower_box_->y() - follower_caption_->height());
    // Asks for the box's own hidden flag rather than its visibility, which would also be false
    // whenever a parent is hidden.
    follower_caption_->setHidden(follower_box_->isHidden());
}

// Fits the content to the new size. Resizes caused by redraw_form itself come through here as well
// and are turned away by its guard.
void Boiler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

void Boiler::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    redraw_form();
}

void Boiler::closeEvent(QCloseEvent* event)
{
    // The layout leaves the screen with the window: an applied edit is saved.
    layout_off_screen(true);
    // layout_off_screen does nothing when no layout is loaded, so the edit state and the two edit
    // controls are reset here in any case.
    modo_edit_ = false;
    drag_attivo_ = false;
    control(QStringLiteral("Label_USER_editscreen"))->hide();
    control(QStringLiteral("frame_Property"))->hide();
    QWidget::closeEvent(event);
    // A refused close keeps the window in use, so its refresh request is released just when the
    // close was accepted.
    if (event->isAccepted())
        Form_Unload();
}
