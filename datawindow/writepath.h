#pragma once
// The one road by which a data window writes to a controller: a register
// (function code 6) or a coil (function code 5, value 1) through the TCP write
// queue or the RS485 request ring. Nothing is queued while the window's link
// is down, so no write waits for whatever controller is connected next.
// Also the security-password question that guards some writes.

#include <QString>

#include <functional>
#include <optional>

struct WriteTarget {
    enum class Link {
        Tcp,   // the write queue, sent by the next TCP poll tick
        Rs485, // the RS485 request ring, to one slave
    };
    Link link = Link::Tcp;
    int slave = 1; // RS485 slave id
};

// What a write marked as guarded needs before it is queued.
enum class WriteGate {
    None,             // nothing
    Permission,       // the write permission abilita_RW
    SecurityPassword, // the configuration password, asked every time
};

// The link the target writes through is up (TCP logged in, or the RS485
// link to the compact controller).
bool write_link_up(const WriteTarget& target);

// Queues one write; false, with nothing queued, while the link is down.
bool queue_write(const WriteTarget& target, int fc, int reg, int value);

// The "Security Password:" question. ask returns the typed answer, or nothing
// when cancelled; accepts says whether an upper-cased answer is the
// configuration password (an empty configuration password accepts nothing).
// The main window fills both; empty hooks refuse.
struct SecurityPasswordHooks {
    std::function<std::optional<QString>(const QString& prompt)> ask;
    std::function<bool(const QString& upper_cased)> accepts;
};
extern SecurityPasswordHooks security_password_hooks;

inline const QString kSecurityPasswordPrompt = QStringLiteral("Security Password:");

// Asks the question; true only for the right answer. Says nothing either way.
bool security_password_given();

// Whether a write with the guard flag passes the gate.
bool write_gate_passes(WriteGate gate, bool guarded);
