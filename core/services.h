#pragma once
// Small service interfaces through which the shared code reaches the outside
// world: the clock and the user's message boxes. The program installs the real
// ones at start-up; tests install their own and put the defaults back.

#include <QDateTime>
#include <QString>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime local_now() const = 0;
    virtual QDateTime utc_now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime local_now() const override { return QDateTime::currentDateTime(); }
    QDateTime utc_now() const override { return QDateTime::currentDateTimeUtc(); }
};

// Message boxes. The core library has no widgets: the default notifier only
// writes to standard error; the main window installs one that shows a box.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void message(const QString& text, const QString& title = QString()) = 0;
    // A message that reports a failure (the box shows the error icon).
    virtual void error_message(const QString& text, const QString& title = QString()) { message(text, title); }
    // A Yes/No question; true for Yes.
    virtual bool ask_yes_no(const QString& text, const QString& title = QString()) = 0;
};

Clock& clock_service();
void set_clock_service(Clock* clock); // nullptr restores the system clock

Notifier& notifier();
void set_notifier(Notifier* n); // nullptr restores the default
