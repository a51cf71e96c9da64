#include "datawindow/securitygate.h"

#include "datawindow/writepath.h"

namespace {

bool asking = false;

} // namespace

bool security_answer_accepted(const QString& typed, const QString& configured)
{
    return !configured.isEmpty() && typed.toUpper() == configured;
}

bool security_gate_passes()
{
    if (asking)
        return false;
    asking = true;
    const bool passed = security_password_given();
    asking = false;
    return passed;
}

bool security_gate_asking()
{
    return asking;
}
