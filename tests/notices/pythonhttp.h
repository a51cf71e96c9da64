#pragma once
// python3's http.server on an ephemeral loopback port, serving a folder of
// the test's own; stopped when the object goes. A script that takes the same
// arguments (and may take more) can stand in for the module.

#include "core/wait.h"
#include "tests/support/helperprocess.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>

class PythonHttp {
public:
    explicit PythonHttp(const QString& folder, const QStringList& server = {"-m", "http.server"},
                        const QStringList& more = {})
    {
        process_.setProgram(QStringLiteral(QUARVEL_PYTHON3));
        process_.setArguments(QStringList{"-u"} + server + QStringList{"0", "--bind", "127.0.0.1", "--directory", folder} +
                              more);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        own_helper(process_);
        process_.start();
        // It names its port on its first line.
        static const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        wait_until(
            [&] {
                output_ += QString::fromLatin1(process_.readAllStandardOutput());
                const QRegularExpressionMatch m = serving.match(output_);
                if (m.hasMatch())
                    port_ = m.captured(1).toInt();
                return port_ > 0 || process_.state() == QProcess::NotRunning;
            },
            kHelperReadyMs);
    }
    ~PythonHttp() { end_helper(process_); }
    bool ok() const { return port_ > 0; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    QProcess process_;
    QString output_;
    int port_ = 0;
};
