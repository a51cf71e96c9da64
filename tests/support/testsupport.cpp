/*
 * Gives each test its own services and data folder, and helps it read and write files as bytes.
 * SetUp saves the global settings and language before pointing them into the temporary folder, and
 * TearDown restores them. The log helpers find the file through the fixed clock, so they follow
 * its day.
 */
#include "tests/support/testsupport.h"

#include "core/programlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void ServicesFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    saved_settings_ = program_settings;
    saved_language_ = language_state;
    program_settings.app_path = dir.path() + QLatin1Char('/');
    program_settings.language_path = dir.path() + QStringLiteral("/language/");
    set_clock_service(&clock);
    set_notifier(&notes);
}

void ServicesFixture::TearDown()
{
    // The clock and notifier are members of the fixture, so the globals must drop them before it
    // is destroyed.
    set_clock_service(nullptr);
    set_notifier(nullptr);
    program_settings = saved_settings_;
    language_state = saved_language_;
}

QStringList ServicesFixture::log_lines() const
{
    QFile f(program_log_path(clock.local_now().date()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(f.readAll());
    // Without this the last line's end would give an extra empty entry.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.isEmpty() ? QStringList{} : text.split(QStringLiteral("\r\n"));
}

QStringList ServicesFixture::log_texts() const
{
    QStringList out;
    for (const QString& line : log_lines()) {
        // Only the first ": " counts: "9:5: Port: open" gives "Port: open".
        const qsizetype sep = line.indexOf(QLatin1String(": "));
        out.append(sep < 0 ? line : line.mid(sep + 2));
    }
    return out;
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray utf16le_with_bom(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar ch : text) {
        out.append(static_cast<char>(ch.unicode() & 0xFF));
        out.append(static_cast<char>(ch.unicode() >> 8));
    }
    return out;
}

int settings_number(const QByteArray& ini, const char* key)
{
    // The line break in front keeps "port" from matching inside "\r\nxport=5".
    const QByteArray prefix = QByteArray("\r\n") + key + "=";
    const qsizetype at = ini.indexOf(prefix);
    if (at < 0)
        return -1;
    const qsizetype start = at + prefix.size();
    return ini.mid(start, ini.indexOf("\r\n", start) - start).toInt();
}
