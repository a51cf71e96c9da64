#pragma once
// What the runtime status window writes into its boxes, as plain functions of
// the controller's records: identity texts, the texts of the input and output
// terminal boxes of both board generations, the raw converter lines and the
// colours of the digital inputs and the safety thermostat.

#include "link/datamap_params.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

constexpr qint16 kSecondGeneration = 14;
constexpr qint16 kThirdGeneration = 15;

// Boxes each frame holds: analogue channels 0 to 7 (second generation) or 0
// to 11 (third), and two analogue outputs.
constexpr int kAdcBoxesM2 = 8;
constexpr int kAdcBoxesM3 = 12;
constexpr int kDacBoxes = 2;

inline const QString kCrLf = QStringLiteral("\r\n");

// "#" and the six bytes as two upper-case hexadecimal digits each.
QString runtime_serial_text(const std::array<qint16, 6>& bytes);
// "IN:8 OUT:2".
QString runtime_io_counts(qint16 inputs, qint16 outputs);
// "M2", "M3" or "NC".
QString runtime_hw_revision(qint16 device_type);
QString runtime_board_temperature(qint16 value);
QString runtime_lan_text(qint16 speed);
QString runtime_mains_text(qint16 hz);
// prefix ("ADC=0x", "DAC=0x"), the word in hexadecimal without leading zeros
// (its 16-bit pattern for a negative word) and CR LF.
QString raw_word_line(const QString& prefix, qint16 word);

// One box of a control array and the text it takes.
struct BoxText {
    const char* array;
    int index;
    QString text;
};

// The terminal boxes of each generation; channel 0 takes the empty text.
std::vector<BoxText> m2_input_texts(const T_config_Ingressi_M2& c);
std::vector<BoxText> m3_input_texts(const T_config_Ingressi_M3& c);
// The index-0 output boxes and the two DAC boxes of the second-generation
// frame (each copied into the index-1 box, or Uscita_DAC_M3, by the window).
std::vector<BoxText> output_texts(const T_config_Uscite& c);

// A digital input box and whether its bit of input_status is set.
struct InputLight {
    const char* array;
    int index;
    bool on;
};

// Bits 0 to 4 of input_status on the boxes of a generation (14 or 15).
std::vector<InputLight> input_lights(qint16 generation, qint32 inputs);
// Text colour of a digital input: green when set, else the window-text colour.
QColor input_colour(bool on, const QColor& window_text);

// The safety thermostat (bit 5 of input_status).
bool thermostat_tripped(qint32 inputs);
QString thermostat_text(bool tripped);
QColor thermostat_colour(bool tripped, const QColor& window_text);
