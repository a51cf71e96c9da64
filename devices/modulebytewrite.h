#pragma once
// One-byte writes of a module's two-byte holding registers over the RS485
// master. The byte goes out beside the other byte the module holds at that
// moment: the register is read first (function 3, one register, through the
// ring) and, when that answer comes, written (function 6) with the one byte
// replaced. The write is never built from an older read: a change made at the
// module, or by another master, since then is kept.
//
// Only the answer to the write's own read is used: the master numbers every
// request and tells which one an answer taken answered.
//
// The master takes an answer only while the module is in step (no late
// answer of an earlier request can still come), so the read's answer is its
// own. When the read fails (no answer within the ring's time-out, an exception or
// a short answer, the port closed, the ring emptied) or the window has turned
// to another module, nothing is written and the refusal is reported. One
// write reads at a time; later ones wait behind it in the order left.
//
// The owner hands over every answer it takes from the slave's store
// (take_answer) and calls advance() after each drain of that store, so an
// answer already filed is always seen before its read is judged failed.

#include "devices/modulepoll.h"

#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>

class ModuleByteWrites {
public:
    struct Hooks {
        // The register with the byte in place, to be written; the caption of
        // the field the byte was left in.
        std::function<void(int reg, qint16 word, const QString& caption)> write;
        // Nothing written to the register, for that reason (a whole sentence
        // naming the register).
        std::function<void(int reg, const QString& why)> refused;
    };

    ModuleByteWrites(std::function<int()> slave_id, Hooks hooks);

    // The byte (0 low, 1 high) of the register set to value, beside the other
    // byte the module holds when its turn comes; a refusal names the field
    // by its caption, where it has one.
    void queue(int reg, int byte, quint8 value, const QString& caption = {});
    // An answer taken from the slave's store; true when it was the awaited
    // read's, used here (the write went out or was refused).
    bool take_answer(const ModuleAnswer& answer);
    // Judges the read under way (its turn ended without its answer: refused)
    // and asks the next one.
    void advance();
    // Every write not yet sent refused for that reason (the window closed).
    void drop(const QString& why);
    bool waiting() const { return !writes_.empty(); }

    static QString not_read_word(int reg, const QString& caption = {});

private:
    struct Pending {
        int slave = 0;
        int reg = 0;
        int byte = 0;
        quint8 value = 0;
        QString caption;
        bool asked = false;
        quint64 ticket = 0; // the read's place among every request queued
    };
    // Sends the front write's read; false when it was refused instead.
    bool ask(Pending& p);
    bool turn_ended(const Pending& p) const;
    void refuse_front(const QString& why);

    std::function<int()> slave_id_;
    Hooks hooks_;
    std::deque<Pending> writes_;
};
