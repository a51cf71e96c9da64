/*
 * Writes a procedure's invalid-argument failure, with its step, to the program log.
 */
#include "core/steperror.h"

#include "core/programlog.h"

void log_invalid_argument(const QString& procedure, int step)
{
    write_log_program(
        QStringLiteral("%1() ERROR passo %2 5 Invalid procedure call or argument").arg(procedure).arg(step));
}
