/*
 * Replaces the credentials in the lines of a mail dialogue with a fixed mask. Both directions must
 * pass through the same object in the order they occur, because received sets the challenge flag
 * that sent reads.
 */
#include "notices/dialoguemask.h"

#include <QByteArray>

namespace {

QString verb_of(const QString& line)
{
    return line.section(QLatin1Char(' '), 0, 0).toUpper();
}

} // namespace

DialogueMask::DialogueMask(const QStringList& secrets)
{
    for (const QString& s : secrets) {
        // Replacing an empty string would insert the mask between all the characters of a line.
        if (s.isEmpty())
            continue;
        secrets_.append(s);
        secrets_.append(QString::fromLatin1(s.toUtf8().toBase64()));
    }
}

QString DialogueMask::sent(const QString& line)
{
    const QString verb = verb_of(line);
    // Sending does not clear the flag; only the next received line does.
    if (in_challenge_ && verb != QLatin1String("AUTH"))
        return kMasked;
    if (verb == QLatin1String("AUTH")) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "AUTH LOGIN" has two parts and is only scrubbed; "AUTH PLAIN abc" becomes "AUTH PLAIN
        // ****".
        if (parts.size() > 2)
            return parts.at(0) + QLatin1Char(' ') + parts.at(1) + QLatin1Char(' ') + kMasked;
        return scrub(line);
    }
    if (verb == QLatin1String("PASS") || verb == QLatin1String("APOP"))
        return verb + QLatin1Char(' ') + kMasked;
    return scrub(line);
}

QString DialogueMask::received(const QString& line)
{
    // A 334 (or POP3 "+ ") challenge is answered by a line of credentials.
    in_challenge_ = line.startsWith(QLatin1String("334")) || line == QLatin1String("+") ||
                    line.startsWith(QLatin1String("+ "));
    return scrub(line);
}

QString DialogueMask::scrub(const QString& line) const
{
    QString out = line;
    for (const QString& s : secrets_)
        out.replace(s, kMasked);
    return out;
}
