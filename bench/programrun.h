#pragma once
// The program as a person starts it, for the benchmarks: a copy of its
// executable in a folder of its own (the settings file goes next to it), a
// data folder as its current directory, and the maker's web server pointed
// at a loopback port where nothing listens, so no traffic leaves the machine.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ProgramRun {
public:
    ProgramRun();
    bool valid() const { return dir_.isValid() && !program_.isEmpty(); }
    // The copied executable and a data folder (made on demand).
    QString program() const { return program_; }
    QString data_folder(const QString& name) const;
    // The arguments every start gets, then extra.
    static QStringList arguments(const QStringList& extra = {});
    // Starts exe in folder with the environment the benchmarks use (the
    // offscreen platform when there is no display).
    static void start(QProcess& process, const QString& exe, const QStringList& arguments, const QString& folder);
    // Asks a started program to end as its close box does, and waits.
    static void stop(QProcess& process);

private:
    QTemporaryDir dir_;
    QString program_;
};
