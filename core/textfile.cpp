#include "core/textfile.h"

#include "core/ansicodec.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/unicodereader.h"
#include "core/wholefile.h"

#include <QFile>
#include <QStringDecoder>

LineArray righe_file = make_line_array(kRigheFileSize);

LineArray make_line_array(int last_index)
{
    LineArray lines;
    lines.resize(last_index + 1);
    return lines;
}

QList<QByteArray> ansi_items(const QByteArray& data)
{
    QList<QByteArray> items;
    const qsizetype n = data.size();
    qsizetype pos = 0;
    const auto at_item_end = [&](qsizetype p) { return data[p] == ',' || data[p] == '\r' || data[p] == '\n'; };
    while (pos < n) {
        while (pos < n && data[pos] == ' ')
            ++pos;
        if (pos >= n)
            break;
        QByteArray item;
        if (data[pos] == '"') {
            qsizetype close = data.indexOf('"', pos + 1);
            if (close < 0)
                close = n;
            item = data.mid(pos + 1, close - pos - 1);
            pos = close + 1;
            // Whatever stands between the closing quote and the delimiter is dropped.
            while (pos < n && !at_item_end(pos))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && !at_item_end(pos))
                ++pos;
            item = data.mid(start, pos - start);
        }
        if (pos < n) {
            if (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n')
                ++pos;
            ++pos;
        }
        items.append(item);
    }
    return items;
}

IniEncoding ini_encoding(const QByteArray& bytes)
{
    if (bytes.startsWith(QByteArray("\xEF\xBB\xBF", 3)))
        return IniEncoding::Utf8;
    if (bytes.startsWith(QByteArray("\xFF\xFE", 2)))
        return IniEncoding::Utf16Le;
    return IniEncoding::Ansi;
}

QStringList ini_items(const QByteArray& bytes, int code_page)
{
    const IniEncoding encoding = ini_encoding(bytes);
    QByteArray text = bytes;
    if (encoding == IniEncoding::Utf8) {
        text = bytes.mid(3);
    } else if (encoding == IniEncoding::Utf16Le) {
        // The same item rules over the text: it is cut where its UTF-8 form
        // has a comma, a quote or a line end, all of them single bytes there.
        QStringDecoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        text = QString(utf16(bytes.mid(2))).toUtf8();
    }
    QStringList items;
    for (const QByteArray& item : ansi_items(text))
        items.append(encoding == IniEncoding::Ansi ? decode_ansi(item, code_page) : QString::fromUtf8(item));
    return items;
}

namespace {

int import_failed(const QString& path)
{
    write_log_program(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + path);
    return 0;
}

int import_unicode(const QString& path)
{
    int next = 1;
    try {
        UnicodeReader reader;
        reader.OpenFile(path, QStringLiteral("\r\n"));
        while (!reader.IsEOF()) {
            const QString line = reader.ReadLine();
            if (next > kRigheFileSize)
                return import_failed(path);
            righe_file[next++] = line;
        }
    } catch (const UnicodeReaderError&) {
        return import_failed(path);
    }
    return next;
}

} // namespace

int IMPORT_language_file(const QString& path)
{
    righe_file = make_line_array(kRigheFileSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return import_failed(path);
    const QByteArray head = file.peek(2);
    if (head.isEmpty())
        return import_failed(path);
    if (head == QByteArray("\xFF\xFE", 2)) {
        file.close();
        return import_unicode(path);
    }
    const QByteArray data = file.readAll();
    const QList<QByteArray> items = ansi_items(data);
    int next = 1;
    for (const QByteArray& item : items) {
        if (next > kRigheFileSize)
            return import_failed(path);
        righe_file[next++] = decode_ansi(item, language_state.code_page);
    }
    return next;
}

QString get_field(const QString& section, const QString& key, const LineArray& lines,
                  const QString& default_value, bool log_missing_key)
{
    QString header = section;
    if (!header.startsWith(QLatin1Char('[')))
        header.prepend(QLatin1Char('['));
    if (!header.endsWith(QLatin1Char(']')))
        header.append(QLatin1Char(']'));
    header = header.toUpper();

    qsizetype first = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().toUpper() == header) {
            first = i + 1;
            break;
        }
    }
    if (first < 0) {
        write_log_program(QStringLiteral("ERROR (get_field): Section: ") + header +
                          QStringLiteral(" not found (varname=") + key + QStringLiteral(")"));
        return default_value;
    }

    const QString wanted = key.toUpper();
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
            break;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().toUpper() == wanted)
            return line.mid(eq + 1).trimmed();
    }
    if (log_missing_key)
        write_log_program(QStringLiteral("ERROR (get_field): Varname: ") + wanted +
                          QStringLiteral(" not found (Section=") + header + QStringLiteral(")"));
    return default_value;
}

int load_string_list(const QString& section, const LineArray& lines, TextTable& table)
{
    constexpr int kMaxTexts = 201; // keys STR_0 to STR_200
    TextTable found;
    for (int n = 0; n < kMaxTexts; ++n) {
        const QString value = get_field(section, QStringLiteral("STR_%1").arg(n), lines, kEndOfList, false);
        if (value == kEndOfList)
            break;
        found.append(value);
    }
    if (!found.isEmpty())
        table = found;
    return static_cast<int>(found.size()) - 1;
}

void convert_2_str_file(const QByteArray& bytes, LineArray& lines)
{
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 1; i <= last; ++i)
        lines[i].clear();
    qsizetype current = 1;
    QByteArray pending;
    const auto flush = [&] {
        if (current <= last && !pending.isEmpty())
            lines[current] += decode_ansi(pending);
        pending.clear();
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 10) {
            flush();
            ++current;
            if (current == last + 1) {
                write_log_program(
                    QStringLiteral("convert_2_str_file(): ERROR str() array to small ubound(str())= %1").arg(last));
                notifier().message(QStringLiteral("convert_2_str_file(): ") + messaggio(9));
            }
        } else if (b >= 32 && b <= 128 && current <= last) {
            pending.append(c);
        }
    }
    flush();
}

QString nome_file_valido(const QString& text)
{
    QString result = text.trimmed();
    for (QChar& ch : result) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\'') || ch == QLatin1Char('.'))
            ch = QLatin1Char('_');
    }
    return result;
}

QString campo_stringa(const QString& text, int n, const QString& separator)
{
    if (separator.isEmpty())
        return text;
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QStringView(text).mid(i, separator.size()) != separator)
            continue;
        ++count;
        if (count < n)
            start = i + 1;
        else
            return text.mid(start, i - start);
    }
    return text.mid(start);
}

void IniWriter::section(const QString& name)
{
    lines_.append(QLatin1Char('[') + name + QLatin1Char(']'));
}

void IniWriter::value(const QString& key, const QString& value)
{
    const QString text = key + QLatin1Char('=') + value;
    // The reader keeps a comma only inside a quoted item, and an item is
    // quoted only when it starts with the quote: quote the whole line.
    if (value.contains(QLatin1Char(',')))
        lines_.append(QLatin1Char('"') + text + QLatin1Char('"'));
    else
        lines_.append(text);
}

void IniWriter::line(const QString& text)
{
    lines_.append(text);
}

QByteArray IniWriter::bytes(int code_page) const
{
    QByteArray out;
    if (encoding_ == Encoding::Utf8WithBom) {
        out = QByteArrayLiteral("\xEF\xBB\xBF");
        for (const QString& l : lines_)
            out += l.toUtf8() + QByteArrayLiteral("\r\n");
        return out;
    }
    for (const QString& l : lines_)
        out += encode_ansi(l, code_page) + QByteArrayLiteral("\r\n");
    return out;
}

bool IniWriter::save(const QString& path, bool owner_only, QString* error) const
{
    const WholeFileResult r = write_whole_file(path, bytes(), owner_only);
    if (!r && error)
        *error = r.reason;
    return r.ok;
}
