#pragma once
// The writes waiting in the link's command queue, oldest first, as the window
// tests compare them: function code, register and value.

#include "link/richieste.h"

#include <ostream>
#include <vector>

struct QueuedWrite {
    int fc;
    int reg;
    int value;
    bool operator==(const QueuedWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const QueuedWrite& q)
{
    return os << "{" << q.fc << ", " << q.reg << ", " << q.value << "}";
}

inline std::vector<QueuedWrite> queued_writes()
{
    std::vector<QueuedWrite> out;
    for (int i = 0; i < coda_pendenti; ++i) {
        const comando_modbus& c = coda_comandi[static_cast<size_t>((coda_leggi + i) % kCodaSlots)];
        out.push_back({c.fc, c.indirizzo, c.valore});
    }
    return out;
}
