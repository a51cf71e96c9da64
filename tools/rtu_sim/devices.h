#pragma once
// The simulated devices of one RS485 line: their identities, register and bit
// tables and test knobs, loaded from a seed file, and the answer each gives
// to a request frame.
//
// Seed file, one statement per line, "#" starts a comment:
//   device ID type=T [fw=MAJ.MIN] [rev=MAJ.MIN] [dip=N]
//          [maker=N] [boiler=N] [recipes=N] [options=N]
//          [silent] [late=MS|late=MIN-MAX] [idlate=MS] [badcrc] [bytewise]
//          [ml] [lambda] [short] [refuse=FC:START]
//       type is the device type code the identification reports (4 the
//       compact controller, which answers 15 data bytes; every other type
//       answers 6). maker, boiler, recipes and options (the option bits) are
//       the compact controller's. Knobs: silent never answers, late=MS
//       answers after MS milliseconds (late=MIN-MAX: each answer after its
//       own delay from MIN to MAX, the same sequence on every run), idlate=MS
//       sends its identification answers MS milliseconds late and every other
//       answer as its late says, badcrc spoils the CRC of every answer,
//       bytewise sends answers one byte at a time. refuse=FC:START answers
//       every read of function code FC (1 to 4) starting at START with
//       exception 02. ml lays out the compact
//       controller's registers as its option bits say: holding registers
//       carry the parameter record, field k holding 1000 + k (a register the
//       options reserve but leave unused holds 9999); input registers carry
//       the live values, value k (IR0 ... IR12, flue gas, boiler, tank,
//       state, chamber pressure, IR18, O2, lambda, IR21) holding 500 + k.
//       lambda (types 3, 7 and 5: Lambda-M1, M3, M4) fills the model's
//       holding registers with 100 + k and input registers with 1000 + k,
//       and sets coils 0 and 2 and inputs 0 and 1. short answers every read
//       with its last data byte left out (the byte count says so). io
//       (types 1, 6 and 13: IO-M1, IO-M3, environment sensor) lays out the
//       module's tables (iomodules.cpp) and logs its writes. zenta
//       (types 2, 8 and 11) is a climate module, see zenta.h. Every
//       request taken, writes included, is logged on stdout (main.cpp).
//   hr ID START V1 V2 ...     holding registers (function codes 3 and 6)
//   ir ID START V1 V2 ...     input registers (function code 4)
//   coil ID START B1 B2 ...   coils, 0 or 1 (function codes 1 and 5)
//   di ID START B1 B2 ...     discrete inputs (function code 2)
//   alarms ID VALUE           the 32 alarm flags function code 8 reads
//   late ID MS [N]            the device's next N answers (1 when not given)
//                             come MS milliseconds late, after which it
//                             answers as its device line says; a device
//                             answers in order, so an answer never goes out
//                             before the late answer of an earlier request
//   mute ID MS                the device hears nothing for MS milliseconds
//                             from now (a module busy, a loose wire): no
//                             request is answered or taken meanwhile; its
//                             tables can still be set. A "late" given with
//                             it is kept for the first answers after it
//   ignore ID [FC ...]        from now the device sends nothing at all for
//                             requests with these function codes, as a
//                             module that ignores a function it lacks
//                             (instead of refusing it); with none given it
//                             answers every function again
// Numbers are decimal or 0x hexadecimal; register values may be negative.
// Tables of ids that have no device line are refused.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

struct SimDevice {
    int type = 1;
    int fw_major = 1;
    int fw_minor = 0;
    int rev_major = 1;
    int rev_minor = 0;
    int dip = 0;
    int maker = 0;
    int boiler = 0;
    int recipes = 0;
    int options = 0;
    bool silent = false;
    QDeadlineTimer muted_until; // expired: not muted
    QList<int> ignored_fcs;     // function codes it sends nothing for
    int late_ms = 0;
    int late_max_ms = 0;     // above late_ms: each answer's delay lies between the two
    int late_step = 0;       // answers given a delay from the range so far
    int id_late_ms = -1;     // the identification's own delay, when set
    int late_next_ms = 0;    // the next late_next answers come this late
    int late_next = 0;
    bool bad_crc = false;
    int refuse_fc = 0;       // reads of this function code at refuse_start get exception 02
    int refuse_start = -1;
    bool bytewise = false;
    bool ml_layout = false;
    bool short_answers = false;
    bool lambda_layout = false;
    bool io_layout = false;
    bool zenta_layout = false;
    QMap<int, uint16_t> holding;
    QMap<int, uint16_t> input;
    QMap<int, bool> coils;
    QMap<int, bool> discrete;
    uint32_t alarms = 0;
};

using SimLine = QMap<int, SimDevice>; // by slave id

std::optional<SimLine> parse_seed(const QString& text, QString* error);
// One seed statement applied to a running line, as a panel at the device
// would change it: a device line replaces that device, a table line sets
// its values. The problem, or empty when applied.
QString apply_statement(SimLine& line, const QString& statement);

uint16_t sim_crc16(const QByteArray& bytes);
QByteArray with_crc(QByteArray frame);

// The request length for a function code the simulator frames by size, 0
// for others.
int request_length(int function_code);

// The answer of the line's device to one checked request frame (CRC
// included); empty when no device answers (unknown id, silent).
QByteArray answer_to(SimLine& line, const QByteArray& request);
