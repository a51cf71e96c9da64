#include "datawindow/writepath.h"

#include "datawindow/securitygate.h"

#include "link/permissions.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"

#include "link/linkports.h"

SecurityPasswordHooks security_password_hooks;

namespace {

// The panel shows a refusal, which the next write that goes out ends.
bool refusal_on_panel = false;

} // namespace

void say_refusal(const QString& why)
{
    set_status_panel(kDropStatusPanel, why);
    refusal_on_panel = true;
}

QString not_a_value_word(const QString& reg, const QString& text)
{
    return QStringLiteral("Register %1 not written: \"%2\" is not a value the register can hold")
        .arg(reg, text.trimmed());
}

QString outside_range_word(int reg, const QString& text, int low, int high)
{
    return QStringLiteral("Register %1 not written: \"%2\" is outside %3 to %4")
        .arg(reg)
        .arg(text.trimmed())
        .arg(low)
        .arg(high);
}

void refusal_overtaken()
{
    if (!refusal_on_panel)
        return;
    set_status_panel(kDropStatusPanel, QString());
    refusal_on_panel = false;
}

bool write_link_up(const WriteTarget& target)
{
    return target.link == WriteTarget::Link::Tcp ? connesso_TCP : connesso_RS485;
}

bool queue_write(const WriteTarget& target, int fc, int reg, int value)
{
    if (!write_link_up(target))
        return false;
    const bool one_byte = fc == kWriteLowByte || fc == kWriteHighByte;
    if (one_byte && target.link != WriteTarget::Link::Tcp)
        return false;
    if (one_byte) {
        // A failed read of the other byte is told as a refusal is.
        byte_write_refused = [](const QString& why) { say_refusal(why); };
        accoda_byte(reg, fc == kWriteHighByte ? 1 : 0, value);
    } else if (target.link == WriteTarget::Link::Tcp)
        accoda_comando(fc, reg, value);
    else
        RS485_put_queue_query(static_cast<qint16>(target.slave), static_cast<qint16>(fc), static_cast<qint16>(reg),
                              static_cast<qint16>(value));
    refusal_overtaken();
    return true;
}

bool security_password_given()
{
    if (!security_password_hooks.ask || !security_password_hooks.accepts)
        return false;
    const std::optional<QString> typed = security_password_hooks.ask(kSecurityPasswordPrompt);
    return typed && security_password_hooks.accepts(typed->toUpper());
}

bool write_gate_passes(WriteGate gate, bool guarded)
{
    if (!guarded)
        return true;
    switch (gate) {
    case WriteGate::None:
        return true;
    case WriteGate::Permission:
        return abilita_RW;
    case WriteGate::SecurityPassword:
        return security_gate_passes();
    }
    return false;
}
