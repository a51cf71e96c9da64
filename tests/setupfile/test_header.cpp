// The header section: what the reader takes from a file, and which headers
// it accepts, with its log lines.

#include "tests/setupfile/setupfixture.h"

#include "setupfile/header.h"

namespace {

using SetupHeader = SetupFixture;

// A complete header; a change "KEY=value" replaces that key's line, "-KEY"
// drops it.
QByteArray make_header(const QStringList& changes)
{
    // The lists end in a blank, as "1 2 3 " does, while the expected values in the table have
    // none: the trailing blank has to go on reading.
    QStringList lines{"SERIAL=#00A1B2C3D4E5",
                      "FW_VER=2.74",
                      "FW_MODBUS=1.5.3",
                      "PID_SUPPORTED=True",
                      "SOLAR_SUPPORTED=False",
                      "VALV_MISCEL_SUPPORTED=True",
                      "MAX_VALV_MISCEL=20",
                      "VMISC_PRESENTI=1 2 3 ",
                      "ZENTA_SUPPORTED=True",
                      "STEAM_SUPPORTED=True",
                      "HW_REW=Vormex M3",
                      "MAX_RICETTE=4",
                      "RICETTE_PRESENTI=1 2 3 4 ",
                      "MAX_RTC_PROG=30",
                      "RTC_PRESENTI=1 5 ",
                      "DATE=07/03/25",
                      "TIME=09:05:00",
                      "CUSTOMER=" + nome_costruttore(1),
                      "BOILER=" + nome_modello(1, 1)};
    // The key is what stands before the first "=", without blanks and in upper case, so "  hw_rew
    // =  vORMEX m3  " still finds the HW_REW line and replaces it with its odd spacing intact.
    const auto key_of = [](const QString& line) { return line.section('=', 0, 0).trimmed().toUpper(); };
    for (const QString& change : changes) {
        const bool drop = change.startsWith('-');
        const QString key = drop ? change.mid(1).toUpper() : key_of(change);
        // Only the first line with the key is changed. A change whose key is in no line has no
        // effect and raises no error, so a misspelt key would quietly test the complete header.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (key_of(lines.at(i)) != key)
                continue;
            if (drop)
                lines.removeAt(i);
            else
                lines[i] = change;
            // Leaving here also keeps the index from running on over a list that removeAt() has
            // just shortened.
            break;
        }
    }
    return ("[GLOBAL]\n" + lines.join('\n') + "\n\n").toLatin1();
}

// The rows fill this by position, so a new field must go in at the same place in each row. In
// result and pid, -1 stands for accepted or True and 0 for refused or False; -32000 is "no data".
struct HeaderCase {
    const char* name;
    QStringList changes;
    qint16 result;
    qint16 hw_rew;
    qint16 cust_id;
    qint16 boil_id;
    qint16 pid;
    qint16 max_valves;
    QString valves;
    QString recipes;
    // The exact log lines of one load and read, in order; an empty list demands silence.
    QStringList log;
};

// Both numbers are lost together: with the maker not found, the model is not found either, even
// where BOILER names a model of the table.
const QString kRefusedMaker = "IMPORT_header_parm() ERROR: CUST_ID=-32000  BOIL_ID=-32000";

TEST_F(SetupHeader, AcceptanceTable)
{
    // A header is refused when the maker, the board, the recipe count, the clock-event count or
    // the PID flag ends as -32000; an unknown model or an unreadable climate flag is let through.
    // An old numeric HW_REW is translated: 1 gives 14, 2 gives 15, 3 has no counterpart and gives
    // -32000. When RICETTE_PRESENTI is absent the list is built from the count, 4 giving "1 2 3 4
    // " with its trailing blank, unlike a list read from the file.
    const HeaderCase cases[] = {
        {"complete", {}, -1, 15, 1, 1, -1, 20, "1 2 3", "1 2 3 4", {}},
        {"type name in any case, blanks around =", {"  hw_rew  =  vORMEX m3  "}, -1, 15, 1, 1, -1, 20, "1 2 3",
         "1 2 3 4", {}},
        {"compact controller", {"HW_REW=Stelmar Vormex ML"}, -1, 4, 1, 1, -1, 20, "1 2 3", "1 2 3 4", {}},
        {"old revision 1", {"HW_REW=1"}, -1, 14, 1, 1, -1, 20, "1 2 3", "1 2 3 4",
         {"IMPORT_header_parm() older ENUM HW_Board_revisione used =14"}},
        {"old revision 2", {"HW_REW=2"}, -1, 15, 1, 1, -1, 20, "1 2 3", "1 2 3 4",
         {"IMPORT_header_parm() older ENUM HW_Board_revisione used =15"}},
        {"old revision 3",
         {"HW_REW=3"},
         0,
         -32000,
         1,
         1,
         -1,
         20,
         "1 2 3",
         "1 2 3 4",
         {"IMPORT_header_parm() older ENUM HW_Board_revisione used =-32000",
          "IMPORT_header_parm() ERROR: HW_Board_revisione=-32000  ROM_ricette=4  ROM_RTC_programm=30"}},
        {"unknown maker",
         {"CUSTOMER=Nobody Boilers"},
         0,
         15,
         -32000,
         -32000,
         -1,
         20,
         "1 2 3",
         "1 2 3 4",
         {kRefusedMaker}},
        {"maker outside the table when written", {"CUSTOMER=ID_NOT_FOUND", "BOILER=ID_NOT_FOUND"}, 0, 15, -32000,
         -32000, -1, 20, "1 2 3", "1 2 3 4", {kRefusedMaker}},
        {"unknown model alone is accepted", {"BOILER=Nobody 3000"}, -1, 15, 1, -32000, -1, 20, "1 2 3", "1 2 3 4",
         {}},
        {"PID maybe",
         {"PID_SUPPORTED=maybe"},
         0,
         15,
         1,
         1,
         -32000,
         20,
         "1 2 3",
         "1 2 3 4",
         {"IMPORT_header_parm() ERROR: PID_SUPPORTED=-32000  SOLAR_SUPPORTED=0  VALV_MISCEL_SUPPORTED=-1"}},
        {"PID true in lower case", {"PID_SUPPORTED=true"}, -1, 15, 1, 1, -1, 20, "1 2 3", "1 2 3 4", {}},
        {"no valves: count and list are not looked up",
         {"VALV_MISCEL_SUPPORTED=False", "-VMISC_PRESENTI"},
         -1,
         15,
         1,
         1,
         -1,
         0,
         "",
         "1 2 3 4",
         {}},
        {"recipe count without its list",
         {"-RICETTE_PRESENTI"},
         -1,
         15,
         1,
         1,
         -1,
         20,
         "1 2 3",
         "1 2 3 4 ",
         {"ERROR (get_field): Varname: RICETTE_PRESENTI not found (Section=[GLOBAL])"}},
        {"recipe count beyond 16 bits",
         {"MAX_RICETTE=70000"},
         0,
         15,
         1,
         1,
         -1,
         20,
         "1 2 3",
         "1 2 3 4",
         {"IMPORT_header_parm() ERROR: [GLOBAL] MAX_RICETTE=70000 outside -32768..32767, read as -32000",
          "IMPORT_header_parm() ERROR: HW_Board_revisione=15  ROM_ricette=-32000  ROM_RTC_programm=30"}},
        {"missing clock-event count",
         {"-MAX_RTC_PROG", "-RTC_PRESENTI"},
         0,
         15,
         1,
         1,
         -1,
         20,
         "1 2 3",
         "1 2 3 4",
         {"ERROR (get_field): Varname: MAX_RTC_PROG not found (Section=[GLOBAL])",
          "ERROR (get_field): Varname: RTC_PRESENTI not found (Section=[GLOBAL])",
          "IMPORT_header_parm() ERROR: HW_Board_revisione=15  ROM_ricette=4  ROM_RTC_programm=-32000"}},
        {"unreadable climate flag is accepted", {"ZENTA_SUPPORTED=yes"}, -1, 15, 1, 1, -1, 20, "1 2 3", "1 2 3 4",
         {}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left, so a field the reader fails to set cannot pass on an
        // old value.
        reset_imported_header();
        // The log runs on through all rows, so its length is noted before loading and only the
        // lines added since are compared below. Lines logged by the load itself count too.
        const qsizetype before = log_texts().size();
        // A row that loads nothing ends the whole test, not just that row, since the checks after
        // it would mean nothing.
        ASSERT_GT(load_text(make_header(c.changes)), 0);
        EXPECT_EQ(IMPORT_header_parm(), c.result);
        const T_header_parm& h = file_header_parm;
        EXPECT_EQ(h.HW_REW, c.hw_rew);
        EXPECT_EQ(h.CUST_ID, c.cust_id);
        EXPECT_EQ(h.BOIL_ID, c.boil_id);
        EXPECT_EQ(h.PID_SUPPORTED, c.pid);
        EXPECT_EQ(h.MAX_VALV_MISCEL, c.max_valves);
        EXPECT_EQ(file_VMISC_PRESENTI, c.valves);
        EXPECT_EQ(file_RICETTE_PRESENTI, c.recipes);
        // Compared as a whole list: a surplus line fails the row just as a missing or reordered
        // one does.
        EXPECT_EQ(log_texts().mid(before), c.log);
    }
}

TEST_F(SetupHeader, EveryFieldOfACompleteHeader)
{
    load_text(make_header({}));
    ASSERT_EQ(IMPORT_header_parm(), -1);
    // The whole record is compared at the end. The made header says STEAM_SUPPORTED=True, so a
    // reader that began to take that key would give -1 and fail against the 0 below.
    T_header_parm expected;
    expected.FW_VER = "2.74";
    expected.FW_MODBUS = "1.5.3";
    expected.SERIAL = "#00A1B2C3D4E5";
    expected.HW_REW = 15;
    expected.MAX_RICETTE = 4;
    expected.MAX_VALV_MISCEL = 20;
    expected.MAX_RTC_PROG = 30;
    expected.PID_SUPPORTED = -1;
    expected.SOLAR_SUPPORTED = 0;
    expected.VALV_MISCEL_SUPPORTED = -1;
    expected.ZENTA_SUPPORTED = -1;
    expected.STEAM_SUPPORTED = 0; // never read from a file
    expected.CUST_ID = 1;
    expected.BOIL_ID = 1;
    EXPECT_EQ(file_header_parm, expected);
    EXPECT_EQ(file_RTC_PRESENTI, "1 5");
}

TEST_F(SetupHeader, NoGlobalSectionLogsEveryLookupAndIsRefused)
{
    // The file has a section, only not the one wanted, so the load succeeds and each lookup fails
    // on the section rather than on the key, which has its own wording in the log.
    load_text("[Parametri_Impostazioni]\nPompa1=1\n");
    EXPECT_EQ(IMPORT_header_parm(), 0);
    const auto missing = [](const QString& key) {
        return "ERROR (get_field): Section: [GLOBAL] not found (varname=" + key + ")";
    };
    // The list pins the order of the lookups. HW_REW is there twice, and the line on the older
    // enum follows its second lookup. MAX_VALV_MISCEL and VMISC_PRESENTI are absent because they
    // are looked up only when the valve flag reads True, and here it reads -32000.
    const QStringList expected{missing("FW_VER"),
                               missing("FW_MODBUS"),
                               missing("HW_REW"),
                               missing("HW_REW"),
                               "IMPORT_header_parm() older ENUM HW_Board_revisione used =-32000",
                               missing("SERIAL"),
                               missing("CUSTOMER"),
                               missing("BOILER"),
                               missing("MAX_RICETTE"),
                               missing("RICETTE_PRESENTI"),
                               missing("MAX_RTC_PROG"),
                               missing("RTC_PRESENTI"),
                               missing("PID_SUPPORTED"),
                               missing("SOLAR_SUPPORTED"),
                               missing("VALV_MISCEL_SUPPORTED"),
                               missing("ZENTA_SUPPORTED"),
                               kRefusedMaker,
                               "IMPORT_header_parm() ERROR: HW_Board_revisione=-32000  ROM_ricette=-32000  "
                               "ROM_RTC_programm=-32000",
                               "IMPORT_header_parm() ERROR: PID_SUPPORTED=-32000  SOLAR_SUPPORTED=-32000  "
                               "VALV_MISCEL_SUPPORTED=-32000"};
    EXPECT_EQ(log_texts(), expected);
    // Without valve support the count is set to 0 and not to "no data", even when the flag itself
    // could not be read.
    EXPECT_EQ(file_header_parm.MAX_VALV_MISCEL, 0);
    // A recipe count of -32000 yields no list, unlike the count of 4 in the table, from which one
    // is built.
    EXPECT_EQ(file_RICETTE_PRESENTI, "");
    EXPECT_EQ(file_VMISC_PRESENTI, "");
}

TEST_F(SetupHeader, AMissingFileIsRefused)
{
    load_setup_file(data_path("missing.txt"));
    EXPECT_EQ(IMPORT_header_parm(), 0);
    // Loading and reading together show one message; the refused header does not add a second.
    EXPECT_EQ(notes.messages.size(), 1);
}

TEST_F(SetupHeader, ADateWithACommaIsSkippedByEveryLookup)
{
    // An unquoted comma splits a line on loading: "DATE=7 mar, 2025" is stored as two lines, the
    // second being "2025" without its blank.
    load_text(make_header({"DATE=7 mar, 2025", "TIME=9:05:00"}));
    EXPECT_EQ(righe_setup.count("2025"), 1);
    // The stray "2025" has no "=", and the lookups must pass over it without refusing the header
    // or logging anything.
    EXPECT_EQ(IMPORT_header_parm(), -1);
    EXPECT_EQ(log_texts(), QStringList{});
}

TEST_F(SetupHeader, WrittenHeaderReadsBack)
{
    connect_m3_153_pid();
    // Maker 4 and model 2 differ from each other and from the 1 and 1 of the made header, so
    // swapped or left-over numbers would show.
    scheda_connessa.costruttore = 4;
    scheda_connessa.modello = 2;
    // The comma needs quoting to survive the load, and the accented letter tests the encoding: it
    // is one Latin-1 byte, E8, in the file.
    scheda_connessa.Firmware_ver = QString::fromUtf8("2,74 è");
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "1 2 3 ", "1 2 3 4 ", "1 2 "));
    // The quotes go round the whole "KEY=value" line, not just the value.
    EXPECT_TRUE(read_setup().contains("\r\n\"FW_VER=2,74 \xE8\"\r\n")) << "a comma is kept by quoting the line";
    load_setup_file(setup_path());
    ASSERT_EQ(IMPORT_header_parm(), -1);
    EXPECT_EQ(file_header_parm.FW_VER, QString::fromUtf8("2,74 è"));
    EXPECT_EQ(file_header_parm.CUST_ID, 4);
    EXPECT_EQ(file_header_parm.BOIL_ID, 2);
    EXPECT_EQ(file_header_parm.HW_REW, 15);
    EXPECT_EQ(file_header_parm.SERIAL, "#00A1B2C3D4E5");
    // The third list passed to the writer comes back here, less its trailing blank.
    EXPECT_EQ(file_RTC_PRESENTI, "1 2");
}

TEST_F(SetupHeader, AWriteFailureIsShownAndReported)
{
    connect_m3_153_pid();
    // The folder does not exist and opening a file for writing does not create it, so the write
    // fails on any platform.
    EXPECT_FALSE(EXPORT_header_parm(data_path("no/such/folder/setup.txt"), "", "", ""));
    ASSERT_EQ(notes.messages.size(), 1);
    // Only the start of the line is pinned; the text after the colon may vary.
    EXPECT_TRUE(log_texts().last().startsWith("EXPORT_header_parm() ERROR: "));
}

TEST_F(SetupHeader, TheHeaderEmptiesAnExistingFile)
{
    connect_m3_153_pid();
    // The old content is far longer than a header, so a writer that overwrote from the start
    // without truncating would leave a tail of x behind. The section writers add to the end of the
    // file, which is why the header has to be written first.
    write_file(setup_path(), QByteArray(5000, 'x'));
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", "", ""));
    EXPECT_TRUE(read_setup().startsWith("[GLOBAL]\r\nSERIAL=#00A1B2C3D4E5\r\n"));
    EXPECT_FALSE(read_setup().contains("xxx"));
}

} // namespace

namespace {

TEST_F(SetupHeader, DateAndTimeFollowTheLocaleWithoutAZoneName)
{
    connect_m3_153_pid();
    // Replaces the Italian default set by the fixture; TearDown() puts back the locale saved
    // before the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fixed evening time tells the two formats apart: in this locale 21:05:09 becomes 9:05:09
    // PM, and 7 March is written month first as 3/7/25.
    clock.set(QDateTime(QDate(2025, 3, 7), QTime(21, 5, 9)));
    const QByteArray text = testo_header_parm("", "", "").bytes();
    // Depending on the locale data, the character before PM is a plain blank or the narrow
    // no-break space U+202F, whose three UTF-8 bytes are spelled out here. The line end straight
    // after PM is what proves that no zone name follows.
    EXPECT_TRUE(text.contains("\r\nDATE=3/7/25\r\nTIME=9:05:09\xE2\x80\xAFPM\r\n") ||
                text.contains("\r\nDATE=3/7/25\r\nTIME=9:05:09 PM\r\n"))
        << text.toStdString();
}

} // namespace
