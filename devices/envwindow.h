#pragma once
// The environment-sensor window: an environment-sensor module on the RS485
// line, its light, temperature, humidity and CO2 readings and its three
// inputs shown live, its holding registers (bus settings, offsets, sensor
// settings) shown and set. The window serves the slave of
// MB_ENV_Sensor_slave_id and decodes only while that slave is a sensor.

#include "devices/envdecoders.h"
#include "devices/modulewindow.h"

#include <array>

class Lamp;
class ModuleField;
class QLineEdit;

inline const QString kEnvWindow = QStringLiteral("MB_ENV_Sensor");

class MB_ENV_Sensor : public ModuleWindow {
public:
    explicit MB_ENV_Sensor(QWidget* parent = nullptr);

    void set_tag() override;
    void cancella_campi() override;
    // Decodes every stored answer of the slave, then queues the reads.
    void tick() override;
    bool module_listed() const override { return sensor(); }

    void GET_input_status(const ModuleAnswer& answer);
    void GET_registri_4x(const ModuleAnswer& answer);
    void GET_registri_3x(const ModuleAnswer& answer);

    bool sensor() const; // the slave is an environment sensor
    Lamp* lamp(int i) const;
    ModuleField* holding(int i) const { return holding_[static_cast<size_t>(i)]; }

    quint32 stato_input = 0;
    std::array<qint16, 18> registri_3x{};
    int conta_tick = kEnvTickAtLoad;

protected:
    // Another sensor: its holding registers are read at once.
    void fields_emptied() override { conta_tick = kEnvTickAtLoad; }

private:
    void build();
    void write(int reg, qint16 value);

    std::array<ModuleField*, kEnvHolding> holding_{};
};
