// The maintenance scripts and the firmware index, byte for byte, from small
// tables and from the built-in ones; without a server.

#include "tests/customers/manutenzionefixture.h"

#include <QDir>

#include <cerrno>

namespace {

using Manutenzione = ManutenzioneFixture<>;
using namespace manutenzione;

// One export_admin() call writes the scripts and the firmware index, and each file is compared
// whole, so row order, quoting and the final line end all count. The expected texts use \n and go
// through crlf(), because the files end their lines with CR LF.
TEST_F(Manutenzione, ScriptsFromSmallTables)
{
    small_tables();
    export_admin();
    // Customers are numbered from 1, and boilers start again from 1 within each customer, as Idro
    // 30 shows. A single quote in a name is doubled for SQL. The maker without models, seen in the
    // firmware index below, gets no row here.
    EXPECT_EQ(read("language/MySql_boiler_ID.ITA"),
              crlf("insert into boiler_ID (customer_ID, boiler_ID, customer, boiler) values(1,1,'Rossi''s Caldaie','Pellet 25');\n"
                   "insert into boiler_ID (customer_ID, boiler_ID, customer, boiler) values(1,2,'Rossi''s Caldaie','Legna\\');\n"
                   "insert into boiler_ID (customer_ID, boiler_ID, customer, boiler) values(2,1,'Nord.Term','Idro 30');\n"));
    // The list of texts is repeated for each protocol version, 1.5.2 first: 2 versions x 2 texts =
    // 4 rows. IDX_NO starts at 0 in every version.
    EXPECT_EQ(read("language/MySql_events.ITA"),
              crlf("insert into Lang_events (Language, MB_VER, IDX_NO, Text) values('ITA','1.5.2',0,'Avvio');\n"
                   "insert into Lang_events (Language, MB_VER, IDX_NO, Text) values('ITA','1.5.2',1,'Errore dell''accensione');\n"
                   "insert into Lang_events (Language, MB_VER, IDX_NO, Text) values('ITA','1.5.3',0,'Avvio');\n"
                   "insert into Lang_events (Language, MB_VER, IDX_NO, Text) values('ITA','1.5.3',1,'Errore dell''accensione');\n"));
    // Same rows and order as the script above, but for a table keyed by culture tag, so ITA
    // becomes it-IT.
    EXPECT_EQ(read("language/MySql_cr_lang_events.ITA"),
              crlf("insert into cr_lang_events (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.2',0,'Avvio');\n"
                   "insert into cr_lang_events (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.2',1,'Errore dell''accensione');\n"
                   "insert into cr_lang_events (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.3',0,'Avvio');\n"
                   "insert into cr_lang_events (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.3',1,'Errore dell''accensione');\n"));
    // One text for two versions gives two rows; like the events, status texts are numbered from 0.
    EXPECT_EQ(read("language/MySql_Status_ID.ITA"),
              crlf("insert into Lang_Status_ID (Language, MB_VER, IDX_NO, Text) values('ITA','1.5.2',0,'Spento');\n"
                   "insert into Lang_Status_ID (Language, MB_VER, IDX_NO, Text) values('ITA','1.5.3',0,'Spento');\n"));
    EXPECT_EQ(read("language/MySql_cr_lang_status.ITA"),
              crlf("insert into cr_lang_status (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.2',0,'Spento');\n"
                   "insert into cr_lang_status (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.3',0,'Spento');\n"));
    // No controller connected: codes 0 and 0.
    EXPECT_EQ(read("language/MySql_Signal_0_0.ITA"),
              crlf("insert into Lang_signal (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.2',0,0,1,'Pompa', 1);\n"
                   "insert into Lang_signal (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.2',0,0,2,'Ventola', 2);\n"
                   "insert into Lang_signal (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.3',0,0,1,'Pompa', 1);\n"
                   "insert into Lang_signal (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.3',0,0,2,'Ventola', 2);\n"));
    // Unlike the script before it, this one has no maker or model codes and no IDX_no_traslated,
    // so its contents do not depend on the connected controller.
    EXPECT_EQ(read("language/MySql_cr_lang_signals.ITA"),
              crlf("insert into cr_lang_signals (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.2',1,'Pompa');\n"
                   "insert into cr_lang_signals (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.2',2,'Ventola');\n"
                   "insert into cr_lang_signals (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.3',1,'Pompa');\n"
                   "insert into cr_lang_signals (lang_tag, MB_VER, IDX_NO, Text) values('it-IT','1.5.3',2,'Ventola');\n"));
    // Outside Windows-1252 a character is written "?"; the euro sign is byte 0x80.
    EXPECT_EQ(read("language/MySql_Errors_0_0.ITA"),
              crlf("insert into Lang_error (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.2',0,0,1,'Fiamma', 1);\n"
                   "insert into Lang_error (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.2',0,0,2,'Sovratemperatura ? \x80', 2);\n"
                   "insert into Lang_error (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.3',0,0,1,'Fiamma', 1);\n"
                   "insert into Lang_error (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) values('ITA','1.5.3',0,0,2,'Sovratemperatura ? \x80', 2);\n"));
    // Names are made fit for sections and files: the quote, space and dot become underscores, so
    // "Nord.Term" turns into Nord_Term. Models are numbered from 1 within their maker, and an
    // empty line closes each section, even one that has no models.
    EXPECT_EQ(read("BIOS_OS/FW_Update.txt"),
              crlf("[Global]\nLastVer=2_58\nDateVer=2013/09/21\nBugFix=Bugfix_2_58.txt\nFeatures=Feature_2_58.txt\n\n"
                   "[Rossi_s_Caldaie]\n"
                   "Model_1_desc=Pellet_25\nModel_1_FW=2_58\nModel_1_HEX=Vormex_M3_2_58_Rossi_s_Caldaie_Pellet_25\n"
                   "Model_1_BugFix=Bugfix_Rossi_s_Caldaie_Pellet_25\nModel_1_Features=Feature_Rossi_s_Caldaie_Pellet_25\n"
                   "Model_2_desc=Legna\\\nModel_2_FW=2_58\nModel_2_HEX=Vormex_M3_2_58_Rossi_s_Caldaie_Legna\\\n"
                   "Model_2_BugFix=Bugfix_Rossi_s_Caldaie_Legna\\\nModel_2_Features=Feature_Rossi_s_Caldaie_Legna\\\n\n"
                   "[Nord_Term]\n"
                   "Model_1_desc=Idro_30\nModel_1_FW=2_58\nModel_1_HEX=Vormex_M3_2_58_Nord_Term_Idro_30\n"
                   "Model_1_BugFix=Bugfix_Nord_Term_Idro_30\nModel_1_Features=Feature_Nord_Term_Idro_30\n\n"
                   "[Senza_modelli]\n\n"));
    EXPECT_TRUE(notes.questions.isEmpty()) << "no question without the maintenance text";
    EXPECT_TRUE(log_texts().filter("RdoConn").isEmpty());
}

TEST_F(Manutenzione, ALanguageWithoutCultureAndAConnectedController)
{
    small_tables();
    // GER has no culture tag, and the two codes set below take the place of the 0 and 0 used when
    // no controller is connected.
    language_state.language_code = "GER";
    scheda_connessa.costruttore = 12;
    scheda_connessa.modello = 3;
    export_signal_ID();
    // The codes appear both in the file name and in the rows. Splitting at \n leaves the \r of the
    // line end on the text, hence the \r in the expected value.
    EXPECT_EQ(read("language/MySql_Signal_12_3.GER").split('\n').value(0),
              "insert into Lang_signal (Language, MB_VER, Customer_ID, Boiler_ID, IDX_NO, Text, IDX_no_traslated) "
              "values('GER','1.5.2',12,3,1,'Pompa', 1);\r");
    // The same export_signal_ID() call writes this second script. With no culture tag the rows are
    // still written, with an empty lang_tag.
    EXPECT_EQ(read("language/MySql_cr_lang_signals.GER").split('\n').value(0),
              "insert into cr_lang_signals (lang_tag, MB_VER, IDX_NO, Text) values('','1.5.2',1,'Pompa');\r");
}

TEST_F(Manutenzione, BuiltInTables)
{
    // Makers and texts are loaded before the export, in place of the small tables the other tests
    // use.
    carica_tabelle_costruttori();
    carica_stringhe();
    export_admin();
    // A file that ends in a line end splits into one extra, empty element, so the number of rows
    // is size() - 1. The check on events.last() confirms that the last line is closed.
    const auto lines = [&](const QString& name) { return read(name).split('\n'); };
    const QList<QByteArray> events = lines("language/MySql_events.ITA");
    EXPECT_EQ(events.size() - 1, 268);
    EXPECT_TRUE(events.last().isEmpty());
    const QList<QByteArray> signal = lines("language/MySql_Signal_0_0.ITA");
    // Must stop here on a mismatch, because the loop below reads up to element 63.
    ASSERT_EQ(signal.size() - 1, 64);
    // The 64 rows are two blocks of 32 signals, starting at 0 and 32. IDX_NO is the signal's bit
    // value while IDX_no_traslated is its position from 1: the first row has 1 and 1, the last
    // 2147483648 (2 to the 31st) and 32. That value does not fit a signed 32-bit integer.
    for (const int first : {0, 32}) {
        EXPECT_TRUE(signal[first].contains(",0,0,1,'")) << signal[first].toStdString();
        EXPECT_TRUE(signal[first].endsWith("', 1);\r"));
        EXPECT_TRUE(signal[first + 31].contains(",0,0,2147483648,'")) << signal[first + 31].toStdString();
        EXPECT_TRUE(signal[first + 31].endsWith("', 32);\r"));
    }
    // Makers 5 and 9 have no models: a section header and an empty line at once.
    const QString nine = "[" + nome_file_valido(nome_costruttore(9)) + "]\r\n\r\n[";
    // The bracket that ends the searched text makes the next section follow at once, so a model
    // line under maker 9 would break the match. The boiler script likewise has no row for customer
    // 9.
    EXPECT_TRUE(QString::fromLatin1(read("BIOS_OS/FW_Update.txt")).contains(nine));
    EXPECT_FALSE(read("language/MySql_boiler_ID.ITA").contains("values(9,"));
}

TEST_F(Manutenzione, NothingOutsideServiceMode)
{
    small_tables();
    // Only modo_E is off; accesso is on, to show that it does not open the export by itself.
    modo_E = false;
    accesso = true;
    export_admin();
    // A folder that does not exist lists no files either, so this holds whether or not "language"
    // was created.
    EXPECT_EQ(QDir(data_path("language")).entryList(QDir::Files), QStringList{});
    EXPECT_FALSE(QFile::exists(data_path("BIOS_OS/FW_Update.txt")));
    EXPECT_TRUE(notes.questions.isEmpty());
}

TEST_F(Manutenzione, AMissingLanguageFolderLogsEachScriptAndKeepsTheIndex)
{
    small_tables();
    // Only the folder of the language scripts is moved to a place that does not exist. The
    // firmware index goes to BIOS_OS, so it must still be written after the scripts have failed.
    program_settings.language_path = data_path("no_such_folder/");
    export_admin();
    const QStringList errors = log_texts().filter("() ERROR:");
    // One error per export function and not per file: export_signal_ID(), for example, writes two
    // scripts. The order of the lines is the order of the exports. A mismatch ends the test before
    // errors[4] is read.
    ASSERT_EQ(errors.size(), 5) << errors.join('\n').toStdString();
    // The number after the colon is the system's errno, here ENOENT for a path that does not
    // exist, followed by a space and more text.
    EXPECT_TRUE(errors[0].startsWith("export_mysql_boiler_ID() ERROR:" + QString::number(ENOENT) + " ")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("export_log_errori() ERROR:"));
    EXPECT_TRUE(errors[4].startsWith("export_error_ID() ERROR:"));
    EXPECT_TRUE(QFile::exists(data_path("BIOS_OS/FW_Update.txt")));
    EXPECT_TRUE(notes.messages.isEmpty()) << "no box for a failed export";
}

} // namespace
