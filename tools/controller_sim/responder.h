#pragma once
// Answers one request PDU (unit id, function code, data) from the simulated
// controller's model. No I/O: the server frames, delays and sends the answer.

#include "seed.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

struct ResponderOptions {
    bool strict = false;        // exception 02 for any address the seed did not give
    bool bad_count = false;     // byte count one more than the data that follows
    int silent_logins = 0;      // the first k log-ins get no answer
    bool mute_after_login = false; // once a log-in is answered, nothing else is (requests are still recorded)
    bool log_reads = false;     // a "READ fc=.. addr=.. count=.." line for every read request
    QSet<int> refused_registers; // single-register writes (6) to these get exception 04
    QSet<int> refused_coils;     // single-coil writes (5) to these get exception 04
    // Reads (1, 2, 3, 4) starting at these addresses get exception 02, as
    // from a controller that does not have the block asked for.
    QSet<int> refused_reads;
    // Registers that read their value and one more in turn, read after read.
    QSet<int> flicker_registers;
    // Registers that read the wall clock in half-seconds (its milliseconds
    // since the epoch over 500, modulo kClockRegisterModulo): a value that
    // moves every 0.5 s, so a reader on the same machine can tell when a
    // read was answered.
    QSet<int> clock_registers;
    // Registers that read how many times they were read before (0 first).
    QSet<int> count_registers;
};

constexpr int kClockRegisterModulo = 10000;

struct Answer {
    QByteArray pdu;             // unit id onwards; empty: no answer at all
    QStringList events;         // "READ ...", "WRITE ..." and "LOGIN ..." lines for the record
};

class Responder {
public:
    Responder(SimModel model, ResponderOptions options);

    Answer answer(const QByteArray& pdu);

    const SimModel& model() const { return model_; }

private:
    Answer serve(const QByteArray& pdu);
    Answer login(const QByteArray& pdu);
    QByteArray read_registers(const QByteArray& pdu, const QMap<int, uint16_t>& table) const;
    QByteArray read_bits(const QByteArray& pdu, const QMap<int, bool>& table) const;
    QByteArray read_meter(const QByteArray& pdu) const;
    std::optional<std::pair<QByteArray, QString>> refused_read(const QByteArray& pdu) const;
    Answer write_coil(const QByteArray& pdu);
    Answer write_register(const QByteArray& pdu);
    QByteArray with_count(const QByteArray& head, const QByteArray& data) const;

    SimModel model_;
    ResponderOptions options_;
    int logins_ = 0;
    // Reads of each flickering register so far.
    mutable QHash<int, quint64> flicker_reads_;
    // Reads of each counting register so far.
    mutable QHash<int, quint64> counted_reads_;
    bool logged_in_ = false;
};
