/*
 * Changes one byte of a register by reading the whole word, merging the byte and handing the
 * result to the write hook. Changes wait in one queue and only the front is worked on: advance()
 * puts its read in the ring, take_answer() completes it, and a front that cannot go on leaves
 * through the refused hook. Both functions then move on to the next change, so the queue empties
 * without further calls to queue().
 */
#include "devices/modulebytewrite.h"

#include "link/rtumaster.h"

namespace {

constexpr int kReadHolding = 3;
constexpr int kReadHoldingException = 0x80 | kReadHolding;

// The field first, so a narrow panel still shows which; the register where
// the field has no caption.
QString word_for(const QString& caption, int reg, const QString& why)
{
    if (caption.isEmpty())
        return QStringLiteral("Register %1 not written: %2").arg(reg).arg(why);
    return QStringLiteral("%1: %2 (register %3)").arg(caption, why).arg(reg);
}

} // namespace

ModuleByteWrites::ModuleByteWrites(std::function<int()> slave_id, Hooks hooks)
    : slave_id_(std::move(slave_id)), hooks_(std::move(hooks))
{
}

QString ModuleByteWrites::not_read_word(int reg, const QString& caption)
{
    return word_for(caption, reg, QStringLiteral("its other byte could not be read from the module"));
}

void ModuleByteWrites::queue(int reg, int byte, quint8 value, const QString& caption)
{
    // The slave id is fixed when the change is made, so advance() can tell that the window has
    // since turned to another module.
    writes_.push_back({slave_id_(), reg, byte == 1 ? 1 : 0, value, caption});
    advance();
}

bool ModuleByteWrites::ask(Pending& p)
{
    if (!RS485_port_open()) {
        refuse_front(word_for(p.caption, p.reg, QStringLiteral("the RS485 port is closed")));
        return false;
    }
    if (RS485_query_pendenti >= kRS485MaxPending) {
        refuse_front(word_for(p.caption, p.reg, QStringLiteral("the RS485 request queue is full")));
        return false;
    }
    // Marked before it is queued: queueing may run events that look at it.
    p.ticket = RS485_queries_taken + static_cast<quint64>(RS485_query_pendenti) + 1;
    p.asked = true;
    RS485_put_queue_query(static_cast<qint16>(p.slave), kReadHolding, static_cast<qint16>(p.reg), 1);
    return true;
}

// With 40 requests taken and 2 waiting, ask() gives ticket 43. The turn is over once a later
// request has been taken, or once 43 itself has been taken and the line is no longer busy.
bool ModuleByteWrites::turn_ended(const Pending& p) const
{
    return RS485_queries_taken > p.ticket || (RS485_queries_taken == p.ticket && !RS485_occupato);
}

void ModuleByteWrites::refuse_front(const QString& why)
{
    // Copied and removed before the hook runs, so a hook that queues another change does not find
    // this one still at the front.
    const Pending p = writes_.front();
    writes_.pop_front();
    if (hooks_.refused)
        hooks_.refused(p.reg, why);
}

void ModuleByteWrites::advance()
{
    while (!writes_.empty()) {
        Pending& p = writes_.front();
        if (p.slave != slave_id_()) {
            refuse_front(word_for(p.caption, p.reg, QStringLiteral("the window now shows another module")));
            continue;
        }
        if (!p.asked) {
            // After false the front is already removed and p no longer refers to anything, so the
            // loop starts again from the queue.
            if (ask(p))
                return;
            continue;
        }
        if (!turn_ended(p))
            return;
        // The turn is over and no answer of it was handed over.
        refuse_front(RS485_port_open() ? not_read_word(p.reg, p.caption)
                                       : word_for(p.caption, p.reg, QStringLiteral("the RS485 port is closed")));
    }
}

bool ModuleByteWrites::take_answer(const ModuleAnswer& answer)
{
    if (writes_.empty())
        return false;
    const Pending p = writes_.front();
    // Only the answer to this very read: one of the same slave and shape to
    // an earlier or later request says nothing of the byte held now.
    if (!p.asked || answer[0] != p.slave || RS485_taken_answer_request(p.slave) != p.ticket)
        return false;
    const int fc = answer[1];
    const bool one_register = fc == kReadHolding && answer_covers(answer, 2) && answer[2] == 2;
    // A byte count above 2 is neither usable nor bad: the answer is left to the caller and the
    // write goes on waiting.
    const bool bad = fc == kReadHoldingException || (fc == kReadHolding && answer[2] < 2);
    if (!one_register && !bad)
        return false;
    if (bad) {
        refuse_front(not_read_word(p.reg, p.caption));
        advance();
        return true;
    }
    writes_.pop_front();
    const int shift = p.byte == 1 ? 8 : 0;
    const quint16 held = static_cast<quint16>(answer_register(answer, 0));
    // With 0x1234 held and value 0xAB, byte 1 gives 0xAB34 and byte 0 gives 0x12AB.
    const quint16 word = static_cast<quint16>((held & ~(0xFF << shift)) | (p.value << shift));
    if (hooks_.write)
        hooks_.write(p.reg, static_cast<qint16>(word), p.caption);
    advance();
    return true;
}

void ModuleByteWrites::drop(const QString& why)
{
    while (!writes_.empty())
        refuse_front(word_for(writes_.front().caption, writes_.front().reg, why));
}
