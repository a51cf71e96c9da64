/*
 * Splits text files into numbered lines, looks up values by section and key, and builds and saves
 * files of the same layout. IMPORT_language_file fills the shared righe_file, which get_field and
 * load_string_list can then search, so each import replaces the lines of the one before. Line
 * arrays are used from index 1. IniWriter goes the other way: it gathers lines in memory and turns
 * them into bytes only in bytes or save, and ini_key_value undoes its Exact quoting.
 */
#include "core/textfile.h"

#include "core/ansicodec.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/readtext.h"
#include "core/services.h"
#include "core/unicodereader.h"
#include "core/wholefile.h"

#include <QFile>

LineArray righe_file = make_line_array(kRigheFileSize);

LineArray make_line_array(int last_index)
{
    // One element more than last_index, so that last_index itself can be used while counting from
    // 1.
    LineArray lines;
    lines.resize(last_index + 1);
    return lines;
}

// Commas and line ends both close an item, except between quotes, and the quotes are removed: a,
// "b,c" and d on the next line give a / b,c / d. An empty line gives an empty item, but a
// delimiter at the very end adds none.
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
            // Without a closing quote the item takes the rest of the data. pos then becomes n + 1,
            // which is why the tests below ask for pos < n and not for equality.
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
            // CR LF counts as one delimiter; taken singly, the LF would add an empty item after
            // every line.
            if (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n')
                ++pos;
            ++pos;
        }
        items.append(item);
    }
    return items;
}

// Unlike ansi_items, this keeps an unquoted line whole with its commas, and leaves the quotes on a
// quoted item, inner ones still doubled. ini_key_value needs them to tell an exact value from one
// to be trimmed. A comma ends an item only after a closing quote.
QStringList ini_text_items(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    const auto at_line_end = [&](qsizetype p) {
        return text[p] == QLatin1Char('\r') || text[p] == QLatin1Char('\n');
    };
    const auto at_item_end = [&](qsizetype p) { return text[p] == QLatin1Char(',') || at_line_end(p); };
    while (pos < n) {
        while (pos < n && text[pos] == QLatin1Char(' '))
            ++pos;
        if (pos >= n)
            break;
        QString item;
        if (text[pos] == QLatin1Char('"')) {
            // To the quote that closes it: a doubled quote is a quote of the text.
            qsizetype close = pos + 1;
            // In "a""b" the search stops at the first quote of the pair, steps over both and ends
            // at the last one. When a pair ends the text, the next search finds nothing and close
            // becomes -1.
            for (;;) {
                close = text.indexOf(QLatin1Char('"'), close);
                if (close < 0 || close + 1 >= n || text[close + 1] != QLatin1Char('"'))
                    break;
                close += 2;
            }
            if (close < 0) {
                // The missing quote is added so that ini_key_value still takes the item as quoted.
                item = text.mid(pos) + QLatin1Char('"');
                pos = n;
            } else {
                item = text.mid(pos, close + 1 - pos);
                pos = close + 1;
            }
            // Whatever stands between the closing quote and the delimiter is dropped.
            while (pos < n && !at_item_end(pos))
                ++pos;
        } else {
            // A key holds one value: the line whole, its commas and any comment after it.
            const qsizetype start = pos;
            while (pos < n && !at_line_end(pos))
                ++pos;
            item = text.mid(start, pos - start);
        }
        if (pos < n) {
            if (text[pos] == QLatin1Char('\r') && pos + 1 < n && text[pos + 1] == QLatin1Char('\n'))
                ++pos;
            ++pos;
        }
        items.append(item);
    }
    return items;
}

QStringList ini_items(const QByteArray& bytes, int code_page) {
    // Unreadable bytes give an empty list, the same as an empty file; a caller that must tell them
    // apart has to call read_text itself.
    return ini_text_items(read_text(bytes, code_page).text);
}

// Splits at the first "=", so the value may hold more of them; a line without one gives nullopt.
// The key is trimmed in both cases, the value only when unquoted: "note= a, ""b""" gives the key
// note and the value a, "b" with its leading blank.
std::optional<IniKeyValue> ini_key_value(const QString& line)
{
    // A line kept whole between double quotes gives its value exactly.
    const bool quoted = line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"'));
    const QString text =
        quoted ? line.mid(1, line.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : line;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return IniKeyValue{text.left(eq).trimmed(), quoted ? text.mid(eq + 1) : text.mid(eq + 1).trimmed()};
}

bool ini_blank_or_comment(const QString& item) {
    const QString t = item.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';'));
}

namespace {

// 0 can stand for failure because a successful import returns at least 1.
int import_failed(const QString& path)
{
    write_log_program(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + path);
    return 0;
}

int import_unicode(const QString& path)
{
    // The index of the next free line, also the return value: three lines read return 4, not 3.
    int next = 1;
    try {
        UnicodeReader reader;
        reader.OpenFile(path, QStringLiteral("\r\n"));
        while (!reader.IsEOF()) {
            const QString line = reader.ReadLine();
            // A file with more lines than the table holds counts as failed, yet the lines read so
            // far stay in righe_file; callers must go by the returned 0.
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
    // Emptied before the file is opened, so a failed import cannot leave the previous file's texts
    // to be found.
    righe_file = make_line_array(kRigheFileSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return import_failed(path);
    // peek does not move the read position, so readAll below still gets the file from its first
    // byte. An empty file counts as failed.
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

// The section may be given with or without brackets, and names compare without regard to case.
// Only the first section of that name is searched, up to the next bracketed line, and the first
// matching key wins. A missing section is logged even when log_missing_key is false.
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
            // This equals lines.size() when the header is the last line; the key loop then does
            // not run and the default is returned.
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
        const std::optional<IniKeyValue> kv = ini_key_value(line);
        if (kv && kv->key.toUpper() == wanted)
            return kv->value;
    }
    if (log_missing_key)
        write_log_program(QStringLiteral("ERROR (get_field): Varname: ") + wanted +
                          QStringLiteral(" not found (Section=") + header + QStringLiteral(")"));
    return default_value;
}

// Reads STR_0, STR_1 and so on up to the first missing key, so a gap ends the list: with STR_0,
// STR_1 and STR_3 two texts are loaded and the result is 1. The result is the last index, and -1
// means that nothing was found.
int load_string_list(const QString& section, const LineArray& lines, TextTable& table)
{
    constexpr int kMaxTexts = 201; // keys STR_0 to STR_200
    TextTable found;
    for (int n = 0; n < kMaxTexts; ++n) {
        // A missing key comes back as kEndOfList, and a key with that very value ends the list
        // too. The false keeps the normal end of a list out of the log.
        const QString value = get_field(section, QStringLiteral("STR_%1").arg(n), lines, kEndOfList, false);
        if (value == kEndOfList)
            break;
        found.append(value);
    }
    // The table is replaced whole or left alone, so rows put there beforehand, such as the
    // built-in ones, survive when the section gives nothing.
    if (!found.isEmpty())
        table = found;
    return static_cast<int>(found.size()) - 1;
}

// Fills the caller's array from index 1 without changing its size, one element for each LF-ended
// line. Bytes outside 32 to 128 are dropped, which also removes the CR of a CR LF pair and any
// tabs.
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
            // Tested for equality so that the overflow is reported once, however many lines
            // follow. With last = 3 the third LF moves current to 4 and reports, even if no text
            // comes after it.
            if (current == last + 1) {
                write_log_program(
                    QStringLiteral("convert_2_str_file(): ERROR str() array to small ubound(str())= %1").arg(last));
                notifier().message(QStringLiteral("convert_2_str_file(): ") + messaggio(9));
            }
        } else if (b >= 32 && b <= 128 && current <= last) {
            pending.append(c);
        }
    }
    // The last line may have no LF to store it.
    flush();
}

// Trims the ends, then "unit 1.5" becomes "unit_1_5". Dots are replaced too, so an extension has
// to be added after the call.
QString nome_file_valido(const QString& text)
{
    QString result = text.trimmed();
    for (QChar& ch : result) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\'') || ch == QLatin1Char('.'))
            ch = QLatin1Char('_');
    }
    return result;
}

// Fields count from 1: in "a;b;c" field 2 is "b". A number past the end gives the last field, here
// "c", and one below 1 gives the first. An empty separator gives the whole text.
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

QString IniWriter::value_line(const QString& key, const QString& value, Quoting quoting)
{
    const QString text = key + QLatin1Char('=') + value;
    // The reader keeps a comma only inside a quoted item, and an item is
    // quoted only when it starts with the quote: quote the whole line.
    if (quoting == Quoting::Exact) {
        // Blanks at the ends also need quotes, since ini_key_value trims an unquoted value. Key a
        // with the value x,"y" is written as "a=x,""y""".
        const bool exact = !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
                           !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')) &&
                           value == value.trimmed();
        if (exact)
            return text;
        return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    }
    if (value.contains(QLatin1Char(',')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

bool ini_can_hold(const QString& text)
{
    return !text.contains(QChar(0));
}

namespace {

// The line as the file can hold it.
QString held_line(QString line)
{
    // A single NUL would make read_text refuse the whole file, so it is dropped here; ini_can_hold
    // lets a caller find out beforehand.
    return line.remove(QChar(0));
}

} // namespace

void IniWriter::value(const QString& key, const QString& value)
{
    lines_.append(held_line(value_line(key, value, quoting_)));
}

void IniWriter::line(const QString& text)
{
    lines_.append(held_line(text));
}

// code_page matters only for the ANSI form. Each line ends with CR LF, the last one included.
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
    // bytes() is called with its default code page. error may be null and is set only on failure.
    const WholeFileResult r = write_whole_file(path, bytes(), owner_only);
    if (!r && error)
        *error = r.reason;
    return r.ok;
}
