/*
 * Runs a window whose fields show either the controller's values or an imported setup's, and sends
 * edits to the controller's registers. A timer tick refreshes the source selector, picks the
 * source, redraws the fields from the file, or from the controller once the asked cells are read,
 * and sets permissions. One event filter serves the bound fields: keys are checked against the
 * field's form, leaving a field writes or discards its edit, and in file view a mouse press starts
 * a drag to the drop target. bind_fields has to run before Form_Load, which gives the bound
 * controls their register tags and list entries.
 */
#include "datawindow/datawindow.h"

#include "coreui/windowframe.h"
#include "core/language.h"
#include "core/makers.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "coreui/valuefields.h"
#include "datawindow/entryvalue.h"
#include "datawindow/fieldkeys.h"
#include "datawindow/optionlist.h"
#include "datawindow/pictures.h"
#include "datawindow/twips.h"
#include "datawindow/typedpaste.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/linkports.h"
#include "link/registermap.h"
#include "link/tcplink.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

#include <utility>

namespace {

// Marks a drag as one of a field: start_drag sets it and dragEnterEvent looks for it, so both have
// to use this constant.
const QString kFieldMime = QStringLiteral("application/x-quarvel-field");
constexpr int kIconSide = 24;
constexpr int kPictureWidth = 90;
constexpr int kPictureHeight = 110;

// Judges one character without its place in the text, so "5-" passes key by key; whether the whole
// is a number is decided when the field is left.
bool family_accepts(KeyFamily family, QChar c)
{
    // isDigit() is true for the decimal digits of other scripts too, so the code limit keeps this
    // to 0 to 9.
    if (c.isDigit() && c.unicode() < 128)
        return family != KeyFamily::ReadOnly;
    if (c == QLatin1Char('-'))
        return family == KeyFamily::Signed || family == KeyFamily::Decimal;
    if (typed_decimal_point(c, display_separator()))
        return family == KeyFamily::Decimal;
    return false;
}

// What a paste hands to a field's key filter: what the field takes, and a
// decimal point for a field of whole numbers too, so that the filter refuses
// it with a word rather than it being dropped unseen.
bool pasted_through(KeyFamily family, QChar c)
{
    // Pasting "-1.5" into a Whole field drops the "-" and passes "1", "." and "5" on; a ReadOnly
    // field lets nothing through.
    return family_accepts(family, c) ||
           (family != KeyFamily::ReadOnly && typed_decimal_point(c, display_separator()));
}

// matches() follows the platform's own shortcuts, so no key codes are compared here.
bool edits_text(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
           key->matches(QKeySequence::DeleteEndOfWord) || key->matches(QKeySequence::DeleteStartOfWord) ||
           key->matches(QKeySequence::DeleteEndOfLine);
}

} // namespace

DropTarget::DropTarget(DataWindow* owner) : QLabel(owner), owner_(owner)
{
    setObjectName(QStringLiteral("Drag_vormex"));
    setAcceptDrops(true);
    setPixmap(controller_picture(kPictureWidth, kPictureHeight));
    setFixedSize(kPictureWidth, kPictureHeight);
}

// Being inside the window is not enough: control() knows bound fields only, and the pointer has to
// be the same, so another widget that shares a field's name is refused. A drag from another
// application has a null source and fails at the cast.
bool DropTarget::accepts_source(const QObject* source) const
{
    const auto* w = qobject_cast<const QWidget*>(source);
    return w != nullptr && owner_->isAncestorOf(w) && owner_->control(w->objectName()) == w;
}

void DropTarget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kFieldMime) && accepts_source(event->source()))
        event->acceptProposedAction();
}

// Qt sends moves after an accepted enter, so the data format is not checked again, but the source
// is.
void DropTarget::dragMoveEvent(QDragMoveEvent* event)
{
    if (accepts_source(event->source()))
        event->acceptProposedAction();
}

// The dragged data is not read here: the field is the event's source object, and drop_from takes
// its value from the widget itself.
void DropTarget::dropEvent(QDropEvent* event)
{
    if (!accepts_source(event->source()))
        return;
    event->acceptProposedAction();
    owner_->drop_from(qobject_cast<QWidget*>(event->source()));
}

// Creates the controls and leaves the timer stopped, since a tick needs the selector, pages and
// bindings that are set afterwards; Form_Load starts it.
DataWindow::DataWindow(DataWindowSetup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    timer_.setObjectName(setup_.timer_name);
    timer_.setInterval(setup_.tick_ms);
    connect(&timer_, &QTimer::timeout, this, &DataWindow::display_tick);

    // The first callback ends an edit by writing or discarding it, the second shows the last drawn
    // source's value again.
    edits_ = new EditDiscipline(
        this, [this](QWidget* field) { field_left(field); }, [this](QWidget* field) { restore_field(field); });
    sel_ricetta_ = new QComboBox(this);
    sel_ricetta_->setObjectName(QStringLiteral("sel_ricetta"));
    sel_ricetta_->installEventFilter(this);
    // activated is raised by a user's choice and not by setCurrentIndex, so filling the list from
    // code does not ask for data through this connection.
    connect(sel_ricetta_, &QComboBox::activated, this, [this] { selector_clicked(); });

    wait_msg_ = new QLabel(QStringLiteral("Wait..."), this);
    wait_msg_->setObjectName(QStringLiteral("Wait_msg"));
    wait_msg_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    wait_msg_->hide();
    write_answers_.on_read_refused([this](const RichiestaRifiutata& r) { read_refused(r); });

    // Index 0 is the file's icon and 1 the controller's; draw_view relies on these numbers.
    for (int i = 0; i < 2; ++i) {
        auto* icon = new QLabel(this);
        icon->setObjectName(array_name(QStringLiteral("Ico_tipodati"), i));
        icon->setPixmap(i == 0 ? file_source_icon(kIconSide) : controller_source_icon(kIconSide));
        icon->setFixedSize(kIconSide, kIconSide);
        icon->hide();
        icons_[static_cast<size_t>(i)] = icon;
    }

    if (setup_.drop_target) {
        drag_vormex_ = new DropTarget(this);
        drag_vormex_->hide();
    }

    const auto read_only_box = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->installEventFilter(this);
        return box;
    };
    ric_customer_ = read_only_box("RIC_Customer");
    ric_boiler_ = read_only_box("RIC_Boiler");

    // Any coil below 0 means no save button, so coil 0 is a usable one.
    if (setup_.save_coil >= 0) {
        save_button_ = new QPushButton(QStringLiteral("Salva le modifiche"), this);
        save_button_->setObjectName(setup_.save_name);
        connect(save_button_, &QPushButton::clicked, this, &DataWindow::save_clicked);
    }
    if (!setup_.reload_name.isEmpty()) {
        reload_button_ = new QPushButton(QStringLiteral("Ricarica da Vormex"), this);
        reload_button_->setObjectName(setup_.reload_name);
        connect(reload_button_, &QPushButton::clicked, this, &DataWindow::reload_clicked);
    }
}

DataWindow::~DataWindow()
{
    edits_->window_ending();
    // The controls outlive this part of the window: no event of theirs may
    // reach its filter any more.
    for (QWidget* w : field_controls_)
        if (w)
            w->removeEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(sel_ricetta_), static_cast<QWidget*>(ric_customer_),
                       static_cast<QWidget*>(ric_boiler_)})
        w->removeEventFilter(this);
    release_cells();
}

// Reached from both closeEvent and the destructor; the flag makes the second call do nothing.
// Form_Load lowers it again after asking for the cells, so a window that is loaded anew can
// release them again.
void DataWindow::release_cells()
{
    if (released_)
        return;
    released_ = true;
    setup_.cells.release();
}

// Finds the widget for each row by object name, so the controls have to exist before the call.
// field_controls_ runs index for index with bindings_, and drawing, tagging and permissions depend
// on that.
void DataWindow::bind_fields(BindingTable table)
{
    bindings_ = std::move(table);
    field_controls_.clear();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const FieldBinding& b = bindings_[i];
        QWidget* w = findChild<QWidget*>(b.control);
        // A debug build stops at a name without a widget. A release build goes on with the null
        // entry added below, which keeps the later indexes in step.
        Q_ASSERT_X(w != nullptr, "DataWindow::bind_fields", qPrintable(b.control));
        field_controls_.push_back(w);
        if (!w)
            continue;
        w->installEventFilter(this);
        if (auto* list = qobject_cast<OptionList*>(w)) {
            edits_->watch(list);
        } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
            edits_->watch(box);
            // A paste types only what the field's key family takes.
            TypedPaste::set_accepts(box, [this, i](QChar c) {
                // The row is looked up at paste time, because the form can change with the steam
                // functions and a later bind_fields may bring a shorter table.
                return i < bindings_.size() && pasted_through(form_for(bindings_[i], steam()).keys, c);
            });
        }
    }
}

// Zeros stand for "nothing seen yet": the selector list is filled once a watched number differs
// from 0.
void DataWindow::set_selector(std::unique_ptr<SourceSelector> selector)
{
    selector_ = std::move(selector);
    last_seen_.assign(selector_->watched().size(), 0);
}

// Builds the strip and one frame per caption, named Pan_data_0, Pan_data_1 and so on, all owned by
// the parent. Without a page rectangle the frames get no geometry here. Nothing is connected yet:
// that is left to set_pages.
DataWindow::TabPages DataWindow::build_tab_pages(QWidget* parent, const QStringList& captions,
                                                 const TwipsRect& strip, std::optional<TwipsRect> page)
{
    TabPages built;
    built.strip = new QTabBar(parent);
    built.strip->setObjectName(QStringLiteral("TabStrip1"));
    built.strip->setExpanding(false);
    for (const QString& caption : captions)
        built.strip->addTab(caption);
    set_twips_geometry(built.strip, strip);
    for (int i = 0; i < captions.size(); ++i) {
        auto* frame = new QFrame(parent);
        frame->setObjectName(array_name(QStringLiteral("Pan_data"), i));
        frame->setAutoFillBackground(true);
        if (page)
            set_twips_geometry(frame, *page);
        built.pages.push_back(frame);
    }
    return built;
}

// The option list is brought to the length of the page list. With 5 pages and 2 options, pages 3
// to 5 get nullptr, which tab_clicked takes as a page that is present whatever the controller has.
void DataWindow::set_pages(QTabBar* tabs, std::vector<QWidget*> pages, std::vector<const qint16*> plant_options,
                           QWidget* absent_label)
{
    tabs_ = tabs;
    pages_ = std::move(pages);
    plant_options_ = std::move(plant_options);
    plant_options_.resize(pages_.size(), nullptr);
    absent_label_ = absent_label;
    // Put at the bottom of the stack, so that a visible page lying over it covers it and a hidden
    // one uncovers it.
    if (absent_label_)
        absent_label_->lower();
    // The tab bar counts from 0 and pages here count from 1, so index 2 becomes page 3.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { tab_clicked(index + 1); });
}

void DataWindow::show_current_page_only()
{
    for (size_t i = 0; i < pages_.size(); ++i)
        pages_[i]->setVisible(static_cast<int>(i) == tab_corrente_ - 1);
}

// Looks among the bound controls, not all children. Callers compare the result with the widget in
// hand to make sure that it is a bound field and not one with the same name.
QWidget* DataWindow::control(const QString& name) const
{
    for (QWidget* w : field_controls_)
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

// Reads back the register that set_tag stored as text. An empty or missing tag does not convert
// and gives kNoRegister; testing ok rather than the number keeps register 0 usable.
int DataWindow::tag_of(const QWidget* control)
{
    bool ok = false;
    const int reg = control->property("Tag").toString().toInt(&ok);
    return ok ? reg : kNoRegister;
}

// The order counts: set_tag runs after cancella_campi, which would otherwise take away the list
// entry it selects, and the cells are asked for before the first tick can look at them.
void DataWindow::Form_Load()
{
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_language();
    tab_corrente_ = 1;
    redraw_form();
    cancella_campi();
    set_tag();
    // Forgets the numbers seen before, so a window loaded again rebuilds its source list even if
    // they are unchanged, unless they are all 0.
    if (selector_)
        last_seen_.assign(selector_->watched().size(), 0);
    aggiorna_sorgenti();
    setup_.cells.ask();
    released_ = false;
    timer_.start();
}

// ---- source ----------------------------------------------------------------

void DataWindow::aggiorna_sorgenti()
{
    if (!selector_)
        return;
    // Rebuilding the list loses the user's choice, so it is done only when a watched number has
    // changed.
    const std::vector<int> now = selector_->watched();
    if (now == last_seen_)
        return;
    sel_ricetta_->clear();
    // items_ and the list keep the same order, since selected_item() uses the list position as an
    // index into items_.
    items_ = selector_->items();
    for (const SelectorItem& item : items_)
        sel_ricetta_->addItem(item.text);
    last_seen_ = now;
    if (sel_ricetta_->count() > 0) {
        // The first entry becomes the choice, and selector_clicked() is called by hand because
        // setting the index does not raise activated.
        sel_ricetta_->setCurrentIndex(0);
        selector_clicked();
    } else {
        sel_ricetta_->setCurrentIndex(-1);
    }
    sources_rebuilt();
}

// More than a query: the answer is also kept in sorgente_file_, which tab_clicked reads between
// ticks. Without a selector the answer is false.
bool DataWindow::dati_da_file()
{
    sorgente_file_ = selector_ && selector_->dati_da_file(sel_ricetta_->currentIndex(), sel_ricetta_->count());
    return sorgente_file_;
}

// With nothing selected the position is -1, and a default item is returned instead of reading
// outside items_.
SelectorItem DataWindow::selected_item() const
{
    const int position = sel_ricetta_->currentIndex();
    if (position < 0 || position >= static_cast<int>(items_.size()))
        return {};
    return items_[static_cast<size_t>(position)];
}

// The wait message stays up until display_tick finds all cells read, or read_refused learns that a
// block will not come.
void DataWindow::selector_clicked()
{
    wait_msg_->show();
    setup_.cells.set(setup_.click_request);
}

void DataWindow::reload_clicked()
{
    wait_msg_->show();
    setup_.cells.set(setup_.click_request);
}

bool DataWindow::link_up() const
{
    return write_link_up(setup_.target);
}

bool DataWindow::pid_registers() const
{
    return scheda_connessa.PID_SUPPORTED;
}

bool DataWindow::steam() const
{
    return scheda_connessa.STEAM_SUPPORTED;
}

ViewIdentity DataWindow::identity(DataSource source) const
{
    // In the file header -1 means supported, so a 1 there counts as not supported.
    if (source == DataSource::File)
        return {file_header_parm.CUST_ID, file_header_parm.BOIL_ID, file_header_parm.SOLAR_SUPPORTED == -1,
                file_header_parm.PID_SUPPORTED == -1};
    return {scheda_connessa.costruttore, scheda_connessa.modello, scheda_connessa.SOLAR_SUPPORTED,
            scheda_connessa.PID_SUPPORTED};
}

// A block the window asked for was refused by the controller: it is not
// asked again until the window asks for it again, so the window waits for it
// no longer, and says why where refusals are said, as for a refused write.
void DataWindow::read_refused(const RichiestaRifiutata& refusal)
{
    // The refusal concerns this window only if its column is among the window's cells and is still
    // marked 1 in the window's row; otherwise the wait message must stay as it is.
    const int row = setup_.cells.row();
    const bool asked = std::any_of(setup_.cells.cells().begin(), setup_.cells.cells().end(), [&](const RequestCell& c) {
        return c.column == refusal.colonna && richieste_query[static_cast<size_t>(row)][static_cast<size_t>(c.column)] == 1;
    });
    if (!asked)
        return;
    wait_msg_->hide();
    say_refusal(QStringLiteral("%1: block from register %2 refused by the controller (%3)")
                    .arg(windowTitle())
                    .arg(refusal.indirizzo)
                    .arg(exception_answer_word(refusal.eccezione)),
                this);
}

// ---- display tick ----------------------------------------------------------

void DataWindow::display_tick()
{
    // Comes first because a rebuilt list can change the selection, and the selection decides below
    // which source is drawn.
    aggiorna_sorgenti();
    tick_started();
    const bool file = dati_da_file();
    DataSource view = DataSource::None;
    // A chosen file is drawn with or without a link. The controller is drawn only with the link
    // up, its entry selected and all cells read; until then the view is None and no field is
    // redrawn.
    if (!file && link_up() && selected_item().source == DataSource::Controller) {
        if (setup_.cells.all_read())
            view = DataSource::Controller;
    } else if (file) {
        view = DataSource::File;
    }
    if (view != DataSource::None) {
        draw_view(view);
        drawn_view_ = view;
    }
    // This is what the tick could show, while drawn_view_ is what the fields still hold: during a
    // new read with the link up, this one is None and drawn_view_ keeps its value.
    last_view_ = view;
    // Without a file or a link the fields are emptied, again at each tick, until one of the two is
    // back.
    if (!file && !link_up()) {
        drawn_view_ = DataSource::None;
        if (drag_vormex_)
            drag_vormex_->hide();
        set_dragmode(false);
        cancella_campi();
    }
    // Acknowledged after the drawing, which itself depends on all_read().
    if (setup_.cells.all_read()) {
        setup_.cells.acknowledge();
        wait_msg_->hide();
        // Taken down as it is read, so a write causes one further read here and not one per tick.
        if (std::exchange(ask_after_redraw_, false))
            setup_.cells.ask();
    }
    // Repeated each tick, so a changed permission flag shows without a reload.
    Set_RW_password();
    tick_ended();
}

// Sets the window up for one source. File values can be dragged onto the drop target, so both the
// target and the drag mode are on for them; for controller values both are off and fields are
// edited in place.
void DataWindow::draw_view(DataSource source)
{
    const bool controller = source == DataSource::Controller;
    icons_[1]->setVisible(controller);
    icons_[0]->setVisible(!controller);
    if (drag_vormex_)
        drag_vormex_->setVisible(!controller);
    set_dragmode(!controller);
    // A read ends an edit of the window's own, not the one in a field.
    if (controller && !edits_->editing_field())
        edits_->disarm();
    const ViewIdentity id = identity(source);
    show_view(source, id);
    ric_boiler_->setText(nome_modello(id.maker, id.model));
    ric_customer_->setText(nome_costruttore(id.maker));
    draw_fields(source);
    draw_extra(source);
}

void DataWindow::draw_fields(DataSource source)
{
    // A field the user is in keeps what it shows, selection and cursor too.
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (!edits_->held(field_controls_[i]))
            draw_field(i, source);
}

// Besides the value to show, the controller's and the file's are both read, because the display
// helpers take the two for comparison. A row without a value reader is left as it is.
void DataWindow::draw_field(size_t i, DataSource source)
{
    const FieldBinding& b = bindings_[i];
    QWidget* w = field_controls_[i];
    if (!w || !b.value)
        return;
    const qint16 v = b.value(source);
    const qint16 c = b.value(DataSource::Controller);
    const qint16 f = b.value(DataSource::File);
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        mostra_scelta_confronto(list, v, c, f);
    } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
        const FieldForm& form = form_for(b, steam());
        // The no-data mark is passed on unshifted, or it would no longer be recognised. With an
        // offset of 1 and a scale of 1, raw 0 is shown as 1.
        const double shown = v == kNoData ? double(kNoData) : double(v) + form.shown_offset;
        mostra_valore_confronto(box, shown, c, f, form.unit, form.scale);
        box->setModified(false);
    }
}

// Draws from the records as they are now, so the field may show a newer value than it did before
// the edit.
void DataWindow::restore_field(QWidget* field)
{
    // The source last drawn; nothing was drawn yet, nothing to show.
    if (drawn_view_ == DataSource::None || !field)
        return;
    for (size_t i = 0; i < field_controls_.size(); ++i)
        if (field_controls_[i] == field)
            draw_field(i, drawn_view_);
}

void DataWindow::cancella_campi()
{
    // Emptied: nothing drawn for a field left now to show again.
    drawn_view_ = DataSource::None;
    ric_boiler_->clear();
    ric_customer_->clear();
    for (QWidget* w : field_controls_) {
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            box->clear();
            box->setModified(false);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // A combo box without a selected entry shows its placeholder, so that text is emptied
            // along with the index.
            list->setPlaceholderText(QString());
            list->setCurrentIndex(-1);
        }
    }
    if (setup_.cancella_clears_flag)
        edits_->disarm();
}

// Stores the register in the Tag property, where tag_of finds it at write time. The choices by PID
// loops and steam functions are made here, so this has to run again when they change, or writes
// would go to the register of the former kind.
void DataWindow::set_tag()
{
    const bool pid = pid_registers();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const FieldBinding& b = bindings_[i];
        QWidget* w = field_controls_[i];
        if (!w)
            continue;
        const int reg = register_for(b, pid);
        w->setProperty("Tag", reg == kNoRegister ? QString() : QString::number(reg));
        // A box that takes no key takes no cut or paste either.
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->setReadOnly(form_for(b, steam()).keys == KeyFamily::ReadOnly);
        if (b.list && b.names) {
            // Entries are added in the order of their numbers, so the position in the list is the
            // register value: choosing the third entry writes 2.
            auto* list = qobject_cast<QComboBox*>(w);
            list->clear();
            for (int k = 0; k < b.names->size(); ++k)
                list->addItem(converti_testo_lingua(get_enum_string(k, *b.names)));
            list->setCurrentIndex(0);
        }
    }
}

void DataWindow::Set_RW_password()
{
    const bool pid = pid_registers();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const FieldBinding& b = bindings_[i];
        // A flag meant for PID loops is passed over without them, and the field keeps the enabled
        // state it has.
        if (!b.permission || !field_controls_[i] || (b.permission_pid_only && !pid))
            continue;
        field_controls_[i]->setEnabled(*b.permission);
    }
}

// ---- edit side -------------------------------------------------------------

void DataWindow::set_dragmode(bool on)
{
    // 1 makes eventFilter turn a left press on a field into a drag; 2 leaves the press to the
    // field.
    azione_drag_ = on ? 1 : 2;
}

// Gives the raw register value for what the field shows, or nothing for a list without a selection
// or a text that is no value. With Times10 a typed 2.5 becomes 25.
std::optional<qint16> DataWindow::written_value(QWidget* field, const FieldBinding& b) const
{
    if (auto* list = qobject_cast<QComboBox*>(field)) {
        const int index = list->currentIndex();
        if (index < 0)
            return std::nullopt;
        return static_cast<qint16>(index);
    }
    if (auto* box = qobject_cast<QLineEdit*>(field)) {
        const FieldForm& form = form_for(b, steam());
        return entry_value(box->text(), form.write, display_separator(), form.keys != KeyFamily::Whole, form.unit);
    }
    return std::nullopt;
}

// The tag decides whether there is a register at all; field_register then gives the final number
// and is told whether the value was dropped or typed.
int DataWindow::register_of(QWidget* field, const FieldBinding& b, bool drop) const
{
    const int tag = tag_of(field);
    return tag == kNoRegister ? kNoRegister : field_register(b, tag, drop);
}

// Ends the visit to a field. An armed edit that gives a valid value in range goes to
// form_cmd_to_slave; any other outcome puts the last drawn source's value back.
void DataWindow::field_left(QWidget* field)
{
    const FieldBinding* b = find_binding(bindings_, field->objectName());
    if (!b || control(b->control) != field)
        return;
    // What is refused now is of this field.
    const RefusalField refusing(field);
    // Left: the box no longer holds text being typed.
    if (auto* box = qobject_cast<QLineEdit*>(field))
        box->setModified(false);
    // An entry that was refused its decimal point is not the number meant.
    const bool point_refused = point_refused_ == field;
    // Cleared whether or not an edit is armed, so the mark cannot spoil the next entry in this
    // field.
    if (point_refused)
        point_refused_.clear();
    // Only the field the user edited is written; leaving it ends the edit.
    // Left without an edit, it shows the device's latest value again.
    if (!edits_->armed_for(field)) {
        restore_field(field);
        return;
    }
    if (point_refused) {
        edits_->disarm();
        say_refusal(point_refused_word_, field);
        restore_field(field);
        return;
    }
    const int reg = register_of(field, *b, false);
    const std::optional<qint16> value = reg == kNoRegister ? std::nullopt : written_value(field, *b);
    // The range is tested on the register value, after the write rule: with MinusOne and a range
    // of 0 to 23, a typed 24 gives 23 and passes, while 0 gives -1 and does not.
    const bool in_range = value && (!b->range || (*value >= b->range->first && *value <= b->range->second));
    // The no-data number is not written even if typed, since drawing would take it for a missing
    // value.
    if (value && *value != kNoData && in_range) {
        note_byte_field(field, reg);
        // form_cmd_to_slave returns nothing, and a missing link or the gate can stop it. The count
        // tells whether a write was queued, and only then is there an answer to watch for.
        const quint64 before = writes_queued();
        form_cmd_to_slave(write_code(field), reg, *value, b->guarded, true);
        // The controller may still refuse it: that is said when it answers.
        if (writes_queued() != before)
            write_answers_.queued(field, reg, write_code(field) & 0xFF, RefusedWriteWatch::From::Typed);
        // Disarmed after the call and not before, because form_cmd_to_slave leaves at once when no
        // edit is armed.
        edits_->disarm();
        return;
    }
    // From here on nothing is written. In file view, or without a register, the old value returns
    // without a word.
    edits_->disarm();
    // A refused entry: said, and the device's value shown again.
    if (reg != kNoRegister && !dati_da_file())
        say_refusal(value && !in_range ? out_of_range_word(field, reg, *b->range) : refused_entry_word(field, reg));
    restore_field(field);
}

void DataWindow::note_byte_field(QWidget* field, int reg) const
{
    // A one-byte write is refused later, by register, when its other byte
    // cannot be read: the refusal names this field.
    const int code = write_code(field);
    if (code == kWriteLowByte || code == kWriteHighByte)
        name_register_field(field, reg);
}

// Quotes the text still in the box, so it has to be built before restore_field replaces it.
QString DataWindow::refused_entry_word(QWidget* field, int reg)
{
    if (auto* box = qobject_cast<QLineEdit*>(field))
        return not_a_value_word(field, reg, box->text());
    return refusal_word(field, reg, QStringLiteral("no entry chosen"));
}

QString DataWindow::out_of_range_word(QWidget* field, int reg, std::pair<int, int> range)
{
    const auto* box = qobject_cast<QLineEdit*>(field);
    return outside_range_word(field, reg, box ? box->text() : QString(), range.first, range.second);
}

// Does nothing without an armed edit, so a value set by the program is not sent by this path. In
// file view the edit is dropped instead, since its fields are copies and reach the controller by a
// drop.
void DataWindow::form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs)
{
    if (dati_da_file()) {
        edits_->disarm();
        return;
    }
    if (!edits_->armed())
        return;
    wait_msg_->show();
    // Without a link nothing can be written, so no password is asked for it.
    if (link_up() && write_gate_passes(setup_.gate, pwd_conf) &&
        queue_write(setup_.target, cmd, startreg, newval, refrs ? ask_after_write() : AskAfterWrite{}))
        write_queued();
    // Asked for even when nothing was queued, so that the fields come back to the controller's
    // values and the wait message can end.
    if (refrs)
        setup_.cells.ask();
}

// Writes the value a field shows to the connected controller and tells whether a write was queued.
// It needs no armed edit. A refusal is said at once and also kept in drop_refused_, until a drop
// passes the checks.
bool DataWindow::drop_from(QWidget* source)
{
    if (!source || !link_up())
        return false;
    const FieldBinding* b = find_binding(bindings_, source->objectName());
    if (!b || control(b->control) != source)
        return false;
    // The colour marks a field without data, whose text holds no number to write.
    if (source->palette().color(QPalette::Base) == kNoDataColour) {
        drop_refused_ = field_named(source, QStringLiteral("Not written: the field holds no data (\"Not data\")"));
        say_refusal(drop_refused_, source);
        return false;
    }
    if (const std::optional<QString> refusal = drop_refusal(source, *b)) {
        drop_refused_ = field_named(source, *refusal);
        say_refusal(drop_refused_, source);
        return false;
    }
    const int reg = register_of(source, *b, true);
    // Raised just around this call, because written_value has no parameter that says the value
    // comes from a drop.
    dropping_ = true;
    const std::optional<qint16> value = written_value(source, *b);
    dropping_ = false;
    if (!value || *value == kNoData) {
        drop_refused_ = field_named(source, QStringLiteral("Register %1 not written: the field's value does not fit "
                                                           "it, or the controller's other byte of it is not known")
                                                .arg(reg));
        say_refusal(drop_refused_, source);
        return false;
    }
    drop_refused_.clear();
    wait_msg_->show();
    note_byte_field(source, reg);
    // A write that goes out ends what an earlier refusal told, in any window.
    const bool queued = queue_write(setup_.target, write_code(source), reg, *value, ask_after_write());
    if (queued)
        write_answers_.queued(source, reg, write_code(source) & 0xFF, RefusedWriteWatch::From::Dropped);
    setup_.cells.ask();
    return queued;
}

// The first check that fails supplies the words: record missing, no register, register missing on
// the controller, no data sent for it. An empty result lets the drop go on.
std::optional<QString> DataWindow::drop_refusal(QWidget* source, const FieldBinding& b) const
{
    // The file's record first: a record the controller lacks has no register
    // there, whatever its number would be.
    if (std::optional<QString> refusal = drop_record_missing())
        return refusal;
    const int reg = register_of(source, b, true);
    if (reg == kNoRegister)
        return QStringLiteral("Not written: the field has no register on the connected controller");
    if (std::optional<QString> refusal = register_missing(reg))
        return refusal;
    // A field the controller did not send (it shows "Not data") takes no drop.
    if (b.value && b.value(DataSource::Controller) == kNoData)
        return QStringLiteral("Register %1 not written: the controller sent no data for it").arg(reg);
    return std::nullopt;
}

void DataWindow::save_clicked()
{
    // 5 is the Modbus function for writing a single coil, and 1 switches it on. No new read is
    // asked for, as the fields do not change.
    if (setup_.save_coil >= 0)
        queue_write(setup_.target, 5, setup_.save_coil, 1);
}

void DataWindow::start_drag(QWidget* field)
{
    // exec() returns when the drag is over, so a drop has been handled by then. Qt deletes the
    // drag object itself, and the drag owns its data, so neither is deleted here.
    auto* drag = new QDrag(field);
    auto* mime = new QMimeData;
    mime->setData(kFieldMime, field->objectName().toUtf8());
    drag->setMimeData(mime);
    drag->setPixmap(field->grab());
    drag->exec(Qt::CopyAction);
}

// Returns true to swallow the key and false to let the box handle it. Keys that move the focus or
// cursor pass first, even in a ReadOnly field.
bool DataWindow::key_filtered(QWidget* field, const FieldBinding& b, QKeyEvent* key)
{
    if (navigation_key(key->key()))
        return false;
    const KeyFamily family = form_for(b, steam()).keys;
    // Paste, cut, undo and the like change the text as a whole: the leaving
    // reads what they left, and refuses what is no value.
    if (edits_text(key))
        return family == KeyFamily::ReadOnly;
    const bool erase = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    const QString text = key->text();
    // A character pressed with Ctrl, Alt or Meta counts as a shortcut and not as typing.
    const bool typed = !text.isEmpty() && text.front().isPrint() &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!erase && !typed)
        return false;
    // front() needs a text that is not empty: a ReadOnly field and an erase key are both settled
    // before it, which leaves typed keys, and these have one.
    const bool accepted = family != KeyFamily::ReadOnly && (erase || family_accepts(family, text.front()));
    if (!accepted) {
        if (family != KeyFamily::ReadOnly && typed_decimal_point(text.front(), display_separator()))
            point_refused(field, b, text.front());
        return true;
    }
    // The box's own textEdited arms the edit.
    auto* box = qobject_cast<QLineEdit*>(field);
    // The box inserts the character after this returns, so clearing first makes a typed 5 give "5"
    // and not a number joined to the no-data word.
    if (box && box->text() == kNotData && !erase)
        box->clear();
    return false;
}

// Remembers the field for field_left. If 2.5 is typed into a field of whole numbers, the point is
// refused and the box holds 25, which must not be written as if it were meant.
void DataWindow::point_refused(QWidget* field, const FieldBinding& b, QChar point)
{
    point_refused_ = field;
    point_refused_word_ = whole_numbers_word(field, register_of(field, b, false), point);
    say_refusal(point_refused_word_, field);
}

bool DataWindow::field_left_by(const QWidget* field, const QFocusEvent* event) const
{
    // The focus that leaves while the window goes away (closed, hidden with
    // its frame) takes no edit with it; nor does a list whose popup is
    // opening or open.
    return edits_->left_by(const_cast<QWidget*>(field), event);
}

bool DataWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Leaves early for the many other events, such as painting and mouse moves, before any cast or
    // search by name.
    if (type != QEvent::KeyPress && type != QEvent::FocusOut && type != QEvent::MouseButtonPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    // These show choices and names and are not typed into: navigation keys pass so that the user
    // can move on, and other keys are swallowed.
    if (w == sel_ricetta_ || w == ric_customer_ || w == ric_boiler_) {
        if (event->type() == QEvent::KeyPress)
            return !navigation_key(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    const FieldBinding* b = find_binding(bindings_, w->objectName());
    if (!b || control(b->control) != w)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (b->list)
            return false;
        return key_filtered(w, *b, static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
        // The event still goes on to the field afterwards, which needs it to update its own focus
        // state.
        if (field_left_by(w, static_cast<QFocusEvent*>(event)))
            field_left(w);
        return false;
    case QEvent::MouseButtonPress:
        // In drag mode the press is swallowed after the drag, or the field would also take it as
        // an ordinary click.
        if (azione_drag_ == 1 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && w->isEnabled()) {
            start_drag(w);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- pages and layout ------------------------------------------------------

void DataWindow::tab_clicked(int n)
{
    // A tab bar without a current tab reports -1, which arrives here as 0 and is turned away with
    // other numbers outside the pages.
    if (n == tab_corrente_ || n < 1 || n > static_cast<int>(pages_.size()))
        return;
    const size_t i = static_cast<size_t>(n - 1);
    const qint16* option = plant_options_[i];
    // An option of 0 means that the controller lacks this part, so its page stays hidden. A file's
    // page is shown regardless, going by the answer dati_da_file() last gave.
    const bool absent = option && *option == 0 && !sorgente_file_;
    pages_[i]->setVisible(!absent);
    if (tab_corrente_ >= 1 && tab_corrente_ <= static_cast<int>(pages_.size()))
        pages_[static_cast<size_t>(tab_corrente_ - 1)]->hide();
    tab_corrente_ = n;
}

// Over TCP the new read goes along with the queued write. On another link an empty request is
// returned, and the flag makes display_tick ask once more when the next read is complete.
AskAfterWrite DataWindow::ask_after_write()
{
    if (setup_.target.link == WriteTarget::Link::Tcp)
        return setup_.cells.after_write();
    ask_after_redraw_ = true;
    return {};
}

bool DataWindow::minimised() const
{
    return window_frame(const_cast<DataWindow*>(this))->isMinimized();
}

// A maximised or minimised frame is left alone, because its size is then set by that state and not
// by the layout.
void DataWindow::resize_window(int w, int h)
{
    const QWidget* frame = window_frame(this);
    if (frame->isMaximized() || frame->isMinimized())
        return;
    resize_window_frame(this, QSize(w, h));
}

void DataWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // redraw_form may change the window's size and so bring this event back; the flag stops it
    // from running inside itself.
    if (in_redraw_)
        return;
    in_redraw_ = true;
    redraw_form();
    in_redraw_ = false;
}

void DataWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void DataWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}

// Ends what Form_Load began: the cells are given back and the tick stops. A closed window may live
// on, and Form_Load takes both up again.
void DataWindow::closeEvent(QCloseEvent* event)
{
    release_cells();
    timer_.stop();
    QWidget::closeEvent(event);
}

// Moves the header controls made by the constructor under the given parent and places them in one
// row with three new labels. The labels belong to the parent; the returned pointers let the caller
// reach them.
std::array<QLabel*, 3> DataWindow::build_source_header(QWidget* parent)
{
    // Sizes are in twips, 1440 to the inch, so the first label's width of 1350 is a little under
    // an inch.
    constexpr int kLabelHeight = 285;
    static const char* const captions[] = {"Impostazione:", "Caldaia:", "Modello:"};
    std::array<QLabel*, 3> labels{};
    for (int i = 0; i < 3; ++i) {
        labels[static_cast<size_t>(i)] = new QLabel(QLatin1String(captions[i]), parent);
        labels[static_cast<size_t>(i)]->setObjectName(array_name(QStringLiteral("Label_gener"), i));
    }
    set_twips_geometry(labels[0], {120, 300, 1350, kLabelHeight});
    sel_ricetta()->setParent(parent);
    set_twips_geometry(sel_ricetta(), {1500, 270, 2700, 330});
    set_twips_geometry(labels[1], {4400, 300, 900, kLabelHeight});
    RIC_Customer()->setParent(parent);
    set_twips_geometry(RIC_Customer(), {5250, 270, 2550, 330});
    set_twips_geometry(labels[2], {7950, 300, 900, kLabelHeight});
    RIC_Boiler()->setParent(parent);
    set_twips_geometry(RIC_Boiler(), {8800, 270, 2550, 330});
    for (int i = 0; i < 2; ++i) {
        Ico_tipodati(i)->setParent(parent);
        // Both icons get the same place, since draw_view shows one of them at a time.
        set_twips_geometry(Ico_tipodati(i), {11550, 255, 360, 360});
        // Hidden explicitly, because showing a parent also shows children that were not; the icon
        // then waits for draw_view.
        Ico_tipodati(i)->hide();
    }
    Wait_msg()->setParent(parent);
    set_twips_geometry(Wait_msg(), {12050, 300, 1200, kLabelHeight});
    Wait_msg()->hide();
    return labels;
}
