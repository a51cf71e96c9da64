#pragma once
// The poll cycle every RS485 module window runs on its display tick: take
// every answer the master stored for the window's slave and hand it to the
// decoder of its function code, then queue the model's read requests. The
// slave id is read on every use, so reopening the window for another slave
// redirects it at once.
//
// A tick queues its reads only while none of the window's earlier reads to
// that slave still waits in the master's ring: a module that does not answer
// then holds one tick's requests at most, instead of filling the ring and
// crowding out every other client's writes.
//
// Requests the master dropped before the slave answered them (the port went
// away or was closed), and reads that find the port closed, mean the window
// is not reading: it is told, once for whatever it showed, and the answers
// the slave sent before are dropped with them, so nothing read before the
// loss shows as current.
//
// A block a window reads only when it needs it (the climate module's holding
// registers, the environment sensor's) is asked: it then goes with the
// window's reads on every tick until an answer of it, to a read queued since
// the ask, has been taken. Whatever turns of it the line loses (a time-out,
// a marker's turn, the ring full or emptied, the port gone and back), it is
// asked again, so a window never stays without a block it needs.

#include "link/rtumaster.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <vector>

// One stored answer: byte 0 slave id, 1 function code, 2 byte count, data
// from byte 3, then the CRC and whatever the store's slot held before.
using ModuleAnswer = std::array<quint8, kRS485AnswerCopyBytes>;

// One read request: function code, start and count.
struct ModuleRead {
    int fc = 0;
    int start = 0;
    int count = 0;
    bool operator==(const ModuleRead&) const = default;
};

// Whether a read answer's byte count covers `bytes` data bytes, so every
// value a decoder takes lies inside the frame and not in an older one left
// behind it in the slot.
bool answer_covers(const ModuleAnswer& answer, int bytes);

// Register k of a read answer (bytes 3 + 2k high, 4 + 2k low), signed.
qint16 answer_register(const ModuleAnswer& answer, int k);
// Bits of a read answer: `bytes` bytes from byte 3, the first least significant.
quint32 answer_bits(const ModuleAnswer& answer, int bytes);

class ModulePoll {
public:
    using Decoder = std::function<void(const ModuleAnswer&)>;

    explicit ModulePoll(std::function<int()> slave_id);

    // The decoder of a function code; answers of other codes are dropped.
    void set_decoder(int fc, Decoder decoder);
    // What the window does when it is not reading any more: shows that it
    // has no value of the module.
    void set_lost(std::function<void()> lost);

    // Tells the window when requests of the slave were dropped unanswered.
    void notice_lost();

    // Asks for a block read only on demand; asked again before its answer,
    // it waits for an answer to a read queued after the new ask. A block of
    // the same function code and start as one asked before takes its place
    // (another model's count).
    void ask(const ModuleRead& block);
    // Whether the block of this function code and start waits for its answer.
    bool asked(int fc, int start = 0) const;
    // Queues the asked blocks now, behind whatever waits in the ring (a
    // write's read-back); true when the port took them.
    bool queue_asked();
    // An answer just taken from the slave's store: the asked block it
    // answers is answered. drain() calls it; a window that takes the
    // answers itself calls it for each.
    void taken(const ModuleAnswer& answer);

    // Takes every stored answer of the slave and decodes each in turn; the
    // number taken.
    int drain();
    // Queues the reads, and behind them the asked blocks, unless reads to
    // the slave still wait; true when queued. While the port is closed
    // nothing is queued and the window is told it is not reading.
    bool queue(const std::vector<ModuleRead>& reads);
    // One tick: drain, then queue.
    void tick(const std::vector<ModuleRead>& reads);

    int slave() const { return slave_id_(); }
    // The blocks the window reads: those of its last reads queued, then
    // those it asked.
    std::vector<ModuleRead> blocks() const;
    // The module lets its requests go unanswered (late past the line's
    // time-out, or silent): two of them in a row ended without an answer.
    bool not_answering() const { return RS485_unanswered(slave()) >= kNotAnsweringAfter; }
    static constexpr int kNotAnsweringAfter = 2;

private:
    // A block read on demand: asked until an answer to a read of it queued
    // since the ask (from request number ticket on) has been taken.
    struct AskedBlock {
        ModuleRead read;
        bool asked = false;
        quint64 ticket = 0; // 0: no read queued since the ask
    };
    // Drops the slave's stored answers and tells the window, unless it has
    // taken no answer since it was last told.
    void reading_lost();
    void put_asked();

    std::function<int()> slave_id_;
    std::map<int, Decoder> decoders_;
    std::function<void()> lost_;
    std::vector<AskedBlock> blocks_;
    std::vector<ModuleRead> reads_; // the reads last queued
    // The request whose answer the window had taken last when it was told.
    quint64 told_after_ = 0;
};
