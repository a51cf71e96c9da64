#pragma once
// The command line: options "-" and a letter with a value that runs up to the
// next " -". Parsed once at start-up, before the settings file.

#include <QList>
#include <QString>
#include <QStringList>

// An option the command line takes: its letter (matched in either case) and
// whether a value follows it.
struct CommandLineOption {
    char letter;
    bool takes_value;
};

// Every option the parser takes, in the order of its table.
const QList<CommandLineOption>& command_line_options();

// The 1-based position of the first "-" in text, 0 when there is none.
int trova_opzione(const QString& text);

// The text before the first " -", the whole text when there is none.
QString valore_argomento(const QString& text);

// Parses a command line into the settings its options name.
void leggi_argomenti(const QString& command_line);

// The command line as one text: the program's arguments joined by blanks.
QString command_line_text(const QStringList& arguments);

// The TCP reply time-out as the start-up bounds it: 0 becomes 3, below 1
// becomes 1, above 10 becomes 10.
qint16 limita_TCP_timeout(qint16 ticks);
