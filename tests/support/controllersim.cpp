#include "tests/support/controllersim.h"

#include "core/wait.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
constexpr int kStartMs = 5000;
}

ControllerSimProcess::~ControllerSimProcess()
{
    stop();
}

void ControllerSimProcess::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kStartMs);
    }
}

quint16 ControllerSimProcess::start(const QString& seed, QStringList arguments)
{
    const QString seed_path = dir_.filePath(QStringLiteral("seed.txt"));
    QFile file(seed_path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(seed.toUtf8());
    file.close();
    return start_file(seed_path, std::move(arguments));
}

quint16 ControllerSimProcess::start_file(const QString& seed_path, QStringList arguments)
{
    lines_.clear();
    arguments << QStringLiteral("--seed") << seed_path;
    process_.start(program_, arguments);
    if (!process_.waitForStarted(kStartMs) || !wait_line(QStringLiteral("PORT ")))
        return 0;
    return static_cast<quint16>(lines_starting(QStringLiteral("PORT ")).first().mid(5).toUInt());
}

QString ControllerSimProcess::seed_path(const QString& name)
{
    return QDir(QStringLiteral(CONTROLLER_SIM_SEEDS)).filePath(name);
}

bool ControllerSimProcess::wait_line(const QString& prefix, int timeout_ms)
{
    return wait_for([&](const QString& l) { return l.startsWith(prefix); }, timeout_ms);
}

bool ControllerSimProcess::wait_exact_line(const QString& text, int timeout_ms)
{
    return wait_for([&](const QString& l) { return l == text; }, timeout_ms);
}

bool ControllerSimProcess::wait_for(const std::function<bool(const QString&)>& wanted, int timeout_ms)
{
    const auto printed = [&] {
        read_lines();
        return std::any_of(lines_.cbegin(), lines_.cend(), wanted);
    };
    wait_until([&] { return printed() || process_.state() == QProcess::NotRunning; }, timeout_ms);
    return printed();
}

QStringList ControllerSimProcess::lines()
{
    read_lines();
    return lines_;
}

QStringList ControllerSimProcess::lines_starting(const QString& prefix)
{
    read_lines();
    QStringList out;
    for (const QString& l : lines_)
        if (l.startsWith(prefix))
            out.append(l);
    return out;
}

void ControllerSimProcess::read_lines()
{
    while (process_.canReadLine())
        lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
}

const std::vector<WaitingLogIn>& waiting_log_ins()
{
    static const std::vector<WaitingLogIn> cases{
        {"slow log-in", {QStringLiteral("--delay-ms"), QStringLiteral("900")}},
        {"first log-in unanswered", {QStringLiteral("--silent-logins"), QStringLiteral("1")}},
    };
    return cases;
}
