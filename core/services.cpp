/*
 * Keeps the clock and the notifier in use behind two pointers, which start at the built-in
 * defaults and return to them when null is set. Installed objects are not owned here and must
 * outlive their use.
 */
#include "core/services.h"

#include <cstdio>

namespace {

class StderrNotifier final : public Notifier {
public:
    void message(const QString& text, const QString& title) override
    {
        std::fprintf(stderr, "%s%s%s\n", qPrintable(title), title.isEmpty() ? "" : ": ", qPrintable(text));
    }
    bool ask_yes_no(const QString& text, const QString& title) override
    {
        message(text, title);
        // Nobody can answer on standard error, so the question is printed and counts as No.
        return false;
    }
};

SystemClock system_clock;
StderrNotifier default_notifier;
Clock* current_clock = &system_clock;
Notifier* current_notifier = &default_notifier;

} // namespace

Clock& clock_service() { return *current_clock; }
void set_clock_service(Clock* c) { current_clock = c ? c : &system_clock; }

Notifier& notifier() { return *current_notifier; }
void set_notifier(Notifier* n) { current_notifier = n ? n : &default_notifier; }
