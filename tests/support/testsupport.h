#pragma once
// Fixtures shared by the test suites: a fixed clock, a notifier that records
// the messages it would show, and a temporary data folder for the program log.

#include "core/programsettings.h"
#include "core/services.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toPercentEncoding(" =[]_.,:;").toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l.at(i).toStdString() << '"';
    *os << '}';
}

class FixedClock final : public Clock {
public:
    // The local time; UTC follows from the process time zone.
    explicit FixedClock(const QDateTime& local = QDateTime(QDate(2025, 3, 7), QTime(9, 5)))
        : local_(local)
    {
    }
    void set(const QDateTime& local) { local_ = local; }
    QDateTime local_now() const override { return local_; }
    QDateTime utc_now() const override { return local_.toUTC(); }

private:
    QDateTime local_;
};

class RecordingNotifier final : public Notifier {
public:
    void message(const QString& text, const QString& title) override
    {
        messages.append(text);
        titles.append(title);
    }
    bool ask_yes_no(const QString& text, const QString& title) override
    {
        questions.append(text);
        titles.append(title);
        return answer_yes;
    }
    QStringList messages;
    QStringList questions;
    QStringList titles;
    bool answer_yes = false;
};

// Installs a fixed clock, a recording notifier and a temporary data folder
// (program_settings.app_path) for one test, and puts everything back after it.
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lines of the program log of the clock's day, without line ends.
    QStringList log_lines() const;
    // The same without the "h:m: " prefix.
    QStringList log_texts() const;
    QString data_path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FixedClock clock;
    RecordingNotifier notes;

private:
    ProgramSettings saved_settings_;
    LanguageState saved_language_;
};

// Writes bytes to a file, creating its folder.
void write_file(const QString& path, const QByteArray& bytes);
// The whole content of a file; empty when it cannot be read.
QByteArray read_file(const QString& path);
// UTF-16LE bytes with a byte-order mark.
QByteArray utf16le_with_bom(const QString& text);
// The number of a line "key=number" (not the first) of a settings file's
// bytes; -1 when no line holds the key.
int settings_number(const QByteArray& ini, const char* key);
