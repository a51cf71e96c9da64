/*
 * Builds the common face of the module windows, words why a module is not read, sends writes and
 * keeps the shown state in step with the slave. ModuleWindow joins a ModulePoll, an EditDiscipline
 * and a timer to the layout functions. The main frame has to exist before Form_Load(), which lays
 * it out, adds the foot line and records the slave shown; serves_shown_slave() relies on the last
 * two. That check then empties the fields, marks them or rewords the foot line as the slave, its
 * answers or the port change.
 */
#include "devices/modulewindow.h"

#include "coreui/windowframe.h"
#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "datawindow/lamp.h"
#include "datawindow/bindings.h"
#include "datawindow/editdiscipline.h"
#include "datawindow/writepath.h"
#include "devices/moduleview.h"
#include "link/identity.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// All measures here are twips. A box of 285 in a row step of 330 leaves 45 between rows.
constexpr int kBoxHeight = 285;
constexpr int kRowStep = 330;
// The foot line: two lines of text below the main frame.
constexpr int kFootGap = 30;
constexpr int kFootHeight = 510;

// The typed output box's field: a child of the box among the box's own
// (ModuleField has no meta-object of its own, so findChild cannot tell it).
ModuleField* module_field_of(QWidget* box)
{
    for (QObject* child : box->children())
        if (auto* f = dynamic_cast<ModuleField*>(child))
            return f;
    return nullptr;
}

} // namespace

QGroupBox* build_module_frames(QWidget* window, const TwipsRect& place, std::span<const ModuleFrameDesign> frames)
{
    auto* main_frame = new QGroupBox(QStringLiteral("Parametri generali"), window);
    main_frame->setObjectName(QStringLiteral("Frame"));
    set_twips_geometry(main_frame, place);
    for (const ModuleFrameDesign& f : frames) {
        // The inner frames are children of the main frame, so their places count from its corner
        // and not from the window's.
        auto* box = new QGroupBox(QLatin1String(f.caption), main_frame);
        box->setObjectName(QLatin1String(f.name));
        set_twips_geometry(box, f.place);
    }
    return main_frame;
}

// For row 2 and a label width of 1000, the label stands at 90, 930 and the box at 1120, 900: the
// box begins 30 after the label ends.
QLineEdit* add_module_box(QGroupBox* frame, const QString& name, const QString& caption, int row, int label_width,
                          int box_width)
{
    auto* label = new QLabel(caption, frame);
    set_twips_geometry(label, {90, 270 + row * kRowStep, label_width, kBoxHeight});
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(name);
    // A box meant for typing has to be made writable by the code that adds it.
    edit->setReadOnly(true);
    set_twips_geometry(edit, {120 + label_width, 240 + row * kRowStep, box_width, kBoxHeight});
    return edit;
}

Lamp* add_module_lamp(QWidget* parent, const QString& name, const TwipsRect& place)
{
    auto* l = new Lamp(parent, kModuleLampOff);
    l->setObjectName(name);
    set_twips_geometry(l, place);
    return l;
}

void add_numbered_lamps(QGroupBox* frame, const QString& name, int count)
{
    // Five lamps to a row. Lamp 7 falls in row 1, column 2, at 1320, 720; its name ends in _7
    // while its label reads 8.
    for (int i = 0; i < count; ++i) {
        const int row = i / 5;
        const int col = i % 5;
        add_module_lamp(frame, name + QLatin1Char('_') + QString::number(i),
                        {240 + col * 540, 300 + row * 420, 240, 240});
        auto* label = new QLabel(QString::number(i + 1), frame);
        set_twips_geometry(label, {510 + col * 540, 300 + row * 420, 240, 240});
    }
}

void redraw_module_form(QWidget* window, QGroupBox* main_frame)
{
    const QWidget* outer = window_frame(window);
    if (outer->isMinimized())
        return;
    // Only the frame's size is kept; its position is set to 0, 100 each time, so calling this
    // again gives the same layout.
    const TwipsRect f = twips_geometry(main_frame);
    const TwipsRect main{0, 100, f.width, f.height};
    set_twips_geometry(main_frame, main);
    const int foot = place_foot_line(window, main);
    // A maximized window keeps its size. With a foot line foot is 540, so a frame of 6000 by 4000
    // asks for 6200 by 5140.
    if (!outer->isMaximized())
        resize_window_frame(window, QSize(twips_to_px(f.width + 200), twips_to_px(f.height + 600 + foot)));
}

// The first reason that applies wins, from the widest to the narrowest: a closed port hides all
// the others, and an empty block is looked for only when nothing speaks against the module as a
// whole.
ModuleNotRead module_not_read(const ModulePoll& poll, bool listed)
{
    if (!RS485_port_open())
        return ModuleNotRead::PortClosed;
    if (!listed)
        return ModuleNotRead::NotListed;
    // What the line shows of the module, as the master says it.
    switch (RS485_slave_state(poll.slave())) {
    case RtuSlaveState::silent:
        return ModuleNotRead::NotAnswering;
    case RtuSlaveState::late:
        return ModuleNotRead::AnswersLate;
    case RtuSlaveState::untold:
        return ModuleNotRead::SetAside;
    case RtuSlaveState::answers:
        break;
    }
    // A state of answers does not settle it: the slave can still be set aside, or have left its
    // latest requests without an answer.
    if (RS485_set_aside(poll.slave()))
        return ModuleNotRead::SetAside;
    if (poll.not_answering())
        return ModuleNotRead::NotAnswering;
    return module_block_left_empty(poll).how != 0 ? ModuleNotRead::BlockLeftEmpty : ModuleNotRead::None;
}

// Gives the first block, in the order of blocks(), that has a reason. A positive how is the
// exception number, a negative one means no answer to that function, and 0 means no such block was
// found.
BlockLeftEmpty module_block_left_empty(const ModulePoll& poll)
{
    for (const ModuleRead& b : poll.blocks())
        if (const int how = RS485_read_left_empty(poll.slave(), b.fc, b.start))
            return {b, how};
    return {};
}

namespace {

QString block_name(const ModuleRead& b)
{
    const char* names[] = {"coils", "discrete inputs", "holding registers", "input registers"};
    const QString table = b.fc >= 1 && b.fc <= 4 ? QLatin1String(names[b.fc - 1])
                                                 : QStringLiteral("function %1 registers").arg(b.fc);
    // The last address is included: start 10 and count 4 read "10 to 13". A count of 0 is taken as
    // 1, so the end does not fall before the start.
    return QStringLiteral("%1 %2 to %3").arg(table).arg(b.start).arg(b.start + std::max(b.count, 1) - 1);
}

} // namespace

QString module_foot_word(const ModulePoll& poll, bool listed)
{
    const ModuleNotRead why = module_not_read(poll, listed);
    // The other reasons need only the slave id; this one also has to name the block and how it was
    // left empty.
    if (why != ModuleNotRead::BlockLeftEmpty)
        return module_foot_word(poll.slave(), why);
    const BlockLeftEmpty left = module_block_left_empty(poll);
    if (left.how < 0)
        return QStringLiteral("ID %1 does not answer function %2: %3 stay empty")
            .arg(poll.slave())
            .arg(left.block.fc)
            .arg(block_name(left.block));
    return QStringLiteral("ID %1 refuses function %2 (exception %3): %4 stay empty")
        .arg(poll.slave())
        .arg(left.block.fc)
        .arg(left.how)
        .arg(block_name(left.block));
}

QString module_foot_word(int slave, ModuleNotRead why)
{
    switch (why) {
    case ModuleNotRead::PortClosed:
        return QStringLiteral("ID %1 is not read: %2").arg(slave).arg(RS485_port_closed_word());
    case ModuleNotRead::NotListed:
        return QStringLiteral("ID %1 is not on the line: no module of this kind was found there").arg(slave);
    case ModuleNotRead::NotAnswering:
        return QStringLiteral("ID %1 is not on the line: it does not answer").arg(slave);
    case ModuleNotRead::AnswersLate:
        return QStringLiteral("ID %1 answers after the time-out: its answers are not taken").arg(slave);
    case ModuleNotRead::SetAside:
        return QStringLiteral("ID %1 is not read for a while: its answers cannot be told apart").arg(slave);
    case ModuleNotRead::BlockLeftEmpty:
        return QStringLiteral("ID %1 leaves a block empty").arg(slave);
    case ModuleNotRead::None:
        break;
    }
    return {};
}

void show_module_foot_line(QLabel* foot, EmptiedBoxesWord& word, const ModulePoll& poll, bool listed)
{
    foot->setText(module_foot_word(poll, listed));
    // tick() waits until every emptied box has text again, which boxes of an empty block may not
    // get, so the word is removed here and the foot line explains them instead.
    if (module_not_read(poll, listed) == ModuleNotRead::BlockLeftEmpty)
        word.clear();
}

QLabel* add_foot_line(QWidget* window)
{
    auto* foot = new QLabel(window);
    foot->setObjectName(QStringLiteral("Foot_line"));
    foot->setWordWrap(true);
    return foot;
}

int place_foot_line(QWidget* window, const TwipsRect& main)
{
    // Looks at direct children only, so a foot line inside a nested window is not moved by
    // mistake.
    auto* foot = window->findChild<QLabel*>(QStringLiteral("Foot_line"), Qt::FindDirectChildrenOnly);
    if (!foot)
        return 0;
    set_twips_geometry(foot, {120, main.top + main.height + kFootGap, main.width - 120, kFootHeight});
    return kFootGap + kFootHeight;
}

namespace {

// Qt shows placeholder text only in an empty box, so the word can be set on all of them without
// covering a value.
void mark_boxes(QWidget* window, const QString& word)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        box->setPlaceholderText(word);
}

} // namespace

// Has to run before the fields are emptied, because only boxes that still hold text are noted as
// the ones to wait for.
void EmptiedBoxesWord::not_answered()
{
    reading_again_ = false;
    emptied_.clear();
    for (QLineEdit* box : window_->findChildren<QLineEdit*>())
        if (!box->text().isEmpty())
            emptied_.emplace_back(box);
    mark_boxes(window_, kNotAnsweredWord);
}

void EmptiedBoxesWord::answers_again()
{
    reading_again_ = true;
    mark_boxes(window_, kReadAgainWord);
    // When no box had been emptied the word goes at once, since all_of over an empty list is true.
    tick();
}

void EmptiedBoxesWord::tick()
{
    // A box deleted in the meantime counts as refilled, or the word would stay for good. Boxes
    // that were empty before the silence are not waited for.
    const bool refilled = std::all_of(emptied_.cbegin(), emptied_.cend(),
                                      [](const QPointer<QLineEdit>& box) { return !box || !box->text().isEmpty(); });
    if (reading_again_ && refilled)
        clear();
}

void EmptiedBoxesWord::clear()
{
    reading_again_ = false;
    emptied_.clear();
    mark_boxes(window_, QString());
}

int module_type(int slave)
{
    // Checked before the cast, as a negative id would turn into a huge index.
    if (slave < kRS485FirstId || slave > kRS485LastId)
        return 0;
    return schede_RS485[static_cast<size_t>(slave)].tipo_scheda;
}

int edit_register(const QWidget* control)
{
    // A missing Tag, or one that is no number, gives 0, the same result as a Tag of 0.
    return control->property("Tag").toString().toInt();
}

// True means the request was handed to the ring, not that the module has carried it out; with the
// port closed the user is told and nothing is queued.
bool write_module(int slave, int fc, int address, int value)
{
    if (!RS485_port_open()) {
        say_refusal(QStringLiteral("%1 %2 of ID %3 not sent: %4")
                        .arg(fc == 5 ? QStringLiteral("Coil") : QStringLiteral("Register"))
                        .arg(address)
                        .arg(slave)
                        .arg(RS485_port_closed_word()));
        return false;
    }
    // Values above 32767 keep their 16 bits through the cast: 65535 goes out as -1.
    RS485_put_queue_query(static_cast<qint16>(slave), static_cast<qint16>(fc), static_cast<qint16>(address),
                          static_cast<qint16>(value));
    refusal_written(address, slave, fc);
    return true;
}

ModuleWindow::ModuleWindow(std::function<int()> slave_id, const QString& name, const QString& title, QWidget* parent)
    : QWidget(parent), poll_(std::move(slave_id))
{
    setObjectName(name);
    setWindowTitle(title);
    // Both callbacks receive a plain widget and look up its ModuleField, so a box without one is
    // left alone.
    edits_ = new EditDiscipline(
        this, [this](QWidget* field) { field_left(field); }, [this](QWidget* field) { restore_field(field); });
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(kModuleTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    poll_.set_lost([this] { empty_fields(); });
}

// The fields outlive this part of the window: their edit goes with it.
ModuleWindow::~ModuleWindow() { edits_->window_ending(); }

void ModuleWindow::Form_Load()
{
    // Added before the layout, because place_foot_line() reserves room only for a foot line it
    // finds.
    foot_ = add_foot_line(this);
    redraw_form();
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_tag();
    cancella_campi();
    shown_slave_ = slave();
    // Started last, so the first tick finds the foot line in place and the shown slave recorded.
    timer_.start();
}

// Returns false once for each change of slave, as the new one is recorded at once and the next
// call matches. By then the fields of the former module are already emptied.
bool ModuleWindow::serves_shown_slave()
{
    const bool same = slave() == shown_slave_;
    if (same) {
        poll_.notice_lost();
        show_answering();
    } else {
        shown_slave_ = slave();
        empty_fields();
        // The new module starts unmarked; if it is silent too, the next call marks it through
        // show_answering().
        marked_not_answered_ = false;
        emptied_word_.clear();
    }
    show_module_foot_line(foot_, emptied_word_, poll_, module_listed());
    return same;
}

void ModuleWindow::show_answering()
{
    const bool silent = poll_.not_answering();
    // Acts only on a change. While an edit is armed, turning silent is put off, since emptying the
    // fields would wipe what the user is typing; the mark stays unset, so a later call tries
    // again.
    if (silent == marked_not_answered_ || (silent && edits_->armed())) {
        emptied_word_.tick();
        return;
    }
    marked_not_answered_ = silent;
    if (silent) {
        // The boxes are noted first and emptied after, or there would be none to wait for when the
        // module answers again.
        emptied_word_.not_answered();
        empty_fields();
    } else {
        emptied_word_.answers_again();
    }
}

void ModuleWindow::empty_fields()
{
    // Disarmed first, so the emptied boxes are not handled as an edit when the focus leaves them.
    edits_->disarm();
    cancella_campi();
    fields_emptied();
}

void ModuleWindow::reopened()
{
    // The slave id is read through the callback, so this one check is enough to switch the window
    // to a new module without waiting for the timer.
    serves_shown_slave();
}

void ModuleWindow::field_left(QWidget* field)
{
    if (ModuleField* f = module_field_of(field))
        f->leave();
}

void ModuleWindow::restore_field(QWidget* field)
{
    if (ModuleField* f = module_field_of(field))
        f->restore();
}

void ModuleWindow::redraw_form()
{
    redraw_module_form(this, frame_);
}

QGroupBox* ModuleWindow::frame(const QString& name) const
{
    return findChild<QGroupBox*>(name);
}

QLineEdit* ModuleWindow::box(const QString& array, int i) const
{
    // Searched by name on each call; the result is nullptr when the window has no such box.
    return findChild<QLineEdit*>(array_name(array, i));
}
