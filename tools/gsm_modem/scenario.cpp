/*
 * Turns a scenario text into steps, one for each command the modem will get, each step being a
 * list of delayed chunks. A reply line opens a step, a more line adds a chunk to the last one, and
 * silent adds an empty step that uses up a command without answering. The first bad line ends the
 * parse with its number.
 */
#include "scenario.h"

#include <QList>

QByteArray unescape(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\\' || i + 1 >= text.size()) {
            out.append(c);
            continue;
        }
        const char e = text.at(++i);
        switch (e) {
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'z':
            out.append('\x1a');
            break;
        case 's':
            out.append(' ');
            break;
        case 'x':
            if (i + 2 < text.size()) {
                bool ok = false;
                const int v = text.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    out.append(static_cast<char>(v));
                    // i moves to the second digit and the loop steps past it, so \x1a becomes the
                    // one byte 0x1A. Without two hex digits, \x is kept as written.
                    i += 2;
                    break;
                }
            }
            out.append("\\x");
            break;
        default:
            out.append(e);
        }
    }
    return out;
}

std::optional<std::vector<Step>> parse_scenario(const QByteArray& text, QString* error)
{
    std::vector<Step> steps;
    int number = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        // Blanks at the end are lost here, so a text that must end in one needs \s.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line == "silent") {
            steps.emplace_back();
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int delay = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
        const bool reply = parts.at(0) == "reply";
        const bool more = parts.at(0) == "more";
        if ((!reply && !more) || !ok || delay < 0 || (more && steps.empty())) {
            *error = QStringLiteral("scenario line %1 not understood").arg(number);
            return std::nullopt;
        }
        // The text is everything after the second blank, escapes resolved.
        const qsizetype start = line.indexOf(' ', line.indexOf(' ') + 1);
        // Cut from the line, not from parts, so inner blanks stay: reply 200 OK done gives OK done
        // at 200 ms, and reply 200 alone gives an empty chunk.
        const QByteArray bytes = start < 0 ? QByteArray() : unescape(line.mid(start + 1));
        if (reply)
            steps.emplace_back();
        steps.back().push_back({delay, bytes});
    }
    return steps;
}
