#pragma once
// The controller's data log: the whole log read in blocks of five samples
// (function code 10) into the local table logdati, where the chart window
// draws it. Each read replaces the connected controller's rows, and the first
// sample decides which value check boxes of the chart window are offered.

#include "core/task.h"
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// One sample: date bytes, then the values (raw, Lambda in whole per cent).
struct T_Log_dati {
    qint16 giorno = 0;
    qint16 mese = 0;
    qint16 minuti = 0;
    qint16 ora = 0;
    qint16 TempFumi = 0;
    qint16 TempFiamma = 0;
    qint16 TempOUT = 0;
    qint16 TempIN = 0;
    qint16 TExter = 0;
    qint16 Camera_Pa = 0;
    qint16 Lambda = 0;
    qint16 Press_vapore = 0;
    qint16 TSolare = 0;
    qint16 TBoiler = 0;

    bool operator==(const T_Log_dati&) const = default;
};

// The last sample decoded.
extern T_Log_dati Log_dati;

// The chart window's ten value check boxes (indexes 0 to 9). The chart window
// installs its own while it exists; without it the read leaves boxes alone.
class GraphCheckBoxes {
public:
    virtual ~GraphCheckBoxes() = default;
    virtual int Count() const = 0;
    virtual void set_visible(int index, bool visible) = 0;
    // Removes the box's tick.
    virtual void uncheck(int index) = 0;
};
extern GraphCheckBoxes* Graph_check;

constexpr int kDataLogFunctionCode = 10;
constexpr int kSamplesPerBlock = 5;
constexpr int kSampleValues = 10;

// The values of a sample in table (and column) order, each with its check box.
struct SampleValue {
    qint16 T_Log_dati::*field;
    int check_box;
};
const std::array<SampleValue, kSampleValues>& sample_values();

// Registers per sample: 12 with the solar values, 10 without.
int data_log_record_size(bool solar);
// The first sample of every block a read of the whole log asks for: 0, 5, ...
// below the capacity.
std::vector<int> data_log_blocks(int capacity);
// Sample k of the reply standing in buffer_modbus, Lambda already in whole
// per cent; without solar TSolare and TBoiler are 0.
T_Log_dati decode_sample(int k, int record_size);
// A Lambda register in whole per cent: negative values stay, others are
// divided by 100 and rounded half to even.
qint16 lambda_whole_percent(qint16 raw);
// When the sample was taken, as the controller reports it: the current year
// of now, or the year before when that day would lie after today; invalid
// when the fields make no date.
QDateTime data_log_sample_time(const T_Log_dati& s, const QDateTime& now);
// A controller's date and time as it reports them, stored as they are: no
// zone of the computer moves them, so a time the computer's clock skips in
// spring, or has twice in autumn, is kept as the controller's own. Its fields
// are those given (the QDateTime carries them as UTC, which nothing shifts).
// Invalid only when the fields make no date and time.
QDateTime controller_wall_time(const QDate& date, const QTime& time);

// The readers of the two protocol versions (the same read, named apart in the
// program log); true when the last block was answered.
Task<bool> GET_Log_dati_1_5_3();
Task<bool> GET_Log_dati_1_5_2();
