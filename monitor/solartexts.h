#pragma once
// What the solar window shows, as plain functions of the solar records, and
// the circuit's state text, which lives for the whole run of the program.

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

// The state text of the solar circuit: one value for the program's run,
// empty at start; only states 0 to 5 replace it. Tests reset it.
extern QString testo_stato_solare;

// The built-in text of states 0 to 5, nothing for any other state.
std::optional<QString> solar_state_name(qint16 state);
// Replaces the state text when the state has a name; returns the text.
const QString& update_solar_state(qint16 state);

// "DT-on:8°C", CR LF, "DT-off:3°C".
QString solar_pump_text(qint16 dto, qint16 dtf);
// "Set:45°C".
QString solar_set_text(qint16 temp_cald);
// "65 °C", or an error code's text.
QString solar_temperature_text(qint16 value);

// The solar pump lamp: green while coil 4 is on, else red.
bool solar_pump_on(qint32 coils);
QColor solar_lamp_colour(bool on);
