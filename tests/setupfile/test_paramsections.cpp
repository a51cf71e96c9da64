// The parameter sections: golden exports, export-then-import of every key,
// and the readers' handling of hand-edited files.

#include "tests/setupfile/setupfixture.h"

#include "setupfile/header.h"
#include "setupfile/paramsections.h"
#include "setupfile/setupwriter.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace {

using SetupParams = SetupFixture;

QString golden_path(const QString& name)
{
    // SETUPFILE_TEST_DATA has to be a string literal, because it is joined with "/golden/" at
    // compile time.
    return QStringLiteral(SETUPFILE_TEST_DATA "/golden/") + name;
}

// Compares the written file with its golden copy; QUARVEL_UPDATE_GOLDEN=1
// rewrites the copy instead (review the difference before committing it).
void expect_golden(const QByteArray& written, const QString& name)
{
    const QString path = golden_path(name);
    // An unset or non-numeric variable reads as 0, so comparing is the normal case. With 1 the
    // function returns before the comparison, and this check then passes whatever the writers
    // produced.
    if (qEnvironmentVariableIntValue("QUARVEL_UPDATE_GOLDEN") == 1) {
        write_file(path, written);
        return;
    }
    QFile f(path);
    // The assertion leaves this helper and not the calling test. The file is opened without text
    // translation, so the comparison is byte for byte, line ends included.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(written, f.readAll()) << name.toStdString();
}

// Code 8 has no section and adds just a blank line. It belongs in the list all the same, since the
// golden copies hold what each call appends, in this order.
const QList<qint16> kFullSizeCodes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The order is part of compact.txt, since each call appends to the file. Sorting the codes would
// break the golden comparison.
const QList<qint16> kCompactCodes{1, 2, 4, 3, 10, 5};

// Each call appends to the file, so the header has to be written first. A failed assertion ends
// the loop here, but the calling test goes on with the sections written so far.
void export_full_size(const QString& path)
{
    for (qint16 code : kFullSizeCodes)
        ASSERT_TRUE(EXPORT_parametri(path, code));
}

TEST_F(SetupParams, GoldenThirdGeneration153WithPid)
{
    fill_data_map();
    connect_m3_153_pid();
    // Each list ends in a blank, the form lista_predefinita builds. The lists are spelled out
    // here, so the expected header does not depend on what the connected controller supports.
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ", "1 2 3 4 ",
                                   "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "));
    export_full_size(setup_path());
    expect_golden(read_setup(), "m3_153_pid.txt");
}

TEST_F(SetupParams, GoldenSecondGeneration152WithoutPid)
{
    // The live data and the codes are those of the third-generation test, so this copy differs
    // from that one through the connected controller and the header lists.
    fill_data_map();
    connect_m2_152_no_pid();
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "1 2 ", "1 2 3 4 ", "1 2 3 "));
    export_full_size(setup_path());
    expect_golden(read_setup(), "m2_152_nopid.txt");
}

TEST_F(SetupParams, GoldenOtherDeviceType)
{
    fill_data_map();
    connect_other_type();
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", "", ""));
    // Code 6 is the one whose input sections depend on the device type. Codes 8 and 12 carry no
    // section for the reader, but the writer must still accept them.
    for (qint16 code : {6, 8, 12})
        ASSERT_TRUE(EXPORT_parametri(setup_path(), code));
    expect_golden(read_setup(), "other_type.txt");
}

TEST_F(SetupParams, GoldenCompactController)
{
    fill_data_map();
    connect_compact();
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", "1 ", ""));
    for (qint16 code : kCompactCodes)
        ASSERT_TRUE(EXPORT_parametri_ML(setup_path(), code));
    // Code 7 is not among kCompactCodes and the compact reader stores nothing for it. The writer
    // must still return true, and whatever it appends is part of the golden copy.
    ASSERT_TRUE(EXPORT_parametri_ML(setup_path(), 7));
    expect_golden(read_setup(), "compact.txt");
}

// Each key's imported field holds the live value, a name's value outside its
// table included; then the field goes back to the sentinel so the records
// can be compared whole.
void expect_keys_read_back(const QList<SetupSection>& sections)
{
    // Each key carries pointers to its live field and to its imported copy, so this walks the same
    // section table for any code. It must run after the import and before
    // expect_untouched_file_copies(), which relies on the fields being put back to the sentinel
    // here.
    for (const SetupSection& s : sections) {
        for (const SetupKey& k : s.keys) {
            SCOPED_TRACE((s.name + "/" + k.key).toStdString());
            switch (k.kind) {
            case SetupValue::Number:
                EXPECT_EQ(*k.file, *k.live);
                *k.file = kSentinel;
                break;
            // The numbers are compared and not the texts, so a live value that has no name in its
            // table must survive the trip through the file as well.
            case SetupValue::Name:
                EXPECT_EQ(*k.file, *k.live) << "live " << *k.live;
                *k.file = kSentinel;
                break;
            case SetupValue::Address:
                EXPECT_EQ(*k.file_address, *k.live_address);
                *k.file_address = kSentinelAddress;
                break;
            // A key of this kind is written as 0 and not read back, so there is no pair of values
            // to compare. A value stored for it by mistake would show up later as a field that
            // lost its sentinel.
            case SetupValue::Zero:
                break;
            }
        }
    }
}

// The record is compared as 16-bit words with a second one of the same type filled with the
// sentinel. One changed word anywhere in it fails the check, including words that no key names.
template <class R> void expect_sentinel(const R& r, const char* name)
{
    R sentinel;
    fill_same(sentinel, kSentinel);
    EXPECT_EQ(words_of(r), words_of(sentinel)) << name;
}

// Holds after an import only if the fields that were read have been put back to the sentinel
// first, or if nothing was read at all.
void expect_untouched_file_copies()
{
    expect_sentinel(file_config_Impostazioni, "Impostazioni");
    expect_sentinel(file_config_temperature, "temperature");
    expect_sentinel(file_config_ausiliari, "ausiliari");
    expect_sentinel(file_config_Sonde, "Sonde");
    expect_sentinel(file_parametri_funzionali, "funzionali");
    expect_sentinel(file_config_Ingressi_M2, "Ingressi_M2");
    expect_sentinel(file_config_Ingressi_M3, "Ingressi_M3");
    expect_sentinel(file_config_Uscite, "Uscite");
    expect_sentinel(file_config_TK_offset, "TK_offset");
    expect_sentinel(file_config_RT_offset, "RT_offset");
    expect_sentinel(file_config_Solare, "Solare");
    expect_sentinel(file_RS485_Zentacontrol, "Zentacontrol");
    expect_sentinel(file_parametri_ML, "parametri_ML");
    const T_indirizzo_IP a = kSentinelAddress;
    // These two records mix addresses and numbers, so they are built field by field. The braces
    // follow the declared order, four addresses and then four numbers here; a field added or moved
    // in the type has to be added or moved here too.
    EXPECT_EQ(file_config_LAN_config, (T_config_LAN_config{a, a, a, a, kSentinel, kSentinel, kSentinel, kSentinel}));
    EXPECT_EQ(file_config_server, (T_config_server{a, a, kSentinel, kSentinel, kSentinel, kSentinel, a}));
}

TEST_F(SetupParams, EveryKeyOfEverySectionReadsBackTheLiveValue)
{
    for (const auto connect : {&connect_m2_152_no_pid, &connect_m3_153_pid}) {
        // Both passes work on the same globals, and the log has to be empty at the end of each
        // pass, so the second controller must not start from what the first one left.
        reset_all();
        fill_data_map();
        connect();
        const int type = scheda_connessa.tipo_scheda;
        SCOPED_TRACE(type);
        ASSERT_TRUE(EXPORT_header_parm(setup_path(), "1 ", "1 ", "1 "));
        export_full_size(setup_path());
        // The sentinel goes in after the export and before the import. From here on, a field that
        // differs from it was written by the readers.
        fill_file_copies_with_sentinel();

        ASSERT_GT(load_setup_file(setup_path()), 0);
        // The header is imported before the codes because code 6 chooses its input section by the
        // device type in file_header_parm. A complete header gives -1, while IMPORT_parametri
        // gives 0 for success.
        ASSERT_EQ(IMPORT_header_parm(), -1);
        for (qint16 code : kFullSizeCodes)
            EXPECT_EQ(IMPORT_parametri(code), 0);
        // A lookup that misses its section or key leaves a log line, so an empty log proves that
        // each key asked for was in the file.
        EXPECT_EQ(log_texts(), QStringList{}) << "every key was found";

        // The type selects the same input section that the export wrote. Once the loop has put
        // every carried field back to the sentinel, the whole records can be checked at once.
        for (qint16 code : kFullSizeCodes)
            expect_keys_read_back(sezioni_parametri(code, type));
        // The password, the reserved LAN words and the second data server are
        // carried by no key, and the other generation's inputs are not read.
        expect_untouched_file_copies();
    }
}

TEST_F(SetupParams, CompactControllerReadsBackOnlyItsFields)
{
    fill_data_map();
    connect_compact();
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", "1 ", ""));
    for (qint16 code : kCompactCodes)
        ASSERT_TRUE(EXPORT_parametri_ML(setup_path(), code));
    fill_file_copies_with_sentinel();
    load_setup_file(setup_path());
    ASSERT_EQ(IMPORT_header_parm(), -1);
    for (qint16 code : kCompactCodes)
        EXPECT_EQ(IMPORT_parametri_ML(code), 0);

    const Words<T_parametri_ML> live = words_of(parametri_ML);
    const Words<T_parametri_ML> file = words_of(file_parametri_ML);
    // Names outside their tables (P3, P8, P61, PR00) come back as well.
    for (int k = 0; k < static_cast<int>(file.size()); ++k) {
        // The index is a word's place in the record, not a parameter number. The ranges hold 8 +
        // 15 words and the single ones 5, so 28 words are carried; the others must keep the
        // sentinel. A field inserted into T_parametri_ML shifts these numbers.
        const bool carried = (k >= 40 && k <= 47) || (k >= 62 && k <= 76) || k == 80 || k == 81 || k == 97 ||
                             k == 98 || k == 100;
        EXPECT_EQ(file[k], carried ? live[k] : kSentinel) << "field " << k;
    }
    // The recipe in use is written as 0 and never read.
    EXPECT_TRUE(read_setup().contains("[Parametri_Impostazioni]\r\nricetta=0\r\n"));
    EXPECT_EQ(file_parametri_ML.word_0, kSentinel);
}

TEST_F(SetupParams, FileOfTheOtherKindOfController)
{
    // A compact controller's file read as a full-size one: keys it lacks are -32000.
    fill_data_map();
    connect_compact();
    EXPORT_header_parm(setup_path(), "", "1 ", "");
    EXPORT_parametri_ML(setup_path(), 2);
    load_setup_file(setup_path());
    IMPORT_parametri(2);
    // The key has the same section and name in both kinds of file, so its value crosses over. The
    // next two keys are not in the compact file.
    EXPECT_EQ(file_config_temperature.F16_TH_Fumi_off, parametri_ML.F16_TH_Fumi_off);
    EXPECT_EQ(file_config_temperature.F21_TH_Fumi_fast, kNoData);
    EXPECT_EQ(file_config_temperature.FF1_TEST_Fiamma_on, kNoData);

    // A full-size file read by the compact reader fills the compact fields.
    connect_m3_153_pid();
    EXPORT_header_parm(setup_path(), "", "", "");
    EXPORT_parametri(setup_path(), 10);
    // The readers look in the loaded lines and not in the file, so each new export needs a load
    // before its import. The load also drops the lines of the compact file.
    load_setup_file(setup_path());
    IMPORT_parametri_ML(10);
    EXPECT_EQ(file_parametri_ML.PR51_VAmax, config_Sonde.PR51_VAmax);
    EXPECT_EQ(file_parametri_ML.PR04_Set_press, config_Sonde.PR04_Set_press);
}

TEST_F(SetupParams, InputsFollowTheDeviceTypeOfTheFile)
{
    fill_data_map();
    connect_m2_152_no_pid();
    EXPORT_header_parm(setup_path(), "", "", "");
    EXPORT_parametri(setup_path(), 6);
    fill_file_copies_with_sentinel();
    load_setup_file(setup_path());
    IMPORT_header_parm();
    // Set after IMPORT_header_parm(), which would overwrite it. The reader now looks for the third
    // generation's section in a file that holds the second's: each word of the M3 record becomes
    // no data, and the M2 record is not touched although its section is there.
    file_header_parm.HW_REW = 15; // a header claiming the third generation
    IMPORT_parametri(6);
    const Words<T_config_Ingressi_M3> m3 = words_of(file_config_Ingressi_M3);
    EXPECT_TRUE(std::all_of(m3.begin(), m3.end(), [](qint16 v) { return v == kNoData; }));
    expect_sentinel(file_config_Ingressi_M2, "Ingressi_M2");
    EXPECT_EQ(file_config_TK_offset, config_TK_offset);
    EXPECT_EQ(file_config_RT_offset, config_RT_offset);

    // Any other type reads only the offsets.
    fill_file_copies_with_sentinel();
    // This value belongs to neither generation, so neither input section is looked up, while the
    // offsets are read regardless of the type.
    file_header_parm.HW_REW = 4;
    IMPORT_parametri(6);
    expect_sentinel(file_config_Ingressi_M2, "Ingressi_M2");
    expect_sentinel(file_config_Ingressi_M3, "Ingressi_M3");
    EXPECT_EQ(file_config_RT_offset, config_RT_offset);
}

TEST_F(SetupParams, CodesWithoutSectionsAppendOneBlankLine)
{
    write_file(setup_path(), "x\r\n");
    EXPECT_TRUE(EXPORT_parametri(setup_path(), 8));
    EXPECT_TRUE(EXPORT_parametri_ML(setup_path(), 11));
    // The 3 bytes already there are followed by one line end for each of the two calls, 7 bytes in
    // all.
    EXPECT_EQ(read_setup(), "x\r\n\r\n\r\n");

    fill_file_copies_with_sentinel();
    load_text("[Parametri_Impostazioni]\nPompa1=1\n");
    // The loaded text has a real section, so the empty log and the untouched records show that
    // these codes make no lookup at all. 0 and -1 stand for codes outside the known range.
    for (qint16 code : {0, 8, 12, -1})
        IMPORT_parametri(code);
    for (qint16 code : {6, 7, 8, 9, 11})
        IMPORT_parametri_ML(code);
    expect_untouched_file_copies();
    EXPECT_EQ(log_texts(), QStringList{});
}

TEST_F(SetupParams, AWriterThatCannotOpenTheFileWritesNothing)
{
    fill_data_map();
    EXPECT_FALSE(EXPORT_parametri(data_path("missing/folder/setup.txt"), 1));
    EXPECT_FALSE(EXPORT_parametri_ML(data_path("missing/folder/setup.txt"), 1));
    // One message for each call: the writers do not create the missing folder, and each reports
    // its own failure and returns false.
    EXPECT_EQ(notes.messages.size(), 2);
    EXPECT_TRUE(log_texts().first().startsWith("EXPORT_parametri() ERROR: "));
}

TEST_F(SetupParams, HandEditedValues)
{
    // Section names, keys and value names match without regard to case or surrounding blanks. A
    // value starts after the first equals sign, so PC1_modo_coclee gets the whole text with its
    // later signs. Halves round to even: 12.5 gives 12 and 13.5 gives 14. An empty or wordy number
    // gives 0, but an empty name gives no data.
    load_text("[parametri_temperature]\n"
              "  ff1_test_fiamma_ON  =  on  \n"
              "F16_TH_Fumi_off=12.5\n"
              "F18_TH_Fumi_on=13.5\n"
              "F19_TH_Fumi_Delta=\n"
              "F21_TH_Fumi_fast=abc\n"
              "F22_TH_Fumi_max=40000\n"
              "A04_TH_Caldaia_sicur=95 gradi\n"
              "A04_TH_Caldaia_sicur=80\n"
              "[Parametri_Funzionali]\n"
              "PC1_modo_coclee=1=DAC_2=ON/OFF\n"
              "P3_Modo_OFF_ta=\n"
              "P8_Spegnimento=*****STRING_NOT_FOUND*******\n"
              "[Parametri_Network]\n"
              "IP_ADDRESS=10.0.5\n"
              "IP_NETMASK=\n"
              "IP_GATEWAY=192.168.1.256\n"
              "IP_SQL_SRV = 1.2.3.4.5\n"
              "TIME_ZONE=-1\n"
              "PORT_SQL_UDP=-32000\n"
              "[Parametri_Temperature]\n"
              "F28_TH_Fiamma_on=7\n");
    IMPORT_parametri(2);
    IMPORT_parametri(4);
    IMPORT_parametri(11);
    EXPECT_EQ(file_config_temperature.FF1_TEST_Fiamma_on, 1);
    EXPECT_EQ(file_config_temperature.F16_TH_Fumi_off, 12);
    EXPECT_EQ(file_config_temperature.F18_TH_Fumi_on, 14);
    EXPECT_EQ(file_config_temperature.F19_TH_Fumi_Delta, 0);
    EXPECT_EQ(file_config_temperature.F21_TH_Fumi_fast, 0);
    EXPECT_EQ(file_config_temperature.F22_TH_Fumi_max, kNoData);
    EXPECT_EQ(file_config_temperature.A04_TH_Caldaia_sicur, 95) << "the first of two keys";
    EXPECT_EQ(file_config_temperature.F28_TH_Fiamma_on, kNoData) << "the second section is never read";
    EXPECT_EQ(file_parametri_funzionali.PC1_modo_coclee, 1);
    EXPECT_EQ(file_parametri_funzionali.P3_Modo_OFF_ta, kNoData);
    EXPECT_EQ(file_parametri_funzionali.P8_Spegnimento, kNoData);
    EXPECT_EQ(file_parametri_funzionali.P2_Tentativi_accensione, kNoData);
    EXPECT_EQ(file_config_LAN_config.IP_ADDRESS, (T_indirizzo_IP{10, 0, 5, 5}));
    EXPECT_EQ(file_config_LAN_config.IP_NETMASK, (T_indirizzo_IP{0, 0, 0, 0}));
    EXPECT_EQ(file_config_LAN_config.IP_GATEWAY, (T_indirizzo_IP{0, 0, 0, 0}));
    EXPECT_EQ(file_config_server.IP_SQL_SRV, (T_indirizzo_IP{1, 2, 3, 4}));
    EXPECT_EQ(file_config_server.TIME_ZONE, -1);
    EXPECT_EQ(file_config_server.PORT_SQL_UDP, kNoData);
    EXPECT_EQ(file_config_server.IP_NTP_SRV, (T_indirizzo_IP{0, 0, 0, 0}));

    const QStringList log = log_texts();
    EXPECT_TRUE(log.contains("IMPORT_parametri() ERROR: [Parametri_Temperature] F22_TH_Fumi_max=40000 outside "
                             "-32768..32767, read as -32000"));
    EXPECT_TRUE(log.contains("IMPORT_parametri() ERROR: [Parametri_Network] IP_GATEWAY=192.168.1.256 is not an "
                             "IPv4 address, read as 0.0.0.0"));
    // The address is looked up once for each of its four parts, so one missing key gives four
    // equal lines.
    EXPECT_EQ(log.count("ERROR (get_field): Varname: IP_NTP_SRV not found (Section=[PARAMETRI_NETWORK])"), 4);
}

TEST_F(SetupParams, AMissingSectionStoresNoDataWithOneLogLinePerLookup)
{
    fill_file_copies_with_sentinel();
    load_text("[GLOBAL]\nSERIAL=1\n");
    IMPORT_parametri(11);
    EXPECT_EQ(file_config_LAN_config.IP_ADDRESS, (T_indirizzo_IP{0, 0, 0, 0}));
    EXPECT_EQ(file_config_server.TIME_ZONE, kNoData);
    // No key carries this word, so it keeps the sentinel, while the fields that have a key are
    // overwritten with no data.
    EXPECT_EQ(file_config_LAN_config.LAN_reg6958, kSentinel);
    // Five addresses with four lookups each and three numbers with one each make 23 lines.
    EXPECT_EQ(log_texts().size(), 5 * 4 + 3);
    EXPECT_EQ(log_texts().first(), "ERROR (get_field): Section: [PARAMETRI_NETWORK] not found (varname=IP_ADDRESS)");
}

} // namespace

namespace {

// A file as large as the export writes with every section: the parameter
// codes, then four recipes of nine parts, thirty clock events and twenty
// valves (sections of the same shape, written by the same section writer).
TEST_F(SetupParams, AFullExportIsReadBackWhole)
{
    fill_data_map();
    connect_m3_153_pid();
    ASSERT_TRUE(EXPORT_header_parm(setup_path(), "", "1 2 3 4 ", ""));
    export_full_size(setup_path());
    const auto numbered = [](const QString& base, int sections, int keys) {
        IniWriter out;
        for (int n = 1; n <= sections; ++n) {
            out.section(base + "%" + QString::number(n));
            // The value tells its place: section 20 and key 8 give 20 * 100 + 8 = 2008, which is
            // looked up below to prove that the end of the file was reached.
            for (int k = 0; k < keys; ++k)
                out.value("K" + QString::number(k), QString::number(n * 100 + k));
            out.line(QString());
        }
        return out;
    };
    for (int part = 0; part < 9; ++part)
        ASSERT_TRUE(scrivi_setup(setup_path(), numbered("RICETTA_" + QString::number(part), 4, 10),
                                 SetupWrite::Append, "test"));
    ASSERT_TRUE(scrivi_setup(setup_path(), numbered("RTC_EVENTS", 30, 4), SetupWrite::Append, "test"));
    ASSERT_TRUE(scrivi_setup(setup_path(), numbered("VALVOLA", 20, 9), SetupWrite::Append, "test"));

    // The numbered sections alone give 9 * 4 * 11 + 30 * 5 + 20 * 10 = 746 items, each section
    // line counted with its keys. The header and the parameter codes supply the rest; blank lines
    // do not count.
    EXPECT_GT(load_setup_file(setup_path()), 800) << "more items than the buffer once held";
    EXPECT_TRUE(notes.messages.isEmpty());
    ASSERT_EQ(IMPORT_header_parm(), -1);
    EXPECT_EQ(campo_setup("VALVOLA%20", "K8", "-"), "2008") << "the last section of the file";
    fill_file_copies_with_sentinel();
    for (qint16 code : kFullSizeCodes)
        IMPORT_parametri(code);
    EXPECT_EQ(log_texts(), QStringList{});
    EXPECT_EQ(file_config_server.PORT_SQL_REFR, config_server.PORT_SQL_REFR);
}

} // namespace
