#pragma once
// The controller simulator (tools/controller_sim) as a process for tests:
// started with a seed text or a seed file and options, its "PORT n" and
// event lines read back.

#include "tests/support/helperprocess.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

class ControllerSimProcess {
public:
    explicit ControllerSimProcess(QString program = QStringLiteral(CONTROLLER_SIM)) : program_(std::move(program)) {}
    ~ControllerSimProcess();
    ControllerSimProcess(const ControllerSimProcess&) = delete;
    ControllerSimProcess& operator=(const ControllerSimProcess&) = delete;

    // Starts the simulator with the seed text and arguments; returns its port,
    // or 0 when it did not report one.
    quint16 start(const QString& seed, QStringList arguments = {});
    // The same with a seed file that already exists.
    quint16 start_file(const QString& seed_path, QStringList arguments = {});
    // Path of a seed file of tools/controller_sim/seeds.
    static QString seed_path(const QString& name);
    // The holding registers a seed file gives, read from its lines
    // "hr <start> = <values>" and "hr <start> * <n> = <value>": the
    // simulator's own map of what the controller has.
    static QMap<int, qint16> seed_holding_registers(const QString& seed_path);
    // Ends the simulator if it still runs.
    void stop();
    // Waits until a line starting with the prefix has been printed; false
    // after the deadline or once the simulator has ended without it.
    bool wait_line(const QString& prefix, int timeout_ms = kHelperReadyMs);
    // The same for a line that is exactly text.
    bool wait_exact_line(const QString& text, int timeout_ms = kHelperReadyMs);
    QStringList lines();
    // Printed lines that start with the prefix.
    QStringList lines_starting(const QString& prefix);
    // The printed "WRITE ..." lines.
    QStringList writes() { return lines_starting(QStringLiteral("WRITE ")); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QProcess& process() { return process_; }

private:
    void read_lines();
    bool wait_for(const std::function<bool(const QString&)>& wanted, int timeout_ms);

    QString program_;
    QTemporaryDir dir_;
    QProcess process_;
    QStringList lines_;
};

// Log-ins that keep the program waiting inside its log-in: a controller that
// answers slowly, and one that ignores the first log-in.
struct WaitingLogIn {
    const char* what;
    QStringList options;
};
const std::vector<WaitingLogIn>& waiting_log_ins();

// Late answers: the reply tick a test gives the link (Timer2's interval), so
// a request times out after 400 ms, and how late the chosen answers come:
// past that time-out, within a second time-out's length.
constexpr int kLateTestReplyTickMs = 100;
constexpr int kLateAnswerMs = 600;

// The controller's habit with transaction ids: it sends each request's id
// back, or it answers 0 whatever it was sent.
struct IdHabit {
    const char* name;
    bool zero_ids;
};
const std::vector<IdHabit>& id_habits();
inline void PrintTo(const IdHabit& habit, std::ostream* out) { *out << habit.name; }

// The simulator's options that make the first answer to a request starting
// at each address come kLateAnswerMs late, with the habit's ids, every
// request and answer logged.
QStringList late_answer_options(const QList<int>& addresses, const IdHabit& habit);
// The same for requests given as "A" (any request starting at A) or "A:N"
// (only those of N registers starting at A).
QStringList late_request_options(const QStringList& requests, const IdHabit& habit);
