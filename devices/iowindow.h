#pragma once
// The input/output module window: an IO-M1 or IO-M3 module on the RS485
// line, its coils, digital inputs, analogue inputs, probes and thermocouple
// shown live, its four coils switched, its triac and analogue outputs set.
// The window serves the slave of MB_IO_slave_id and reads the model of that
// slave afresh on every tick and every decode.

#include "devices/iodecoders.h"
#include "devices/modulewindow.h"

#include <array>

class Lamp;
class ModuleField;
class QLineEdit;

inline const QString kIoWindow = QStringLiteral("MB_IO");

class MB_IO : public ModuleWindow {
public:
    explicit MB_IO(QWidget* parent = nullptr);

    void set_tag() override;
    void cancella_campi() override;
    // Decodes every stored answer of the slave, then queues the model's reads.
    void tick() override;
    bool module_listed() const override { return model() != IoModel::None; }

    void GET_coils_status(const ModuleAnswer& answer);
    void GET_input_status(const ModuleAnswer& answer);
    void GET_registri_4x(const ModuleAnswer& answer);
    void GET_registri_3x(const ModuleAnswer& answer);

    // Events, callable as the controls raise them.
    void coil_clicked(int i);
    void test_clicked();

    IoModel model() const;
    Lamp* lamp(const QString& array, int i) const;
    ModuleField* output(int o) const { return outputs_[static_cast<size_t>(o)]; }

    quint32 stato_coils = 0;
    quint32 stato_input = 0;
    std::array<qint16, 17> registri_3x{};

private:
    void build();
    void write(int fc, int address, int value);

    std::array<ModuleField*, kIoOutputs> outputs_{};
};
