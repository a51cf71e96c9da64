#pragma once
// The writes waiting in the link's command queue, oldest first, as the window
// tests compare them: function code, register and value, and for a one-byte
// write of a shared register which byte the value is (0 low, 1 high).

#include "link/richieste.h"

#include <ostream>
#include <vector>

struct QueuedWrite {
    int fc;
    int reg;
    int value;
    int byte = -1;
    bool operator==(const QueuedWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const QueuedWrite& q)
{
    os << "{" << q.fc << ", " << q.reg << ", " << q.value;
    if (q.byte >= 0)
        os << (q.byte == 1 ? ", high byte" : ", low byte");
    return os << "}";
}

inline std::vector<QueuedWrite> queued_writes()
{
    std::vector<QueuedWrite> out;
    for (int i = 0; i < coda_pendenti; ++i) {
        const comando_modbus& c = coda_comandi[static_cast<size_t>((coda_leggi + i) % kCodaSlots)];
        out.push_back({c.fc, c.indirizzo, c.valore, c.byte});
    }
    return out;
}
