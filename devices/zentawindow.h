#pragma once
// The climate module window: a climate expansion module on the RS485 line
// (Zenta M1, M3 or M4), its two mixing-valve circuits with their heating
// curves, modes and parameters, and a status tab of coils, inputs, analogue
// values, the day/night state and, on a Zenta M4, the pump run times and
// four output coils. The window serves the slave of MB_Zenta_slave_id and
// reads the model of that slave afresh on every use.
//
// Each tick takes the answers that came back since the last tick and then
// queues the model's reads, so one tick's answers show on the next. The
// holding registers are read only when asked for (rileggi_4x): at load,
// after each user action and whenever the window emptied its fields; once
// asked they are read on every tick until their answer has come, whatever
// reads the line lost meanwhile. The foot line says why the window does not
// read its module, when it does not. Everything but the window's frame
// stays disabled until the module has answered one input-register read, and
// nothing is written to a slave before it has answered. A box or list is
// written only when the user edited it and left it (the edit
// discipline of datawindow/editdiscipline.h); a read never replaces the box
// or list the user is editing.
//
// On a Zenta M4 two values share a register, one per byte (TV1 and TP; the
// valve and pump modes). Such a value left is written beside the other byte
// the module holds at that moment, read from it just before (ModuleByteWrites);
// when that read fails nothing is written and the status bar says so.

#include "devices/modulebytewrite.h"
#include "devices/modulepoll.h"
#include "devices/modulewindow.h"
#include "devices/zentadecoders.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class EditDiscipline;
class HeatingCurveView;
class Lamp;
class OptionList;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

inline const QString kMBZentaWindow = QStringLiteral("MB_Zenta");
constexpr int kZentaTickMs = 2000;

class MB_Zenta : public QWidget {
public:
    explicit MB_Zenta(QWidget* parent = nullptr);
    ~MB_Zenta() override;

    void set_tag();
    void cancella_campi();
    void set_language();
    void redraw_form();
    // The poll tick (Timer1).
    void tick();
    // The window is shown again, perhaps for another slave: for another slave
    // or model it empties every box, list and lamp, follows the model's write
    // targets and lists, asks the slave's registers and writes nothing until
    // the slave has answered.
    void reopened();

    // The decoders of the answer in risposta_RS485.
    void GET_coils_status();
    void GET_input_status();
    void GET_registri_4x();
    void GET_registri_3x();
    void GET_timer_60(int index);
    void Aggiorna_grafico();

    // Events, callable as the controls raise them.
    void tab_clicked(int number); // 1 to 3
    void mode_dropped_down();
    void mode_left(int list); // 0 sel_VM0_modo, 1 sel_P12_modo, 2 sel_VM1_modo, 3 sel_P34_modo
    void outside_left();
    void valve_left(int circuit, int box); // circuit 0 Valvola_misc, 1 Valvola_misc2
    // A value left in a field that cannot be written: said, and the module's
    // value shown again.
    void refused(QWidget* field, const QString& why);
    void day_double_clicked();
    void night_double_clicked();
    void coil_clicked(int i);

    ZentaModel model() const;
    int slave() const;
    QTimer* Timer1() { return &timer_; }
    ModuleAnswer& risposta_RS485() { return answer_; }
    // The holding registers are asked and not answered yet.
    bool rileggi_4x() const;
    QLabel* foot_line() const { return foot_; }
    int tab_corrente() const { return tab_corrente_; }
    const ZentaHolding& registri_4x() const { return holding_; }

    QGroupBox* frame(const QString& name) const;
    QLineEdit* box(const QString& array, int i) const;
    QLineEdit* box(const QString& name) const;
    Lamp* lamp(const QString& array, int i) const;
    OptionList* mode_list(int list) const { return modes_[static_cast<size_t>(list)]; }
    QLineEdit* valve_box(int circuit, int box) const;
    QPlainTextEdit* Valvle_status(int i) const { return run_times_[static_cast<size_t>(i)]; }
    QWidget* control(const QString& name) const;
    HeatingCurveView* chart(int circuit) const { return charts_[static_cast<size_t>(circuit)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The module is not read any more (the window shows another, or its
    // requests were dropped unanswered): every box, list and lamp emptied,
    // the byte writes waiting dropped with why, the registers asked again,
    // and nothing written until the slave has answered.
    void not_reading(const QString& why);
    // A module that stops answering shows no value of before: emptied and
    // marked as not answered (once the edit under way is left) until it
    // answers again.
    void show_answering();
    // Asks for the holding registers, read until they are answered.
    void ask_holding();
    // An edited box or list is left: its value is written.
    void field_left(QWidget* field);
    // The module's last value shown again in a box or list.
    void restore_field(QWidget* field);
    // Shows the holding registers last read in the boxes and lists for which
    // shown is true.
    void show_holding(const std::function<bool(const QWidget*)>& shown);
    // The byte (0 low, 1 high) of the field's register written beside the
    // module's other byte of it as read just before; refused at once while
    // nothing can be written to the module.
    void write_byte(QWidget* field, int reg, int byte, int value);
    // The answers that came meanwhile taken, and the byte writes moved on.
    void check_byte_writes();
    // Takes the answers that came and moves the byte writes on; false when
    // the window went meanwhile.
    bool take_answers();
    void byte_written(int reg, qint16 word, const QString& caption);
    void byte_refused(int reg, const QString& why);
    void build();
    void build_valve_tab(int circuit);
    void build_status_tab();
    void drain();
    void dispatch();
    void show_outputs(ZentaModel m);
    void paint(Lamp* lamp, bool on, bool tag);
    bool may_write() const;
    void write(int fc, int address, qint16 value);
    std::optional<int> tag_of(const QWidget* w) const;

    ModulePoll poll_;
    QTimer timer_;
    ModuleByteWrites bytes_;
    // Runs while a byte write waits for its read, at the ring's own pace.
    QTimer byte_check_;
    ModuleAnswer answer_{};
    int tab_corrente_ = 1;
    bool ticking_ = false;
    ZentaModel tagged_model_ = ZentaModel::None;
    int shown_slave_ = 0;
    // The shown slave has answered: writes may go out.
    bool answered_ = false;
    bool marked_not_answered_ = false;
    EmptiedBoxesWord emptied_word_{this};
    EditDiscipline* edits_ = nullptr;
    // A mode list shows what the module holds (decoded) or what the user chose.
    std::array<bool, kZentaModeLists> mode_known_{};
    ZentaHolding holding_{};
    bool holding_read_ = false;
    ZentaInput input_{};
    quint32 stato_coils_ = 0;
    quint32 stato_input_ = 0;

    QGroupBox* frame_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* wait_msg_ = nullptr;
    QLabel* foot_ = nullptr;
    std::array<QGroupBox*, 3> pages_{};
    std::array<OptionList*, kZentaModeLists> modes_{};
    std::array<HeatingCurveView*, 2> charts_{};
    std::array<QPlainTextEdit*, 2> run_times_{};
    QLineEdit* outside_ = nullptr;
    QWidget* picture_day_ = nullptr;
    QWidget* picture_night_ = nullptr;
};
