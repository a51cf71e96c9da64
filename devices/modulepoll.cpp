#include "devices/modulepoll.h"

bool answer_covers(const ModuleAnswer& answer, int bytes)
{
    return bytes >= 0 && bytes <= kRS485AnswerCopyBytes - 5 && answer[2] >= bytes;
}

qint16 answer_register(const ModuleAnswer& answer, int k)
{
    const size_t at = static_cast<size_t>(3 + 2 * k);
    return static_cast<qint16>((answer[at] << 8) | answer[at + 1]);
}

quint32 answer_bits(const ModuleAnswer& answer, int bytes)
{
    quint32 bits = 0;
    for (int i = 0; i < bytes; ++i)
        bits |= static_cast<quint32>(answer[static_cast<size_t>(3 + i)]) << (8 * i);
    return bits;
}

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
    told_after_ = RS485_taken_answer_request(slave());
    if (lost_)
        lost_();
}

int ModulePoll::drain()
{
    int taken = 0;
    ModuleAnswer answer{};
    while (RS485_get_queue_response(slave(), answer) != 0) {
        ++taken;
        const auto it = decoders_.find(answer[1]);
        if (it != decoders_.end() && it->second)
            it->second(answer);
    }
    return taken;
}

bool ModulePoll::queue(const std::vector<ModuleRead>& reads)
{
    const int id = slave();
    if (reads.empty() || RS485_pending_reads(id) > 0)
        return false;
    if (!RS485_port_open()) {
        RS485_take_dropped(id);
        reading_lost();
        return false;
    }
    for (const ModuleRead& r : reads)
        RS485_put_queue_query(static_cast<qint16>(id), static_cast<qint16>(r.fc), static_cast<qint16>(r.start),
                              static_cast<qint16>(r.count));
    return true;
}

void ModulePoll::tick(const std::vector<ModuleRead>& reads)
{
    drain();
    queue(reads);
}
