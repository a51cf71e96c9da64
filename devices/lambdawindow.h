#pragma once
// The lambda module window: a lambda expansion module on the RS485 line, its
// coils, inputs, holding and input registers shown live, its four output
// coils and its lambda control switched, its triac and DAC outputs set. The
// window serves the slave of MB_Lambda_slave_id and reads the model of that
// slave afresh on every use; opened again for another slave it empties its
// fields, lamps and coil values first. An output box is written only when
// the user edited it and left it; a box the user is typing into keeps his
// text until he leaves it.

#include "devices/lambdadecoders.h"
#include "devices/modulewindow.h"

#include <array>

class Lamp;
class QGroupBox;
class QLineEdit;
class QPushButton;

inline const QString kLambdaWindow = QStringLiteral("MB_Lambda");
constexpr int kLambdaTickMs = kModuleTickMs;

class MB_Lambda : public ModuleWindow {
public:
    explicit MB_Lambda(QWidget* parent = nullptr);

    void set_tag() override;
    void cancella_campi() override;
    // The module poll cycle (Timer1's tick).
    void tick() override;
    bool module_listed() const override { return model() != LambdaModel::None; }

    void GET_coils_status(const ModuleAnswer& answer);
    void GET_input_status(const ModuleAnswer& answer);
    void GET_registri_4x(const ModuleAnswer& answer);
    void GET_registri_3x(const ModuleAnswer& answer);

    // Events, callable as the controls raise them.
    void output_left(int output); // 0 Triac_out(0), 1 DAC_out(0), 2 DAC_out(1)
    void coil_clicked(int i);
    void lambda_coil_clicked();

    LambdaModel model() const;
    Lamp* lamp(const QString& name) const;
    QLineEdit* output_box(int output) const { return outputs_[static_cast<size_t>(output)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void field_left(QWidget* field) override;
    void restore_field(QWidget* field) override;

private:
    // The module's last value of the output shown again.
    void restore_output(int output);
    void build();
    void show_holding();
    void paint(Lamp* lamp, bool on, bool tag);

    LambdaHolding holding_{};
    std::array<QLineEdit*, 3> outputs_{};
    // A triac or DAC box holds a value: one the module sent, or one typed.
    std::array<bool, 3> output_filled_{};
    // The module sent the outputs' values (not on M1).
    bool outputs_sent_ = false;
    // What each output box shows when left without a write: the module's
    // last value, or the one last written to it.
    std::array<QString, 3> last_output_{};
};
