/*
 * Names the keys under which a layout's elements are stored, builds and merges the text of layout
 * files, and loads such a file into the shared righe_file array. Lookups and merges run on a file
 * cut into lines that keep their own ends: a section line is found first, then the key's line
 * within that section, and a merge glues the lines back into bytes. Keys and sections are compared
 * without regard to case, and the first match counts. The merge itself reports no failure, so
 * layout_merge_problem has to be asked before merge_layout_lines.
 */
#include "synoptic/layoutfile.h"

#include "core/ansicodec.h"
#include "core/makers.h"
#include "core/programsettings.h"
#include "core/textfile.h"

#include <algorithm>

// Pairs the name of each label on the picture with its key in the file. The order is part of the
// contract: layout_file_text gives the string at position i to the key at position i, so a key
// added or moved here shifts what LayoutPanel::labels must hold.
const std::vector<LayoutKey>& layout_label_keys()
{
    static const std::vector<LayoutKey> keys{
        {"Label_pompa1", "USR_Label_pompa1"},
        {"Label_pompa2", "USR_Label_pompa2"},
        {"Label_pompa3", "USR_Label_pompa3"},
        {"Label_pompa_ricircolo", "USR_Label_pompa_ricircolo"},
        {"Label_temp_caldaia", "USR_Label_temp_caldaia"},
        {"Label_temp_boiler", "USR_Label_temp_boiler"},
        {"Label_temp_accumulo", "USR_Label_temp_accumulo"},
        {"Label_temp_ritorno", "USR_Label_temp_ritorno"},
        {"Label_portata", "USR_Label_portata"},
        {"Label_pwr", "USR_Label_pwr"},
        {"Label_fumi", "USR_Label_fumi"},
        {"Label_temp_fiamma", "USR_Label_temp_fiamma"},
        {"Label_temp_ext", "USR_Label_temp_ext"},
        {"Label_temp_int", "USR_Label_temp_int"},
        {"Label_temp_solare", "USR_Label_temp_solare"},
        {"Label_rsic", "USR_Label_rsic"},
        {"Label_coclea1", "USR_Label_coclea1"},
        {"Label_coclea2", "USR_Label_coclea2"},
        {"Label_agitatore", "USR_Label_agitatore"},
        {"Label_griglia", "USR_Label_griglia"},
        {"Label_ceneri", "USR_Label_ceneri"},
        {"Label_Tboiler", "USR_Label_Tboiler"},
        {"Label_stellare", "USR_Label_stellare"},
        {"Label_set_pompa1", "USR_Label_set_pompa1"},
        {"Label_pres_vapore", "USR_Label_pres_vapore"},
    };
    return keys;
}

// The same pairing for the value boxes, matched by position with LayoutPanel::boxes. The last key
// differs from its element in case (Pres_vapore, USR_Pres_Vapore), so neither can be derived from
// the other by adding the prefix.
const std::vector<LayoutKey>& layout_box_keys()
{
    static const std::vector<LayoutKey> keys{
        {"STAT_Pompa1", "USR_STAT_Pompa1"},
        {"STAT_Pompa2", "USR_STAT_Pompa2"},
        {"STAT_Pompa3", "USR_STAT_Pompa3"},
        {"STAT_Pompa_ricircolo", "USR_STAT_Pompa_ricircolo"},
        {"Temp_H2O_OUT", "USR_Temp_H2O_OUT"},
        {"TBoiler", "USR_TBoiler"},
        {"Temp_H2O_IN", "USR_Temp_H2O_IN"},
        {"Portata_LTora", "USR_Portata_LTora"},
        {"Potenza_Ist_Kwh", "USR_Potenza_Ist_Kwh"},
        {"Temp_Fumi", "USR_Temp_Fumi"},
        {"tmp_fiamma", "USR_tmp_fiamma"},
        {"TExter", "USR_TExter"},
        {"TIntern", "USR_TIntern"},
        {"TSolare", "USR_TSolare"},
        {"TAccumulo", "USR_TAccumulo"},
        {"STAT_Rsic", "USR_STAT_Rsic"},
        {"STAT_coclea1", "USR_STAT_coclea1"},
        {"STAT_coclea2", "USR_STAT_coclea2"},
        {"STAT_agitatore", "USR_STAT_agitatore"},
        {"STAT_griglia", "USR_STAT_griglia"},
        {"STAT_ceneri", "USR_STAT_ceneri"},
        {"tmp_caldaia", "USR_tmp_caldaia"},
        {"STAT_stellare", "USR_STAT_stellare"},
        {"M_Pompa1", "USR_M_Pompa1"},
        {"Spia_cronotermo", "USR_Spia_cronotermo"},
        {"Pres_vapore", "USR_Pres_Vapore"},
    };
    return keys;
}

// The number runs on over the panels, ten to a panel: element 2 of panel 1 is Label_user12,
// element 3 of panel 0 is Label_user3. Keys stay distinct as long as j is below 10.
QString layout_user_label_key(int panel, int j)
{
    return QStringLiteral("Label_user") + QString::number(10 * panel + j);
}

QString layout_user_box_key(int panel, int j)
{
    return QStringLiteral("TEXT_user") + QString::number(10 * panel + j);
}

QString schematic_path()
{
    // No separator is put in between, so app_path has to end with one.
    return program_settings.app_path + QStringLiteral("Schematic/");
}

QString own_layout_name(qint16 maker, qint16 model, const QString& serial)
{
    return nome_costruttore(maker) + QLatin1Char('_') + nome_modello(maker, model) + QLatin1Char('_') + serial +
           QStringLiteral(".cfg");
}

// From the most specific to the most general: the layout of one serial, that of the maker's model,
// then the generic one.
QStringList layout_candidates(qint16 maker, qint16 model, const QString& serial)
{
    return {own_layout_name(maker, model, serial),
            nome_costruttore(maker) + QLatin1Char('_') + nome_modello(maker, model) + QStringLiteral(".cfg"),
            QStringLiteral("Generic_schema.cfg")};
}

// Two dots are refused anywhere in the name, so "a..b.bmp" fails as well as "../b.bmp".
bool is_bare_file_name(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

QString picture_name_of(const QString& path)
{
    const QString t = path.trimmed();
    // Both separators count and the later one wins, so "C:\Schematic/a.bmp" gives "a.bmp". With
    // neither, both searches give -1 and the whole text is kept; a text that ends in a separator
    // gives an empty name.
    const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('\\')), t.lastIndexOf(QLatin1Char('/')));
    return t.mid(cut + 1);
}

namespace {

// A layout file line for line, in the form it was read: ANSI bytes kept one
// for one (Latin-1 maps every byte to one character and back), or the text
// of a UTF-8 or UTF-16 file. A line ends at CR LF, LF or a CR alone, as the
// reader takes it; each line keeps its own end, so the file comes back byte
// for byte.
struct FileLine {
    QString text;
    // Empty on the last line alone, which is what follows the final line break.
    QString end;
};
struct FileLines {
    // With Ansi the lines hold raw bytes as Latin-1 characters, not decoded text: whatever is
    // compared with them or put among them has to be converted first.
    TextForm form = TextForm::Ansi;
    std::vector<FileLine> lines;
};

// Gives one line more than there are line breaks, so the result is never empty: "a\r\n" becomes
// "a" with its end and then an empty line, and an empty text becomes one empty line. Callers rely
// on this when they take back().
std::vector<FileLine> text_lines(const QString& text)
{
    std::vector<FileLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        const qsizetype end_length =
            text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? 2 : 1;
        lines.push_back({text.mid(start, i - start), text.mid(i, end_length)});
        // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
        i += end_length - 1;
        start = i + 1;
    }
    lines.push_back({text.mid(start), QString()});
    return lines;
}

FileLines split_lines(const QByteArray& file)
{
    FileLines f;
    const ReadText read = read_text(file, kDefaultCodePage);
    // Unreadable content is handled as ANSI, because the Latin-1 mapping keeps its bytes whatever
    // they are.
    f.form = read.unreadable ? TextForm::Ansi : read.form;
    f.lines = text_lines(f.form == TextForm::Ansi ? QString::fromLatin1(file) : read.text);
    return f;
}

// The inverse of split_lines. For the Unicode forms it can differ from the original bytes, which
// is what layout_merge_problem tests.
QByteArray joined(const FileLines& f)
{
    QString text;
    for (const FileLine& l : f.lines)
        text += l.text + l.end;
    return f.form == TextForm::Ansi ? text.toLatin1() : text_bytes(text, f.form, kDefaultCodePage);
}

bool is_section_line(const QString& item)
{
    // Blanks around the brackets are allowed, but text after the closing bracket makes it no
    // section line.
    const QString t = item.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// The first section line of the name, or -1.
qsizetype section_start(const std::vector<FileLine>& lines, const QString& section)
{
    // Blanks inside the brackets are not trimmed, so "[ panel0 ]" does not match panel0.
    const QString header = QLatin1Char('[') + section.toUpper() + QLatin1Char(']');
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString item = layout_item(lines[i].text);
        if (is_section_line(item) && item.trimmed().toUpper() == header)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// The line after the section that starts at start.
qsizetype section_end(const std::vector<FileLine>& lines, qsizetype start)
{
    // For the last section this ends at lines.size(), so the result is a bound and not necessarily
    // the index of a line.
    qsizetype i = start + 1;
    while (i < static_cast<qsizetype>(lines.size()) && !is_section_line(layout_item(lines[static_cast<size_t>(i)].text)))
        ++i;
    return i;
}

// The first line of the key in the section that starts at start, or -1.
qsizetype key_line(const std::vector<FileLine>& lines, qsizetype start, const QString& key)
{
    const QString wanted = key.toUpper();
    // The search stops at the next section line, because the same key may stand in several panels.
    const qsizetype end = section_end(lines, start);
    for (qsizetype i = start + 1; i < end; ++i) {
        const std::optional<IniKeyValue> kv = ini_key_value(layout_item(lines[static_cast<size_t>(i)].text));
        if (kv && kv->key.toUpper() == wanted)
            return i;
    }
    return -1;
}

// A line of the file for a key and its value: a value the reader would not
// give back from the plain line (a comma, a double quote) is quoted whole.
QString value_line(const QString& key, const QString& value)
{
    return IniWriter::value_line(key, value, IniWriter::Quoting::Exact);
}

} // namespace

QString layout_item(const QString& line)
{
    // value(0) gives an empty text when the line yields no items.
    return ini_text_items(line).value(0);
}

QStringList layout_text_items(const QString& text)
{
    // "a\n" gives one item and "a\n\n" gives two. The size test keeps the single empty line of an
    // empty text, so that gives one empty item.
    std::vector<FileLine> lines = text_lines(text);
    // The end of the last line starts no line of its own.
    if (lines.size() > 1 && lines.back().text.isEmpty())
        lines.pop_back();
    QStringList items;
    for (const FileLine& l : lines)
        items << layout_item(l.text);
    return items;
}

bool is_controller_serial(const QString& serial)
{
    return !serial.isEmpty() && serial != QLatin1String("***NONE***");
}

bool fits_layout_file(const QString& text)
{
    // A character the code page lacks does not survive encoding and decoding, so the text comes
    // back changed.
    return decode_ansi(encode_ansi(text, kDefaultCodePage), kDefaultCodePage) == text;
}

// Counted from 1, so the line at index 4 gives 5; 0 means that the section or the key is not
// there.
int layout_line_number(const QByteArray& file, const QString& section, const QString& key)
{
    const FileLines f = split_lines(file);
    const qsizetype start = section_start(f.lines, section);
    const qsizetype at = start < 0 ? -1 : key_line(f.lines, start, key);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

namespace {

// The value of the file's line at, as the reader gives it.
QString value_at(const FileLines& f, qsizetype at)
{
    // The index has to come from key_line: the result of ini_key_value is used below without a
    // test. In an ANSI file the characters are turned back into bytes and decoded by the code
    // page, so byte 0x80, held as U+0080, is read as the euro sign.
    QString item = layout_item(f.lines[static_cast<size_t>(at)].text);
    if (f.form == TextForm::Ansi)
        item = decode_ansi(item.toLatin1(), kDefaultCodePage);
    return ini_key_value(item)->value;
}

} // namespace

// Sets each given key in the section and leaves the other lines as they are, adding the section or
// the key where it is missing. The file's form is kept.
QByteArray merge_layout_lines(const QByteArray& file, const QString& section, const std::vector<LayoutLine>& lines)
{
    FileLines f = split_lines(file);
    std::vector<FileLine>& all = f.lines;
    // A line added ends as the file's lines do.
    QString eol = QStringLiteral("\r\n");
    // The first line end found decides, even in a file of mixed ends; CR LF stays for a file
    // without a line break.
    for (const FileLine& l : all)
        if (!l.end.isEmpty()) {
            eol = l.end;
            break;
        }
    const auto text_line = [&f](const QString& text) {
        // Text added to an ANSI file takes the same bytes-as-Latin-1 form as the lines around it,
        // so that joined writes the code page's bytes.
        return f.form != TextForm::Ansi ? text : QString::fromLatin1(encode_ansi(text, kDefaultCodePage));
    };
    // The last line ends like the others, so a line can follow it.
    if (!all.back().text.isEmpty()) {
        all.back().end = eol;
        all.push_back({});
    }
    const auto insert_at = [&all](qsizetype i, const FileLine& l) { all.insert(all.begin() + i, l); };
    for (const LayoutLine& l : lines) {
        const QString line = text_line(value_line(l.key, l.value));
        // Searched anew for each key, since an insertion moves the lines behind it and the section
        // may have been added in the previous round.
        qsizetype start = section_start(all, section);
        if (start < 0) {
            // The new section goes before the empty last line, which has to stay last because it
            // has no end of its own. With two lines in the list the header takes index 1 and the
            // empty line moves to 2.
            start = static_cast<qsizetype>(all.size()) - 1;
            insert_at(start, {text_line(QLatin1Char('[') + section + QLatin1Char(']')), eol});
        }
        const qsizetype at = key_line(all, start, l.key);
        if (at >= 0) {
            // A value the file already holds keeps its line as it stands.
            if (value_at(f, at) != l.value)
                all[static_cast<size_t>(at)].text = line;
            continue;
        }
        // A new key follows the section's last line that is not blank, so the blank lines before
        // the next section stay where they are. With the header at 3, keys at 4 and 5, a blank at
        // 6 and the next header at 7, the key goes in at 6. An empty section gets it right after
        // its header.
        qsizetype after = start;
        const qsizetype end = section_end(all, start);
        for (qsizetype i = start + 1; i < end; ++i)
            if (!all[static_cast<size_t>(i)].text.trimmed().isEmpty())
                after = i;
        insert_at(after + 1, {line, eol});
    }
    return joined(f);
}

// Writes a whole file from the panels, whose position in the vector is their number. A list
// shorter than its keys gives empty values, so each key still gets its line.
QString layout_file_text(const std::vector<LayoutPanel>& panels, const QString& eol)
{
    QStringList lines{QStringLiteral("[GLOBAL]"), QString()};
    const auto element_lines = [&lines](const std::vector<LayoutKey>& keys, const QStringList& strings) {
        for (size_t i = 0; i < keys.size(); ++i)
            lines << value_line(QLatin1String(keys[i].key), strings.value(static_cast<qsizetype>(i)));
    };
    for (size_t n = 0; n < panels.size(); ++n) {
        const LayoutPanel& p = panels[n];
        const int panel = static_cast<int>(n);
        lines << QStringLiteral("[panel%1]").arg(panel) << value_line(QStringLiteral("picture"), p.picture)
              << QString();
        lines << QStringLiteral("# x;y;w;h;forecolor;backcolor;Backsyle;allignement;visible");
        element_lines(layout_label_keys(), p.labels);
        lines << QString() << QStringLiteral("# x;y;w;h;forecolor;backcolor;apparence;allignement;visible");
        element_lines(layout_box_keys(), p.boxes);
        lines << QString();
        for (int j = 0; j < kLayoutUserElements; ++j)
            lines << value_line(layout_user_label_key(panel, j), p.user_labels.value(j));
        lines << QString();
        for (int j = 0; j < kLayoutUserElements; ++j)
            lines << value_line(layout_user_box_key(panel, j), p.user_boxes.value(j));
        lines << QString() << QString();
    }
    lines << QString();
    QString text;
    for (const QString& line : lines)
        text += line + eol;
    return text;
}

// LF is chosen when there is at least one line break and all of them are LF. Mixed ends, CR alone
// and a file of a single line give CR LF; the size test is there for that last case, whose one
// empty end would pass all_of.
QString layout_line_end(const QByteArray& file)
{
    const std::vector<FileLine> lines = split_lines(file).lines;
    const bool lf_only = lines.size() > 1 && std::all_of(lines.cbegin(), lines.cend(), [](const FileLine& l) {
                             return l.end.isEmpty() || l.end == QLatin1String("\n");
                         });
    return lf_only ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

QByteArray layout_file_bytes(const std::vector<LayoutPanel>& panels)
{
    return encode_ansi(layout_file_text(panels), kDefaultCodePage);
}

// Gives nothing when the ANSI code page cannot hold the text, so that no altered character gets
// written.
std::optional<QByteArray> encode_layout_text(const QString& text, TextForm form)
{
    if (form != TextForm::Ansi)
        return text_bytes(text, form, kDefaultCodePage);
    if (!fits_layout_file(text))
        return std::nullopt;
    return encode_ansi(text, kDefaultCodePage);
}

// An empty result means the merge can go ahead. The file must first come back byte for byte from
// splitting and joining, or a merge would change lines it was not asked to touch.
QString layout_merge_problem(const QByteArray& file, const std::vector<LayoutLine>& lines)
{
    const FileLines f = split_lines(file);
    if (joined(f) != file)
        return QStringLiteral("the file holds bytes that are not whole characters of its encoding");
    if (f.form == TextForm::Ansi)
        for (const LayoutLine& l : lines)
            if (!fits_layout_file(value_line(l.key, l.value)))
                return QStringLiteral("%1 cannot be written in Windows-1252: %2").arg(l.key, l.value);
    return {};
}

// Nothing means that the section or key is missing; a key with no value gives an empty text
// instead.
std::optional<QString> layout_value(const QByteArray& file, const QString& section, const QString& key)
{
    const FileLines f = split_lines(file);
    const qsizetype start = section_start(f.lines, section);
    const qsizetype at = start < 0 ? -1 : key_line(f.lines, start, key);
    if (at < 0)
        return std::nullopt;
    return value_at(f, at);
}

QString layout_lines_problem(const QStringList& lines)
{
    // Starts at 1 because import_layout_file puts the first line of the file there.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].trimmed().toUpper() == QLatin1String("[PANEL0]"))
            return {};
    return QStringLiteral("no [panel0] section");
}

// The caller must pass a valid why: it is written without a test, though not when the result is
// Missing. Empty bytes and undecodable text return before righe_file is touched; the later
// refusals come after it has been replaced.
LayoutRead import_layout_file(const QString& path, const QByteArray& bytes, QString* why)
{
    if (bytes.isEmpty()) {
        IMPORT_language_file(path); // logs that there is nothing to read
        return LayoutRead::Missing;
    }
    const ReadText read = read_text(bytes, kDefaultCodePage);
    if (read.unreadable) {
        *why = *read.unreadable;
        return LayoutRead::Unreadable;
    }
    // Every form alike, whatever its line ends: a line is one item, commas
    // and all, as the save finds it.
    const QStringList items = layout_text_items(read.text);
    righe_file = make_line_array(kRigheFileSize);
    if (items.size() > kRigheFileSize) {
        *why = QStringLiteral("more lines than the reader holds");
        return LayoutRead::Unreadable;
    }
    // The shift by one makes an index in righe_file the line's number in the file, counted from 1.
    for (qsizetype i = 0; i < items.size(); ++i)
        righe_file[i + 1] = items[i];
    *why = layout_lines_problem(righe_file);
    return why->isEmpty() ? LayoutRead::Loaded : LayoutRead::Unreadable;
}
