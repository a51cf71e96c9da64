/*
 * Turns facts about the running system into the name that the program log shows. On Windows the
 * kernel version is parsed into a WindowsVersion and looked up in a fixed table; elsewhere the
 * pretty name is used as it is. The lookups take their facts as parameters, and versione_windows
 * alone asks QSysInfo. log_os_version detects nothing: it writes
 * program_settings.versione_windows_testo, so that field must be filled before the call.
 */
#include "core/osversion.h"

#include "core/programlog.h"
#include "core/programsettings.h"

#include <QStringList>
#include <QSysInfo>

namespace {

QString nt_version_name(const WindowsVersion& v)
{
    if (v.major == 3)
        return QStringLiteral("Windows NT 3.5");
    if (v.major == 4)
        return QStringLiteral("Windows NT 4.0");
    if (v.major == 5) {
        switch (v.minor) {
        case 0:
            return QStringLiteral("Windows 2000");
        case 1:
            return QStringLiteral("Windows XP");
        case 2:
            return QStringLiteral("Windows Server 2003");
        default:
            return QStringLiteral("Windows NT");
        }
    }
    // Version 6.3 leaves the switch by its default and product type 2 does not enter this block;
    // both end as "Windows NT" below, as does major version 10.
    if (v.major == 6 && (v.product_type == 1 || v.product_type == 3)) {
        const bool workstation = v.product_type == 1;
        switch (v.minor) {
        case 0:
            return workstation ? QStringLiteral("Windows Vista") : QStringLiteral("Server 2008");
        case 1:
            return workstation ? QStringLiteral("Windows 7") : QStringLiteral("Server 2008 R2");
        case 2:
            return workstation ? QStringLiteral("Windows 8") : QStringLiteral("Windows Server 2012");
        default:
            break;
        }
    }
    return QStringLiteral("Windows NT");
}

} // namespace

QString windows_version_name(const WindowsVersion& v)
{
    switch (v.platform_id) {
    case 0:
        return QStringLiteral("Win32s on Windows 3.1");
    case 1:
        return v.minor == 0    ? QStringLiteral("Windows 95")
               : v.minor == 90 ? QStringLiteral("Windows Me")
                               : QStringLiteral("Windows 98");
    case 2:
        return nt_version_name(v);
    default:
        return QString();
    }
}

QString os_version_name(const QString& product_type, const QString& kernel_version,
                        const QString& pretty_name)
{
    if (product_type == QLatin1String("windows")) {
        const QStringList parts = kernel_version.split(QLatin1Char('.'));
        bool major_ok = false;
        bool minor_ok = false;
        WindowsVersion v;
        v.platform_id = 2;
        v.major = parts.value(0).toInt(&major_ok);
        // A missing part reads as an empty string, whose toInt fails: "6.1.7601" gives 6 and 1,
        // but "10" alone gives the unknown text.
        v.minor = parts.value(1).toInt(&minor_ok);
        // Only 3 and 1 are told apart here; a domain controller counts as a server.
        v.product_type = pretty_name.contains(QLatin1String("Server")) ? 3 : 1;
        return major_ok && minor_ok ? windows_version_name(v) : kUnknownWindowsVersion;
    }
    const QString name = pretty_name.trimmed();
    return name.isEmpty() || name.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0
               ? kUnknownWindowsVersion
               : name;
}

QString versione_windows()
{
    return os_version_name(QSysInfo::productType(), QSysInfo::kernelVersion(), QSysInfo::prettyProductName());
}

void log_os_version()
{
    write_log_program(QStringLiteral("OS version: ") + program_settings.versione_windows_testo);
}
