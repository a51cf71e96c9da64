#pragma once
// The security-password gate of the windows whose writes change how the
// controller is wired or reaches its servers. Every guarded write asks
// "Security Password:" through the input-box hook (the main window answers
// with a masked box); the upper-cased answer must equal the configuration
// password, and an empty configuration password opens nothing. The display
// timers keep ticking while the box is open, so a second guarded write that
// arrives then is refused instead of stacking a second box.

#include <QString>

// Whether an answer opens the gate: the configuration password is set and
// equals the answer converted to upper case.
bool security_answer_accepted(const QString& typed, const QString& configured);

// Asks the question through security_password_hooks (writepath.h); true only
// for the right answer. False without asking while a question is open.
bool security_gate_passes();

// A question of the gate is open.
bool security_gate_asking();
