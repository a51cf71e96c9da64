/*
 * Tests how the report of a controller's history is put together and saved. The small functions
 * for serials, file names, dates, status lines and event lines are checked directly on sample
 * values. The whole run, init_MySql_DB(), is driven through a minimal view and made to fail on the
 * file system, where it has to end the report, open nothing and tell the user why.
 */
#include "customers/reportserver.h"

#include "core/valuedisplay.h"
#include "reportfixture.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

TEST(ReportSerial, DottedFormOfEvenAndOddLengths)
{
    // Digits are paired from the left, and a single digit left over joins the last pair: eleven
    // digits end in "4D5" and "001" stays as it is.
    const char* const casi[][2] = {
        {"001A2B3C4D5E", "00.1A.2B.3C.4D.5E"}, {"001A2B3C4D5", "00.1A.2B.3C.4D5"}, {"0", "0"},
        {"", ""},                               {"001", "001"},                     {"0011", "00.11"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(format_serial_dotted(c[0]), c[1]) << c[0];
}

TEST(ReportSerial, OnlyTwelveHexadecimalDigitsAreASerial)
{
    EXPECT_TRUE(seriale_valido("001A2B3C4D5E"));
    EXPECT_TRUE(seriale_valido("abcdef012345"));
    // The last text is twelve characters long but contains dots: the dotted form is for display
    // and is not accepted as a serial.
    for (const char* s : {"001A2B3C4D5", "", "001A2B3C4D5G", "001A2B3C4D5E0", "00'OR'1'='1", "00.1A.2B.3C4"})
        EXPECT_FALSE(seriale_valido(s)) << s;
    // Twelve characters again, the last one a letter outside ASCII.
    EXPECT_FALSE(seriale_valido(QString::fromUtf8("001A2B3C4D5\u00E9")));
}

TEST(ReportFile, NameUsesTheLocalStartWithoutLeadingZeros)
{
    EXPECT_EQ(nome_file_report("00.1A.2B.3C.4D.5E", QDateTime(QDate(2024, 3, 7), QTime(9, 5, 7))),
              "MySql_Log_00.1A.2B.3C.4D.5E_2024_3_7_9_5_7.txt");
}

TEST(ReportHeader, OldDataFromTheDayBeforeYesterday)
{
    // Whole calendar days are compared: yesterday is still recent, two days back is old. From 29
    // February to 2 March 2024 is two days, so the month change must not matter.
    EXPECT_FALSE(connessione_vecchia(QDate(2024, 3, 6), QDate(2024, 3, 7)));
    EXPECT_FALSE(connessione_vecchia(QDate(2024, 3, 7), QDate(2024, 3, 7)));
    EXPECT_TRUE(connessione_vecchia(QDate(2024, 3, 5), QDate(2024, 3, 7)));
    EXPECT_TRUE(connessione_vecchia(QDate(2024, 2, 29), QDate(2024, 3, 2))); // across the month end
    EXPECT_TRUE(connessione_vecchia(QDate(2024, 4, 30), QDate(2024, 5, 2)));
}

TEST(ReportEvents, WarningLineCodes)
{
    for (int id : {7, 15, 23, 27, 29, 30, 106, 114, 117, 120})
        EXPECT_TRUE(evento_con_avviso(id)) << id;
    // Most of these lie right beside accepted codes: 24 and 26 follow and precede 23 and 27, 28
    // sits between 27 and 29, and 107 and 113 lie between 106 and 114, so that stretch is not one
    // range.
    for (int id : {6, 24, 25, 26, 28, 31, 105, 107, 113, 121})
        EXPECT_FALSE(evento_con_avviso(id)) << id;
}

class ReportLines : public ReportFixture {
protected:
    // With true, times are written in UTC and marked "GMT UTC"; with false they are converted to
    // local time and marked with the given zone name.
    const FormaOra utc{true, {}};
};

TEST_F(ReportLines, StatusLineScalesEveryValue)
{
    RigaStato s;
    s.conn_time = QDateTime(QDate(2024, 3, 7), QTime(8, 30), Qt::UTC);
    s.status_id = 3;
    s.texaust = 180;
    s.tboiler_now = 75;
    s.tboiler = 72;
    // Stored in tenths of a bar: 15 is printed as 1,5 with a decimal comma. Lambda below is in
    // hundredths, so 750 becomes 7,5 %.
    s.steam_press = 15;
    s.toutside = -5;
    s.lambda = 750;
    // A reserved value that stands for an error: the line shows its text from STR_input_conversion
    // and not the number.
    s.chamber_pa = -32001;
    EXPECT_EQ(riga_stato(s, utc), "07/03/2024 08:30:00 (GMT UTC) Status ID: " + STR_2_stato[3] +
                                      " Temp. Fumi: 180 °C  Temp.Boiler preset: 75 °C  Temp.Boiler now: 72 °C"
                                      " Press.caldaia: 1,5 bar Temp.Outside: -5 °C Lambda O2: 7,5 %"
                                      "  Chamber press. pa: " +
                                      STR_input_conversion[reserved_error_row(-32001)]);
    // The same instant in local time, one hour ahead of UTC on that winter date. Thirty characters
    // are enough to cover date, time and zone.
    EXPECT_EQ(riga_stato(s, {false, "Zona"}).left(30), "07/03/2024 09:30:00 (Zona) Sta");
}

TEST_F(ReportLines, EventLineWithTabsHexadecimalAndWarning)
{
    // The time is exactly midnight, and the expected line then shows the date alone.
    RigaEvento e{QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC), 106, -1, 300};
    // Code 106 is preceded by the warning line and followed by its two values read as Modbus ID
    // and error. The hexadecimal form is that of a 16-bit register, so -1 is 0xFFFF, while the
    // decimal form keeps the sign.
    EXPECT_EQ(riga_evento(e, utc, 0),
              "************************ WARNING / ERROR on NEXT LINE ********************\r\n"
              "07/03/2024 (GMT UTC) Event ID: (106) " +
                  STR_LOG_errori[106] + "\t  Data1: (0xFFFF) -1\t  Data2: (0x12C) 300\t  ID Modbus:-1 Error:300 ");
    e.events_id = 6;
    // 70000 - 65536 = 4464, which is 0x1170; the decimal figure beside it stays 70000.
    e.data1 = 70000; // beyond 16 bits: the register it wraps to
    e.data2 = 0;
    EXPECT_EQ(riga_evento(e, utc, 0), "07/03/2024 (GMT UTC) Event ID: (6) " + STR_LOG_errori[6] +
                                          "\t  Data1: (0x1170) 70000\t  Data2: (0x0) 0\t  ");
    // A code beyond the text table must still give a line, with the not-found text in place of the
    // description.
    e.events_id = 999;
    EXPECT_TRUE(riga_evento(e, utc, 0).contains("Event ID: (999) " + kStringNotFound + "\t"));
}

TEST_F(ReportLines, DefaultDriveOfTheBoilerMaker)
{
    Preset_const_var_1_5_3();
    EXPECT_EQ(get_enum_string(tipo_drive_predefinito(8), tipi_dispositivo_RS485), "Inverter Altivar ATV12HU22");
    for (int maker : {13, 15, 17})
        EXPECT_EQ(get_enum_string(tipo_drive_predefinito(maker), tipi_dispositivo_RS485), "Inverter Delta VFD022E");
    for (int maker : {0, 3, 12, 18})
        EXPECT_EQ(tipo_drive_predefinito(maker), 0) << maker;
}

TEST_F(ReportLines, DateBoxesReadInTheShortRegionalForm)
{
    // Day comes before month: 07/03 is 7 March. An impossible day or an incomplete text gives no
    // date and is not moved to a nearby one.
    EXPECT_EQ(data_report("07/03/2024"), QDate(2024, 3, 7));
    EXPECT_FALSE(data_report("31/02/2024"));
    EXPECT_FALSE(data_report("2024"));
}

// Keeps only what the tests look at: the text shown, the files opened and the state. The state
// starts as Running, so finding Ended proves that init_MySql_DB() set it.
class VistaMinima final : public VistaReport {
public:
    void mostra(const QString& t) override { box = t; }
    void accoda(const QString& t) override { box += t; }
    void conteggio(const QString&) override {}
    StatoReport stato() const override { return s; }
    void imposta_stato(StatoReport n) override { s = n; }
    void lascia_eventi() override {}
    void apri_file(const QString& path) override { aperti.append(path); }
    QString box;
    QStringList aperti;
    StatoReport s = StatoReport::Running;
};

TEST_F(ReportLines, FileThatCannotBeCreatedGivesTheErrorReportAndTheEnd)
{
    // A plain file takes the name of the report folder, so the folder cannot be made and no report
    // file can be created in it.
    write_file(data_path("sondalog"), "not a folder");
    VistaMinima vista;
    RichiestaReport r;
    r.serial_dotted = "00.1A.2B.3C.4D.5E";
    r.server = {"u", "p", "127.0.0.1:1", "QMARIADB", ""};
    EXPECT_TRUE(init_MySql_DB(vista, r).isEmpty());
    EXPECT_EQ(vista.s, StatoReport::Ended);
    EXPECT_TRUE(vista.aperti.isEmpty());
    EXPECT_TRUE(vista.box.isEmpty());
    const QStringList log = log_texts();
    EXPECT_EQ(log.filter("init_MySql_DB() ERROR passo 2 SQL() :").size(), 1) << log.join('\n').toStdString();
    // Step 4 is the connection to the server. It must not be reached once the file has failed at
    // step 2, which is also why just one message box is expected.
    EXPECT_TRUE(log.filter("init_MySql_DB() ERROR passo 4").isEmpty()) << "nothing is tried after the failure";
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("init_MySql_DB() ERROR passo 2\r\n"));
}

// The report is written whole at its end; when that fails (a folder stands
// in the file's place) the earlier entry stays, nothing is opened, and the
// file and the system's reason are logged and shown.
TEST_F(ReportLines, AReportThatCannotBeWrittenTellsTheFileAndTheSystemsReason)
{
    // Has to be the very name init_MySql_DB() will build, so it uses the same serial and the test
    // clock; a different second would give another path and no collision.
    const QString path =
        data_path("sondalog/" + nome_file_report("00.1A.2B.3C.4D.5E", clock.local_now()));
    ASSERT_TRUE(QDir().mkpath(path));
    VistaMinima vista;
    RichiestaReport r;
    r.serial_dotted = "00.1A.2B.3C.4D.5E";
    // The connection cannot succeed either with this driver, so other errors may be logged; the
    // checks below therefore pick out step 2 and look for the text among the messages without
    // counting them.
    r.server = {"u", "p", "127.0.0.1:1", "QNOSUCHDRIVER", ""};
    EXPECT_TRUE(init_MySql_DB(vista, r).isEmpty());
    EXPECT_EQ(vista.s, StatoReport::Ended);
    EXPECT_TRUE(vista.aperti.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    // Path, colon and the system's text for EISDIR, the error for writing to a folder as if it
    // were a file. The text is taken from strerror() so that it matches whatever the system's
    // wording is.
    const QString text = path + ": " + QString::fromLocal8Bit(std::strerror(EISDIR));
    const QStringList log = log_texts().filter("init_MySql_DB() ERROR passo 2 ");
    ASSERT_EQ(log.size(), 1) << log_texts().join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(text)) << log[0].toStdString();
    EXPECT_FALSE(notes.messages.filter(text).isEmpty()) << notes.messages.join('\n').toStdString();
}

} // namespace
