#pragma once
// The README as a newcomer reads it: its sections, the code blocks under
// them, and the commands of those blocks run as the reader runs them, each
// long-running one (a serial pair, a simulator, a database server) in a
// terminal of its own, here a process group of its own.
//
// The commands run in a folder of the test's own that holds "build" (the build
// tree) and "tools" (the source tree's) as the source folder does; every
// "/tmp/" they name becomes that folder, and every port they give
// ("--port 5020", "--port=3307", "127.0.0.1:3307") a free loopback port, the
// same one wherever the README repeats the number.

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The README's text.
QString readme_text();

// A code block: the section it stands in ("## " heading), the subsection
// ("### " heading, empty before the first one) and its lines without the
// block's indentation.
struct ReadmeBlock {
    QString section;
    QString subsection;
    QStringList lines;
    // A settings block: its first line is a "[section]" header.
    bool is_ini() const;
    // What to type into a window: every line "Caption: value".
    bool is_form() const;
    // The value a form block gives the caption, empty when it gives none.
    QString form_value(const QString& caption) const;
    // Its shell commands, a line ending in "\" joined with the next.
    QStringList commands() const;
};

// The indented code blocks of the text, in order.
QList<ReadmeBlock> readme_blocks(const QString& text);
// Those under the section (and, when given, the subsection).
QList<ReadmeBlock> readme_blocks(const QString& text, const QString& section, const QString& subsection = QString());

// The lines of the section ("## " heading) up to the next one.
QStringList readme_section(const QString& text, const QString& section);

class ReadmeRunner {
public:
    ReadmeRunner();
    ~ReadmeRunner();
    ReadmeRunner(const ReadmeRunner&) = delete;
    ReadmeRunner& operator=(const ReadmeRunner&) = delete;

    // The text with the folder and the ports put in.
    QString localised(const QString& text);
    // Runs one command: a long-running one is started and waited for until it
    // is ready, any other must end with status 0.
    ::testing::AssertionResult run(const QString& command);
    // Runs the commands of the blocks in order; settings and form blocks are
    // left out.
    ::testing::AssertionResult run(const QList<ReadmeBlock>& blocks);
    // Waits until every long-running command has ended by itself.
    bool peers_ended(int timeout_ms);

    QString folder() const { return dir_.path(); }
    // All that the long-running command started n-th (from 0) has printed.
    QString peer_output(qsizetype n);
    // The free port that stands for the README's port number.
    quint16 port(quint16 readme_port);

private:
    ::testing::AssertionResult start_peer(const QString& command);

    QTemporaryDir dir_;
    QMap<quint16, quint16> ports_;
    QList<std::shared_ptr<QProcess>> peers_;
    QStringList outputs_;
};
