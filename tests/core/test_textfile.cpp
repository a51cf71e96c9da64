/*
 * Checks the text file layer from bytes to single values and back. A file is cut into items,
 * either by the older rules where a comma ends an item or by the ini rules where a line stays
 * whole, and the items go into a line array whose index 0 is not read. get_field and
 * load_string_list then search that array by section and key. IniWriter is tested against those
 * same readers, so a change to quoting on one side shows up here. Several tests share the global
 * righe_file, which IMPORT_language_file refills on each call.
 */
#include "core/messages.h"
#include "core/readtext.h"
#include "core/textfile.h"

#include "tests/support/testsupport.h"

#include <QFile>

#include <utility>

namespace {

class TextFiles : public ServicesFixture {
protected:
    // Writes the bytes under the test's data folder and returns the full path, ready to be passed
    // to the loader.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = data_path(name);
        write_file(path, bytes);
        return path;
    }
    // Skips index 0, which holds no item; the first item of a file is at index 1.
    QStringList loaded(int count) const { return righe_file.mid(1, count); }
};

TEST(AnsiItems, ItemRules)
{
    const struct {
        const char* input;
        // The rules shown: a comma or a line end closes an item, and a comma right before a line
        // end leaves an empty one. Quotes keep commas inside and are removed, and text between a
        // closing quote and the next comma is dropped. CR LF, a lone LF and a lone CR all end a
        // line.
        QList<QByteArray> items;
    } cases[] = {
        {"form_caption=Clienti, data\r\n", {"form_caption=Clienti", "data"}},
        {"\"form_caption=Clienti, data\"\r\n", {"form_caption=Clienti, data"}},
        {"   leading=blanks\r\n", {"leading=blanks"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"x", {"x"}},
        {"a,\r\nb\r\n", {"a", "", "b"}},
        {"\"quoted\" tail,next\r\n", {"quoted", "next"}},
        {"\"open quote, to the end", {"open quote, to the end"}},
        {"lone\nlf\rcr", {"lone", "lf", "cr"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ansi_items(QByteArray(c.input)), c.items) << c.input;
}

TEST_F(TextFiles, AnsiFileLoadsItemsFromIndexOne)
{
    const QString path = file("a.ITA", "[FORM]\r\nform_caption=Clienti, data\r\nother=x\r\n");
    // The result is the item count plus one: the comma splits the second line, so three lines make
    // four items and the call returns 5.
    EXPECT_EQ(IMPORT_language_file(path), 5);
    EXPECT_EQ(loaded(4), (QStringList{"[FORM]", "form_caption=Clienti", "data", "other=x"}));
    // The array keeps its fixed size of 801, indexes 0 to 800, however few items were loaded.
    EXPECT_EQ(righe_file.size(), 801);
    // The value stops at the comma because "data" became an item of its own.
    EXPECT_EQ(get_field("FORM", "form_caption", righe_file, "?", true), "Clienti");
}

TEST_F(TextFiles, QuotedLineKeepsComma)
{
    // The quotes enclose the whole line, key included, not just the value.
    const QString path = file("a.ITA", "[FORM]\r\n\"form_caption=Clienti, data\"\r\n");
    ASSERT_GT(IMPORT_language_file(path), 0);
    EXPECT_EQ(get_field("FORM", "form_caption", righe_file, "?", true), "Clienti, data");
}

TEST_F(TextFiles, AnsiDecodesWithLanguageCodePage)
{
    const QString path = file("a.ITA", "[F]\r\nk=\xE8\r\n");
    ASSERT_GT(IMPORT_language_file(path), 0);
    EXPECT_EQ(get_field("F", "k", righe_file, "?", true), QString::fromUtf8("è"));
    // Applies to the next load only, as decoding happens while the file is read; the file is
    // therefore imported again. The same byte E8 is è in code page 1252 and и in 1251.
    language_state.code_page = 1251;
    ASSERT_GT(IMPORT_language_file(path), 0);
    EXPECT_EQ(get_field("F", "k", righe_file, "?", true), QString::fromUtf8("и"));
}

TEST_F(TextFiles, FirstLineEmptyOrOneCharacterIsAnsi)
{
    // The empty first line counts as an item, so three items give 4. A first line too short to
    // hold a two-byte mark must not upset the recognition of the encoding.
    EXPECT_EQ(IMPORT_language_file(file("e.ITA", "\r\n[S]\r\nk=v\r\n")), 4);
    EXPECT_EQ(IMPORT_language_file(file("o.ITA", "x\r\n[S]\r\nk=v\r\n")), 4);
    EXPECT_EQ(righe_file[1], "x");
}

TEST_F(TextFiles, Utf8BomStaysInFirstItem)
{
    const QString path = file("b.ITA", "\xEF\xBB\xBF[S]\r\nk=v\r\n");
    // Two items and one: the file loads, but the mark stays glued to "[S]", so the section is not
    // found and get_field returns its default.
    ASSERT_EQ(IMPORT_language_file(path), 3);
    EXPECT_EQ(get_field("S", "k", righe_file, "default", true), "default");
}

TEST_F(TextFiles, Utf16FileIgnoresCommas)
{
    const QString path = file("u.ITA", utf16le_with_bom("[FORM]\r\nform_caption=Clienti, data\r\n"));
    // UTF-16 files are cut at line ends only, so the two lines give 3 and the value keeps its
    // comma without quotes.
    EXPECT_EQ(IMPORT_language_file(path), 3);
    EXPECT_EQ(get_field("FORM", "form_caption", righe_file, "?", true), "Clienti, data");
}

TEST_F(TextFiles, Utf16LoneLfIsOneLine)
{
    const QString path = file("u.ITA", utf16le_with_bom("a\nb\nc"));
    // One item, hence 2. Here only CR LF ends a line, unlike the ANSI rules, where a lone LF does
    // as well.
    EXPECT_EQ(IMPORT_language_file(path), 2);
    EXPECT_EQ(righe_file[1], "a\nb\nc");
}

TEST_F(TextFiles, Utf16FinalLineEnds)
{
    // The last CR LF closes "b" and opens no further item; a second CR LF after it does add an
    // empty one, which gives 4 below.
    EXPECT_EQ(IMPORT_language_file(file("u1.ITA", utf16le_with_bom("a\r\nb\r\n"))), 3);
    EXPECT_EQ(loaded(2), (QStringList{"a", "b"}));
    EXPECT_EQ(IMPORT_language_file(file("u2.ITA", utf16le_with_bom("a\r\nb\r\n\r\n"))), 4);
    EXPECT_EQ(loaded(3), (QStringList{"a", "b", ""}));
}

TEST_F(TextFiles, FailuresLogAndReturnZero)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool create;
    } cases[] = {
        {"missing.ITA", {}, false},
        {"empty.ITA", {}, true},
        {"bomonly.ITA", QByteArray("\xFF\xFE", 2), true},
    };
    for (const auto& c : cases) {
        const QString path = data_path(c.name);
        if (c.create)
            write_file(path, c.bytes);
        // A leftover entry shows that the array is emptied even when the load fails, so no text of
        // an earlier file can be taken for the new one.
        righe_file[5] = "stale";
        EXPECT_EQ(IMPORT_language_file(path), 0) << c.name;
        EXPECT_TRUE(righe_file[5].isEmpty());
        // An empty file and one holding only a mark are logged with the same words as a missing
        // one.
        EXPECT_EQ(log_texts().last(), "ERROR (IMPORT_language_file): Unable to open " + path);
    }
}

TEST_F(TextFiles, EightHundredItemsLoadEightHundredOneFail)
{
    QByteArray text;
    for (int i = 1; i <= 800; ++i)
        text += "item" + QByteArray::number(i) + "\r\n";
    // The largest file that fits: 800 items fill indexes 1 to 800, and the result is 801.
    EXPECT_EQ(IMPORT_language_file(file("800.ITA", text)), 801);
    EXPECT_EQ(righe_file[800], "item800");

    // One item too many makes the call return 0, yet the first 800 stay in the array. A caller
    // must go by the result, not by whether the array holds text.
    EXPECT_EQ(IMPORT_language_file(file("801.ITA", text + "item801\r\n")), 0);
    EXPECT_EQ(righe_file[800], "item800");
    EXPECT_EQ(righe_file.size(), 801);

    QString wide;
    for (int i = 1; i <= 801; ++i)
        wide += QStringLiteral("line%1\r\n").arg(i);
    // The UTF-16 path has the same limit, with lines in place of items.
    EXPECT_EQ(IMPORT_language_file(file("801u.ITA", utf16le_with_bom(wide))), 0);
    EXPECT_EQ(righe_file[800], "line800");
}

TEST_F(TextFiles, GetFieldSectionMatching)
{
    // Holds a header with blanks around its brackets, a key and value with blanks around them, a
    // value with a second equals sign, and a header with blanks inside the brackets.
    const LineArray lines = {"(index 0 is never read)", "  [OPTION]  ", "Coclea1=1",
                             "  Coclea2  =  0", "formula=a=b", "[ OTHER ]", "k=other"};
    // Case does not matter and the brackets in the request are optional, even when only one of
    // them is given.
    for (const char* section : {"Option", "[option]", "[OPTION]", "option]"})
        EXPECT_EQ(get_field(section, "coclea2", lines, "d", true), "0") << section;
    // Only the first equals sign separates key from value, so the rest of the formula survives.
    EXPECT_EQ(get_field("OPTION", "formula", lines, "d", true), "a=b");
    // Blanks inside the brackets belong to the name, so "[ OTHER ]" does not answer to OTHER,
    // while the blanks outside "[OPTION]" did no harm.
    EXPECT_EQ(get_field("OTHER", "k", lines, "d", true), "d");
    EXPECT_EQ(log_texts().last(), "ERROR (get_field): Section: [OTHER] not found (varname=k)");
}

TEST_F(TextFiles, GetFieldStopsAtNextSectionAndLogsOnRequest)
{
    const LineArray lines = {"", "[A]", "x=1", "no equals here", "", "[B]", "y=2"};
    // y exists, but only under [B]; the search in [A] ends at that header and returns the default.
    EXPECT_EQ(get_field("A", "y", lines, "dflt", false), "dflt");
    // The last argument turned logging off, so a missing key leaves no trace; the next call turns
    // it on.
    EXPECT_TRUE(log_lines().isEmpty());
    EXPECT_EQ(get_field("a", "Yy", lines, "dflt", true), "dflt");
    EXPECT_EQ(log_texts(), QStringList{"ERROR (get_field): Varname: YY not found (Section=[A])"});
    EXPECT_EQ(get_field("B", "Y", lines, "dflt", true), "2");
}

TEST_F(TextFiles, GetFieldFirstMatchWins)
{
    // The first k of the first [A] is taken; neither the second k nor the repeated section is
    // considered.
    const LineArray lines = {"", "[A]", "k=first", "k=second", "[A]", "k=third"};
    EXPECT_EQ(get_field("A", "K", lines, "", false), "first");
}

TEST_F(TextFiles, LoadStringList)
{
    // [T] has a gap at STR_5, [U] starts at STR_1, and [V] holds the text **ERR** in its second
    // row, which gives three ways for a list to end early.
    const LineArray lines = {"", "[T]", "STR_0=a", "STR_1=b", "STR_2=c", "STR_3=d", "STR_4=e", "STR_6=g",
                             "[U]", "STR_1=x", "[V]", "STR_0=v0", "STR_1=**ERR**", "STR_2=v2"};
    TextTable table = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    // Reading stops at the gap, so STR_6 is not reached. The result is the highest index, 4, and
    // the table shrinks to five rows instead of keeping d5 to d7.
    EXPECT_EQ(load_string_list("T", lines, table), 4);
    EXPECT_EQ(table, (TextTable{"a", "b", "c", "d", "e"}));

    TextTable untouched = {"keep"};
    // Without STR_0 nothing is loaded: the result is -1 and the table keeps what it had.
    EXPECT_EQ(load_string_list("U", lines, untouched), -1);
    EXPECT_EQ(untouched, TextTable{"keep"});

    // A row reading **ERR** ends the list like a missing one, so only STR_0 counts and STR_2 is
    // left out.
    EXPECT_EQ(load_string_list("V", lines, untouched), 0);
    EXPECT_EQ(untouched, TextTable{"v0"});

    // A missing section logs once, for the section only.
    const qsizetype before = log_lines().size();
    EXPECT_EQ(load_string_list("NOPE", lines, untouched), -1);
    EXPECT_EQ(log_texts().mid(before), QStringList{"ERROR (get_field): Section: [NOPE] not found (varname=STR_0)"});
}

TEST_F(TextFiles, LoadStringListHoldsAtMost201Texts)
{
    LineArray lines = {"", "[T]"};
    // Offers 206 rows, STR_0 to STR_205, a few more than the table may hold.
    for (int i = 0; i <= 205; ++i)
        lines.append(QStringLiteral("STR_%1=t%1").arg(i));
    TextTable table;
    // The result is the last index kept, 200, which makes 201 rows; the rest are ignored.
    EXPECT_EQ(load_string_list("T", lines, table), 200);
    EXPECT_EQ(table.size(), 201);
    EXPECT_EQ(table.last(), "t200");
}

TEST_F(TextFiles, ConvertDownloadedFile)
{
    // Indexes 0 to 4, of which the conversion fills 1 onwards.
    LineArray lines = make_line_array(4);
    lines[0] = "index zero";
    convert_2_str_file(QByteArray("[S]\r\nk=v\tx\xE9\r\nlast"), lines);
    // Index 0 is left alone, the tab and the byte E9 are dropped from the value, and "last" counts
    // as a line though no line end follows it. The unused entry stays empty.
    EXPECT_EQ(lines, (LineArray{"index zero", "[S]", "k=vx", "last", ""}));
    EXPECT_EQ(get_field("S", "k", lines, "", true), "vx");
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(TextFiles, ConvertReportsOverflowOnceAndStaysInBounds)
{
    // The message shown to the user comes from this table, so it has to be filled before the
    // conversion and is cleared at the end for the tests that follow.
    STR_quarvel_trap_error = messaggi_predefiniti();
    LineArray lines = make_line_array(2);
    convert_2_str_file(QByteArray("a\nb\nc\nd\ne"), lines);
    // Size 2 gives indexes 0 to 2, so only "a" and "b" fit. Three lines are left over, but the
    // overflow is shown once and logged once.
    EXPECT_EQ(lines, (LineArray{"", "a", "b"}));
    EXPECT_EQ(notes.messages, QStringList{"convert_2_str_file(): Spazio stringe esaurito"});
    EXPECT_EQ(log_texts(), QStringList{"convert_2_str_file(): ERROR str() array to small ubound(str())= 2"});
    STR_quarvel_trap_error.clear();
}

TEST(TextHelpers, CampoStringa)
{
    const struct {
        const char* text;
        int n;
        const char* sep;
        const char* field;
    } cases[] = {
        {"10.20.30.40", 1, ".", "10"}, {"10.20.30.40", 2, ".", "20"}, {"10.20.30.40", 3, ".", "30"},
        {"10.20.30.40", 4, ".", "40"}, {"10.20.30.40", 5, ".", "40"}, {"whole", 1, ".", "whole"},
        {"whole", 3, ".", "whole"},    {"a..b", 2, ".", ""},          {"a::b::c", 2, "::", ":b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(campo_stringa(c.text, c.n, c.sep), c.field) << c.text << " " << c.n;
}

TEST(TextHelpers, NomeFileValido)
{
    // Blanks at both ends are removed; dots, blanks and the apostrophe inside become underscores.
    EXPECT_EQ(nome_file_valido("  2.74 Vormex M3 l'ultimo  "), "2_74_Vormex_M3_l_ultimo");
    EXPECT_EQ(nome_file_valido("1.5.3"), "1_5_3");
}

TEST_F(TextFiles, IniWriterRoundTripsCommas)
{
    // With the default settings only an entry containing a comma is quoted, key and value
    // together, to suit the item rules of IMPORT_language_file.
    IniWriter w;
    w.section("GLOBAL");
    w.value("List", "a, b,c");
    w.value("Plain", "x");
    EXPECT_EQ(w.bytes(), QByteArray("[GLOBAL]\r\n\"List=a, b,c\"\r\nPlain=x\r\n"));
    const QString path = data_path("w.ini");
    ASSERT_TRUE(w.save(path, true));
    // The mask 0x0077 selects Qt's permission bits for group and others; none of them may be set
    // after this save.
    EXPECT_EQ(QFile::permissions(path) & 0x0077, QFileDevice::Permissions{});
    ASSERT_GT(IMPORT_language_file(path), 0);
    // The key is written as "List" and asked for as "list", since key names are matched without
    // regard to case.
    EXPECT_EQ(get_field("GLOBAL", "list", righe_file, "", true), "a, b,c");
    EXPECT_EQ(get_field("GLOBAL", "plain", righe_file, "", true), "x");
}

// The items of a settings-style file: a line is one item, commas and all; a
// quoted item is kept with its quotes and a doubled quote inside it read over.
TEST(IniItems, ItemRules) {
    const struct {
        const char* input;
        QStringList items;
    } cases[] = {
        {"form_caption=Clienti, data\r\n", {"form_caption=Clienti, data"}},
        {"\"To_Name=a, b\"\r\n", {"\"To_Name=a, b\""}},
        {"\"Password_auth=pw,12\"\"3\"\r\nnext=1\r\n", {"\"Password_auth=pw,12\"\"3\"", "next=1"}},
        {"; a comment, with a comma\r\nk=v\r\n", {"; a comment, with a comma", "k=v"}},
        {"  ; indented, still a comment\r\n", {"; indented, still a comment"}},
        {"k=v, ; after a comma\r\n", {"k=v, ; after a comma"}},
        {"k=v\nnext=a, b\n", {"k=v", "next=a, b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\"open quote, to the end", {"\"open quote, to the end\""}},
        {"\"\"\r\nx\r\n", {"\"\"", "x"}},
    };
    // An item that opens with a quote but never closes it comes back with the closing quote added.
    // Leading blanks go, empty lines stay as empty items, and a final line end adds none.
    for (const auto& c : cases)
        EXPECT_EQ(ini_text_items(QString::fromUtf8(c.input)), c.items) << c.input;
}

// A value that holds a comma comes back whole, written by hand or by the
// program, with CR LF or LF line ends; a comment after a value stays on its
// line.
TEST_F(TextFiles, OneValueKeysReadBackWhole) {
    const struct {
        const char* file;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[panel0]\r\npicture=Caldaia, vista 2.jpg\r\nLabel_pompa1=1;2\r\n", "panel0", "picture",
         "Caldaia, vista 2.jpg"},
        {"[PATH]\r\napp_path=/home/tecnico/dati, 2024/\r\nDATABASE=v.mdb\r\n", "PATH", "app_path",
         "/home/tecnico/dati, 2024/"},
        {"[PATH]\nCUSTOM_SIGNAL_FILE=segnali, nuovi.txt\nx=1\n", "PATH", "CUSTOM_SIGNAL_FILE", "segnali, nuovi.txt"},
        {"[Serial_ports]\r\n5=/dev/ttyUSB4 ; boiler room, left rack\r\n", "Serial_ports", "5",
         "/dev/ttyUSB4 ; boiler room, left rack"},
        {"[panel0]\r\n\"picture=Caldaia, vista 2.jpg\"\r\n", "panel0", "picture", "Caldaia, vista 2.jpg"},
        {"[S]\r\nk=a,\r\nnext=1\r\n", "S", "k", "a,"},
    };
    for (const auto& c : cases) {
        // Size 0 still has the entry at index 0, which get_field does not read. Appending the
        // items after it puts the first one at index 1, where the search begins.
        LineArray lines = make_line_array(0);
        lines += ini_items(QByteArray(c.file));
        // ini_items keeps the quotes of a quoted line, and the value here has none, so it is
        // get_field that removes them.
        EXPECT_EQ(get_field(c.section, c.key, lines, "(missing)", true), QString::fromUtf8(c.value)) << c.file;
    }
}

// Whatever a value holds, the exact writer's line gives it back through the
// items and get_field; a plain value keeps its plain line.
TEST_F(TextFiles, ExactQuotingReadsEveryValueBack) {
    const struct {
        const char* value;
        // A comma, a quote, a line break or a blank at either end makes the writer quote the line
        // and double the quotes inside: a"b becomes "K=a""b". An equals sign or a semicolon needs
        // no quotes.
        const char* line; // as written
    } cases[] = {
        {"plain", "K=plain"},
        {"pw,12\"3", "\"K=pw,12\"\"3\""},
        {"a\"b", "\"K=a\"\"b\""},
        {",lead", "\"K=,lead\""},
        {" blank", "\"K= blank\""},
        {"trail ", "\"K=trail \""},
        {"x=y;z", "K=x=y;z"},
        {"\"", "\"K=\"\"\""},
        {"two\r\nlines", "\"K=two\r\nlines\""},
        {"", "K="},
    };
    for (const auto& c : cases) {
        IniWriter w(IniWriter::Encoding::Utf8WithBom, IniWriter::Quoting::Exact);
        w.section("S");
        w.value("K", QString::fromUtf8(c.value));
        // A second entry after the tested one: if a quote were closed in the wrong place, the
        // reader would swallow this line or cut it.
        w.value("Next", "n");
        const QByteArray bytes = w.bytes();
        // The file starts with the UTF-8 mark, yet [S] is found below, since ini_items does not
        // leave the mark in the first item.
        EXPECT_EQ(bytes, "\xEF\xBB\xBF[S]\r\n" + QByteArray(c.line) + "\r\nNext=n\r\n") << c.value;
        LineArray lines = make_line_array(0);
        lines += ini_items(bytes);
        EXPECT_EQ(get_field("S", "K", lines, "(missing)", true), QString::fromUtf8(c.value)) << c.value;
        EXPECT_EQ(get_field("S", "Next", lines, "(missing)", true), "n") << c.value;
    }
}

// A value holding a NUL character (pasted into a setting) is written without
// it, in both encodings: the reader takes the file whole, every other
// setting included, and the value comes back as the rest of its characters.
TEST_F(TextFiles, IniWriterNeverWritesACharacterItsReaderRefuses)
{
    // The character is appended as a QChar, because a zero inside a C string would end the text
    // there. The comma makes the value need quotes as well.
    const QString with_nul = QStringLiteral("smtp") + QChar(0) + QStringLiteral(".example, two");
    for (const auto& [name, encoding] : {std::pair{"ANSI", IniWriter::Encoding::Ansi},
                                         std::pair{"UTF-8", IniWriter::Encoding::Utf8WithBom}}) {
        for (const IniWriter::Quoting quoting : {IniWriter::Quoting::Comma, IniWriter::Quoting::Exact}) {
            SCOPED_TRACE(name);
            IniWriter w(encoding, quoting);
            w.section("S");
            w.value("Before", "b");
            w.value("K", with_nul);
            // Free lines bypass value(), so they have to drop the character too.
            w.line(QStringLiteral("; note") + QChar(0));
            w.value("After", "a");
            const QByteArray bytes = w.bytes();
            const ReadText read = read_text(bytes);
            // read_text refuses any text containing a NUL, so one that slipped through would cost
            // the whole file and not just one setting.
            ASSERT_FALSE(read.unreadable) << read.unreadable.value_or(QString()).toStdString();
            EXPECT_FALSE(read.text.contains(QChar(0)));
            LineArray lines = make_line_array(0);
            lines += ini_items(bytes);
            // The neighbours on both sides must survive, in both encodings and with both ways of
            // quoting.
            EXPECT_EQ(get_field("S", "Before", lines, "(missing)", true), "b");
            EXPECT_EQ(get_field("S", "After", lines, "(missing)", true), "a");
            if (quoting == IniWriter::Quoting::Exact) {
                EXPECT_EQ(get_field("S", "K", lines, "(missing)", true), "smtp.example, two");
            }
        }
    }
    // Asks about the value as given, so a caller can learn beforehand that it would not come back
    // unchanged, although writing it does no harm to the file.
    EXPECT_FALSE(ini_can_hold(with_nul));
    EXPECT_TRUE(ini_can_hold("smtp.example, two"));
}

} // namespace
