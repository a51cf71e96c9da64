/*
 * Runs a window's read cycle against the master's ring and its store of answers. tick() drains the
 * store, passing each answer first to taken(), which settles asked blocks, and then to the decoder
 * of its function code; queue() then puts the next reads in the ring with the open asked blocks
 * behind them. Request numbers join the two halves: they show which answers are recent enough for
 * an asked block, and whether anything was taken since the last loss was told.
 */
#include "devices/modulepoll.h"

#include <algorithm>

bool answer_covers(const ModuleAnswer& answer, int bytes)
{
    // The five bytes that are not data are the slave id, function code, byte count and the two of
    // the CRC.
    return bytes >= 0 && bytes <= kRS485AnswerCopyBytes - 5 && answer[2] >= bytes;
}

qint16 answer_register(const ModuleAnswer& answer, int k)
{
    // Register 2 starts at byte 7. Nothing is checked here, so the caller has to make sure with
    // answer_covers() first.
    const size_t at = static_cast<size_t>(3 + 2 * k);
    return static_cast<qint16>((answer[at] << 8) | answer[at + 1]);
}

quint32 answer_bits(const ModuleAnswer& answer, int bytes)
{
    // At most 4 bytes fit, as a fifth would shift by 32. Bytes 0x05 and 0x01 give 0x0105.
    quint32 bits = 0;
    for (int i = 0; i < bytes; ++i)
        bits |= static_cast<quint32>(answer[static_cast<size_t>(3 + i)]) << (8 * i);
    return bits;
}

namespace {

// The data bytes a read answers with.
int read_bytes(const ModuleRead& r)
{
    // Functions 1 and 2 pack eight states into a byte, rounded up: 10 states take 2 bytes, while
    // 10 registers take 20.
    return r.fc == 1 || r.fc == 2 ? (r.count + 7) / 8 : 2 * r.count;
}

// Queues one read; its number among every request queued, or 0 when the
// ring had no room for it.
quint64 put(int slave, const ModuleRead& r)
{
    const quint64 number = RS485_queries_taken + static_cast<quint64>(RS485_query_pendenti) + 1;
    RS485_put_queue_query(static_cast<qint16>(slave), static_cast<qint16>(r.fc), static_cast<qint16>(r.start),
                          static_cast<qint16>(r.count));
    return RS485_queries_taken + static_cast<quint64>(RS485_query_pendenti) >= number ? number : 0;
}

} // namespace

ModulePoll::ModulePoll(std::function<int()> slave_id) : slave_id_(std::move(slave_id))
{
    // A new window shows nothing yet: what was dropped before it is not its.
    RS485_take_dropped(slave());
    told_after_ = RS485_taken_answer_request(slave());
}

void ModulePoll::set_decoder(int fc, Decoder decoder)
{
    decoders_[fc] = std::move(decoder);
}

void ModulePoll::set_lost(std::function<void()> lost)
{
    lost_ = std::move(lost);
}

void ModulePoll::notice_lost()
{
    if (RS485_take_dropped(slave()) > 0)
        reading_lost();
}

void ModulePoll::reading_lost()
{
    if (RS485_taken_answer_request(slave()) == told_after_)
        return; // nothing taken since: the window shows no reading already
    ModuleAnswer stale{};
    while (RS485_get_queue_response(slave(), stale) != 0) {
    }
    // Read again after the loop, since emptying the store can itself move the number of the last
    // answer taken.
    told_after_ = RS485_taken_answer_request(slave());
    if (lost_)
        lost_();
}

void ModulePoll::ask(const ModuleRead& block)
{
    const auto same = [&block](const AskedBlock& b) {
        return b.read.fc == block.fc && b.read.start == block.start;
    };
    const auto it = std::find_if(blocks_.begin(), blocks_.end(), same);
    // Ticket 0 makes answers to reads queued before this ask no longer count.
    if (it != blocks_.end())
        *it = {block, true, 0};
    else
        blocks_.push_back({block, true, 0});
}

bool ModulePoll::asked(int fc, int start) const
{
    return std::any_of(blocks_.cbegin(), blocks_.cend(), [&](const AskedBlock& b) {
        return b.asked && b.read.fc == fc && b.read.start == start;
    });
}

void ModulePoll::put_asked()
{
    for (AskedBlock& b : blocks_) {
        if (!b.asked)
            continue;
        const quint64 number = put(slave(), b.read);
        // The first number is kept when the block is queued again, so an answer to any of its
        // reads since the ask can settle it. If the ring was full it stays 0 and the next round
        // tries again.
        if (b.ticket == 0)
            b.ticket = number;
    }
}

bool ModulePoll::queue_asked()
{
    if (!RS485_port_open())
        return false;
    put_asked();
    return true;
}

void ModulePoll::taken(const ModuleAnswer& answer)
{
    const quint64 request = RS485_taken_answer_request(slave());
    for (AskedBlock& b : blocks_)
        if (b.asked && b.ticket != 0 && request >= b.ticket && answer[1] == b.read.fc &&
            answer_covers(answer, read_bytes(b.read)))
            b.asked = false;
}

int ModulePoll::drain()
{
    int taken_now = 0;
    ModuleAnswer answer{};
    while (RS485_get_queue_response(slave(), answer) != 0) {
        ++taken_now;
        // Settled before decoding, so a decoder that asks for the block again is not answered by
        // the answer it is just handling.
        taken(answer);
        const auto it = decoders_.find(answer[1]);
        if (it != decoders_.end() && it->second)
            it->second(answer);
    }
    return taken_now;
}

bool ModulePoll::queue(const std::vector<ModuleRead>& reads)
{
    const int id = slave();
    // Remembered before the checks below, so blocks() knows the reads even while the port is
    // closed or earlier ones wait.
    if (!reads.empty())
        reads_ = reads;
    if (reads.empty() || RS485_pending_reads(id) > 0)
        return false;
    if (!RS485_port_open()) {
        RS485_take_dropped(id);
        reading_lost();
        return false;
    }
    for (const ModuleRead& r : reads)
        put(id, r);
    put_asked();
    return true;
}

std::vector<ModuleRead> ModulePoll::blocks() const
{
    std::vector<ModuleRead> out = reads_;
    for (const AskedBlock& b : blocks_)
        if (std::find(out.cbegin(), out.cend(), b.read) == out.cend())
            out.push_back(b.read);
    return out;
}

void ModulePoll::tick(const std::vector<ModuleRead>& reads)
{
    drain();
    queue(reads);
}
