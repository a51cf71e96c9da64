#pragma once
// The mixing-valves window: one valve at a time, nine registers from
// 1100 + 9v (valve and twin-pump modes sharing one register, outlet limits,
// curve slope and corrections, fixed outlet temperature, regulation time, and
// the pause factor TV1 sharing one register with the twin-pump time TP), of
// the controller or of an imported setup, written register by register and
// stored by coil 9, with the valve's heating curve between its minimum and
// maximum outlet temperatures. The selector lists the controller's valves,
// then those the imported file held.

#include "editors/curvewindow.h"
#include "link/datamap_arrays.h"

#include <array>
#include <map>

class OptionList;

inline const QString kValvoleWindow = QStringLiteral("Valvole_miscelatrici");

constexpr int kValvoleRow = 18;
constexpr int kValvoleColumn = 17;
constexpr int kValveFirstRegister = 1100;
constexpr int kValveStride = 9;
constexpr int kValveModeRegister = 1100;
constexpr int kValveTimeRegister = 1108;
constexpr int kValveTextFields = 9;
constexpr int kValveSaveCoil = 9;

class Valvole_miscelatrici : public CurveWindow {
public:
    explicit Valvole_miscelatrici(QWidget* parent = nullptr);

    QComboBox* Sel_valvole() const { return sel_ricetta(); }
    // Text box i of the array Valvola_misc (0 to 8).
    QLineEdit* Valvola_misc(int i) const { return fields_[static_cast<size_t>(i)]; }
    OptionList* sel_VM0_modo() const { return valve_mode_; }
    OptionList* sel_P12_modo() const { return pump_mode_; }
    QGroupBox* Frame_valvole() const { return frame(); }
    // The valve (within its source) the last redraw showed.
    int shown_valve() const { return shown_valve_; }
    // A valve was chosen and has not been drawn yet: no edit is taken.
    bool awaiting_draw() const { return awaiting_draw_; }

    void selector_clicked() override;
    void form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs) override;
    void set_language() override;
    // The twin-pump list never begins a drag; the rest as every data window.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void Form_Load() override;
    void show_view(DataSource source, const ViewIdentity& id) override;
    void draw_extra(DataSource source) override;
    int field_register(const FieldBinding& b, int tag, bool drop) const override;
    std::optional<QString> drop_record_missing() const override;
    std::optional<qint16> written_value(QWidget* field, const FieldBinding& b) const override;
    int write_code(QWidget* field) const override;
    bool declared() const override;

private:
    void build_rows();
    int controller_valves() const;

    std::array<QLineEdit*, kValveTextFields> fields_{};
    OptionList* valve_mode_ = nullptr;
    OptionList* pump_mode_ = nullptr;
    int shown_valve_ = 0;
    bool awaiting_draw_ = false;
};
