/*
 * Follows the program's settings from file to memory and back. load splits the file into items in
 * righe_ini, carica_dati_programma reads these into program_settings, dati_programma and a window
 * place, and salva_dati_programma writes them out again. load has to run first, because the key
 * reader works on the buffer it fills. The settings are globals, so a round trip resets them
 * between writing and reading to prove that a value came from the file. Files that cannot be read
 * are moved aside on saving, not overwritten.
 */
#include "core/readtext.h"
#include "mainwin/commandline.h"
#include "mainwin/settingsfile.h"

#include "tests/mainwin/mainwinfixture.h"

#include <sys/stat.h>

#include <QMap>

#include <algorithm>

namespace {

class SettingsFile : public MainwinFixture {
protected:
    // Loads text as the settings file and reads its keys.
    std::optional<WindowPlace> read(const QByteArray& text, const WindowPlace& current = {})
    {
        write_ini(text);
        // A fatal ASSERT is not possible in a function that returns a value, so a failed load is
        // recorded and the read goes on.
        EXPECT_EQ(load(), 300);
        return carica_dati_programma(current);
    }
};

// Builds count lines k0=v, k1=v and so on, one item each, to put a file exactly at the limit of
// 300 items or past it.
QByteArray items(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "k" + QByteArray::number(i) + "=v\r\n";
    return out;
}

// ---------------------------------------------------------------- loading

TEST_F(SettingsFile, LoadResultByFile)
{
    // The result is 300 for any file that was read, even an empty one, and 0 for any that was not;
    // only the status tells the reasons for a 0 apart.
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // none: no file
        int result;
        SettingsFileStatus status;
    };
    // The comma rows put one line behind 299 others. Were it split at the comma, the count would
    // be 301 and the load would fail, so a result of 300 shows that it stayed whole.
    const Case cases[] = {
        {"missing", std::nullopt, 0, SettingsFileStatus::Missing},
        {"empty file counts as read", QByteArray(), 300, SettingsFileStatus::Read},
        {"300 items", items(300), 300, SettingsFileStatus::Read},
        {"301 items", items(301), 0, SettingsFileStatus::TooLong},
        {"a comma stays in its line's item", items(299) + "a=1,2\r\n", 300, SettingsFileStatus::Read},
        {"a quoted comma stays in one item", items(299) + "\"a=1,2\"\r\n", 300, SettingsFileStatus::Read},
    };
    for (const Case& c : cases) {
        // Removes the file of the row before, so that a row without content really finds none.
        QFile::remove(ini_path());
        if (c.content)
            write_ini(*c.content);
        SettingsFileStatus status{};
        EXPECT_EQ(load(&status), c.result) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
    }
}

TEST_F(SettingsFile, OverLongAndUnreadableFilesAreLogged)
{
    write_ini(items(301));
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(log_texts(), QStringList{"IMPORT_dati_programma(): more than 300 items in " + ini_path()});

    QFile::remove(ini_path());
    // A folder cannot be opened as a file whatever the user's rights are, whereas a file without
    // read permission would still open for root.
    ASSERT_TRUE(QDir().mkdir(ini_path())); // a folder where the file should be cannot be read
    SettingsFileStatus status{};
    EXPECT_EQ(load(&status), 0);
    EXPECT_EQ(status, SettingsFileStatus::Unreadable);
    // Both loads log into the same place, so the entry for the folder is the second one.
    ASSERT_EQ(log_texts().size(), 2);
    EXPECT_TRUE(log_texts().at(1).startsWith("IMPORT_dati_programma(): unable to read " + ini_path()));
}

TEST_F(SettingsFile, ItemsFillTheBufferFromOne)
{
    write_ini("[GLOBAL]\r\nMDI_MODE=2\r\n\r\n\"To_Name=a, b\"\r\n");
    ASSERT_EQ(load(), 300);
    // 300 items plus element 0, which holds none.
    EXPECT_EQ(righe_ini.size(), 301);
    // A quoted item keeps its quotes: get_field gives its value exactly.
    EXPECT_EQ(righe_ini.mid(1, 5), (QStringList{"[GLOBAL]", "MDI_MODE=2", "", "\"To_Name=a, b\"", ""}));
    // The quotes enclose the whole item, key included, so get_field has to look past them to find
    // the key and must leave them out of the value.
    EXPECT_EQ(get_field("GLOBAL", "To_Name", righe_ini, "", true), "a, b");
}

// ---------------------------------------------------------------- reading keys

TEST_F(SettingsFile, EmptyFileGivesEveryDefaultAndLogsTheMissingSections)
{
    program_settings.app_path = "/data/";
    const WindowPlace current{100, 200, 3000, 4000, 0};
    // Two kinds of fallback meet here: the window place and app_path keep the values they had
    // before the read, while the database name, the fonts and the keys further down take built-in
    // defaults.
    EXPECT_EQ(read("", current), current);
    EXPECT_EQ(program_settings.app_path, "/data/");
    EXPECT_EQ(program_settings.DATABASE, "vormex.mdb");
    EXPECT_EQ(program_settings.Unicode_Language, "ITA Italian CHSET=0 LCID=1040");
    EXPECT_EQ(program_settings.font_text_combo, "MS Sans Serif");
    EXPECT_EQ(program_settings.font_text_label, "MS Sans Serif");
    EXPECT_EQ(program_settings.font_button_tabs, "MS Sans Serif");
    EXPECT_EQ(program_settings.ODBC_MYSQL_CONNECTOR, "") << "a missing driver is no driver, not a placeholder";
    const DatiProgramma& d = dati_programma;
    EXPECT_EQ(d.Feature_Program, "");
    EXPECT_EQ(d.AUTO_SAVE_CONNECT, 1);
    EXPECT_EQ(d.QUARVEL_CHK_NEWVER, 0);
    EXPECT_EQ(d.AUTO_CONNECT_clienti, "");
    EXPECT_EQ(d.SMS_SERVER_COM, 4);
    EXPECT_FALSE(d.SMS_SERVER_ACTIVE);
    EXPECT_EQ(d.sondalog_interval, 10);
    EXPECT_FALSE(d.Enable_sondalog);
    EXPECT_EQ(d.Connect_RS485_port, 1);
    EXPECT_FALSE(d.email_cfg.UseAuthentication);
    EXPECT_FALSE(d.EMAIL_server_open);
    // Column widths have no default for a missing key; each keeps what it held, here zero.
    EXPECT_EQ(d.COL_Width_CLI, (std::array<qint32, 31>{}));
    EXPECT_EQ(d.chiavi, chiavi_servizio_predefinite());

    const QStringList log = log_texts();
    // The log gives section names in capitals, so SMS_SERVER is the section the program writes as
    // [SMS_server]. Only the start of the message is compared, because the name of the key that
    // was asked for follows it.
    for (const char* section : {"GLOBAL", "PATH", "FEATURE", "ODBC", "ON_LOAD", "SMS_SERVER", "SONDALOG",
                                "CONNECT_RS485", "EMAIL", "COL_WIDTH_CLI", "SERVER_DEFAULTS"}) {
        const QString line = QStringLiteral("ERROR (get_field): Section: [%1] not found").arg(section);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(line); }))
            << section;
    }
}

// A settings file without a driver (no [ODBC], an empty key, or the
// placeholder an older program wrote for it) gives no driver, and the next
// file written holds no placeholder.
TEST_F(SettingsFile, RoundTripWithoutAnOdbcDriver)
{
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"no [ODBC] section", "[GLOBAL]\r\nMDI_MODE=0\r\n[PATH]\r\nDATABASE=clienti.mdb\r\n"},
        {"[ODBC] without its key", "[ODBC]\r\n"},
        {"an empty driver", "[ODBC]\r\nODBC_MYSQL_CONNECTOR=\r\n"},
        {"the placeholder of an older program", "[ODBC]\r\nODBC_MYSQL_CONNECTOR=*****STRING_NOT_FOUND*******\r\n"},
        {"a placeholder of its kin", "[ODBC]\r\nODBC_MYSQL_CONNECTOR=ID_NOT_FOUND\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_main_state();
        // A value left from before shows that the read really clears the driver instead of leaving
        // it untouched when the file gives none.
        program_settings.ODBC_MYSQL_CONNECTOR = "stale";
        read(c.file);
        EXPECT_EQ(program_settings.ODBC_MYSQL_CONNECTOR, "");
        ASSERT_TRUE(salva_dati_programma({}));
        const QByteArray written = read_ini();
        EXPECT_TRUE(written.contains("\r\n[ODBC]\r\nODBC_MYSQL_CONNECTOR=\r\n")) << written.constData();
        // The common ending covers both placeholders of the table, wherever in the file they might
        // turn up.
        EXPECT_FALSE(written.contains("NOT_FOUND")) << written.constData();

        // The second pass starts from reset settings and the program's own output, so the empty
        // driver has to survive a write as well as a read.
        reset_main_state();
        read(written);
        EXPECT_EQ(program_settings.ODBC_MYSQL_CONNECTOR, "") << "read back";
    }
    program_settings.ODBC_MYSQL_CONNECTOR = "QMARIADB";
    ASSERT_TRUE(salva_dati_programma({}));
    read(read_ini());
    EXPECT_EQ(program_settings.ODBC_MYSQL_CONNECTOR, "QMARIADB") << "a driver the user chose stays";
}

TEST_F(SettingsFile, MissingKeyOfAPresentSectionIsLogged)
{
    // The section exists and only its key is missing, which gives a different message from that of
    // a missing section.
    read("[ODBC]\r\n");
    EXPECT_TRUE(log_texts().contains("ERROR (get_field): Varname: ODBC_MYSQL_CONNECTOR not found (Section=[ODBC])"));
}

TEST_F(SettingsFile, CommaInAValue)
{
    read("[Email]\r\nTo_Name=Ufficio tecnico, sede Nord\r\n\"From_Name=Caldaie Nord, reparto 2\"\r\n");
    // A line written without quotes (by hand, or by an older program) is read whole.
    EXPECT_EQ(dati_programma.email_cfg.To_Name, "Ufficio tecnico, sede Nord");
    EXPECT_EQ(dati_programma.email_cfg.From_Name, "Caldaie Nord, reparto 2");
}

TEST_F(SettingsFile, ColumnWidths)
{
    dati_programma.COL_Width_CLI[5] = 777;
    // Zero means no usable width and becomes 1800; "abc" reads as zero and goes the same way. Any
    // other width below 500 is raised to 500, so 300 and even -20 end there, while 2500 passes
    // unchanged.
    read("[COL_Width_CLI]\r\nSTR_0=0\r\nSTR_1=300\r\nSTR_2=2500\r\nSTR_3=abc\r\nSTR_4=-20\r\n");
    EXPECT_EQ(dati_programma.COL_Width_CLI[0], 1800);
    EXPECT_EQ(dati_programma.COL_Width_CLI[1], 500);
    EXPECT_EQ(dati_programma.COL_Width_CLI[2], 2500);
    EXPECT_EQ(dati_programma.COL_Width_CLI[3], 1800);
    EXPECT_EQ(dati_programma.COL_Width_CLI[4], 500);
    EXPECT_EQ(dati_programma.COL_Width_CLI[5], 777) << "an entry without a key keeps its value";

    QByteArray many = "[COL_Width_CLI]\r\n";
    // The array has 31 elements but the file carries only STR_0 to STR_29. A key for the last
    // element is offered here to show that the reader stops before it.
    for (int i = 0; i <= 30; ++i)
        many += "STR_" + QByteArray::number(i) + "=" + QByteArray::number(1000 + i) + "\r\n";
    read(many);
    EXPECT_EQ(dati_programma.COL_Width_CLI[29], 1029);
    EXPECT_EQ(dati_programma.COL_Width_CLI[30], 0) << "STR_30 is not read";
}

TEST_F(SettingsFile, WindowPlace)
{
    // The four small numbers mark values that came from the caller. With only MDI_TOP in the file
    // the result is 150, 2, 3, 4: each missing key falls back by itself.
    const WindowPlace current{1, 2, 3, 4, 0};
    const QByteArray place = "MDI_TOP=150\r\nMDI_LEFT=300\r\nMDI_WIDTH=9000\r\nMDI_HEIGHT=6000\r\n";
    EXPECT_EQ(read("[GLOBAL]\r\n" + place + "MDI_MODE=2\r\n", current), (WindowPlace{150, 300, 9000, 6000, 2}));
    EXPECT_EQ(read("[GLOBAL]\r\n" + place + "MDI_MODE=1\r\n", current), std::nullopt)
        << "a window written minimised keeps its designed place";
    // A mode that is no number reads as 0, so the window gets its place as usual instead of being
    // refused.
    EXPECT_EQ(read("[GLOBAL]\r\n" + place + "MDI_MODE=normale\r\n", current),
              (WindowPlace{150, 300, 9000, 6000, 0}));
    EXPECT_EQ(read("[GLOBAL]\r\nMDI_TOP=150\r\n", current), (WindowPlace{150, 2, 3, 4, 0}));
}

TEST_F(SettingsFile, Booleans)
{
    // Only the word "false", in any letter case, switches a setting off. An empty value and "0"
    // both count as true.
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"True", true}, {"yes", true}, {"", true}, {"0", true}, {"FALSE", false}, {"false", false},
                 {"False", false}};
    for (const auto& c : cases) {
        // A fresh struct for each row keeps a true left by the row before from passing as the
        // result of this one.
        dati_programma = DatiProgramma{};
        read(QByteArray("[SMS_server]\r\nSMS_SERVER_ACTIVE=") + c.value + "\r\n");
        EXPECT_EQ(dati_programma.SMS_SERVER_ACTIVE, c.expected) << c.value;
    }
}

TEST(SettingsNumbers, LeadingNumberRoundedHalvesToEven)
{
    // Reading stops at the first character that does not fit, so "1.2.3" is 1.2 and rounds to 1. A
    // half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Results beyond 16 bits are
    // held at the limits, 99999 at 32767, instead of wrapping round.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"12", 12},     {"12abc", 12}, {" -7", -7},     {"+4", 4},         {"2.5", 2},
                 {"3.5", 4},     {"-2.5", -2},  {".6", 1},       {"abc", 0},        {"", 0},
                 {"1.2.3", 1},   {"-", 0},      {"99999", 32767}, {"-99999", -32768}};
    for (const auto& c : cases)
        EXPECT_EQ(round_to_int16(leading_number(QString::fromLatin1(c.text))), c.expected) << c.text;
}

TEST_F(SettingsFile, NumberThatIsNotANumberReadsAsZero)
{
    read("[ON_LOAD]\r\nAUTO_SAVE_CONNECT=si\r\nQUARVEL_CHK_NEWVER=1.5\r\n");
    // A missing key would have given the default 1. A key that is present but holds no number
    // gives 0 instead.
    EXPECT_EQ(dati_programma.AUTO_SAVE_CONNECT, 0);
    EXPECT_EQ(dati_programma.QUARVEL_CHK_NEWVER, 2);
}

TEST_F(SettingsFile, KeysSetBeforehandWin)
{
    // Every key here competes with a value set before the read, so each result shows which side
    // won.
    const QByteArray file = "[GLOBAL]\r\nUnicode_Language=ENG English CHSET=0 LCID=1033\r\n"
                            "[ON_LOAD]\r\nAUTO_CONNECT=7\r\n"
                            "[SMS_server]\r\nSMS_SERVER_COM=5\r\nSMS_SERVER_ACTIVE=False\r\n"
                            "[Sondalog]\r\nsondalog_interval=20\r\nEnable_sondalog=False\r\n";
    // The arguments are applied before the file is read, because the reader leaves a setting alone
    // when it already holds a value. "-S 3" also switches the SMS server on, against the False in
    // the file.
    leggi_argomenti("-C 12 -S 3 -T 0");
    program_settings.Unicode_Language = "DEU Deutsch CHSET=0 LCID=1031";
    read(file);
    EXPECT_EQ(program_settings.Unicode_Language, "DEU Deutsch CHSET=0 LCID=1031");
    EXPECT_EQ(dati_programma.AUTO_CONNECT_clienti, "12");
    EXPECT_EQ(dati_programma.SMS_SERVER_COM, 3);
    EXPECT_TRUE(dati_programma.SMS_SERVER_ACTIVE);
    EXPECT_EQ(dati_programma.sondalog_interval, 20) << "-T 0 leaves the keys to the file";
    EXPECT_FALSE(dati_programma.Enable_sondalog);

    reset_main_state();
    // A language that is not empty counts as chosen, so it is emptied to let the file's value
    // through.
    program_settings.Unicode_Language.clear();
    // Port 0 counts as not given, so the port and its switch both come from the file.
    leggi_argomenti("-S 0");
    read(file);
    EXPECT_EQ(program_settings.Unicode_Language, "ENG English CHSET=0 LCID=1033");
    EXPECT_EQ(dati_programma.AUTO_CONNECT_clienti, "7");
    EXPECT_EQ(dati_programma.SMS_SERVER_COM, 5);
    EXPECT_FALSE(dati_programma.SMS_SERVER_ACTIVE);

    reset_main_state();
    leggi_argomenti("-S -2");
    read(file);
    EXPECT_EQ(dati_programma.SMS_SERVER_COM, -2) << "a negative port keeps the keys unread";
}

TEST_F(SettingsFile, DataFolderGetsItsSlash)
{
    // Paths are built by plain joining, as in app_path + "Log_program/", so a folder without its
    // final slash would run into the next name.
    read("[PATH]\r\napp_path=/srv/dati\r\n");
    EXPECT_EQ(program_settings.app_path, "/srv/dati/");
}

TEST_F(SettingsFile, StartWithoutAFile)
{
    program_settings.Unicode_Language.clear();
    program_settings.DATABASE.clear();
    // Takes the place of the key reader when there is no file to read. It fills in the defaults
    // but, as the last check shows, respects a language that is already set.
    dati_programma_mancanti();
    EXPECT_EQ(program_settings.DATABASE, "vormex.mdb");
    EXPECT_EQ(program_settings.Unicode_Language, "ITA Italian CHSET=0 LCID=1040");
    program_settings.Unicode_Language = "ENG English CHSET=0 LCID=1033";
    dati_programma_mancanti();
    EXPECT_EQ(program_settings.Unicode_Language, "ENG English CHSET=0 LCID=1033");
}

// ---------------------------------------------------------------- writing

void fill_settings()
{
    // The values are picked to strain the writer as well as to be recognised: a comma in To_Name,
    // an accented letter in From_Name, and one column width more than the file has room for.
    program_settings.Unicode_Language = "ENG English CHSET=0 LCID=1033";
    program_settings.font_text_combo = "Arial";
    program_settings.font_text_label = "Tahoma";
    program_settings.font_button_tabs = "Verdana";
    program_settings.app_path = "/srv/quarvel/dati/";
    program_settings.DATABASE = "impianti.mdb";
    program_settings.ODBC_MYSQL_CONNECTOR = "MySQL ODBC 8.0 Unicode Driver";
    DatiProgramma& d = dati_programma;
    opzioni_caldaia.CUSTOM_SIGNAL_FILE = "segnali.txt";
    d.Feature_Program = "FX1";
    d.AUTO_CONNECT_clienti = "12";
    d.AUTO_SAVE_CONNECT = 1;
    d.QUARVEL_CHK_NEWVER = 1;
    d.SMS_SERVER_COM = 3;
    d.SMS_SERVER_ACTIVE = true;
    d.Enable_sondalog = true;
    d.sondalog_interval = 30;
    d.Connect_RS485_port = 2;
    T_email& e = d.email_cfg;
    e.POP3Host = "pop.example.org";
    e.SMTPHost = "smtp.example.org";
    e.UserName_Auth = "tecnico";
    e.Password_auth = "s3greta";
    e.UseAuthentication = true;
    e.From_email = "impianto@example.org";
    e.From_Name = QString::fromUtf8("Caldaie Città");
    e.To_email = "assistenza@example.org";
    e.To_Name = "Ufficio tecnico, sede Nord";
    e.bPopLogin = true;
    d.EMAIL_server_open = true;
    // Width i is 1000 + i * 100, so STR_0 is 1000 and STR_29 is 3900. Element 30 gets 4000, which
    // must not appear in the file.
    for (int i = 0; i < 31; ++i)
        d.COL_Width_CLI[static_cast<size_t>(i)] = 1000 + i * 100;
    d.chiavi.Mysql_Passwd = "altra-parola";
}

// The order is top, left, width, height, mode: 1500 is written as MDI_TOP and 3000 as MDI_LEFT.
const WindowPlace kPlace{1500, 3000, 14340, 10695, 0};

TEST_F(SettingsFile, WrittenFileByteForByte)
{
    fill_settings();
    // Fixes the order of sections and keys as well as their spelling. Empty settings keep their
    // key with nothing behind it, and the item with a comma is quoted as a whole, key included.
    // [Serial_ports] closes the file even when it has no lines.
    QByteArray golden = R"([GLOBAL]
MDI_TOP=1500
MDI_LEFT=3000
MDI_WIDTH=14340
MDI_HEIGHT=10695
MDI_MODE=0
Unicode_Language=ENG English CHSET=0 LCID=1033
font_text_combo=Arial
font_text_label=Tahoma
font_button_tabs=Verdana

[PATH]
app_path=/srv/quarvel/dati/
DATABASE=impianti.mdb
CUSTOM_SIGNAL_FILE=segnali.txt
CUSTOM_ALARM_FILE=

[FEATURE]
Feature_Program=FX1

[ON_LOAD]
AUTO_CONNECT=12
AUTO_SAVE_CONNECT=1

QUARVEL_CHK_NEWVER=1

[ODBC]
ODBC_MYSQL_CONNECTOR=MySQL ODBC 8.0 Unicode Driver

[SMS_server]
SMS_SERVER_COM=3
SMS_SERVER_ACTIVE=True

[Sondalog]
Enable_sondalog=True
sondalog_interval=30

[Connect_RS485]
Connect_RS485_port=2

[Email]
POP3Host=pop.example.org
SMTPHost=smtp.example.org
UserName_Auth=tecnico
Password_auth=s3greta
UseAuthentication=True
From_email=impianto@example.org
From_Name=Caldaie Citt@
To_email=assistenza@example.org
"To_Name=Ufficio tecnico, sede Nord"
Cc_Email=
Cc_Name=
BCc_Email=
bReceipt=False
bPopLogin=True
EMAIL_server_open=True

[COL_Width_CLI]
STR_0=1000
STR_1=1100
STR_2=1200
STR_3=1300
STR_4=1400
STR_5=1500
STR_6=1600
STR_7=1700
STR_8=1800
STR_9=1900
STR_10=2000
STR_11=2100
STR_12=2200
STR_13=2300
STR_14=2400
STR_15=2500
STR_16=2600
STR_17=2700
STR_18=2800
STR_19=2900
STR_20=3000
STR_21=3100
STR_22=3200
STR_23=3300
STR_24=3400
STR_25=3500
STR_26=3600
STR_27=3700
STR_28=3800
STR_29=3900

[Server_defaults]
Maintenance_Q=FHD_kjknhsia_iqykwbiz
PWD_CHG=GRUMVATELK-Q8-MOLDIFEN TRAVEMUN
Mysql_User=wexaqueryRO
Mysql_Passwd=altra-parola
Admin_User=
Admin_Passwd=

[Serial_ports]
)";
    // The literal has bare line feeds, so they are turned into the CR LF of the file. "Citt@" is
    // replaced as a whole, because the mail addresses contain @ as well; the two bytes C3 A0 are
    // the UTF-8 form of à, and EF BB BF in front is the byte-order mark.
    golden.replace("\n", "\r\n").replace("Citt@", "Citt\xC3\xA0").prepend("\xEF\xBB\xBF");
    EXPECT_EQ(testo_dati_programma(kPlace), golden);

    // Masking with 0777 drops the file type bits and keeps the permissions. If stat fails the
    // result is 0, which matches none of the expected modes.
    const auto mode = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(ini_path()).constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    ASSERT_TRUE(salva_dati_programma(kPlace));
    EXPECT_EQ(read_ini(), golden);
    EXPECT_EQ(mode(), 0600u) << "the file holds the mail password";

    // A file left readable by others is tightened when it is rewritten.
    ASSERT_EQ(::chmod(QFile::encodeName(ini_path()).constData(), 0644), 0);
    ASSERT_TRUE(salva_dati_programma(kPlace));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(SettingsFile, NoAutoConnectLineUnlessSaved)
{
    fill_settings();
    dati_programma.AUTO_SAVE_CONNECT = 0;
    const QByteArray text = testo_dati_programma(kPlace);
    // The name searched for is not part of "AUTO_SAVE_CONNECT=", so that line cannot trigger a
    // false alarm.
    EXPECT_FALSE(text.contains("AUTO_CONNECT="));
    EXPECT_TRUE(text.contains("[ON_LOAD]\r\nAUTO_SAVE_CONNECT=0\r\n\r\nQUARVEL_CHK_NEWVER=1\r\n"));

    write_ini(text);
    // The client "12" is still in memory at this point, so without the reset the check below would
    // see that instead of what the file gives.
    reset_main_state();
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    EXPECT_EQ(dati_programma.AUTO_CONNECT_clienti, "") << "the next start connects to nobody";
}

TEST_F(SettingsFile, WrittenSettingsReadBackTheSame)
{
    fill_settings();
    ASSERT_TRUE(salva_dati_programma(kPlace));
    // Copies are taken before the reset, since the comparison below needs the values as they were
    // when written.
    const ProgramSettings written_settings = program_settings;
    const DatiProgramma written = dati_programma;

    reset_main_state();
    // The reader does not replace a language that is already set, so the one to be compared would
    // otherwise not come from the file.
    program_settings.Unicode_Language.clear();
    ASSERT_EQ(load(), 300);
    EXPECT_EQ(carica_dati_programma({}), kPlace);
    const DatiProgramma& d = dati_programma;
    EXPECT_EQ(program_settings.Unicode_Language, written_settings.Unicode_Language);
    EXPECT_EQ(program_settings.app_path, written_settings.app_path);
    EXPECT_EQ(program_settings.DATABASE, written_settings.DATABASE);
    EXPECT_EQ(program_settings.font_button_tabs, written_settings.font_button_tabs);
    EXPECT_EQ(program_settings.ODBC_MYSQL_CONNECTOR, written_settings.ODBC_MYSQL_CONNECTOR);
    EXPECT_EQ(d.AUTO_CONNECT_clienti, written.AUTO_CONNECT_clienti);
    EXPECT_EQ(d.SMS_SERVER_COM, written.SMS_SERVER_COM);
    EXPECT_EQ(d.sondalog_interval, written.sondalog_interval);
    EXPECT_EQ(d.Connect_RS485_port, written.Connect_RS485_port);
    EXPECT_EQ(d.email_cfg.To_Name, "Ufficio tecnico, sede Nord");
    EXPECT_EQ(d.email_cfg.From_Name, QString::fromUtf8("Caldaie Città"));
    EXPECT_EQ(d.email_cfg.Password_auth, "s3greta");
    EXPECT_TRUE(d.email_cfg.UseAuthentication);
    EXPECT_FALSE(d.email_cfg.bPopLogin) << "bPopLogin is written but not read back";
    EXPECT_TRUE(d.EMAIL_server_open);
    // Stops at 29, the last width the file carries; element 30 held 4000 when written and is 0
    // after the read.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(d.COL_Width_CLI[static_cast<size_t>(i)], written.COL_Width_CLI[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(d.COL_Width_CLI[30], 0);
    EXPECT_EQ(d.chiavi, written.chiavi);
    EXPECT_EQ(d.chiavi.Mysql_Passwd, "altra-parola");
}

// Every character survives a write and a read: the file is UTF-8 behind its
// byte-order mark, and a file without the mark still reads as Windows-1252.
TEST_F(SettingsFile, EveryCharacterSurvivesAndOldFilesReadAsWindows1252)
{
    fill_settings();
    // The Polish and Cyrillic letters do not exist in Windows-1252, so these values are lost if
    // either direction goes through that code page.
    const QString folder = QString::fromUtf8("/home/paweł/Łódź dane/");
    const QString password = QString::fromUtf8("пароль");
    program_settings.app_path = folder;
    dati_programma.email_cfg.Password_auth = password;
    dati_programma.email_cfg.To_Name = QString::fromUtf8("Zoë, Ørsted & Šimon");
    ASSERT_TRUE(salva_dati_programma(kPlace));
    EXPECT_TRUE(read_ini().startsWith("\xEF\xBB\xBF[GLOBAL]\r\n"));

    reset_main_state();
    // A folder that is set but wrong makes sure the one found afterwards was read from the file.
    program_settings.app_path = "/elsewhere/";
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    EXPECT_EQ(program_settings.app_path, folder);
    EXPECT_EQ(dati_programma.email_cfg.Password_auth, password);
    EXPECT_EQ(dati_programma.email_cfg.To_Name, QString::fromUtf8("Zoë, Ørsted & Šimon"));
    EXPECT_EQ(righe_ini.at(1), "[GLOBAL]") << "the mark is not part of the first line";

    // An older file, Windows-1252 without the mark.
    write_ini("[PATH]\r\napp_path=/dati/Citt\xE0/\r\n[Email]\r\nFrom_Name=Caldaie \xAB\xE8\xBB\r\n");
    reset_main_state();
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    // The byte E0 is à in Windows-1252, and AB, E8 and BB are «, è and ». They do not form valid
    // UTF-8 where they stand, so reading the file as UTF-8 would spoil both values.
    EXPECT_EQ(program_settings.app_path, QString::fromUtf8("/dati/Città/"));
    EXPECT_EQ(dati_programma.email_cfg.From_Name, QString::fromUtf8("Caldaie «è»"));
}

// Every text the program keeps in the file comes back as it was, whatever
// characters it holds, and the lines of older files read as they always did.
TEST_F(SettingsFile, EveryValueReadsBackAsWritten) {
    // Each value contains something the file format gives a meaning to: quotes, commas, a comment
    // sign, a section header, an equals sign, or blanks at an end that a plain line would lose.
    const QStringList values{"pw,12\"3",   "a\"b",   ",lead",           " blank",   "x=y;z", "trailing ",
                             "\"quoted\"", "a\"\"b", "; not a comment", "[GLOBAL]", "=",     "\"",
                             ",",          "   "};
    for (const QString& value : values) {
        reset_main_state();
        dati_programma.email_cfg.Password_auth = value;
        dati_programma.email_cfg.To_Name = value;
        dati_programma.Feature_Program = value;
        program_settings.font_text_label = value;
        ASSERT_TRUE(salva_dati_programma(kPlace));
        reset_main_state();
        // Emptied so that the text compared below cannot be one left in memory.
        program_settings.font_text_label.clear();
        ASSERT_EQ(load(), 300) << value.toStdString();
        carica_dati_programma({});
        const std::string file = read_ini().toStdString();
        EXPECT_EQ(dati_programma.email_cfg.Password_auth, value) << file;
        EXPECT_EQ(dati_programma.email_cfg.To_Name, value) << file;
        EXPECT_EQ(dati_programma.Feature_Program, value) << file;
        EXPECT_EQ(program_settings.font_text_label, value) << file;
        // A value whose quotes were closed in the wrong place could swallow the lines after it, so
        // a key from the following section is looked up too.
        EXPECT_EQ(program_settings.DATABASE, "vormex.mdb") << "the next key is found: " << file;
    }

    // Lines as older files and users write them: a plain line whole, a quoted one unquoted.
    const struct {
        const char* line;
        const char* value;
    } older[] = {
        {"To_Name=Ufficio tecnico, sede Nord", "Ufficio tecnico, sede Nord"},
        {"\"To_Name=Ufficio tecnico, sede Nord\"", "Ufficio tecnico, sede Nord"},
        {"To_Name = spaced out  ", "spaced out"},
        {"To_Name=a\"b", "a\"b"},
        {"To_Name=\"in quotes\"", "\"in quotes\""},
    };
    // In a line without outer quotes the blanks around key and value are trimmed, while quotes
    // inside the value belong to it. This is why a value with blanks at its ends cannot be written
    // as a plain line.
    for (const auto& o : older) {
        reset_main_state();
        read(QByteArray("[Email]\r\n") + o.line + "\r\nCc_Name=next\r\n");
        EXPECT_EQ(dati_programma.email_cfg.To_Name, QString::fromUtf8(o.value)) << o.line;
        // The line after the odd one has to be read by itself, even when the quotes before it do
        // not pair up, as in a"b.
        EXPECT_EQ(dati_programma.email_cfg.Cc_Name, "next") << o.line;
    }
}

// Comments and empty lines are no settings: a file of many of them and
// fewer than 300 settings is read, and its comments are written back.
TEST_F(SettingsFile, CommentsAndEmptyLinesAreNoItems) {
    QByteArray text = "[GLOBAL]\r\nfont_text_combo=Arial\r\n";
    for (int i = 0; i < 200; ++i)
        text += "; line " + QByteArray::number(i) + ", with a comma\r\n\r\n";
    text += "[Serial_ports]\r\n";
    for (int i = 0; i < 210; ++i)
        text += "; adapter " + QByteArray::number(i) + ", spare\r\n";
    text += "4=/dev/ttyUSB0\r\n";
    // Of everything in the text only 294 lines count: two section headers, the font, port 4 and
    // these 290. The 410 comments and 200 empty lines would otherwise put the file far beyond the
    // limit.
    for (int i = 0; i < 290; ++i)
        text += "k" + QByteArray::number(i) + "=v\r\n";
    write_ini(text);
    SettingsFileStatus status{};
    ASSERT_EQ(load(&status), 300);
    EXPECT_EQ(status, SettingsFileStatus::Read);
    carica_dati_programma({});
    EXPECT_EQ(program_settings.font_text_combo, "Arial");
    ASSERT_TRUE(salva_dati_programma(kPlace));
    const QByteArray written = read_ini();
    EXPECT_TRUE(written.contains("\r\n; adapter 209, spare\r\n4=/dev/ttyUSB0\r\n"))
        << "a comment with a comma stays one line";
    // The part behind a comma must not turn into a line of its own, which would no longer start
    // with ";" and so would stop being a comment.
    EXPECT_FALSE(written.contains("\r\nspare\r\n"));

    // 294 settings so far (section headers count): past 300 is still too many.
    for (int i = 290; i < 297; ++i)
        text += "k" + QByteArray::number(i) + "=v\r\n";
    // The seven lines k290 to k296 bring the count from 294 to 301, the first number that is
    // refused.
    write_ini(text);
    ASSERT_EQ(load(&status), 0);
    EXPECT_EQ(status, SettingsFileStatus::TooLong);
}

// A settings file that is a symbolic link is written through it: the file it
// names gets the settings, the link stays. A read-only one is not written,
// and the user is told.
TEST_F(SettingsFile, ALinkIsWrittenThroughAndAReadOnlyFileIsLeftAlone) {
    const QString target = data_path("elsewhere/quarvel-linked.ini");
    write_file(target, "[GLOBAL]\r\nMDI_MODE=0\r\n[Email]\r\nTo_Name=Mario\r\n");
    // The settings path itself becomes the link, and the file it names lies in another folder, so
    // load and save both have to follow it.
    ASSERT_TRUE(QFile::link(target, ini_path()));
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    EXPECT_EQ(dati_programma.email_cfg.To_Name, "Mario");
    dati_programma.email_cfg.To_Name = "Luigi";
    ASSERT_TRUE(salva_dati_programma(kPlace));
    // Replacing the file by renaming a new one over its path would put a plain file where the link
    // was and leave the target with its old settings.
    EXPECT_EQ(QFileInfo(ini_path()).symLinkTarget(), target) << "the link stays";
    EXPECT_TRUE(read_file(target).contains("\r\nTo_Name=Luigi\r\n")) << read_file(target).toStdString();
    // The target was readable, so nothing may have been put aside. QDir::System also lists links
    // whose target is gone.
    EXPECT_TRUE(QDir(program_settings.program_path)
                    .entryList({"*.unreadable-*"}, QDir::Files | QDir::System)
                    .isEmpty());
    // Removes the link and not the file it names, so that the next write_ini creates a plain file
    // at this path.
    ASSERT_TRUE(QFile::remove(ini_path()));

    const QByteArray mine = "[GLOBAL]\r\nMDI_MODE=0\r\n[Email]\r\nTo_Name=Mario\r\n";
    write_ini(mine);
    // Write protection on a file does not stop it from being replaced in a folder that is
    // writable, so the save has to respect the file's own permissions.
    ASSERT_TRUE(QFile::setPermissions(ini_path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    dati_programma.email_cfg.To_Name = "Luigi";
    notes.messages.clear();
    EXPECT_FALSE(salva_dati_programma(kPlace));
    EXPECT_EQ(read_ini(), mine);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(ini_path()).constData(), &info), 0);
    // A successful save would have set the mode to 0600, so 0444 shows that the permissions were
    // left alone along with the content.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.at(0).contains(ini_path())) << notes.messages.at(0).toStdString();
    EXPECT_TRUE(notes.messages.at(0).contains("read-only")) << notes.messages.at(0).toStdString();
}

TEST_F(SettingsFile, ServiceSecretsAreNeverLogged) {
    // Three cases in one section: a value given, a value left empty, and keys that are absent and
    // take their defaults.
    read("[Server_defaults]\r\nMaintenance_Q=mia-chiave\r\nPWD_CHG=\r\n");
    EXPECT_EQ(dati_programma.chiavi.chiave_Q, "mia-chiave");
    EXPECT_EQ(dati_programma.chiavi.PWD_CHG, "") << "an empty value is kept, not replaced by the default";
    EXPECT_EQ(dati_programma.chiavi.Mysql_User, chiavi_servizio_predefinite().Mysql_User);
    // The default user and password are searched for as well as the value from the file, because a
    // message about an absent key could give away the default it fell back to.
    for (const QString& line : log_texts()) {
        for (const QString& secret : {QStringLiteral("mia-chiave"), chiavi_servizio_predefinite().Mysql_User,
                                      chiavi_servizio_predefinite().Mysql_Passwd})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

TEST_F(SettingsFile, MaintenanceSwitchMatchesTheStoredTextExactly)
{
    dati_programma.chiavi.chiave_Q = "Chiave-1";
    EXPECT_TRUE(argomento_Q_attivo("Chiave-1"));
    EXPECT_FALSE(argomento_Q_attivo("chiave-1")) << "case counts";
    EXPECT_FALSE(argomento_Q_attivo(""));
    // Both sides are now empty and would compare equal, so an empty stored text has to be refused
    // separately.
    dati_programma.chiavi.chiave_Q.clear();
    EXPECT_FALSE(argomento_Q_attivo("")) << "an empty stored text matches nothing";
    dati_programma = DatiProgramma{};
    EXPECT_TRUE(argomento_Q_attivo(chiavi_servizio_predefinite().chiave_Q)) << "unchanged until the user changes it";
}

TEST_F(SettingsFile, WriteFailureIsShownWithTheProgramTitle)
{
    // The folder does not exist, so no file can be created in it. The save has to return false and
    // report the failure once, instead of losing the settings without a word.
    program_settings.program_path = data_path("no/such/folder/");
    EXPECT_FALSE(salva_dati_programma(kPlace));
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_FALSE(notes.messages.at(0).isEmpty());
    EXPECT_EQ(notes.titles.at(0), "Quarvel");
}

} // namespace

namespace {

// ------------------------------------------------- files of other encodings

QByteArray utf16le_with_mark(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    // Writes each 16-bit unit with its low byte first, so "[" becomes 5B 00. A character outside
    // the basic plane is already two units in a QString and needs no special treatment. Callers
    // cut off the first two bytes when they want the text without its mark.
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// A settings file as a user keeps it, every key the program writes present,
// with characters Windows-1252 has and some it has not.
const char* const kEveryKey = "[GLOBAL]\r\n"
                              "MDI_TOP=900\r\n"
                              "MDI_LEFT=1500\r\n"
                              "MDI_WIDTH=15000\r\n"
                              "MDI_HEIGHT=11000\r\n"
                              "MDI_MODE=0\r\n"
                              "Unicode_Language=ENG English_US CHSET=0 LCID=1033\r\n"
                              "font_text_combo=Tahoma\r\n"
                              "font_text_label=Verdana\r\n"
                              "font_button_tabs=Arial\r\n"
                              "\r\n"
                              "[PATH]\r\n"
                              "app_path=/home/łukasz/dati città/\r\n"
                              "DATABASE=clienti.mdb\r\n"
                              "\r\n"
                              "[FEATURE]\r\n"
                              "Feature_Program=ABC\r\n"
                              "\r\n"
                              "[ON_LOAD]\r\n"
                              "AUTO_CONNECT=Rossi Mario\r\n"
                              "AUTO_SAVE_CONNECT=1\r\n"
                              "\r\n"
                              "QUARVEL_CHK_NEWVER=1\r\n"
                              "\r\n"
                              "[ODBC]\r\n"
                              "ODBC_MYSQL_CONNECTOR=QMARIADB\r\n"
                              "\r\n"
                              "[SMS_server]\r\n"
                              "SMS_SERVER_COM=3\r\n"
                              "SMS_SERVER_ACTIVE=True\r\n"
                              "\r\n"
                              "[Sondalog]\r\n"
                              "Enable_sondalog=True\r\n"
                              "sondalog_interval=30\r\n"
                              "\r\n"
                              "[Connect_RS485]\r\n"
                              "Connect_RS485_port=2\r\n"
                              "\r\n"
                              "[Email]\r\n"
                              "POP3Host=pop.città.it\r\n"
                              "SMTPHost=smtp.città.it\r\n"
                              "UserName_Auth=tecnico\r\n"
                              "Password_auth=пароль\r\n"
                              "UseAuthentication=True\r\n"
                              "From_email=caldaie@città.it\r\n"
                              "From_Name=Caldaie Città\r\n"
                              "To_email=ufficio@città.it\r\n"
                              "\"To_Name=Ufficio tecnico, sede Nord\"\r\n"
                              "Cc_Email=cc@città.it\r\n"
                              "Cc_Name=Zoë Ørsted\r\n"
                              "BCc_Email=bcc@città.it\r\n"
                              "EMAIL_server_open=True\r\n"
                              "\r\n"
                              "[COL_Width_CLI]\r\n"
                              "STR_0=1200\r\nSTR_1=1300\r\nSTR_2=1400\r\nSTR_3=1500\r\nSTR_4=1600\r\nSTR_5=1700\r\n"
                              "STR_6=1800\r\nSTR_7=1900\r\nSTR_8=2000\r\nSTR_9=2100\r\nSTR_10=2200\r\nSTR_11=2300\r\n"
                              "STR_12=2400\r\nSTR_13=2500\r\nSTR_14=2600\r\nSTR_15=2700\r\nSTR_16=2800\r\n"
                              "STR_17=2900\r\nSTR_18=3000\r\nSTR_19=3100\r\nSTR_20=3200\r\nSTR_21=3300\r\n"
                              "STR_22=3400\r\nSTR_23=3500\r\nSTR_24=3600\r\nSTR_25=3700\r\nSTR_26=3800\r\n"
                              "STR_27=3900\r\nSTR_28=4000\r\nSTR_29=4100\r\n"
                              "\r\n"
                              "[Server_defaults]\r\n"
                              "Maintenance_Q=chiave-mia\r\n"
                              "PWD_CHG=parola-conf\r\n"
                              "Mysql_User=lettore\r\n"
                              "Mysql_Passwd=segreta\r\n"
                              "Admin_User=amministratore\r\n"
                              "Admin_Passwd=più-segreta\r\n"
                              "\r\n"
                              "[Serial_ports]\r\n"
                              "; the USB adapter\r\n"
                              "3=/dev/ttyUSB0\r\n";

// Every section and key line of a file's lines, "SECTION/KEY" to its value.
QMap<QString, QString> keys_of(const QStringList& items)
{
    // Keys and sections are put in capitals so that spelling does not matter in a comparison.
    // Sections keep their brackets, which gives names such as "[EMAIL]/TO_EMAIL". A key that
    // occurs twice in a section keeps its last value.
    QMap<QString, QString> out;
    QString section;
    for (const QString& item : items) {
        const QString t = item.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.toUpper();
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // The line is cut at its first "=", so a value may contain more of them. Lines without
        // one, such as plain comments, are passed over, and so are those with nothing before it.
        // Quotes are not removed here.
        if (eq > 0)
            out.insert(section + QLatin1Char('/') + t.left(eq).trimmed().toUpper(), t.mid(eq + 1).trimmed());
    }
    return out;
}

// A file Notepad saved as "Unicode" (UTF-16LE behind its mark) is read, every
// key, and written back whole: the rewrite is the program's own UTF-8 behind
// its mark, which the program reads (and Notepad too) with every character.
TEST_F(SettingsFile, NotepadUnicodeFileIsReadWholeAndWrittenBack)
{
    const QString text = QString::fromUtf8(kEveryKey);
    // The same text is stored in both byte orders, each round starting from reset settings and no
    // file, so the second cannot live on what the first one read.
    for (const TextForm form : {TextForm::Utf16Le, TextForm::Utf16Be}) {
        SCOPED_TRACE(form == TextForm::Utf16Le ? "UTF-16LE" : "UTF-16BE");
        reset_main_state();
        QFile::remove(ini_path());
        write_ini(text_bytes(text, form));
        program_settings.Unicode_Language.clear(); // as at start-up, where no "-L" sets it
        SettingsFileStatus status{};
        ASSERT_EQ(load(&status), 300);
        EXPECT_EQ(status, SettingsFileStatus::Read);
        const std::optional<WindowPlace> place = carica_dati_programma({});
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(*place, (WindowPlace{900, 1500, 15000, 11000, 0}));
        EXPECT_EQ(dati_programma.email_cfg.SMTPHost, QString::fromUtf8("smtp.città.it"));
        EXPECT_EQ(dati_programma.email_cfg.Password_auth, QString::fromUtf8("пароль"));
        // The file holds each key the program looks up, so a "not found" in the log means that a
        // name was damaged in decoding.
        for (const QString& line : log_texts())
            EXPECT_FALSE(line.contains(QLatin1String("not found"))) << line.toStdString();

        ASSERT_TRUE(salva_dati_programma(*place));
        // The original text is given to the same splitter as UTF-8, so both sides are cut into
        // items by the same rules. Comparing by key leaves order and empty lines out of it.
        const QMap<QString, QString> before = keys_of(ini_items("\xEF\xBB\xBF" + text.toUtf8()));
        const QMap<QString, QString> after = keys_of(ini_items(read_ini()));
        // Filled from the boiler option file at each connection, or kept in
        // memory only: written, never read back.
        const QStringList not_read_back{"[PATH]/CUSTOM_SIGNAL_FILE", "[PATH]/CUSTOM_ALARM_FILE",
                                        "[EMAIL]/BRECEIPT", "[EMAIL]/BPOPLOGIN"};
        // The text "(missing)" tells a key that vanished from one that was written with an empty
        // value.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key(), QStringLiteral("(missing)")), it.value())
                << it.key().toStdString();
        // The opposite direction: the rewrite may add no key the user's file did not have, apart
        // from the listed ones.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            EXPECT_TRUE(before.contains(it.key()) || not_read_back.contains(it.key()))
                << it.key().toStdString();
        // Comments are not part of the key maps, so the one above the port line is checked on its
        // own.
        EXPECT_TRUE(
            QString::fromUtf8(read_ini()).contains(QLatin1String("; the USB adapter\r\n3=/dev/ttyUSB0\r\n")));
        EXPECT_TRUE(QDir(program_settings.program_path).entryList({"quarvel.ini.*"}, QDir::Files).isEmpty())
            << "a file the program read is not kept aside";
    }
}

// A settings file the program cannot read is never replaced by the settings
// of a start without it: it is kept aside under a name that says so, the user
// is told (in a box unless asked not to), and a new file is written.
TEST_F(SettingsFile, AFileTheProgramCannotReadIsKeptAsideAndTheUserTold)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Without its mark, UTF-16LE text has a NUL after each plain letter. In the last row C3 opens
    // a two-byte UTF-8 sequence that 28 cannot continue. The "\x7F" stands in a literal of its own
    // because the E after it would be read as another hex digit, and the length is given since the
    // bytes contain NULs.
    const Case cases[] = {
        {"more than 300 items", items(301)},
        {"no text (NUL bytes)", QByteArray("\x7F"
                                           "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                           16)},
        {"UTF-16LE without its mark", utf16le_with_mark("[GLOBAL]\r\nMDI_LEFT=1500\r\n").mid(2)},
        {"not UTF-8 behind the UTF-8 mark", QByteArray("\xEF\xBB\xBF[GLOBAL]\r\nMDI_LEFT=\xC3\x28\r\n")},
    };
    for (const bool show : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + (show ? ", shown" : ", not shown");
            QDir prog(program_settings.program_path);
            // Empties the program folder, so that the single file expected aside below is the one
            // from this row.
            for (const QString& n : prog.entryList(QDir::Files))
                prog.remove(n);
            notes.messages.clear();
            notes.titles.clear();
            write_ini(c.bytes);
            SettingsFileStatus status{};
            EXPECT_EQ(load(&status), 0) << what;
            EXPECT_NE(status, SettingsFileStatus::Read) << what;
            // The same path as a start without a settings file: the defaults are filled in, and
            // the save that follows would write these over the user's file if nothing held it
            // back.
            dati_programma_mancanti();

            ASSERT_TRUE(salva_dati_programma(kPlace, show)) << what;
            const QStringList aside = prog.entryList({"quarvel.ini.unreadable-*"}, QDir::Files);
            ASSERT_EQ(aside.size(), 1) << what;
            EXPECT_EQ(read_file(prog.filePath(aside.at(0))), c.bytes) << what << ": the user's file, byte for byte";
            EXPECT_TRUE(read_ini().startsWith("\xEF\xBB\xBF[GLOBAL]\r\n")) << what;
            // Looks for the name of the file put aside, so that log and message both tell the user
            // where the old settings went.
            const auto told = [&](const QString& line) { return line.contains(aside.at(0)); };
            const QStringList log = log_texts();
            EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), told)) << what;
            // Turning the box off silences only the box; the log entry checked above is required
            // either way.
            EXPECT_EQ(notes.messages.size(), show ? 1 : 0) << what;
            if (show && !notes.messages.isEmpty()) {
                EXPECT_TRUE(told(notes.messages.at(0))) << what << ": " << notes.messages.at(0).toStdString();
                EXPECT_EQ(notes.titles.at(0), "Quarvel") << what;
            }

            // The new file is the program's own: the next write replaces it.
            ASSERT_TRUE(salva_dati_programma(kPlace, show)) << what;
            // Still one file, because the second save finds a file it can read and has nothing to
            // put aside.
            EXPECT_EQ(prog.entryList({"quarvel.ini.unreadable-*"}, QDir::Files).size(), 1) << what;
        }
    }
}

// A file read at start-up that cannot be read when the settings are written
// (saved over by another editor meanwhile) is kept aside as well.
TEST_F(SettingsFile, AFileSpoiltWhileTheProgramRunsIsKeptAside)
{
    write_ini("[GLOBAL]\r\nMDI_MODE=0\r\n");
    ASSERT_EQ(load(), 300);
    carica_dati_programma({});
    // Cutting off the two mark bytes leaves text full of NUL bytes, which the program refuses to
    // read.
    const QByteArray spoilt = utf16le_with_mark("[GLOBAL]\r\nMDI_LEFT=1500\r\n").mid(2);
    write_ini(spoilt);
    // The successful load at the start does not help here: the save has to look at the file as it
    // is now, and the settings it writes are those still in memory.
    ASSERT_TRUE(salva_dati_programma(kPlace));
    const QStringList aside =
        QDir(program_settings.program_path).entryList({"quarvel.ini.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // program_path ends in a slash, so the name can be joined to it directly.
    EXPECT_EQ(read_file(program_settings.program_path + aside.at(0)), spoilt);
    EXPECT_EQ(notes.messages.size(), 1);
}

} // namespace
