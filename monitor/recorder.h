#pragma once
// The data recorder's logic, without a window: the request schedule over row
// 16 of the request-flag table, the sample gate by controller kind, the
// sample count, the pending note and the recorder file from the first sample
// to the stop.

#include "monitor/recorderfile.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

constexpr int kSondalogRow = 16;
// Column 0 the cyclic refresh, 15 the expansion-bus device table, 20 the solar status.
constexpr std::array<int, 3> kSondalogColumns{0, 15, 20};
// The mixing valves, whose modes the climate modules' columns record: asked
// with the others while such a module is in the device table, never waited for.
constexpr int kSondalogValveColumn = 17;
// conta_tick is 16-bit: a longer interval counts as this one.
constexpr int kMaxSondalogInterval = 32767;

// One tick of the request schedule: true when the cells are to be asked now
// (conta_tick back to 0), else conta_tick counts on.
bool sondalog_request_due(double interval, qint16& conta_tick);

// The interval a text stands for in the settings: its leading number rounded
// half to even, within 16 bits.
qint16 sondalog_stored_interval(const QString& text);

// Writes value into the recorder's cells.
void set_sondalog_cells(qint16 value);
// Leaves every cell of the recorder's row, the valve column's included.
void release_sondalog_cells();
// The sample gate: for a full-size controller every cell holds 2, for the
// compact controller column 0 does; the cells taken go back to 0. False for
// any other controller, and while the data are not there.
bool take_sondalog_sample(int tipo_scheda);

class SondalogRecorder {
public:
    struct Tick {
        bool link_lost = false; // the recording is to stop
        bool counted = false;   // a sample was taken and counted
    };

    ~SondalogRecorder();

    // Starts a recording; with sdf the file's path is built from the clock.
    void start(bool sdf);
    // Stops it and closes the file.
    void stop();
    // One tick of Timer_sondalog with the interval text of the moment.
    Tick tick(const QString& interval_text);
    // The note the next row carries; a second one replaces the first.
    void add_note(const QString& note) { nota_pendente_ = note; }
    // Where a file error goes for the user; by default a message box at once.
    void set_message_sink(std::function<void(const QString&)> sink) { message_sink_ = std::move(sink); }
    // What the window says under the file's name: the file that went from
    // under the recording; empty from each start.
    const QString& notice() const { return notice_; }

    bool recording() const { return recording_; }
    bool sdf() const { return sdf_; }
    qint16 conta_tick() const { return conta_tick_; }
    qint32 num_campioni() const { return num_campioni_; }
    const QString& nome_file() const { return nome_file_; }
    const QString& nota_pendente() const { return nota_pendente_; }
    bool file_open() const { return file_.isOpen(); }

private:
    // Asks for the row's blocks.
    void ask(double interval);
    bool sample();
    // Opens path for appending and writes header first.
    bool open_with_header(const QString& path, const QString& header, const QString& step, bool quiet = false);
    bool create_file(const QString& header);
    // The file is still the one opened at its path: not removed, moved or
    // replaced; said once when it is not.
    bool file_in_place();
    // The recording goes on in a file of its own under a new name.
    bool new_file(const QString& header);
    bool salva_CSV(const RecorderData& data);
    // Tells the user of a file error once per cause until a write succeeds;
    // quiet, only the program log has it.
    void report(const QString& step, const QString& error, bool quiet = false);

    bool recording_ = false;
    bool sdf_ = true;
    qint16 conta_tick_ = 0;
    qint32 num_campioni_ = -1;
    QString nome_file_;
    QString nota_pendente_;
    QString header_; // the header of the open file
    QString notice_;
    bool gone_told_ = false; // a file went and no row has been written since
    bool valves_read_ = false; // the valve block was read during this recording
    // Ticks each block has held its read waiting for the row, -1 while it has none.
    std::array<int, kSondalogColumns.size()> read_age_{-1, -1, -1};
    QFile file_;
    QSet<QString> told_;
    std::function<void(const QString&)> message_sink_;
};
