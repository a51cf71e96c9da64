#pragma once
// The controller simulator (tools/controller_sim) as a process for tests:
// started with a seed text and options, its "PORT n" and event lines read back.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ControllerSimProcess {
public:
    explicit ControllerSimProcess(QString program) : program_(std::move(program)) {}
    ~ControllerSimProcess();
    ControllerSimProcess(const ControllerSimProcess&) = delete;
    ControllerSimProcess& operator=(const ControllerSimProcess&) = delete;

    // Starts the simulator with the seed text and arguments; returns its port,
    // or 0 when it did not report one.
    quint16 start(const QString& seed, QStringList arguments = {});
    // Waits until a line starting with the prefix has been printed; false
    // after the deadline or once the simulator has ended without it.
    bool wait_line(const QString& prefix, int timeout_ms = 5000);
    QStringList lines();
    // Printed lines that start with the prefix.
    QStringList lines_starting(const QString& prefix);
    QString path(const QString& name) const { return dir_.filePath(name); }
    QProcess& process() { return process_; }

private:
    void read_lines();

    QString program_;
    QTemporaryDir dir_;
    QProcess process_;
    QStringList lines_;
};
