// The printed pages on the recording printer: golden transcripts of every
// page with the built-in texts, with a plain label file and with a variant
// file; the same transcript from the imported copies; the quirks of the pages.

#include "tests/setupfile/printing/printfixture.h"

#include "core/valuedisplay.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "setupfile/printframe.h"

namespace {

// Both sets of records are filled with equal values before each test, so a test may change either
// set freely, and a page printed from one can be compared with the same page from the other.
class PrintPages : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        fill_fixed_setup();
        copy_fixed_setup_to_file();
    }

    // A fresh printer for each call, so that two transcripts can be compared as strings without
    // earlier pages or font changes in them. The variant is the suffix of the label file that is
    // tried first: Maker_Model stands for pargen_Maker_Model.ITA.
    QString every_page(bool from_file, const QString& variant) {
        RecordingLinePrinter printer;
        print_every_page(printer, from_file, variant);
        return printer.transcript();
    }

    // The lines of the board page of the controller with some changes.
    QStringList board(const info_scheda& identity) {
        // The controller's identity goes through print_identity to reach the form that
        // PRINT_header also takes from the imported header. The lists of present devices are
        // passed as ready text and printed as given. No label file exists for "x", so the texts
        // are the built-in ones.
        RecordingLinePrinter printer;
        PRINT_header(printer, print_identity(identity), QStringLiteral("1 2 "), QStringLiteral("1 "),
                     QStringLiteral("5 "), QStringLiteral("x"));
        return printer.lines();
    }
};

// Only a few keys are given, so the transcript shows file texts and built-in texts side by side on
// the same pages.
const QByteArray kPargen = "[FORM]\n"
                           "form_caption=Parametri del file\n"
                           "[Temperature]\n"
                           "Frame_temperature=Impostazioni dal file\n"
                           "Ricetta=Ricetta attiva:\n"
                           "F29_TH_Fiamma_fast=F29 fiamma veloce:\n"
                           "[VARIE]\n"
                           "Language=Lingua del pannello:\n";

// It shares form_caption with the plain file but has a different frame key, so the variant
// transcript also records what becomes of the keys that only the plain file holds.
const QByteArray kPargenVariant = "[FORM]\n"
                                  "form_caption=Parametri del costruttore\n"
                                  "[Temperature]\n"
                                  "Frame_impostazioni=Temperature del costruttore\n";

// The language folder is empty here. A missing label file is logged but does not stop the
// printout; the path in the message shows that language_path already ends with its separator.
TEST_F(PrintPages, EveryPageWithTheBuiltInTexts) {
    expect_golden(every_page(false, QStringLiteral("Stelmar_M3")), QStringLiteral("defaults.txt"));
    EXPECT_TRUE(log_texts().contains(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") +
                                     program_settings.language_path + QStringLiteral("pargen.ITA")));
}

// Three pages take their texts from three different files. Keys not written here keep their
// built-in texts, which the golden transcript shows as well.
TEST_F(PrintPages, LabelFilesReplaceTheirKeys) {
    write_labels(QStringLiteral("pargen"), kPargen);
    write_labels(QStringLiteral("network"), "[FORM]\nform_caption=Rete del file\n");
    write_labels(QStringLiteral("MixValve"),
                 "[FORM]\nform_caption=Miscelatrice\n[MIXVALVE]\nKG_corr_day=KG giorno:\n");
    expect_golden(every_page(false, QStringLiteral("Stelmar_M3")), QStringLiteral("labels.txt"));
}

TEST_F(PrintPages, AVariantFileComesFirstAndFileSourcesFallBack) {
    write_labels(QStringLiteral("pargen"), kPargen);
    write_labels(QStringLiteral("pargen_Maker_Model"), kPargenVariant);
    expect_golden(every_page(false, QStringLiteral("Maker_Model")), QStringLiteral("variant.txt"));
    // No "BYFILE" file: the plain file, as without any variant file.
    EXPECT_EQ(every_page(true, QStringLiteral("BYFILE")), every_page(false, QStringLiteral("Stelmar_M3")));
}

// A variant becomes part of a file name, so one with a separator or ".." is treated like a variant
// without a file. The reference is printed with "none", which has no file either.
TEST_F(PrintPages, AVariantThatWouldLeaveTheFolderIsMissing) {
    write_labels(QStringLiteral("pargen"), kPargen);
    const QString plain = every_page(false, QStringLiteral("none"));
    for (const char* variant : {"../pargen", "a/b", "a\\b", ".."}) {
        // The file is written under the very name the variant would give, so a printout that
        // accepted the variant and found the file would show the other caption.
        write_labels(QStringLiteral("pargen_") + QLatin1String(variant), kPargenVariant);
        EXPECT_EQ(every_page(false, QLatin1String(variant)), plain) << variant;
    }
}

// The variant is the same on both sides, leaving the records as the only possible source of a
// difference.
TEST_F(PrintPages, TheImportedCopiesPrintTheSamePages) {
    EXPECT_EQ(every_page(true, QStringLiteral("BYFILE")), every_page(false, QStringLiteral("BYFILE")));
}

TEST_F(PrintPages, BoardPageLines) {
    info_scheda s = scheda_connessa;
    const QStringList full = board(s);
    // The heading follows the banner directly, and the font is plain after it.
    EXPECT_EQ(full.value(0), QStringLiteral("{size 12} {bold on} {italic on} \"Parametri generali\""));
    EXPECT_EQ(full.value(1), QStringLiteral("{size 10} {bold off} {italic off} \"SERIAL=#00A1B2C3D4E5\""));
    EXPECT_TRUE(full.contains(QStringLiteral("\"VMISC_PRESENTI=1 2 \"")));
    EXPECT_TRUE(full.contains(QStringLiteral("\"Hardware revision=Vormex M3\"")));
    EXPECT_FALSE(full.join(QLatin1Char('\n')).contains(QLatin1String("STEAM")));

    // The two flags print differently when they are off: the valve flag keeps its line as False
    // and drops the lines that depend on it, while steam has a line only when it is supported. The
    // changes go to a local copy, so scheda_connessa keeps its values.
    s.VALV_MISCEL_SUPPORTED = false;
    s.STEAM_SUPPORTED = true;
    s.tipo_scheda = 4;
    const QStringList other = board(s);
    EXPECT_EQ(other.size(), full.size() - 1); // two valve lines fewer, one steam line more
    EXPECT_TRUE(other.contains(QStringLiteral("\"VALV_MISCEL_SUPPORTED=False\"")));
    EXPECT_FALSE(other.join(QLatin1Char('\n')).contains(QLatin1String("MAX_VALV_MISCEL")));
    EXPECT_TRUE(other.contains(QStringLiteral("\"STEAM_SUPPORTED=True\"")));
    EXPECT_TRUE(other.contains(QStringLiteral("\"Hardware revision=Stelmar Vormex ML\"")));
}

// A plain conversion to bool would turn 1 and the no-data value into true, so the board page has
// to compare with -1. The steam flag on the settings page follows another rule, tested below.
TEST_F(PrintPages, AnImportedFlagIsTrueOnlyAsMinusOne) {
    struct Case {
        qint16 value;
        const char* line;
    };
    for (const Case c : {Case{-1, "\"PID_SUPPORTED=True\""}, Case{0, "\"PID_SUPPORTED=False\""},
                         Case{kNoData, "\"PID_SUPPORTED=False\""}, Case{1, "\"PID_SUPPORTED=False\""}}) {
        // The same value goes to two flags, to show that the valve flag, which also decides about
        // further lines, is read by the same rule as the PID flag.
        file_header_parm.PID_SUPPORTED = c.value;
        file_header_parm.VALV_MISCEL_SUPPORTED = c.value;
        RecordingLinePrinter printer;
        PRINT_header(printer, file_header_parm, {}, {}, {}, QStringLiteral("BYFILE"));
        EXPECT_TRUE(printer.lines().contains(QLatin1String(c.line))) << c.value;
        EXPECT_EQ(printer.lines().contains(QStringLiteral("\"VALV_MISCEL_SUPPORTED=False\"")), c.value != -1);
    }
}

// The cells of one parameter row as the recording printer shows them.
QString row(const char* code, const char* label, const char* min, const char* value, const char* max) {
    // This helper takes the minimum before the value, while print_parm_row takes the value first,
    // hence the swapped order in the call. Expected rows are built by the real row function, so
    // the tests using it check codes, labels, values and limits; the layout is held by the golden
    // transcripts. The tests compare whole lines, so a font change recorded within a page's row
    // would also make it differ.
    RecordingLinePrinter printer;
    print_parm_row(printer, QLatin1String(code), QString::fromUtf8(label), QString::fromUtf8(value),
                   QString::fromUtf8(min), QString::fromUtf8(max));
    return printer.lines().value(0);
}

// The page gets identity and record as arguments and must take limits from that identity, not from
// the connected controller. So only the imported side is changed here.
TEST_F(PrintPages, SettingsRowsFollowTheSourceIdentity) {
    auto settings = [](const T_header_parm& identity, const T_config_Impostazioni& record) {
        RecordingLinePrinter printer;
        PRINT_impostazioni(printer, identity, record, QStringLiteral("BYFILE"));
        return printer.lines();
    };
    file_header_parm.MAX_RICETTE = 7;
    // Recipes are stored from 0 and printed from 1: 5 prints as 6, and the upper limit 7 is the
    // MAX_RICETTE set above.
    file_config_Impostazioni.ricetta = 5;
    const QStringList from_file = settings(file_header_parm, file_config_Impostazioni);
    EXPECT_TRUE(from_file.contains(row("R1", "Ricetta in uso:", "1", "6", "7")));
    EXPECT_TRUE(from_file.contains(row("PS1", "PS1 Preimpostazione 1:", "F40", "60 °C", "F41")));
    EXPECT_TRUE(from_file.contains(row("S00", "S00 Pressione caldaia:", "", "1,5 Bar", "")));
    EXPECT_TRUE(
        from_file.contains(row("A3", "A3 Temperatura OFF pompa ricircolo:", "30", "-32000 °C", "80")));
    EXPECT_TRUE(from_file.contains(row("LNG", "Lingua:", "", "ENG", "")));

    // Here anything other than 0 counts as steam, even 1 and no data, unlike the flags of the
    // board page, which are true only as -1.
    for (const int steam : {-1, 1, kNoData}) {
        file_header_parm.STEAM_SUPPORTED = static_cast<qint16>(steam);
        const QStringList lines = settings(file_header_parm, file_config_Impostazioni);
        EXPECT_TRUE(lines.contains(row("PS4", "PS4 Preimpostazione 4:", "", "7,5 bar", ""))) << steam;
    }
}

// Some labels carry another code than their row, as F29 with "F31", and some limits are formulas
// in words, as "F18 - 10°". They are printed texts and must stay exactly so.
TEST_F(PrintPages, TemperatureRowsKeepTheirQuirks) {
    RecordingLinePrinter printer;
    PRINT_temperature(printer, config_temperature, QStringLiteral("x"));
    const QStringList lines = printer.lines();
    EXPECT_EQ(lines.value(0), QStringLiteral("{size 12} {bold on} {italic on} \"\\r\\nTemperature\""));
    EXPECT_TRUE(lines.contains(row("F29", "F31 Temperatura fiamma Fast:", "150", "250 °C", "900")));
    EXPECT_TRUE(lines.contains(row("F16", "F16 Temperatura fumi OFF:", "30", "-32000 °C", "F18 - 10°")));
    // A reserved error code prints its text.
    const QString error = valore_o_errore(-32001, QStringLiteral("°C"), 1);
    // Makes sure the helper gave a text and not the number; otherwise the row check below would
    // pass without showing that an error code is translated. The no-data value in F16, in
    // contrast, prints as the number -32000.
    EXPECT_FALSE(error.contains(QLatin1String("32001")));
    EXPECT_TRUE(lines.contains(
        row("F22", "F22 Temperatura fumi MAX:", "F21 + 20°", error.toUtf8().constData(), "900")));
    EXPECT_TRUE(lines.contains(row("FF1", "TF Test fiamma:", "Off", "ON", "On")));
    // The rows in the window's order, not the register order.
    QStringList codes;
    for (const QString& l : lines) {
        // Table rows begin with a quoted cell followed by the tab to column 10, while the heading
        // begins with a font item. Section 1 between the quotes is the code cell, so "  F16  "
        // becomes F16; the column header gives the leading Parm.
        if (l.startsWith(QLatin1Char('"')) && l.contains(QLatin1String("@10")))
            codes.append(l.section(QLatin1Char('"'), 1, 1).trimmed());
    }
    EXPECT_EQ(codes, QStringList({QStringLiteral("Parm"), QStringLiteral("F16"), QStringLiteral("F18"),
                                  QStringLiteral("F19"), QStringLiteral("F21"), QStringLiteral("F22"),
                                  QStringLiteral("A04"), QStringLiteral("A05"), QStringLiteral("A10"),
                                  QStringLiteral("A06"), QStringLiteral("F40"), QStringLiteral("F41"),
                                  QStringLiteral("FF1"), QStringLiteral("F28"), QStringLiteral("F29")}));
}

TEST_F(PrintPages, ClockEventRows) {
    RecordingLinePrinter printer;
    for (int index : {0, 2})
        EXPECT_TRUE(PRINT_rtc_event(printer, index, Evento_RTC));
    // Indexes count from 0, so 0 and 2 print as events 1 and 3. One outside the range is refused
    // with false, and the two lines counted below show that it prints no row.
    EXPECT_FALSE(PRINT_rtc_event(printer, 31, Evento_RTC));
    EXPECT_FALSE(PRINT_rtc_event(printer, -1, Evento_RTC));
    const QStringList lines = printer.lines();
    ASSERT_EQ(lines.size(), 2);
    // Each row sets its own size and style first, so it does not depend on what was printed before
    // it.
    EXPECT_EQ(lines.value(0),
              QStringLiteral("{size 10} {bold off} {italic off} \" 1 \" @10 \"|\" \"        7:5        \" "
                             "@30 \"|\" \"       Lunedì-Venerdì       \" @80 \"|\" "
                             "\"    Accensione    \" @115 \"|\""));
    // Codes beyond their lists print as their numbers.
    EXPECT_EQ(lines.value(1), QStringLiteral("{size 10} {bold off} {italic off} \" 3 \" @10 \"|\" \"        6:0        \" "
                                             "@30 \"|\" \"             12             \" @80 \"|\" "
                                             "\"        40        \" @115 \"|\""));
}

// A valve whose mode register was not read: both of its modes print as the
// windows show them, "Not data", never names made of the no-data value's
// bytes (its low byte would read OFF).
TEST_F(PrintPages, ValveWithoutDataPrintsNotDataForBothModes) {
    // One register holds both modes, so the no-data check must come before it is split. Assigned
    // after SetUp, the value affects only the controller's record of the second valve.
    RS485_Valvole_Miscelatrici[1].VM0_PMP_modo = kNoData;
    RecordingLinePrinter printer;
    EXPECT_TRUE(PRINT_miscelatrice(printer, 1, RS485_Valvole_Miscelatrici));
    const QStringList lines = printer.lines();
    EXPECT_TRUE(lines.contains(row("VM0", "Modo operativo:", "", "Not data", "")));
    EXPECT_TRUE(lines.contains(row("PMP", "MP modo pompe gemellate:", "", "Not data", "")));
}

TEST_F(PrintPages, ValvePages) {
    RecordingLinePrinter printer;
    EXPECT_TRUE(PRINT_miscelatrice(printer, 2, RS485_Valvole_Miscelatrici));
    EXPECT_EQ(printer.lines().value(0),
              QStringLiteral("{size 12} {bold on} {italic on} \"\\r\\nValvole miscelatrici n.3:\""));
    // Emptied between pages, so that value(0) and last() below refer to the page just printed.
    printer.clear();
    EXPECT_TRUE(PRINT_miscelatrice(printer, 0, RS485_Valvole_Miscelatrici));
    const QStringList lines = printer.lines();
    EXPECT_TRUE(lines.value(0).endsWith(QLatin1String("n.1:\"")));
    EXPECT_TRUE(lines.contains(row("VM0", "Modo operativo:", "", "DAY", "")));
    EXPECT_TRUE(lines.contains(row("PMP", "MP modo pompe gemellate:", "", "POMPA_1", "")));
    EXPECT_TRUE(lines.contains(row("KN", "KN Correzione notte:", "-30", "-32000", "30")));
    // Limits are only printed, not applied: 772 appears as held beside the limits 1 and 10.
    EXPECT_TRUE(
        lines.contains(row("TV1", "TV1 fattore moltiplicativo per la pausa regolazione:", "1", "772", "10")));
    // No closing rule: the last line is the TV1 row.
    EXPECT_EQ(lines.last(),
              row("TV1", "TV1 fattore moltiplicativo per la pausa regolazione:", "1", "772", "10"));

    printer.clear();
    // An index outside the array returns false before anything is printed, not even a heading or a
    // font change.
    EXPECT_FALSE(PRINT_miscelatrice(printer, 11, file_RS485_Valvole_Miscelatrici));
    EXPECT_TRUE(printer.transcript().isEmpty());
}

} // namespace
