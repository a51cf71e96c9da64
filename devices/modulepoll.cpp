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

ModulePoll::ModulePoll(std::function<int()> slave_id) : slave_id_(std::move(slave_id)) {}

void ModulePoll::set_decoder(int fc, Decoder decoder)
{
    decoders_[fc] = std::move(decoder);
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
