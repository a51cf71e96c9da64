#pragma once
// Reading a written setup file back, as its lines stand.

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

// The value of a key in a section of a setup file; null when absent.
inline QString value_of(const QByteArray& file, const QString& section, const QString& key)
{
    QString current;
    for (const QString& line : QString::fromLatin1(file).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}
