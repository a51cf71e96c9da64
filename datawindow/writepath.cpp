#include "datawindow/writepath.h"

#include "datawindow/securitygate.h"

#include "link/permissions.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"

SecurityPasswordHooks security_password_hooks;

bool write_link_up(const WriteTarget& target)
{
    return target.link == WriteTarget::Link::Tcp ? connesso_TCP : connesso_RS485;
}

bool queue_write(const WriteTarget& target, int fc, int reg, int value)
{
    if (!write_link_up(target))
        return false;
    if (target.link == WriteTarget::Link::Tcp)
        accoda_comando(fc, reg, value);
    else
        RS485_put_queue_query(static_cast<qint16>(target.slave), static_cast<qint16>(fc), static_cast<qint16>(reg),
                              static_cast<qint16>(value));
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
