// The parameter pages and the recipe tables on the recording printer: golden
// transcripts from one fixed setup, the same transcripts from the imported
// copies, the rows and headings that differ from the rule, the label files
// and the decimal separator.

#include "tests/setupfile/printing/printfixture.h"

#include "core/enumnames.h"
#include "core/vocabulary.h"
#include "setupfile/printframe.h"
#include "setupfile/printparams.h"
#include "setupfile/printrecipes.h"

namespace {

// The records are filled anew before each test, so tests may overwrite single values. Expected
// rows often read the same records instead of repeating numbers, and so follow a change of the
// fixed values.
class PrintParameters : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        fill_fixed_parameters();
        copy_fixed_parameters_to_file();
    }

    // The pages join into one transcript. Tests can split it at line feeds because the recording
    // printer escapes line breaks within texts, so one piece is one printed line.
    static QString every_page(bool from_file, const QString& variant) {
        RecordingLinePrinter printer;
        print_parameter_pages(printer, from_file, variant);
        return printer.transcript();
    }
};

// One parameter row as the recording printer shows it.
QString row(const char* code, const char* label, const char* min, const QString& value, const char* max) {
    // The value comes as a QString because many expected values are composed from the records. It
    // stands between the limits here but before both in print_parm_row.
    RecordingLinePrinter printer;
    print_parm_row(printer, QLatin1String(code), QString::fromUtf8(label), value, QString::fromUtf8(min),
                   QString::fromUtf8(max));
    return printer.lines().value(0);
}

QString heading(const char* text, bool blank_line_before = true) {
    // The blank line is expected as the escaped characters the recording printer writes, not as a
    // real line break. The text is inserted unescaped, so it must hold no quotes or backslashes.
    return QStringLiteral("{size 12} {bold on} {italic on} \"%1%2\"")
        .arg(blank_line_before ? QStringLiteral("\\r\\n") : QString(), QString::fromUtf8(text));
}

TEST_F(PrintParameters, EveryPageAndRecipeTableWithTheBuiltInTexts) {
    const QString transcript = every_page(false, QStringLiteral("Stelmar_M3"));
    expect_golden(transcript, QStringLiteral("parameters.txt"));
    // Compared with the transcript just checked against the golden file, and under the same
    // variant, so a difference can only come from the imported copies.
    EXPECT_EQ(every_page(true, QStringLiteral("Stelmar_M3")), transcript);
}

TEST_F(PrintParameters, RowsThatDifferFromTheRule) {
    const QStringList lines = every_page(false, QStringLiteral("x")).split(QLatin1Char('\n'));
    // A value its list does not name prints as its number.
    const QString expected[] = {
        row("P50", "P50 anticipo pre accensione:", "0", QStringLiteral("-32000 sec"), "120"),
        row("L01", "L01 Set O2 riferimento:", "0.5", QStringLiteral("-3200 %"), "21.0"),
        row("P2", "P2 Tentativi accensione:", "1", QStringLiteral("-32000"), "5"),
        row("P61", "P61 Modo riserva:", "", QString::number(config_ausiliari.P61_Modo_riserva), ""),
        row("P62", "P62 orario pulizia:", "", get_enum_string(7, STR_P62_ExClean), ""),
        row("PI80", "PI80 Tipo sensore:", "", QStringLiteral("Huba_505_0-5b"), ""),
        row("PR80", "PR80 Tipo sensore:", "", lista_sonde_press_camera.value(0), ""),
        row("KKP1", "KP1 pendenza:", "0", QStringLiteral("12"), "30"),
        row("KKN", "KG Correzione notte:", "-30",
            QStringLiteral("%1 °C").arg(RS485_Zentacontrol.KKN_corr_night), "30"),
        row("L34", "L34 Campionamento (200ms):", "1",
            QStringLiteral("%1 x250ms").arg(config_Sonde.Campionamento), "100"),
        row("P31", "P31 Coefficente Kp (0,01):", "0", QStringLiteral("150"), "200"),
        row("P41", "P41 Delta ventilatore aspirazione:", "-100", QStringLiteral("-20 %"), "100"),
        row("P26", "P26 Tipo biomassa:", "", STR_modo_BIOMASSA.value(0), ""),
        row("P26", "P26 Tipo biomassa:", "", QStringLiteral("99"), ""),
        row("VS9", "VS9 Mantenimento:", "VCS0", QStringLiteral("%1 %").arg(Ricetta_secondaria[0].Vs9), "100"),
        row("VA9b", "VA9b Mantenimento ON:", "VAS0", QStringLiteral("%1 %").arg(Ricetta_aspirazione[0].VAx9b),
            "100"),
        row("CV2", "CV1 Velocità Inverter:", "30", QStringLiteral("%1 %").arg(Ricetta_coclea2[2].CVx1),
            "100"),
        // The six PID rows of the probe page whatever the capability.
        row("L36", "L36 Limite MAX uscita:", "0", QStringLiteral("%1 %").arg(config_Sonde.Limite_OUT_max),
            "100"),
    };
    // EXPECT, not ASSERT, so that one run reports each missing row.
    for (const QString& e : expected)
        EXPECT_TRUE(lines.contains(e)) << e.toStdString();

    // Headings: Agitatore silos right after the rule line, the fixed Motor:,
    // "PID " before the probe heading, recipes counted from 1.
    const qsizetype silos = lines.indexOf(heading("Agitatore silos", false));
    // indexOf gives -1 for a missing heading, and 0 would leave no line before it; both must stop
    // the test before at(silos - 1).
    ASSERT_GT(silos, 0);
    EXPECT_TRUE(lines.at(silos - 1).endsWith(QLatin1String("---\"")));
    for (const char* h : {"Motor:", "PID Sonda Lambda", "Aria comburente n.1:", "Coclea 2 n.3:",
                          "PID FAN n.1:", "PID coclee/auger n.3:", "Tempi n.3:", "ZentaControl", "Solare"})
        EXPECT_TRUE(lines.contains(heading(h))) << h;
}

// Labels are found by section and key, not by the printed code: the key CV1 in [COCLEA2] changes
// the row printed as CV2 and leaves the auger-1 row, also labelled CV1, alone.
TEST_F(PrintParameters, LabelsComeFromTheWindowsKeys) {
    write_labels(QStringLiteral("pargen"), "[SOLARE]\nS1_DTO_POMPA2=S10 pompa due:\n"
                                           "[START_STOP]\nFrame_modoStartStop=Start e stop\n"
                                           "[BST_PID]\nP12_Min_Ventola=P12 minimo:\n"
                                           "[LAMBDA]\nFrame_Lambda=Lambda\n");
    write_labels(QStringLiteral("Zentac"), "[FORM]\nform_caption=Clima\n[ZENTA]\nKP1_pendenza=Pendenza:\n");
    write_labels(QStringLiteral("ricette"), "[TABS]\nCoclea2=Auger 2\n[COCLEA2]\nCV1=Inverter 2:\n");
    const QStringList lines = every_page(false, QStringLiteral("x")).split(QLatin1Char('\n'));
    // Headings treat file texts differently. The start/stop frame and the climate caption replace
    // the heading whole, the lambda frame gets "PID " put before it, and the recipe tab names get
    // the recipe number after them. "Motor:" stays fixed.
    const QString expected[] = {
        row("S10", "S10 pompa due:", "15", QStringLiteral("%1 °C").arg(config_Solare.DTO_POMPA2), "40"),
        row("P12", "P12 minimo:", "0", QStringLiteral("%1 %").arg(parametri_funzionali.P12_Min_Ventola),
            "100"),
        row("KKP1", "Pendenza:", "0", QStringLiteral("12"), "30"),
        row("CV2", "Inverter 2:", "30", QStringLiteral("%1 %").arg(Ricetta_coclea2[0].CVx1), "100"),
        // The auger-1 table keeps its own section.
        row("CV1", "CV1 Velocità Inverter:", "30", QStringLiteral("%1 %").arg(Ricetta_coclea1[0].CVx1),
            "100"),
        heading("Start e stop"),
        heading("Motor:"),
        heading("PID Lambda"),
        heading("Clima"),
        heading("Auger 2 n.1:"),
        // No PID section: built-in labels, and titles that never come from the file.
        heading("PID FAN n.1:"),
        row("P20", "P20 Coefficente Kp (0,01):", "0", QString::number(Ricetta_PID_coclee[0].Kp), "200"),
    };
    for (const QString& e : expected)
        EXPECT_TRUE(lines.contains(e)) << e.toStdString();
}

// The order is the variant file, then the plain one, then built-in texts. The missing variant is
// logged even though the plain file then supplies the heading.
TEST_F(PrintParameters, FileSourceTriesTheByfileVariantFirst) {
    write_labels(QStringLiteral("ricette"), "[TABS]\nTempi=Tempi del file\n");
    RecordingLinePrinter printer;
    EXPECT_TRUE(PRINT_ricetta_tempi_pid(printer, 0, 23, file_recipes(), QStringLiteral("BYFILE")));
    EXPECT_EQ(printer.lines().value(0), heading("Tempi del file n.1:"));
    EXPECT_TRUE(log_texts().contains(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") +
                                     program_settings.language_path + QStringLiteral("ricette_BYFILE.ITA")));

    // The new file takes effect on the next call, so labels are read again for each printed table
    // and not kept from the first one.
    write_labels(QStringLiteral("ricette_BYFILE"), "[TABS]\nTempi=Tempi BYFILE\n");
    printer.clear();
    PRINT_ricetta_tempi_pid(printer, 0, 23, file_recipes(), QStringLiteral("BYFILE"));
    EXPECT_EQ(printer.lines().value(0), heading("Tempi BYFILE n.1:"));
}

// The table codes are divided between two functions: 23 and 26 belong to the times and PID
// function, 20 to the other one, and 19 and 28 lie outside the tables 20 to 27. A wrong code
// returns false, but the label file has been read by then.
TEST_F(PrintParameters, ACodeOfTheOtherOperationPrintsNothingButLoadsTheLabels) {
    write_labels(QStringLiteral("ricette"), "[TABS]\nTempi=T\n");
    struct Case {
        bool recipe; // PRINT_ricetta, else PRINT_ricetta_tempi_pid
        int code;
    };
    for (const Case c : {Case{true, 23}, Case{true, 26}, Case{true, 19}, Case{false, 20}, Case{false, 28}}) {
        // Emptied first, so that the line found below must come from this call and not from an
        // earlier case.
        righe_file.clear();
        RecordingLinePrinter printer;
        const bool printed =
            c.recipe ? PRINT_ricetta(printer, 0, c.code, controller_recipes(), QStringLiteral("x"))
                     : PRINT_ricetta_tempi_pid(printer, 0, c.code, controller_recipes(), QStringLiteral("x"));
        EXPECT_FALSE(printed) << c.code;
        EXPECT_TRUE(printer.transcript().isEmpty()) << c.code;
        EXPECT_TRUE(righe_file.contains(QStringLiteral("Tempi=T"))) << c.code;
    }
}

// The valid range depends on the source: index 5 is already refused for the controller's recipes,
// while the imported ones still accept 10 and refuse 11. Negative indexes are refused too.
TEST_F(PrintParameters, ARecipeOutsideTheArraysPrintsNothing) {
    RecordingLinePrinter printer;
    EXPECT_FALSE(PRINT_ricetta(printer, 5, 20, controller_recipes(), QStringLiteral("x")));
    EXPECT_TRUE(PRINT_ricetta(printer, 10, 20, file_recipes(), QStringLiteral("BYFILE")));
    // Removes the recipe just printed, so the final check covers the two refused calls after it.
    printer.clear();
    EXPECT_FALSE(PRINT_ricetta_tempi_pid(printer, 11, 26, file_recipes(), QStringLiteral("BYFILE")));
    EXPECT_FALSE(PRINT_ricetta_tempi_pid(printer, -1, 23, controller_recipes(), QStringLiteral("x")));
    EXPECT_TRUE(printer.transcript().isEmpty());
}

TEST_F(PrintParameters, ValuesTakeTheLocaleSeparatorAndLimitsStayAsWritten) {
    // Both values are stored in tenths: 205 prints as 20,5 and 15 as 1,5 in the Italian locale.
    // The limits "0.5", "21.0" and "2.0" are fixed texts and keep their point in either locale.
    config_Sonde.L01_Set_o2 = 205;
    config_Sonde.PI30_Press_min = 15;
    struct Case {
        QLocale locale;
        const char* l01;
        const char* pi30;
    };
    for (const Case& c : {Case{QLocale(QLocale::Italian, QLocale::Italy), "20,5 %", "1,5 Bar"},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), "20.5 %", "1.5 Bar"}}) {
        // The default locale belongs to the whole process and is read while the page prints, so it
        // must be set before PRINT_sonde. Tests after this one depend on the fixture setting it
        // again.
        QLocale::setDefault(c.locale);
        RecordingLinePrinter printer;
        PRINT_sonde(printer, config_Sonde, QStringLiteral("x"));
        const QStringList lines = printer.lines();
        EXPECT_TRUE(
            lines.contains(row("L01", "L01 Set O2 riferimento:", "0.5", QLatin1String(c.l01), "21.0")))
            << c.l01;
        EXPECT_TRUE(lines.contains(row("PI30", "PI30 Pressione minima:", "0", QLatin1String(c.pi30), "2.0")))
            << c.pi30;
    }
}

} // namespace
