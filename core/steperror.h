#pragma once
// The log line of a procedure that keeps a step counter, for a value it
// cannot take: its name, "() ERROR passo ", the step, the error number 5 and
// the error's text.

#include <QString>

void log_invalid_argument(const QString& procedure, int step);
