// The loader, the key lookup on the loaded lines and the value rules.

#include "tests/setupfile/setupfixture.h"

#include <QFile>

namespace {

using SetupBuffer = SetupFixture;

struct NumberCase {
    const char* text;
    // Empty when the rounded number does not fit in 16 bits. Text without a number is not such a
    // case: it gives 0.
    std::optional<qint16> value;
};

TEST(SetupNumbers, LeadingNumberRoundedHalvesToEven)
{
    // Reading stops at the first character that cannot continue the number, so "1e3" gives 1 and
    // "12abc" gives 12. The range is checked after rounding: 32767.4 becomes 32767 and fits,
    // 32767.5 goes to the even 32768 and does not.
    const NumberCase cases[] = {
        {"0", 0},           {"42", 42},          {"-1", -1},         {"+7", 7},
        {"  15  ", 15},     {"12.5", 12},        {"13.5", 14},       {"-12.5", -12},
        {"-13.5", -14},     {"0.5", 0},          {"1.5", 2},         {"12.49", 12},
        {".5", 0},          {"5.", 5},           {"12abc", 12},      {"7 8", 7},
        {"abc", 0},         {"", 0},             {"-", 0},           {"-.", 0},
        {"--5", 0},         {"1e3", 1},          {"-32000", -32000}, {"32767", 32767},
        {"-32768", -32768}, {"32767.4", 32767},  {"32767.5", std::nullopt},
        {"32768", std::nullopt},                  {"-32769", std::nullopt},
        {"70000", std::nullopt},                  {"99999999999999999999999999", std::nullopt},
        {"-32768.5", -32768}, // the even neighbour is in range
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(numero_setup(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(SetupNumbers, DefaultListsEndInABlank)
{
    EXPECT_EQ(lista_predefinita(4), "1 2 3 4 ");
    EXPECT_EQ(lista_predefinita(1), "1 ");
    EXPECT_EQ(lista_predefinita(0), "");
    // A controller's count may be the no-data value -32000. Like 0, it must give an empty list.
    EXPECT_EQ(lista_predefinita(-32000), "");
}

TEST_F(SetupBuffer, ItemsLinesQuotesAndBlankLines)
{
    const int n = load_text("[GLOBAL]\n"
                            "\n"
                            "   \n"
                            "  SERIAL=#01\n"
                            "DATE=13 dic, 2026\n"
                            "\"TIME=9,05\"\n"
                            "\"open=quote\n"
                            "last=1");
    // The comma in the DATE line splits it in two, and the two blank lines are dropped: one
    // section line, five keys and the loose "2026" make 7.
    EXPECT_EQ(n, 7);
    ASSERT_EQ(righe_setup.size(), 8);
    // The first element is not an item, so the lines start at index 1 and the size is one more
    // than the count returned. Quotes are removed and protect a comma; an unclosed quote ends with
    // its line.
    EXPECT_EQ(righe_setup.mid(1), (QStringList{"[GLOBAL]", "SERIAL=#01", "DATE=13 dic", "2026", "TIME=9,05",
                                               "open=quote", "last=1"}));
    EXPECT_EQ(campo_setup("GLOBAL", "date", "x"), "13 dic");
    EXPECT_EQ(campo_setup("global", "TIME", "x"), "9,05");
    EXPECT_EQ(campo_setup("GLOBAL", "LAST", "x"), "1");
}

TEST_F(SetupBuffer, LineFeedAloneAndWindows1252)
{
    load_text("[GLOBAL]\nSERIAL=Citt\xE0\n", false);
    // Byte E0 is this letter in Windows-1252. Alone before a line end it is not valid UTF-8, so
    // decoding the file as UTF-8 would lose it.
    EXPECT_EQ(campo_setup("GLOBAL", "SERIAL", ""), QString::fromUtf8("Città"));
}

TEST_F(SetupBuffer, SecondLoadForgetsTheFirst)
{
    load_text("[A]\nk=1\n[B]\nk=2\n");
    EXPECT_EQ(campo_setup("B", "k", "-"), "2");
    load_text("[A]\nk=3\n");
    EXPECT_EQ(campo_setup("A", "k", "-"), "3");
    EXPECT_EQ(campo_setup("B", "k", "-"), "-");
    // A missing section is logged with the key as it was asked for, whereas a missing key is
    // logged in capitals.
    EXPECT_EQ(log_texts().last(), "ERROR (get_field): Section: [B] not found (varname=k)");
}

TEST_F(SetupBuffer, FirstSectionAndFirstKeyWin)
{
    load_text("[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n");
    EXPECT_EQ(campo_setup("A", "K", "-"), "1");
    // The search stays inside the first section of that name. It does not go on to the later [a],
    // although j stands there.
    EXPECT_EQ(campo_setup("A", "j", "-"), "-") << "the second section of the same name is never read";
    EXPECT_EQ(log_texts().last(), "ERROR (get_field): Varname: J not found (Section=[A])");
}

TEST_F(SetupBuffer, MissingFileIsReportedAndLeavesTheBufferEmpty)
{
    load_text("[A]\nk=1\n");
    EXPECT_EQ(load_setup_file(data_path("nowhere.txt")), 0);
    // What was loaded before is gone too: a failed load leaves just the leading element, so later
    // lookups cannot find values of the previous file.
    EXPECT_EQ(righe_setup.size(), 1);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_FALSE(notes.messages.first().isEmpty());
    EXPECT_TRUE(log_texts().last().startsWith("load_setup_file() ERROR: ")) << log_texts().last().toStdString();

    EXPECT_EQ(load_setup_file(dir.path()), 0) << "a folder is no setup file";
    EXPECT_EQ(righe_setup.size(), 1);
}

TEST_F(SetupBuffer, EmptyFileLoadsNothing)
{
    EXPECT_EQ(load_text(""), 0);
    EXPECT_EQ(righe_setup.size(), 1);
    // An empty file also returns 0, but unlike a missing one it is no error and shows no message.
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(SetupBuffer, ALongFileIsReadWholeUpToTheCap)
{
    // Far more than 800 items, as a full export holds: the last key still reads.
    QByteArray text = "[GLOBAL]\nSERIAL=#1\n";
    for (int n = 1; n <= 300; ++n)
        text += "[RTC_EVENTS%" + QByteArray::number(n) + "]\nHH=1\nMM=2\n\n";
    text += "[LAST]\nk=9\n";
    // The first section gives 2 items, each of the 300 events 3 and the last section 2, 904 in
    // all. The blank line after each event is not counted.
    EXPECT_EQ(load_text(text), 2 + 300 * 3 + 2);
    EXPECT_EQ(campo_setup("LAST", "k", "-"), "9");
    EXPECT_EQ(campo_setup("RTC_EVENTS%300", "MM", "-"), "2");
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(SetupBuffer, AFileAtTheCapLoadsAndOnePastItIsRefusedWhole)
{
    QByteArray at_cap = "[GLOBAL]\n";
    // The section line is the first item, so the loop adds one key fewer than the cap and the text
    // holds exactly kRigheSetupMax items.
    for (int n = 1; n < kRigheSetupMax; ++n)
        at_cap += "k" + QByteArray::number(n) + "=1\n";
    EXPECT_EQ(load_text(at_cap), kRigheSetupMax);
    EXPECT_TRUE(notes.messages.isEmpty());

    EXPECT_EQ(load_text(at_cap + "one=too many\n"), 0);
    EXPECT_EQ(righe_setup.size(), 1) << "nothing of an over-long file is kept";
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().startsWith("Setup file too long"));
}

TEST_F(SetupBuffer, AHugeFileIsRefusedBeforeItIsRead)
{
    // One byte past the size limit, all on a single line. The cap on items could not refuse this
    // file, so the size check alone has to.
    write_file(setup_path(), QByteArray(kSetupFileMaxBytes + 1, 'x'));
    EXPECT_EQ(load_setup_file(setup_path()), 0);
    EXPECT_EQ(notes.messages.size(), 1);
}

TEST_F(SetupBuffer, NumbersOutside16BitsAndBadAddressesAreLogged)
{
    load_text("[S]\nbig=40000\nneg=-32769\nok=-32768\nip=10.0.300.1\nneg_ip=-1.2.3.4\nshort=10.0.5\nlong=1.2.3.4.5\n"
              "empty=\n");
    // The number does not fit, so the caller gets no data and the log gets the original text. The
    // value -32768 further down is the lowest that is still accepted.
    EXPECT_EQ(leggi_numero("S", "big", "test"), kNoData);
    EXPECT_EQ(log_texts().last(), "test() ERROR: [S] big=40000 outside -32768..32767, read as -32000");
    EXPECT_EQ(leggi_numero("S", "neg", "test"), kNoData);
    EXPECT_EQ(leggi_numero("S", "ok", "test"), -32768);
    EXPECT_EQ(leggi_indirizzo("S", "ip", "test"), (T_indirizzo_IP{0, 0, 0, 0}));
    EXPECT_EQ(log_texts().last(), "test() ERROR: [S] ip=10.0.300.1 is not an IPv4 address, read as 0.0.0.0");
    EXPECT_EQ(leggi_indirizzo("S", "neg_ip", "test"), (T_indirizzo_IP{0, 0, 0, 0}));
    // Remembers the length of the log, so that the three addresses below can be shown to add no
    // line and the missing one to add exactly four.
    const qsizetype lines = log_texts().size();
    EXPECT_EQ(leggi_indirizzo("S", "short", "test"), (T_indirizzo_IP{10, 0, 5, 5}));
    EXPECT_EQ(leggi_indirizzo("S", "long", "test"), (T_indirizzo_IP{1, 2, 3, 4}));
    EXPECT_EQ(leggi_indirizzo("S", "empty", "test"), (T_indirizzo_IP{0, 0, 0, 0}));
    EXPECT_EQ(log_texts().size(), lines) << "short, long and empty addresses are no error";

    EXPECT_EQ(leggi_indirizzo("S", "missing", "test"), (T_indirizzo_IP{0, 0, 0, 0}));
    const QStringList texts = log_texts().mid(lines);
    EXPECT_EQ(texts, QStringList(4, "ERROR (get_field): Varname: MISSING not found (Section=[S])"));
}

} // namespace
