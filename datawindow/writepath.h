#pragma once
// The one road by which a data window writes to a controller: a register
// (function code 6) or a coil (function code 5, value 1) through the TCP write
// queue or the RS485 request ring. Nothing is queued while the window's link
// is down, so no write waits for whatever controller is connected next.
// Also the security-password question that guards some writes.

#include "link/richieste.h"

#include <QString>

class QWidget;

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

// The codes of a one-byte write of a register two 8-bit fields share: the
// value is the byte; the controller's other byte, read when the write is
// sent, goes beside it (TCP only).
constexpr int kWriteLowByte = 0x106;
constexpr int kWriteHighByte = 0x206;

// Names the field the next one-byte write comes from, by its caption: a write
// that finds no answer to compose its other byte from says so naming it.
// Its window calls it just before the write is queued; any queue_write
// takes the name.
void byte_write_from(const QWidget* field);

// Queues one write; false, with nothing queued, while the link is down.
// A write queued ends what an earlier refusal of its field told
// (refusal_written). On TCP the cells of `ask` are asked for once the write
// has gone out.
bool queue_write(const WriteTarget& target, int fc, int reg, int value, AskAfterWrite ask = {});
// How many writes queue_write has queued so far, from any window.
quint64 writes_queued();

// The status-bar panel that tells why an entry or a drop was refused.
constexpr int kDropStatusPanel = 8;

// Says on the panel why a value was not written, in any window. It stays
// until its field (the register, and the module, its text names) is written
// or refused again, or the window of its field goes; a write of another
// field leaves it, so two refusals both show, one a line. The field is the
// one given, else the one being left (RefusalField), else the one written
// last to the register named. A reason told by register alone ("Register N
// not written: ..." of a write the link or a module sends later) names the
// field written last to that register by its caption (name_register_field).
void say_refusal(const QString& why, const QWidget* field = nullptr);
// While it lives, the refusals said are of this field's window: a data
// window holds one while its field is left.
class RefusalField {
public:
    explicit RefusalField(const QWidget* field);
    ~RefusalField();
    RefusalField(const RefusalField&) = delete;
    RefusalField& operator=(const RefusalField&) = delete;

private:
    const QWidget* before_;
};
// The field a write to the register stands for, named in a refusal told of
// that register later: the writes of one byte of a register, which the link
// or the module window sends after a read of the other byte.
void name_register_field(const QWidget* field, int reg);
// A reason told by register alone, with the field's caption where one is
// named for that register: "<caption>: <reason> (register N)".
QString with_field_caption(const QString& why);
// A request with the function code went out to the register (of a module's,
// slave above 0); a write (a code from 5 up) ends the refusals of that field
// (a coil's for the codes 5 and 15), and those naming no register.
void refusal_written(int reg, int slave = -1, int fc = 6);

// The field as the user sees it: the caption on its row to its left, else
// the one right above it, without its colon; empty when it has none.
QString field_caption(const QWidget* field);
// Why a field's value went nowhere, the field named first, then what was
// refused, then the register, so that a narrow panel still shows the field
// and the reason: "<caption>: <reason> (register N)"; for a field without a
// caption "Register N not written: <reason>".
QString refusal_word(const QWidget* field, int reg, const QString& reason);
// A refusal's word with the field's caption before it, where it has one.
QString field_named(const QWidget* field, const QString& why);
// Why a box's text went nowhere: it is no value its register can hold
// (kept short: the panel may have room for little more than the caption).
QString not_a_value_word(const QWidget* field, int reg, const QString& text);
// Why a decimal point typed into a box of whole numbers went nowhere.
QString whole_numbers_word(const QWidget* field, int reg, QChar point);
// Why a value went nowhere: it lies outside what the register takes.
QString outside_range_word(const QWidget* field, int reg, const QString& text, int low, int high);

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
