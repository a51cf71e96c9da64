#pragma once
// The name of the operating system the program runs on, for the program log.

#include <QString>

inline const QString kUnknownWindowsVersion = QStringLiteral("Unable to identify your version of Windows.");

// The version record of Windows: platform id (2 for the NT family), major
// and minor version, product type (1 workstation, 2 domain controller, 3 server).
struct WindowsVersion {
    int platform_id = 0;
    int major = 0;
    int minor = 0;
    int product_type = 0;
};

// The name of a Windows version by the program's table ("Windows 7",
// "Windows NT" for any later or unknown NT version, ...).
QString windows_version_name(const WindowsVersion& version);

// The system's name from the facts QSysInfo gives: on Windows the table's name
// of the kernel version, elsewhere the product's pretty name; the text
// "Unable to identify your version of Windows." when they tell nothing.
QString os_version_name(const QString& product_type, const QString& kernel_version,
                        const QString& pretty_name);

// The running system's name.
QString versione_windows();

// Writes "OS version: " and program_settings.versione_windows_testo to the program log.
void log_os_version();
