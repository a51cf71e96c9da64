#include "core/programlog.h"

#include "core/ansicodec.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {
// The cause of the last failure shown to the user; a failure with the same
// cause is not shown again until a line is written successfully.
QString last_failure;

void report_failure(const QString& cause)
{
    if (cause == last_failure)
        return;
    last_failure = cause;
    notifier().message(cause, QStringLiteral("write_log_program"));
}
} // namespace

QString program_log_path(const QDate& day)
{
    return program_settings.app_path + QStringLiteral("Log_program/") +
           QStringLiteral("%1_%2_%3.txt").arg(day.year()).arg(day.month()).arg(day.day());
}

QString program_log_line(const QTime& time, const QString& text)
{
    return QStringLiteral("%1:%2: ").arg(time.hour()).arg(time.minute()) + text;
}

void write_log_program(const QString& text)
{
    const QString path = program_log_path(clock_service().local_now().date());
    const QByteArray line =
        encode_ansi(program_log_line(clock_service().local_now().time(), text)) + QByteArrayLiteral("\r\n");
    // The folder is made when the file cannot be opened without it, not
    // looked for at every line.
    WholeFileResult r = append_to_file(path, line);
    if (!r && r.error == ENOENT) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            report_failure(QStringLiteral("Cannot create the log folder %1").arg(folder));
            return;
        }
        r = append_to_file(path, line);
    }
    if (!r) {
        report_failure(r.reason + QStringLiteral(": ") + path);
        return;
    }
    last_failure.clear();
}
