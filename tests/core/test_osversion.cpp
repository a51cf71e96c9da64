/*
 * Checks how a Windows version number and product type, or the product, kernel and display texts
 * of QSysInfo, become the system name the program logs. Tables of fixed inputs cover systems other
 * than the one running the tests. A last test asks the running system itself and follows its name
 * into the program log.
 */
#include "core/osversion.h"

#include "tests/support/testsupport.h"

namespace {

TEST(WindowsVersionName, ByPlatformVersionAndProductType)
{
    const struct {
        // Filled in the order platform, major, minor, product type. For 2, 6, 1 the type decides:
        // 1 gives "Windows 7", 3 gives "Server 2008 R2" and 2 falls back to "Windows NT". An
        // unknown platform gives an empty name.
        WindowsVersion v;
        const char* name;
    } cases[] = {
        {{0, 3, 10, 0}, "Win32s on Windows 3.1"},
        {{1, 4, 0, 0}, "Windows 95"},
        {{1, 4, 90, 0}, "Windows Me"},
        {{1, 4, 10, 0}, "Windows 98"},
        {{2, 3, 51, 1}, "Windows NT 3.5"},
        {{2, 4, 0, 1}, "Windows NT 4.0"},
        {{2, 5, 0, 1}, "Windows 2000"},
        {{2, 5, 1, 1}, "Windows XP"},
        {{2, 5, 2, 3}, "Windows Server 2003"},
        {{2, 6, 0, 1}, "Windows Vista"},
        {{2, 6, 0, 3}, "Server 2008"},
        {{2, 6, 1, 1}, "Windows 7"},
        {{2, 6, 1, 2}, "Windows NT"},
        {{2, 6, 1, 3}, "Server 2008 R2"},
        {{2, 6, 2, 1}, "Windows 8"},
        {{2, 6, 2, 3}, "Windows Server 2012"},
        {{2, 6, 3, 1}, "Windows NT"},
        {{2, 10, 0, 1}, "Windows NT"},
        {{3, 10, 0, 1}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windows_version_name(c.v), c.name)
            << c.v.platform_id << " " << c.v.major << "." << c.v.minor << " type " << c.v.product_type;
}

TEST(OsVersionName, FromWhatQSysInfoTells)
{
    const struct {
        const char* product;
        const char* kernel;
        const char* pretty;
        const char* name;
    } cases[] = {
        {"windows", "6.1.7601", "Windows 7 SP 1 (6.1)", "Windows 7"},
        {"windows", "6.1.7601", "Windows Server 2008 R2 (6.1)", "Server 2008 R2"},
        {"windows", "10.0.19045", "Windows 10 Version 22H2", "Windows NT"},
        {"windows", "", "Windows", "Unable to identify your version of Windows."},
        {"debian", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12 (bookworm)"},
        {"unknown", "", "unknown", "Unable to identify your version of Windows."},
        {"unknown", "", "", "Unable to identify your version of Windows."},
    };
    // The product is decisive: kernel 6.1 on debian yields the pretty name, not Windows 7. On
    // windows the pretty text separates server from desktop for the same 6.1.7601.
    for (const auto& c : cases)
        EXPECT_EQ(os_version_name(c.product, c.kernel, c.pretty), c.name) << c.pretty;
}

class OsVersionLog : public ServicesFixture {};

TEST_F(OsVersionLog, RunningSystemIsNamedAndLogged)
{
    // Stored first, because the log line is compared with this same text.
    program_settings.versione_windows_testo = versione_windows();
    EXPECT_FALSE(program_settings.versione_windows_testo.isEmpty());
    log_os_version();
    EXPECT_EQ(log_texts(), QStringList{"OS version: " + program_settings.versione_windows_testo});
}

} // namespace
