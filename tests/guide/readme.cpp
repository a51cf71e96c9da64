/*
 * Reads a README, picks out its indented blocks and carries out the shell commands in them, so
 * that tests can follow the guide as a user would. Text passes from readme_text through
 * readme_blocks into blocks, which sort themselves into ini text, form fields or commands.
 * ReadmeRunner rewrites each command's temporary paths and ports, then either waits for it to
 * finish or, for a long-running peer, starts it and waits until it is ready. Folder, port mapping
 * and peers are shared by all commands of one runner, so later commands find what earlier ones
 * left behind.
 */
#include "tests/guide/readme.h"

#include "core/wait.h"
#include "tests/support/helperprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QTcpServer>

#include <algorithm>

namespace {

constexpr int kCommandMs = 120000;

// Counts leading blanks only; a tab ends the count. For a line of nothing but blanks the result
// equals its size.
qsizetype indentation(const QString& line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

bool blank(const QString& line)
{
    return line.trimmed().isEmpty();
}

// What a long-running command is, by its first word, and when it is ready.
enum class Peer { None, SerialPair, Simulator, Database };

// Decides whether a command is waited for or kept running. It looks at the first word, so a
// command with an environment assignment in front counts as None.
Peer peer_kind(const QString& command)
{
    const QString first = command.section(QLatin1Char(' '), 0, 0);
    if (first == QLatin1String("socat"))
        return Peer::SerialPair;
    if (first == QLatin1String("mariadbd"))
        return Peer::Database;
    // A peer of the project's own in Debian's Python (the SMTP sink).
    if (first == QLatin1String("/usr/bin/python3") &&
        command.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("tools/")))
        return Peer::Simulator;
    if (first.startsWith(QLatin1String("build/tools/")))
        return Peer::Simulator;
    return Peer::None;
}

} // namespace

// A file that can't be opened gives an empty string, from which readme_blocks finds no blocks.
QString readme_text()
{
    QFile file(QStringLiteral(QUARVEL_README));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool ReadmeBlock::is_ini() const
{
    return !lines.isEmpty() && lines.first().startsWith(QLatin1Char('['));
}

// Every line must read as a capitalised caption, a colon, one blank and a value, as in "Server:
// localhost". One line of another shape makes the whole block commands.
bool ReadmeBlock::is_form() const
{
    static const QRegularExpression kField(QStringLiteral("^[A-Z][A-Za-z .]*: \\S"));
    return !lines.isEmpty() &&
           std::all_of(lines.begin(), lines.end(), [](const QString& l) { return kField.match(l).hasMatch(); });
}

QString ReadmeBlock::form_value(const QString& caption) const
{
    // The first line with the caption wins. The 2 skips the colon and blank; without a match the
    // result is empty.
    for (const QString& l : lines)
        if (l.startsWith(caption + QStringLiteral(": ")))
            return l.mid(caption.size() + 2).trimmed();
    return {};
}

// Joins lines ending in a backslash with the next one, so "a \" and "b" come out as one command.
// The backslash must be the very last character, which holds because readme_blocks trims each
// line.
QStringList ReadmeBlock::commands() const
{
    QStringList out;
    QString pending;
    for (const QString& line : lines) {
        if (line.endsWith(QLatin1Char('\\'))) {
            pending += line.chopped(1) + QLatin1Char(' ');
            continue;
        }
        out.append(pending + line);
        pending.clear();
    }
    // A backslash on the last line has nothing to join, but its command is still kept.
    if (!pending.isEmpty())
        out.append(pending);
    return out;
}

QList<ReadmeBlock> readme_blocks(const QString& text)
{
    QList<ReadmeBlock> blocks;
    QString section;
    QString subsection;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("## "))) {
            section = line.mid(3).trimmed();
            // A subsection belongs to its section, so a new section must not inherit the previous
            // one's.
            subsection.clear();
            continue;
        }
        if (line.startsWith(QLatin1String("### "))) {
            subsection = line.mid(4).trimmed();
            continue;
        }
        // A block follows a blank line and is indented by four blanks more
        // than the paragraph or list item above it.
        if (i == 0 || !blank(lines.at(i - 1)) || blank(line))
            continue;
        qsizetype above = i - 1;
        while (above > 0 && blank(lines.at(above)))
            --above;
        // A numbered item's text starts after its number.
        static const QRegularExpression kItem(QStringLiteral("^(\\d+\\. )"));
        const QRegularExpressionMatch item = kItem.match(lines.at(above));
        // For an item starting "1. " the text indent is 3, so its block needs at least 7 blanks;
        // below an unindented paragraph 4 are enough.
        const qsizetype text_indent = item.hasMatch() ? item.capturedLength(1) : indentation(lines.at(above));
        const qsizetype indent = indentation(line);
        if (indent < text_indent + 4 || indent == line.size())
            continue;
        ReadmeBlock block{section, subsection, {}};
        // Advances the outer loop's own index, so lines taken into a block are not looked at
        // again. The first line sets the indent that is cut from all; deeper indentation is
        // trimmed away too.
        for (; i < lines.size() && !blank(lines.at(i)) && indentation(lines.at(i)) >= indent; ++i)
            block.lines.append(lines.at(i).mid(indent).trimmed());
        blocks.append(block);
    }
    return blocks;
}

// An empty subsection selects the whole section, blocks under its subsections included.
QList<ReadmeBlock> readme_blocks(const QString& text, const QString& section, const QString& subsection)
{
    QList<ReadmeBlock> out;
    for (const ReadmeBlock& b : readme_blocks(text))
        if (b.section == section && (subsection.isEmpty() || b.subsection == subsection))
            out.append(b);
    return out;
}

QStringList readme_section(const QString& text, const QString& section)
{
    QStringList out;
    bool inside = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // A "### " heading does not match here, so subsections stay within the section's lines.
        if (line.startsWith(QLatin1String("## "))) {
            inside = line.mid(3).trimmed() == section;
            continue;
        }
        if (inside)
            out.append(line);
    }
    return out;
}

ReadmeRunner::ReadmeRunner()
{
    // The folder stands for the source folder: the commands name the build
    // tree and the tools from there.
    QFile::link(QStringLiteral(QUARVEL_BUILD_DIR), dir_.filePath(QStringLiteral("build")));
    QFile::link(QStringLiteral(QUARVEL_SOURCE_DIR "/tools"), dir_.filePath(QStringLiteral("tools")));
}

// The body runs before the members are destroyed, so the peers are ended while dir_ still exists.
ReadmeRunner::~ReadmeRunner()
{
    for (const auto& p : peers_)
        end_helper(*p);
}

// Maps a port named in the README to a free one chosen by the system. The mapping is remembered,
// so a server and the client addressing it in a later command get the same number. The probe
// closes on leaving the block, which frees the port for the peer.
quint16 ReadmeRunner::port(quint16 readme_port)
{
    if (!ports_.contains(readme_port)) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        ports_.insert(readme_port, probe.serverPort());
    }
    return ports_.value(readme_port);
}

// Must be applied once per command: a second pass would take the replaced ports for README ports
// and map them again.
QString ReadmeRunner::localised(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("/tmp/"), dir_.path() + QLatin1Char('/'));
    static const QRegularExpression kPort(QStringLiteral("(--port[ =]|127\\.0\\.0\\.1:)(\\d{2,5})\\b"));
    QString done;
    qsizetype from = 0;
    for (auto it = kPort.globalMatch(out); it.hasNext();) {
        // Only the digits are exchanged; the prefix is copied with the text before it. Building a
        // separate string keeps the match offsets into out valid.
        const QRegularExpressionMatch m = it.next();
        done += out.mid(from, m.capturedStart(2) - from) + QString::number(port(m.captured(2).toUShort()));
        from = m.capturedEnd(2);
    }
    return done + out.mid(from);
}

::testing::AssertionResult ReadmeRunner::run(const QString& command)
{
    const QString local = localised(command);
    if (peer_kind(local) != Peer::None)
        return start_peer(local);
    QProcess shell;
    own_helper(shell);
    shell.setWorkingDirectory(dir_.path());
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // Each command gets a bash of its own, so a cd or a shell variable does not reach the next
    // one; files in the folder do.
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), local});
    const bool ended = shell.waitForFinished(kCommandMs);
    const QString output = QString::fromLocal8Bit(shell.readAll());
    end_helper(shell);
    if (!ended)
        return ::testing::AssertionFailure() << "did not end: " << local.toStdString();
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return ::testing::AssertionFailure() << "failed (" << shell.exitCode() << "): " << local.toStdString()
                                             << "\n" << output.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadmeRunner::run(const QList<ReadmeBlock>& blocks)
{
    for (const ReadmeBlock& block : blocks) {
        if (block.is_ini() || block.is_form())
            continue;
        // Stops at the first failure, since later commands may build on earlier ones.
        for (const QString& command : block.commands())
            if (const ::testing::AssertionResult r = run(command); !r)
                return r;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadmeRunner::start_peer(const QString& command)
{
    auto peer = std::make_shared<QProcess>();
    own_helper(*peer);
    peers_.append(peer);
    peer->setWorkingDirectory(dir_.path());
    peer->setProcessChannelMode(QProcess::MergedChannels);
    // With exec the peer replaces bash, so the state and the end of the process are the peer's
    // own.
    peer->start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec ") + command});
    QString output;
    // Collects output and reports whether the peer has stopped. Every wait below calls it first,
    // so it tests fresh output and gives up early on a dead peer; the state check after the wait
    // turns that into a failure.
    const auto read = [&] {
        output += QString::fromLocal8Bit(peer->readAll());
        return peer->state() == QProcess::NotRunning;
    };
    bool ready = false;
    switch (peer_kind(command)) {
    case Peer::SerialPair: {
        // Ready once both ends' links exist; the folder's watcher wakes the wait.
        QStringList links;
        static const QRegularExpression kLink(QStringLiteral("link=([^,\\s]+)"));
        for (auto it = kLink.globalMatch(command); it.hasNext();)
            links.append(it.next().captured(1));
        QFileSystemWatcher watcher;
        for (const QString& link : links)
            watcher.addPath(QFileInfo(link).absolutePath());
        ready = wait_until(
            [&] {
                return read() ||
                       std::all_of(links.begin(), links.end(), [](const QString& l) { return QFileInfo::exists(l); });
            },
            kHelperReadyMs) &&
                peer->state() != QProcess::NotRunning && !links.isEmpty();
        break;
    }
    case Peer::Simulator:
        // The patterns include the newline, so a port that has arrived only in part, such as "PORT
        // 40", does not count yet.
        ready = wait_until(
                    [&] {
                        // "READY", "PORT n" or, from the SMTP sink, the port alone.
                        return read() || output.contains(QLatin1String("READY\n")) ||
                               output.contains(QRegularExpression(QStringLiteral("^(PORT )?\\d+\\n"),
                                                                  QRegularExpression::MultilineOption));
                    },
                    kHelperReadyMs) &&
                peer->state() != QProcess::NotRunning;
        break;
    case Peer::Database:
        ready = wait_until([&] { return read() || output.contains(QLatin1String("ready for connections")); },
                           kHelperReadyMs) &&
                peer->state() != QProcess::NotRunning;
        break;
    case Peer::None:
        break;
    }
    // Appended even when the peer is not ready, which keeps outputs_ and peers_ at the same index
    // for peer_output.
    outputs_.append(output);
    if (!ready)
        return ::testing::AssertionFailure() << "not ready: " << command.toStdString() << "\n" << output.toStdString();
    return ::testing::AssertionSuccess();
}

// Peers are numbered from 0 in starting order. The result is everything since the start, as new
// output is added to what the readiness wait already read.
QString ReadmeRunner::peer_output(qsizetype n)
{
    if (n < 0 || n >= outputs_.size())
        return {};
    outputs_[n] += QString::fromLocal8Bit(peers_.at(n)->readAll());
    return outputs_.at(n);
}

// True once no peer is running, false if the time runs out first. The exit codes are not looked
// at.
bool ReadmeRunner::peers_ended(int timeout_ms)
{
    return wait_until(
        [&] {
            return std::all_of(peers_.begin(), peers_.end(),
                               [](const auto& p) { return p->state() == QProcess::NotRunning; });
        },
        timeout_ms);
}
