#include "setupfile/setupwriter.h"

#include "core/programlog.h"
#include "core/services.h"

#include <QFile>

namespace {

bool write_failed(const QFile& file, const QString& path, const char* who)
{
    const QString description = file.errorString();
    write_log_program(QString::fromLatin1(who) + QStringLiteral("() ERROR: ") + description + QStringLiteral(" (") +
                      path + QLatin1Char(')'));
    notifier().message(description);
    return false;
}

} // namespace

bool scrivi_setup(const QString& path, const IniWriter& lines, SetupWrite mode, const char* who)
{
    QFile file(path);
    const QIODevice::OpenMode open_mode =
        QIODevice::WriteOnly | (mode == SetupWrite::Create ? QIODevice::Truncate : QIODevice::Append);
    if (!file.open(open_mode))
        return write_failed(file, path, who);
    const QByteArray bytes = lines.bytes(1252);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return write_failed(file, path, who);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return write_failed(file, path, who);
    return true;
}
