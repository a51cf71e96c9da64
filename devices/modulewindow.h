#pragma once
// What the input/output and environment-sensor windows share to build and
// run: the window's opening and its module poll cycle, their frames,
// read-only boxes and lamps in twips, their layout, the model of their slave
// and their one write road.

#include "datawindow/twips.h"
#include "devices/modulepoll.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <span>
#include <vector>

class EditDiscipline;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class Lamp;

// The display tick of the module windows.
constexpr int kModuleTickMs = 2000;

// What an emptied box of a module that does not answer shows, greyed.
inline const QString kNotAnsweredWord = QStringLiteral("not answered");
// What a box still empty shows once the module answers again, until the
// window has read it again.
inline const QString kReadAgainWord = QStringLiteral("being read again");

// The word a module window's emptied boxes show: "not answered" while its
// module does not answer, then "being read again" from its first answer
// until every box that showed a value before shows one again; then none.
class EmptiedBoxesWord {
public:
    explicit EmptiedBoxesWord(QWidget* window) : window_(window) {}
    // The module does not answer: called before the boxes are emptied.
    void not_answered();
    void answers_again();
    // At a tick: the word goes once the boxes are filled again.
    void tick();
    // No word (the window shows another module).
    void clear();

private:
    QWidget* window_;
    std::vector<QPointer<QLineEdit>> emptied_; // the boxes that showed a value
    bool reading_again_ = false;
};

// Why a module window shows no value of its module, said on its foot line.
enum class ModuleNotRead {
    None,         // it reads its module
    PortClosed,   // the RS485 port is closed (pulled out, or closed by the user)
    NotListed,    // the device list has no module of the window's kind at the id
    NotAnswering, // the module lets its requests go unanswered
    AnswersLate,  // the module answers, but only after the line's time-out
    SetAside,     // its answers cannot be told apart: it is not read for a while
    BlockLeftEmpty, // it answers, but ignores or refuses a block the window reads
};
// Why the window of the poll does not read its module now; listed: the
// device list has a module of the window's kind at the poll's slave.
ModuleNotRead module_not_read(const ModulePoll& poll, bool listed);
// The foot line's text for a reason named by itself; empty while the
// window reads its module.
QString module_foot_word(int slave, ModuleNotRead why);
// A block the window reads that its module let go unanswered (how -1) or
// refused (how: the exception code) the last time; how 0: none.
struct BlockLeftEmpty {
    ModuleRead block;
    int how = 0;
};
BlockLeftEmpty module_block_left_empty(const ModulePoll& poll);
// The foot line's text of the window of the poll: why it does not read its
// module, or the block its module leaves empty; empty while all is read.
QString module_foot_word(const ModulePoll& poll, bool listed);
// Shows that on the window's foot line; the boxes of a block left empty
// are not said to be read again.
void show_module_foot_line(QLabel* foot, EmptiedBoxesWord& word, const ModulePoll& poll, bool listed);
// The foot line of a module window ("Foot_line"), below its main frame.
QLabel* add_foot_line(QWidget* window);
// Places the window's foot line below its main frame, placed at main; the
// height it adds to the window.
int place_foot_line(QWidget* window, const TwipsRect& main);

struct ModuleFrameDesign {
    const char* name;
    const char* caption;
    TwipsRect place;
};

// The main frame "Parametri generali" at place with the frames inside it.
QGroupBox* build_module_frames(QWidget* window, const TwipsRect& place, std::span<const ModuleFrameDesign> frames);
// A caption and a read-only box on row `row` of a frame.
QLineEdit* add_module_box(QGroupBox* frame, const QString& name, const QString& caption, int row, int label_width,
                          int box_width);
Lamp* add_module_lamp(QWidget* parent, const QString& name, const TwipsRect& place);
// Lamps name_0 .. name_(count-1), five to a row, numbered from 1.
void add_numbered_lamps(QGroupBox* frame, const QString& name, int count);

// The main frame at left 0, top 100, the foot line below it, and the window
// sized to both unless it is maximised; nothing while it is minimised.
void redraw_module_form(QWidget* window, QGroupBox* main_frame);

// The device type of a slave in the device list, 0 outside ids 1 to 100.
int module_type(int slave);
// The register or coil in a control's tag.
int edit_register(const QWidget* control);
// Queues one write (function code 5 a coil, else a register) to the slave
// while the RS485 port is open; while it is closed nothing is queued and the
// status bar says what was not sent, naming the port. True when queued.
bool write_module(int slave, int fc, int address, int value);

// A module window: its poll cycle on the slave of its id variable, its
// display timer Timer1 and its main frame.
class ModuleWindow : public QWidget {
public:
    ~ModuleWindow() override;
    virtual void set_tag() = 0;
    virtual void cancella_campi() = 0;
    // The module poll cycle (Timer1's tick).
    virtual void tick() = 0;
    // The device list has a module of the window's kind at its slave.
    virtual bool module_listed() const = 0;
    void redraw_form();
    // Shown again, perhaps for another slave: then nothing of the last slave
    // stays on show or can be written.
    void reopened();

    int slave() const { return poll_.slave(); }
    QTimer* Timer1() { return &timer_; }
    QGroupBox* frame(const QString& name) const;
    QLineEdit* box(const QString& array, int i) const;
    QLabel* foot_line() const { return foot_; }
    // The window's edit flag and leaving rule (datawindow/editdiscipline.h).
    EditDiscipline& edits() const { return *edits_; }

protected:
    ModuleWindow(std::function<int()> slave_id, const QString& name, const QString& title, QWidget* parent);
    // The opening, at the end of the window's constructor: layout, the
    // settings' fonts, tags, empty fields, then the timer.
    void Form_Load();
    // The fields emptied: the window shows no value of the module.
    void empty_fields();
    // Whether the fields show the slave the window serves now. Opened again
    // for another slave, the window empties its fields first (and answers
    // false), so no value read from one module is written to another. Its
    // fields are emptied as well when the module's requests were dropped
    // unanswered: nothing read before shows as current. The foot line says
    // why the window does not read its module, if it does not.
    bool serves_shown_slave();
    // The fields were emptied (another slave, or the module's requests were
    // dropped unanswered): everything is read afresh.
    virtual void fields_emptied() {}
    // A module that stops answering shows no value of before: its fields
    // are emptied and marked as not answered (once the user's edit under
    // way has been left), until it answers again.
    void show_answering();
    // An edited field is left: its value is written. The typed output boxes
    // (ModuleField) by default.
    virtual void field_left(QWidget* field);
    // The module's last value shown again in a field left without a write,
    // or whose edit was dropped.
    virtual void restore_field(QWidget* field);

    ModulePoll poll_;
    QTimer timer_;
    QGroupBox* frame_ = nullptr;
    QLabel* foot_ = nullptr;
    int shown_slave_ = 0;
    bool marked_not_answered_ = false;
    EmptiedBoxesWord emptied_word_{this};
    EditDiscipline* edits_ = nullptr;
};
