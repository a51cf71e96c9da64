#pragma once
// Where the windows and the controller link meet: the request-flag table, in
// which every window asks for the data blocks it shows, and the write queue,
// from which the next TCP poll tick sends single writes. Also the one rule for
// carrying an IPv4 address in two registers.

#include "core/task.h"
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

// Request-flag table: one row per window (0 to 22 used, 23 never served), one
// column per data block (0 the row's cyclic refresh). 0 idle, 1 asked, 2 read.
constexpr int kRichiesteRows = 24;
constexpr int kRichiesteColumns = 28;
// Columns that set_richieste_riga and the poll results write (0 to 22).
constexpr int kRichiesteServedColumns = 23;
using RichiesteQuery = std::array<std::array<qint16, kRichiesteColumns>, kRichiesteRows>;
extern RichiesteQuery richieste_query;

// Writes value into columns 0 to 22 of one row; columns 23 to 27 keep theirs.
void set_richieste_riga(int row, qint16 value);

// The cells of one row that a write asks for again once it has gone out (a
// bit per column): whatever the cycle had read of those blocks before the
// write, they are read again after it, so a window shows what the controller
// holds. Row -1: the write asks for nothing.
struct AskAfterWrite {
    qint8 row = -1;
    quint32 columns = 0;
    bool empty() const { return row < 0 || columns == 0; }
};

// One queued write: function code (5 one coil, 6 one register), address, value.
struct comando_modbus {
    qint16 fc = 0;
    qint16 indirizzo = 0;
    qint16 valore = 0;
    // A one-byte write: 0 the register's low byte, 1 its high byte is valore
    // (0 to 255); when it is sent the register is read first and its other
    // byte written back as the controller holds it then. -1: a whole write.
    qint8 byte = -1;
    AskAfterWrite ask;
    // A one-byte write's field as the user sees it (its caption), for the
    // word that tells why nothing was written; empty: the register is named.
    QString campo;
};

// Write queue: a ring of 31 slots, at most 30 pending, so a pending command is
// never overwritten.
constexpr int kCodaSlots = 31;
constexpr int kCodaMaxPending = 30;
extern std::array<comando_modbus, kCodaSlots> coda_comandi;
extern qint16 coda_scrivi;   // next slot to write
extern qint16 coda_leggi;    // next slot to send
extern qint16 coda_pendenti; // queued and not yet sent

// Empties the write queue (its three counters).
void empty_write_queue();
// Queues one write; dropped without a word when 30 are pending. Once it has
// gone out, the cells of `ask` hold 1.
void accoda_comando(int fc, int indirizzo, int valore, AskAfterWrite ask = {});
// Queues a one-byte write of a register shared by two 8-bit fields (fc 6 once
// sent); dropped without a word when 30 are pending. campo names the field.
void accoda_byte(int indirizzo, int byte, int valore, AskAfterWrite ask = {}, const QString& campo = {});
// The writes still queued ask nothing more of those columns of the row (the
// window that asked has given its cells up).
void forget_asks_after_write(int row, quint32 columns);

// Asks made by writes that went out are numbered; a poll method notes the
// number before its readers run and, once its result is in the column,
// holds the asks of the writes that went out meanwhile or are still queued:
// its readers may have passed the written register before the write, so
// those cells stay 1, no window draws that read as the controller's and the
// block is read again at the column's next service.
quint64 asks_after_write_serial();
void hold_asks_after_write(int column, quint64 since);
// The number of the last write that went out asking for the column again,
// in any row (0: none yet); a block gathered over several passes reads again
// the parts it had read before that write.
quint64 last_write_asking(int column);
// Told why a one-byte write sent nothing: the register's read got no answer
// taken in step with the link, or the controller holds no data in it; the
// field named first ("<field>: <reason> (register N)"), or the register
// ("Register N not written: <reason>"). Set by whoever queues such writes.
extern std::function<void(const QString& why)> byte_write_refused;
// Sends every pending command in queue order, one MB_query each, unit 1; a
// one-byte write is a read of its register (fc 3) and then the write. A
// command queued while a send waits goes out in the same run.
Task<void> invia_coda_comandi();
// A run of invia_coda_comandi is under way (its sends wait for their replies).
bool write_queue_being_sent();

// a.b.c.d as its two register values: first c*256+d, second a*256+b, each a
// signed 16-bit value. The text must be exactly four decimal numbers 0 to 255
// (one to three digits each) joined by dots; anything else (an empty, extra
// or non-numeric part, a blank, a sign) gives false, with nothing written.
bool ip_to_registers(const QString& text, qint16& first, qint16& second);
