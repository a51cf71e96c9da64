/*
 * Seed text is written to a file in the object's temporary directory, so both ways of starting
 * meet in start_file(), which prepares the process with own_helper(), launches it and waits for
 * its port line. Output gathers in lines_: the waits and queries first pull in what has arrived,
 * then search the whole list, so a line once printed stays findable until the next start. Apart
 * from the process, a seed file can be parsed into the registers a test expects, and the free
 * functions build option lists to pass as arguments.
 */
#include "tests/support/controllersim.h"

#include "core/wait.h"
#include "tests/support/helperprocess.h"

#include <QDir>
#include <QFile>

#include <algorithm>

ControllerSimProcess::~ControllerSimProcess()
{
    // QProcess's own destructor would kill only the simulator, while stop() takes its whole
    // process group.
    stop();
}

void ControllerSimProcess::stop()
{
    end_helper(process_);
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
    // Lines of an earlier run must go, or its old PORT line would satisfy the wait below at once.
    lines_.clear();
    arguments << QStringLiteral("--seed") << seed_path;
    own_helper(process_);
    process_.start(program_, arguments);
    if (!process_.waitForStarted(kHelperReadyMs) || !wait_line(QStringLiteral("PORT "), kHelperReadyMs))
        return 0;
    // "PORT 5020" loses its first five characters and gives 5020; text that is no number gives 0,
    // the same as a failed start.
    return static_cast<quint16>(lines_starting(QStringLiteral("PORT ")).first().mid(5).toUInt());
}

QString ControllerSimProcess::seed_path(const QString& name)
{
    return QDir(QStringLiteral(CONTROLLER_SIM_SEEDS)).filePath(name);
}

QMap<int, qint16> ControllerSimProcess::seed_holding_registers(const QString& seed_path)
{
    QMap<int, qint16> registers;
    QFile f(seed_path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return registers;
    // Base 0 also takes hexadecimal, and the cast wraps to a signed register: 0xFFFF becomes -1.
    const auto number = [](const QString& t) { return static_cast<qint16>(t.toInt(nullptr, 0)); };
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        // Without a '#', indexOf() gives -1 and left(-1) keeps the whole line.
        line = line.left(line.indexOf(QLatin1Char('#'))).simplified();
        const QStringList t = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (t.size() < 4 || t[0] != QLatin1String("hr"))
            continue;
        const int start = t[1].toInt(nullptr, 0);
        // "hr 10 * 3 = 7" splits into six words and sets registers 10, 11 and 12 to 7.
        if (t[2] == QLatin1String("*") && t.size() == 6) {
            for (int i = 0; i < t[3].toInt(); ++i)
                registers[start + i] = number(t[5]);
        } else if (t[2] == QLatin1String("=")) {
            // Values begin at word 3, so "hr 10 = 5 6" sets 10 to 5 and 11 to 6. A later line
            // overwrites an earlier one for the same register.
            for (qsizetype i = 3; i < t.size(); ++i)
                registers[start + static_cast<int>(i) - 3] = number(t[i]);
        }
    }
    return registers;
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
    // Looks once more, since the simulator may have printed the line just before it ended.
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
    // Takes complete lines only; a half-printed one stays in the process's buffer until its end
    // arrives.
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

const std::vector<IdHabit>& id_habits()
{
    static const std::vector<IdHabit> habits{{"EchoesIds", false}, {"AnswersIdZero", true}};
    return habits;
}

QStringList late_request_options(const QStringList& requests, const IdHabit& habit)
{
    QStringList options{QStringLiteral("--log-reads"), QStringLiteral("--late-ms"), QString::number(kLateAnswerMs),
                        QStringLiteral("--late-times"), QStringLiteral("1")};
    for (const QString& request : requests)
        options << QStringLiteral("--late-addr") << request;
    if (habit.zero_ids)
        options << QStringLiteral("--zero-ids");
    return options;
}

QStringList late_answer_options(const QList<int>& addresses, const IdHabit& habit)
{
    QStringList requests;
    for (const int address : addresses)
        requests << QString::number(address);
    return late_request_options(requests, habit);
}
