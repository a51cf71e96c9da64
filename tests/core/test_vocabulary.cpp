/*
 * Checks how carica_stringhe fills the global text tables: built-in rows first, then whatever the
 * language files ext_str, ext_alarms and ext_errors replace, in that order. Tests write such files
 * into the language folder, load, and compare both the tables and the log lines. A section
 * replaces its whole table or leaves the built-in rows in place. Because the tables are global,
 * the fixture empties them before and after each test.
 */
#include "core/boileroptions.h"
#include "core/drivefaults.h"
#include "core/messages.h"
#include "core/signalsalarms.h"
#include "core/textfile.h"
#include "core/vocabulary.h"

#include "tests/support/testsupport.h"

namespace {

// Every vocabulary table with its built-in row count, first and last row.
struct TableFacts {
    const char* name;
    const TextTable* table;
    // Row count after loading with no language files. It is also the first index that
    // get_enum_string no longer finds.
    qsizetype rows;
    // First and last hold UTF-8 text and go through fromUtf8 before comparing, since several rows
    // contain accents or a degree sign.
    const char* first;
    const char* last;
};

// Order does not matter, since each entry carries its own name and pointer, but the number of
// entries must match vocabulary_tables(). In the fault lists the row is not the fault code:
// fault_inverter_4 has 123 rows, yet its last code is 201.
const TableFacts kTables[] = {
    {"STR_quarvel_trap_error", &STR_quarvel_trap_error, 20, "ERRORE: Ripetere l'operazione",
     "Costruttore o caldaia non codificate"},
    {"versioni_supportate", &versioni_supportate, 2, "1.5.2", "1.5.3"},
    {"STR_input_conversion", &STR_input_conversion, 29, "Parametro non valido",
     "Comando Modbus non valido o parametri errati"},
    {"STR_LOG_errori", &STR_LOG_errori, 134, "OK", "Ripartenza dati da ROM"},
    {"STR_signals", &STR_signals, 32, "Signal 1", "Signal 32"},
    {"STR_alarm", &STR_alarm, 32, "CPU", "Free 4"},
    {"STR_MB_DELTA_FNZ", &STR_MB_DELTA_FNZ, 10, "Aria Primaria", "Aria terziaria 2"},
    {"fault_DELTA", &fault_DELTA, 20, "0: OK no error", "20: Software protection enable (codE)"},
    {"fault_inverter_1", &fault_inverter_1, 32, "0 = nOF: No fault code saved",
     "55 = SCF: Power module or motor short-circuit, detected at power up"},
    {"fault_inverter_3", &fault_inverter_3, 32, "0 = nOF: No fault code saved",
     "55 = SCF: Power module or motor short-circuit, detected at power up"},
    {"fault_inverter_2", &fault_inverter_2, 16, "0 = C: Overcurrent",
     "15 = An automatic stop during the lower limit frequency continuance"},
    {"fault_inverter_4", &fault_inverter_4, 123, "0 = [No Error] (nOF)", "201 = [FDR 2 Error] (Fdr2)"},
    {"fault_inverter_5", &fault_inverter_5, 25, "0 = No Fault", "122 = I/O Board Fail"},
    {"fault_inverter_6", &fault_inverter_6, 42, "0 = NErr: No Error", "84 = Etn1: Auto-tuning error"},
    {"STR_2_stato", &STR_2_stato, 19, "Off", "Test"},
    {"STR_cfg_inputs", &STR_cfg_inputs, 14, "Disabilitato", "Standby/Mantenimento"},
    {"STR_cfg_ADC", &STR_cfg_ADC, 20, "Disabilitato", "Temperatura esterna -50..50°C"},
    {"STR_cfg_RT", &STR_cfg_RT, 19, "Disabilitato", "Ritorno 4"},
    {"STR_cfg_TC", &STR_cfg_TC, 16, "Disabilitato", "Ritorno 4"},
    {"STR_RTTYPE", &STR_RTTYPE, 2, "NTC 10K", "PT1000"},
    {"STR_TCTYPE", &STR_TCTYPE, 2, "K 0-1370°C", "S 0-1750°C"},
    {"STR_FUMI", &STR_FUMI, 30, "Disabilitato", "Allarme 2"},
    {"STR_COCLEA", &STR_COCLEA, 34, "Disabilitato", "Allarme 2"},
    {"STR_POMPA", &STR_POMPA, 8, "Disabilitato", "Pompa 1 Temp.puffer"},
    {"STR_GAS", &STR_GAS, 31, "Disabilitato", "Allarme 2"},
    {"STR_DAC", &STR_DAC, 26, "Disabilitato", "Analog Valvola mix2"},
    {"STR_OFF_ON", &STR_OFF_ON, 2, "Off", "On"},
    {"STR_modo_BACKUP", &STR_modo_BACKUP, 3, "Off", "Backup GAS NoAcc+SpAcc+Res1"},
    {"STR_Temp_interna", &STR_Temp_interna, 2, "Off", "Pompa"},
    {"STR_modo_OFF", &STR_modo_OFF, 3, "Pompa OFF", "Spenta"},
    {"STR_modo_PULIZIA", &STR_modo_PULIZIA, 4, "Off", "Pulizia fumi"},
    {"STR_BST_PID", &STR_BST_PID, 5, "BST", "PID+MAN 2"},
    {"STR_modo_valvola_misc", &STR_modo_valvola_misc, 5, "Off", "Temp.Fissa"},
    {"STR_modo_REINTEGRO", &STR_modo_REINTEGRO, 3, "Gas+Biomassa", "Off"},
    {"STR_modo_BIOMASSA", &STR_modo_BIOMASSA, 9, "Pellet", "Gusci mandorle"},
    {"STR_giorni_SETT", &STR_giorni_SETT, 10, "Lunedi", "Lunedì-Domenica"},
    {"STR_funzione_orologio", &STR_funzione_orologio, 9, "Disabilitato", "Preset 4"},
    {"STR_modo_pompe_gemellate", &STR_modo_pompe_gemellate, 4, "Off", "Pompa 1 e 2"},
    {"STR_Lingua", &STR_Lingua, 5, "Italiano", "Francais"},
    {"STR_Lambda", &STR_Lambda, 8, "Off", "Pri.+Sec.+Coclee"},
    {"STR_MB485_Status", &STR_MB485_Status, 6, "Scanning", "Absent"},
    {"STR_PT1_modo_portello", &STR_PT1_modo_portello, 3, "SYS On", "Port.aperto"},
    {"STR_CM1_CLOCK_mantenimento", &STR_CM1_CLOCK_mantenimento, 4, "Disabilitato", "Manten.+Temp.A1"},
    {"STR_RES_MODE", &STR_RES_MODE, 3, "Off", "Disabilitato"},
    {"STR_P62_ExClean", &STR_P62_ExClean, 8, "00:00->24:00", "08:00->17:59"},
    {"STR_PR00_prescam", &STR_PR00_prescam, 6, "Off", "Off by Error HI"},
    {"lista_sonde_press_camera", &lista_sonde_press_camera, 3, "Huba DB401 3mbar", "Produal PEL1000 5mbar"},
    {"lista_sonde_press_idraulica", &lista_sonde_press_idraulica, 1, "Huba 505 0-5b", "Huba 505 0-5b"},
    {"lista_modo_uscite", &lista_modo_uscite, 4, "1=ON/OFF 2=ON/OFF", "1=DAC 2=DAC"},
};

// The sections of "ext_str." in the order they are read.
const QStringList kExtStrSections = {"STR_MB_DELTA_FNZ",
                                     "STR_2_stato",
                                     "STR_cfg_inputs",
                                     "STR_cfg_ADC",
                                     "STR_cfg_RT",
                                     "STR_cfg_TC",
                                     "STR_RTTYPE",
                                     "STR_TCTYPE",
                                     "STR_FUMI",
                                     "STR_COCLEA",
                                     "STR_POMPA",
                                     "STR_GAS",
                                     "STR_DAC",
                                     "STR_OFF_ON",
                                     "STR_Temp_interna",
                                     "STR_modo_OFF",
                                     "STR_modo_BACKUP",
                                     "STR_modo_PULIZIA",
                                     "STR_BST_PID",
                                     "STR_modo_valvola_misc",
                                     "STR_modo_REINTEGRO",
                                     "STR_modo_BIOMASSA",
                                     "STR_giorni_SETT",
                                     "STR_funzione_orologio",
                                     "STR_modo_pompe_gemellate",
                                     "STR_Lingua",
                                     "STR_Lambda",
                                     "STR_MB485_Status",
                                     "STR_PT1_modo_portello",
                                     "STR_CM1_CLOCK_mantenimento",
                                     "STR_RES_MODE",
                                     "STR_P62_ExClean",
                                     "STR_PR00_prescam",
                                     "STR_input_conversion",
                                     "STR_quarvel_trap_error"};

// Builds one section as a single-byte file would hold it, with keys counted from STR_0. Rows {"a",
// "b"} give STR_0=a and STR_1=b under the bracketed name. The text must fit Latin-1; wider
// characters need the UTF-16 route.
QByteArray section(const char* name, const QStringList& rows)
{
    QByteArray out = QByteArray("[") + name + "]\r\n";
    for (qsizetype i = 0; i < rows.size(); ++i)
        out += "STR_" + QByteArray::number(i) + "=" + rows.at(i).toLatin1() + "\r\n";
    return out;
}

// Gives prefix0 up to prefix(count-1), so a row's text shows its own index: numbered("msg", 10)
// ends with msg9.
QStringList numbered(const QString& prefix, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows.append(prefix + QString::number(i));
    return rows;
}

// Starts each test with empty tables, so any row found afterwards came from that test's own call
// to carica_stringhe.
class Vocabulary : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        clear_tables();
    }
    void TearDown() override
    {
        // Tables are emptied first and the base fixture is taken down last, the reverse of the
        // set-up order.
        clear_tables();
        ServicesFixture::TearDown();
    }
    static void clear_tables()
    {
        // Goes through the program's own list of tables, so a table added there is cleared without
        // a change here. The boiler options are a separate global and are reset by hand.
        for (const VocabularyTable& t : vocabulary_tables())
            t.table->clear();
        opzioni_caldaia = {};
    }
    // The name is appended as it stands, with no separator added. The same string appears in the
    // expected log lines, so paths must be built here to match.
    QString lang(const QString& name) const { return program_settings.language_path + name; }
    // Bytes are written unchanged, which lets each test choose the encoding. A second call with
    // the same name replaces the earlier file.
    void write_lang(const QString& name, const QByteArray& bytes) const { write_file(lang(name), bytes); }
    // A file that cannot be opened logs exactly these two lines and nothing for its sections.
    QStringList missing_file_log(const QString& name) const
    {
        return {"Loading " + lang(name) + " ......",
                "ERROR (IMPORT_language_file): Unable to open " + lang(name)};
    }
};

// With no language files, loading must still fill every table from its built-in rows, and the log
// must hold the three failed opens and nothing else.
TEST_F(Vocabulary, BuiltInTablesAndNoLanguageFiles)
{
    carica_stringhe();
    // Stops the test when a table is added or removed without updating kTables, so no table goes
    // unchecked.
    ASSERT_EQ(vocabulary_tables().size(), std::size(kTables));
    for (const TableFacts& f : kTables) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.table->size(), f.rows);
        EXPECT_EQ(f.table->first(), QString::fromUtf8(f.first));
        EXPECT_EQ(f.table->last(), QString::fromUtf8(f.last));
        // Loaded tables must equal builtin_rows under the same name. That is what lets later tests
        // use builtin_rows as the expected value.
        EXPECT_EQ(builtin_rows(f.name), *f.table);
    }
    // The whole log is compared, so this also fixes the order in which the three files are tried.
    EXPECT_EQ(log_texts(), missing_file_log("ext_str.ITA") + missing_file_log("ext_alarms.ITA") +
                               missing_file_log("ext_errors.ITA"));
}

// Odd spellings, double blanks and repeated rows are part of the expected data. Correcting
// "Colcea" or "interuption" in the tables makes this test fail.
TEST_F(Vocabulary, SpellingsKeptLetterForLetter)
{
    carica_stringhe();
    EXPECT_EQ(STR_DAC[3], "Colcea 1");
    EXPECT_EQ(STR_GAS[12], QString::fromUtf8("Relè sicurezza"));
    EXPECT_EQ(STR_cfg_ADC[17], QString::fromUtf8("Umidità"));
    EXPECT_EQ(STR_cfg_ADC[18], QString::fromUtf8("Temperatura interna 0..50°C"));
    EXPECT_EQ(STR_giorni_SETT[0], "Lunedi");
    EXPECT_EQ(STR_giorni_SETT[7], QString::fromUtf8("Lunedì-Venerdì"));
    // testo_codice looks a row up by the code in its text, not by position: 173 is beyond the 123
    // rows of this table and is still found.
    EXPECT_EQ(testo_codice(173, fault_inverter_4), "173 = [Cabinet Overheat  Error] (CHF)");
    EXPECT_EQ(testo_codice(155, fault_inverter_4), "155 = [Internal Error 20] (InF )");
    // Indexing goes by position, so row 3 holds code 5.
    EXPECT_EQ(fault_inverter_1[3], "5 = SLF: Modbus communication interuption");
    EXPECT_EQ(fault_inverter_1[4], "6 = ILF: Internal communcation interuption");
    EXPECT_EQ(fault_inverter_3, fault_inverter_1);
    EXPECT_EQ(STR_LOG_errori[57], "Stato: Pulizia");
    EXPECT_EQ(STR_LOG_errori[65], "Stato: Pulizia");
    EXPECT_EQ(STR_LOG_errori[106], "Errore: BUS RS485");
    // Two reserved codes share this wording, so the text alone does not tell which code was read.
    EXPECT_EQ(STR_input_conversion[17], STR_input_conversion[19]);
    EXPECT_EQ(STR_input_conversion[27], "Timeout risposta dopo tempo err_dly, la periferica non risponde");
    // The table has 134 rows: index 133 is the last one, and 134 gives kStringNotFound instead of
    // reading past the end.
    EXPECT_EQ(get_enum_string(133, STR_LOG_errori), "Ripartenza dati da ROM");
    EXPECT_EQ(get_enum_string(134, STR_LOG_errori), kStringNotFound);
    EXPECT_EQ(get_enum_string(19, STR_2_stato), kStringNotFound);
    EXPECT_EQ(get_enum_string(9, STR_MB_DELTA_FNZ), "Aria terziaria 2");
}

TEST_F(Vocabulary, OneSectionReplacesOneTableAndEverySectionIsLogged)
{
    write_lang("ext_str.ITA", section("STR_Lingua", {"Italian", "English", "Spanish"}));
    carica_stringhe();
    // The built-in table has five rows; the three from the file replace them all, with no leftover
    // rows at the end.
    EXPECT_EQ(STR_Lingua, (TextTable{"Italian", "English", "Spanish"}));
    EXPECT_EQ(STR_modo_BIOMASSA, builtin_rows("STR_modo_BIOMASSA"));
    EXPECT_EQ(STR_quarvel_trap_error, messaggi_predefiniti());

    // The expected log is built in reading order. The number logged for a section is its last row
    // index, so three rows give 2 and a missing section gives -1.
    QStringList expected = {"Loading " + lang("ext_str.ITA") + " ......"};
    for (const QString& s : kExtStrSections) {
        if (s == "STR_Lingua") {
            expected.append("Load STR_Lingua string =2");
            continue;
        }
        // A missing section logs two lines. The first names STR_0 because reading stops at the
        // first key not found, and it shows the section name in upper case.
        expected.append("ERROR (get_field): Section: [" + s.toUpper() + "] not found (varname=STR_0)");
        expected.append("Load " + s + " string =-1");
    }
    const QStringList log = log_texts();
    // Later files add their own lines, so only the beginning is compared in full. The size check
    // comes first because mid would quietly return a shorter list.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.mid(0, expected.size()), expected);
    EXPECT_EQ(log.last(), "ERROR (IMPORT_language_file): Unable to open " + lang("ext_errors.ITA"));
}

// The number of rows in the file decides the new size, shorter or longer: messages go from 20 to
// 10, STR_2_stato from 19 to 25, STR_MB_DELTA_FNZ from 10 to 3.
TEST_F(Vocabulary, SectionRowsReplaceTheWholeTable)
{
    QByteArray text = section("STR_quarvel_trap_error", numbered("msg", 10));
    text += section("STR_2_stato", numbered("state", 25));
    text += section("STR_MB_DELTA_FNZ", {"a", "b", "c"});
    // A value of **ERR** ends the section just as a missing key does. Rows 0 to 2 are kept and
    // STR_4 is never reached, so the logged index is 2.
    text += "[STR_OFF_ON]\r\nSTR_0=Spento\r\nSTR_1=Acceso\r\nSTR_2=Luce\r\nSTR_3=**ERR**\r\nSTR_4=late\r\n";
    // Without STR_0 nothing is read, so the table keeps its built-in rows even though STR_1 is
    // there.
    text += "[STR_Lambda]\r\nSTR_1=no first row\r\n";
    write_lang("ext_str.ITA", text);
    carica_stringhe();

    // messaggio reads STR_quarvel_trap_error, so replacing that section changes the program's
    // messages too. Message 10 existed in the built-in table and is now not found.
    EXPECT_EQ(messaggio(9), "msg9");
    EXPECT_EQ(messaggio(10), kStringNotFound);
    EXPECT_EQ(STR_2_stato.size(), 25);
    EXPECT_EQ(get_enum_string(24, STR_2_stato), "state24");
    EXPECT_EQ(get_enum_string(5, STR_MB_DELTA_FNZ), kStringNotFound);
    EXPECT_EQ(STR_OFF_ON, (TextTable{"Spento", "Acceso", "Luce"}));
    EXPECT_EQ(STR_Lambda, builtin_rows("STR_Lambda"));
    EXPECT_TRUE(log_texts().contains("Load STR_OFF_ON string =2"));
    EXPECT_TRUE(log_texts().contains("Load STR_Lambda string =-1"));
    // The fixed lists have no section and never change.
    EXPECT_EQ(lista_modo_uscite, builtin_rows("lista_modo_uscite"));
}

// The encoding of the file changes the result. In a single-byte file a value ends at the first
// comma, so row 17 shrinks to "Timeout risposta"; in a UTF-16 file with a byte order mark the full
// text survives.
TEST_F(Vocabulary, AnsiFileCutsAtCommaUtf16KeepsIt)
{
    const QStringList rows = builtin_rows("STR_input_conversion");
    write_lang("ext_str.ITA", section("STR_input_conversion", rows));
    carica_stringhe();
    EXPECT_EQ(STR_input_conversion[17], "Timeout risposta");
    EXPECT_EQ(STR_input_conversion[16], "NON pronto per eseguire il comando");

    // Written out by hand because section() produces Latin-1 bytes. The keys and layout are the
    // same, so only the encoding differs from the first half.
    QString wide = "[STR_input_conversion]\r\n";
    for (qsizetype i = 0; i < rows.size(); ++i)
        wide += QStringLiteral("STR_%1=%2\r\n").arg(i).arg(rows.at(i));
    wide += QString::fromUtf8("[STR_GAS]\r\nSTR_0=Disabilitato\r\nSTR_1=Relè\r\n");
    write_lang("ext_str.ITA", utf16le_with_bom(wide));
    carica_stringhe();
    EXPECT_EQ(STR_input_conversion[17], "Timeout risposta, la periferica non risponde");
    // All rows come back unchanged, which also shows that the second load replaced the cut texts
    // of the first.
    EXPECT_EQ(STR_input_conversion, rows);
    EXPECT_EQ(STR_GAS, (TextTable{"Disabilitato", QString::fromUtf8("Relè")}));
}

TEST_F(Vocabulary, EventTextsFromTheirOwnFile)
{
    write_lang("ext_errors.ITA", section("STR_LOG_errori", numbered("event", 100)));
    carica_stringhe();
    // Rows 0 to 99 come from the file. Index 100 is valid in the built-in table of 134 rows but
    // not here, because the tail is not kept.
    EXPECT_EQ(get_enum_string(99, STR_LOG_errori), "event99");
    EXPECT_EQ(get_enum_string(100, STR_LOG_errori), kStringNotFound);
    // This file is read last, so its two lines close the log.
    EXPECT_EQ(
        log_texts().mid(log_texts().size() - 2),
        (QStringList{"Loading " + lang("ext_errors.ITA") + " ......", "Load STR_LOG_errori string =99"}));

    // More rows than the built-in 134 are accepted, and the table grows to hold them.
    write_lang("ext_errors.ITA", section("STR_LOG_errori", numbered("event", 140)));
    carica_stringhe();
    EXPECT_EQ(get_enum_string(139, STR_LOG_errori), "event139");

    // The file opens but lacks the section. The 140 rows of the previous load must not remain: the
    // table returns to its built-in rows on every load.
    write_lang("ext_errors.ITA", section("OTHER", {"x"}));
    carica_stringhe();
    EXPECT_EQ(STR_LOG_errori, builtin_rows("STR_LOG_errori"));
    EXPECT_EQ(log_texts().last(), "Load STR_LOG_errori string =-1");
}

TEST_F(Vocabulary, AlarmTextsAtStartUp)
{
    // The section is called STR_alarm, but its log line says STR_Errori_caldaia. Rows 0 to 31 give
    // the logged index 31.
    write_lang("ext_alarms.ITA", section("STR_alarm", numbered("alarm", 32)));
    carica_stringhe();
    EXPECT_EQ(STR_alarm.last(), "alarm31");
    EXPECT_TRUE(log_texts().contains("Load STR_Errori_caldaia string =31"));
    // The signal names get their built-in rows only: no file is read for them.
    EXPECT_EQ(STR_signals, builtin_rows("STR_signals"));
    for (const QString& line : log_texts())
        EXPECT_FALSE(line.contains("Signal_default")) << line.toStdString();
}

} // namespace
