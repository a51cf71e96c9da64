/*
 * Checks the report text line by line against readings placed in the globals. The link and the
 * controller type choose the outcome: the full-size layout over TCP, the compact one over RS485,
 * fixed texts with no connection, or the previous report handed back for other types. Most tests
 * pass in the built-in default labels, while the last group loads labels from a temporary folder
 * and checks both fallbacks.
 */
#include "tests/notices/reportfixture.h"

#include "core/programsettings.h"
#include "core/valuedisplay.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using EmailReportTest = NoticeFixture;

// Stands before the alarms in both layouts, and in the full-size one again before the signals.
const QString kSep = QStringLiteral("-------------------\r\n");

TEST_F(EmailReportTest, NotConnectedGivesTheFixedTexts)
{
    // An old report is passed in to show that it is replaced here, unlike for a connected
    // controller of another type.
    const Report r = completa_invio_dati(default_labels(), {QStringLiteral("old"), QStringLiteral("old body")});
    EXPECT_EQ(r.subject, QStringLiteral("00 INFO:NOT_CONNECTED"));
    EXPECT_EQ(r.message, QStringLiteral("NO DATA"));
}

TEST_F(EmailReportTest, FullReportGolden)
{
    full_size_controller();
    Stato_Runtime.Status_ID = 2;
    // Despite its name this field fills the "Set Temperatura caldaia" line; the measured
    // "Temp.caldaia" comes from Tboiler below. The two differ, 75 and 72, so a swap would show.
    Stato_Runtime.Tboiler_now = 75;
    Stato_Runtime.Texaust = 160;
    Stato_Runtime.Tboiler = 72;
    Stato_Runtime.Toutside = -5;
    Stato_Runtime.Treturn = 55;
    // The second to fourth values are the solar, boiler and storage temperatures. kNoData gets no
    // special text and prints as -32000 with its unit, whereas the flame's -32001 is replaced by a
    // table text without a unit.
    Stato_Runtime_solare = {0, 40, 48, kNoData};
    // Pressure is held in tenths, so 15 prints as 1.5; Lambda is held in hundredths, so 650 prints
    // as 6.5 with no trailing zero.
    Stato_Runtime.Steam_Press = 15;
    Stato_Runtime.Tflame = -32001;
    Stato_Runtime.Lambda = 650;
    Stato_Runtime.Chamber_pa = -12;
    Stato_Runtime.Signals = (1 << 0) | (1 << 3);
    // Bits 1, 4 and 6 are set, but the expected text lists only alarms 1 and 6: bit 4 does not
    // appear in the report.
    exception_status = (1 << 1) | (1 << 4) | (1 << 6);

    const Report r = completa_invio_dati(default_labels(), {});
    EXPECT_EQ(r.subject, QStringLiteral("01 INFO:Vormex_#0011223344AB"));
    const QString error_text = STR_input_conversion.at(reserved_error_row(-32001));
    const QString expected = QStringLiteral("Stato caldaia: = LAVORO\r\n"
                                            "Set Temperatura caldaia = 75 °C\r\n"
                                            "Temp.fumi = 160 °C\r\n"
                                            "Temp.caldaia = 72 °C\r\n"
                                            "Temp.esterna = -5 °C\r\n"
                                            "Temp.ritorno = 55 °C\r\n"
                                            "Temp.solare = 40 °C\r\n"
                                            "Temp.boiler = 48 °C\r\n"
                                            "Temp.accumulo = -32000 °C\r\n"
                                            "Press. circuito = 1.5 bar\r\n"
                                            "Temp. fiamma = ") +
                             error_text +
                             QStringLiteral("\r\n"
                                            "Lambda = 6.5 %\r\n"
                                            "Pressione camera = -12 pa\r\n") +
                             kSep + QStringLiteral("Allarme 1\r\nAllarme 6\r\n") + kSep +
                             QStringLiteral("Segnale 0\r\nSegnale 3\r\n");
    EXPECT_EQ(r.message, expected);
}

// The compact layout differs in small ways that the text pins: no space before the set point's
// unit, "pas" for the chamber pressure, and the boiler temperature under the "Temp.boiler" label.
// ML_O2 is in hundredths, so 725 gives 7.25.
TEST_F(EmailReportTest, CompactReportGolden)
{
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    scheda_connessa.serial = QStringLiteral("MLM3");
    ML_stato = 1;
    parametri_ML.TH_caldaia = 70;
    ML_Temp_fumi = 140;
    ML_Temp_caldaia = 68;
    ML_O2 = 725;
    ML_Pres_camera = -20;
    exception_status = 1 << 2;

    const Report r = completa_invio_dati(default_labels(), {});
    EXPECT_EQ(r.subject, QStringLiteral("01 INFO:Vormex_MLM3"));
    const QString head = QStringLiteral("Stato caldaia: = ML lavoro\r\n"
                                        "Set Temperatura caldaia = 70°C\r\n"
                                        "Temp.fumi = 140 °C\r\n"
                                        "Temp.boiler = 68 °C\r\n"
                                        "Lambda = 7.25 %\r\n"
                                        "Pressione camera = -20 pas\r\n");
    EXPECT_TRUE(r.message.startsWith(head + kSep)) << r.message.toStdString();
    // The length leaves room for just one alarm text, that of bit 2, and its line break, so
    // neither a second separator nor a signals block can follow.
    EXPECT_EQ(r.message.size(), (head + kSep).size() + get_enum_string(2, ML_allarmi).size() + 2);
}

// The full-size report turns the same -32001 into a text for the flame temperature; the compact
// set point skips that conversion.
TEST_F(EmailReportTest, CompactSetPointIsAPlainNumberEvenForAnErrorCode)
{
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    parametri_ML.TH_caldaia = -32001;
    const Report r = completa_invio_dati(default_labels(), {});
    EXPECT_TRUE(r.message.contains(QStringLiteral("Set Temperatura caldaia = -32001°C\r\n")));
}

// Full-size ends in two separators, around an empty alarm block and before an empty signal block;
// compact has no signals and ends in one. The link flags are swapped midway so that both layouts
// run in one test.
TEST_F(EmailReportTest, NoBitsSetEndsWithTheSeparatorsOnly)
{
    full_size_controller();
    EXPECT_TRUE(completa_invio_dati(default_labels(), {}).message.endsWith(QStringLiteral(" pa\r\n") + kSep + kSep));
    connesso_TCP = false;
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    EXPECT_TRUE(completa_invio_dati(default_labels(), {}).message.endsWith(QStringLiteral(" pas\r\n") + kSep));
}

TEST_F(EmailReportTest, MissingLabelsStartEachValueLineWithTheEquals)
{
    full_size_controller();
    const QStringList lines = completa_invio_dati(ReportLabels{}, {}).message.split(QStringLiteral("\r\n"));
    // The full-size report has 13 value lines, from the state to the chamber pressure, and the
    // separators after them carry no label.
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QStringLiteral(" = "))) << lines.at(i).toStdString();
}

TEST_F(EmailReportTest, StateOutsideTheTableIsNotFound)
{
    full_size_controller();
    // The fixture's state table has three rows, so 40 lies far past its end and must give the
    // marker text instead of a failed lookup.
    Stato_Runtime.Status_ID = 40;
    EXPECT_TRUE(completa_invio_dati(default_labels(), {}).message.startsWith(
        QStringLiteral("Stato caldaia: = *****STRING_NOT_FOUND*******\r\n")));
}

// With a link up but a type that has neither layout, the caller's report comes back unchanged,
// both subject and message.
TEST_F(EmailReportTest, OtherDeviceTypesKeepThePreviousReport)
{
    for (const int tipo : {0, 5, 13}) {
        connesso_TCP = true;
        scheda_connessa.tipo_scheda = static_cast<qint16>(tipo);
        const Report previous{QStringLiteral("01 INFO:Vormex_old"), QStringLiteral("old body")};
        EXPECT_EQ(completa_invio_dati(default_labels(), previous), previous) << tipo;
    }
}

// Points the language and program folders at an empty temporary one, so a label file exists only
// if the test writes it. The paths are put back in TearDown, before dir_ is destroyed and its
// folder removed.
class LabelFileTest : public NoticeFixture {
protected:
    void SetUp() override
    {
        NoticeFixture::SetUp();
        saved_path_ = program_settings.language_path;
        saved_app_ = program_settings.app_path;
        program_settings.language_path = dir_.path() + QLatin1Char('/');
        program_settings.app_path = dir_.path() + QLatin1Char('/');
        QDir(dir_.path()).mkdir(QStringLiteral("Log_program"));
    }
    void TearDown() override
    {
        program_settings.language_path = saved_path_;
        program_settings.app_path = saved_app_;
        NoticeFixture::TearDown();
    }
    QTemporaryDir dir_;
    QString saved_path_;
    QString saved_app_;
};

TEST_F(LabelFileTest, LabelsComeFromTheBoilerFileWithDefaultsForMissingKeys)
{
    QFile f(dir_.filePath(QStringLiteral("caldaia.") + language_state.language_code));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Comandi]\r\nStato=Boiler state:\r\n[BOILERS]\r\nLabel_fumi=Flue gas\r\n");
    // Closing flushes the text to disk before the loader opens the file.
    f.close();
    const ReportLabels l = carica_etichette_report();
    EXPECT_EQ(l.Stato, QStringLiteral("Boiler state:"));
    EXPECT_EQ(l.Label_fumi, QStringLiteral("Flue gas"));
    EXPECT_EQ(l.SET_temp_boiler, QStringLiteral("Set Temperatura caldaia"));
    EXPECT_EQ(l.Label_temp_fiamma, QStringLiteral("Temp. fiamma"));
}

// Without the boiler window's language file the report takes the labels that
// window shows then: the built-in captions of the controls each key names.
TEST_F(LabelFileTest, NoFileGivesTheLabelsTheBoilerWindowShows)
{
    // These captions are not the defaults used for keys missing from an existing file: "Set
    // caldaia" stands against "Set Temperatura caldaia", and "Temp.fiamma" against "Temp. fiamma".
    // The two fallbacks must therefore stay separate.
    ReportLabels shown;
    shown.Stato = QStringLiteral("Stato caldaia:");
    shown.SET_temp_boiler = QStringLiteral("Set caldaia");
    shown.press_camera = QStringLiteral("Pressione camera");
    shown.Lambda = QStringLiteral("Lambda");
    shown.Label_fumi = QStringLiteral("Temp.fumi");
    shown.Label_temp_caldaia = QStringLiteral("Temp.caldaia");
    shown.Label_temp_ext = QStringLiteral("Temp.esterna");
    shown.Label_temp_ritorno = QStringLiteral("Temp.ritorno");
    shown.Label_temp_solare = QStringLiteral("Temp.solare");
    shown.Label_temp_boiler = QStringLiteral("Temp.boiler");
    shown.Label_temp_accumulo = QStringLiteral("Temp.Accumulo");
    shown.Label_press_vap = QStringLiteral("Press. circuito");
    shown.Label_temp_fiamma = QStringLiteral("Temp.fiamma");
    const ReportLabels labels = carica_etichette_report();
    EXPECT_EQ(labels, shown);
    full_size_controller();
    Stato_Runtime.Tboiler_now = 75;
    const QString message = completa_invio_dati(labels, {}).message;
    EXPECT_TRUE(message.contains(QStringLiteral("\r\nSet caldaia = 75 °C\r\n"))) << message.toStdString();
    // An empty label would leave a line starting with the equals sign; the first line has no break
    // before it and needs its own check.
    EXPECT_FALSE(message.startsWith(QStringLiteral(" = ")) || message.contains(QStringLiteral("\n = ")));
}

} // namespace
