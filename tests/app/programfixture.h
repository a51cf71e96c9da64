#pragma once
// The real program copied into a program folder of the test's own (so the
// settings file it writes stays there), started offscreen in the test's data
// folder, and its program log read back.

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

class ProgramFixture : public ServicesFixture {
protected:
    QString program_folder() const { return data_path("prog"); }

    QString install_program()
    {
        const QString folder = program_folder();
        QDir().mkpath(folder);
        const QString exe = folder + "/quarvel";
        QFile::copy(QStringLiteral(QUARVEL_PROGRAM), exe);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        return exe;
    }

    // The program runs in the data folder on the X server of that display.
    void on_display(QProcess& program, const QString& display)
    {
        program.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(env);
    }

    // Starts the installed program on the offscreen platform in the data folder.
    void start_program(QProcess& program, const QStringList& arguments)
    {
        program.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(install_program(), arguments);
    }

    // Every line of the program logs of the data folder, without the time.
    QStringList program_log() const
    {
        QStringList all;
        for (const QString& name : QDir(data_path("Log_program")).entryList({"*.txt"})) {
            QFile f(data_path("Log_program/" + name));
            if (f.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        }
        QStringList texts;
        for (const QString& line : all)
            texts.append(line.mid(line.indexOf(QLatin1String(": ")) + 2));
        return texts;
    }
};
