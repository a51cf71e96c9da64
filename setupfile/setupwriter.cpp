/*
 * Turns the lines of a setup into bytes and puts them in the target's memory buffer when it has
 * one, else in its file.
 */
#include "setupfile/setupwriter.h"

#include "core/programlog.h"
#include "core/services.h"
#include "core/wholefile.h"

namespace {

// Logs and shows the failure, and returns false so that the caller can pass it straight on.
bool write_failed(const QString& path, const QString& reason, const char* who)
{
    const QString text = whole_file_failure(path, reason);
    write_log_program(QString::fromLatin1(who) + QStringLiteral("() ERROR: ") + text);
    notifier().message(text);
    return false;
}

} // namespace

bool scrivi_setup(const SetupTarget& target, const IniWriter& lines, SetupWrite mode, const char* who)
{
    const QByteArray bytes = lines.bytes(1252);
    if (QByteArray* out = target.bytes()) {
        // In Append mode the buffer keeps what it held.
        if (mode == SetupWrite::Create)
            out->clear();
        out->append(bytes);
        return true;
    }
    const WholeFileResult r = mode == SetupWrite::Append ? append_whole_file(target.path(), bytes)
                                                         : write_whole_file(target.path(), bytes);
    return r ? true : write_failed(target.path(), r.reason, who);
}
