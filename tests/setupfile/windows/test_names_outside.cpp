// Option values the value-name tables do not name, from the controller
// simulator through the dialogs by clicks: the export writes each as its
// number, the import takes it back, and the printouts from the controller and
// from the file, drawn on a PDF and read back with pdftotext, show the number
// (or "Not data" for a value the controller did not send), never a name
// made of the no-data value's bytes. The simulator's seed gives the expected
// values, the register of each key is the one the file layout names.

#include "tests/setupfile/windows/clickedsetup.h"
#include "tests/setupfile/windows/partsfiles.h"

#include "core/vocabulary.h"
#include "link/datamap_arrays.h"
#include "setupfile/painterprinter.h"

#include <QProcess>
#include <QPrinter>
#include <QRegularExpression>

namespace {

class NamesOutside : public ClickedSetup {
protected:
    void SetUp() override
    {
        ClickedSetup::SetUp();
        carica_stringhe(); // the printout's display lists, as at start-up
    }
    // Logs in to the simulator holding the seed.
    void connect_seed(const QByteArray& seed)
    {
        const QString path = dir.filePath(QStringLiteral("seed.txt"));
        write_file(path, seed);
        connect_sim_file(path);
    }
    // The export by click, kept as a file and imported by click.
    QByteArray export_and_import()
    {
        const QByteArray file = export_by_click();
        EXPECT_FALSE(file.isEmpty()) << analysis().toStdString();
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        write_file(path, file);
        import_by_click(path);
        EXPECT_TRUE(import_analysis().startsWith(QStringLiteral("Setup caricato correttamente")))
            << import_analysis().toStdString();
        return file;
    }
    // The printout of the source (0 the controller, 1 the file) on a PDF, as
    // pdftotext reads it, each line's blanks squeezed.
    QStringList printed(int source)
    {
        const QString pdf = dir.filePath(QStringLiteral("print_%1.pdf").arg(source));
        printer_.answer = AnsweringPrinterDialog::Answer::Make;
        printer_.make = [pdf] { return make_pdf_printer(pdf); };
        print_by_click(source);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext (poppler-utils) is needed";
        QStringList out;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            out << line.simplified();
        EXPECT_GT(out.size(), 10) << print_analysis().toStdString();
        return out;
    }
};

// The value cells of the parameter rows of code in the printout, in page
// order (a description too long for its cell takes the next line, and the
// cells follow there).
QStringList row_values(const QStringList& lines, const QString& code)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(code + QStringLiteral(" | ")))
            continue;
        QString row = lines[i];
        if (row.count(QLatin1Char('|')) < 5 && i + 1 < lines.size())
            row += QLatin1Char(' ') + lines[i + 1];
        const QStringList cells = row.split(QLatin1Char('|'));
        out << (cells.size() > 3 ? cells[3].trimmed() : QStringLiteral("?"));
    }
    return out;
}

// Register 1109, the mode register of the second valve of the file layout
// (registers 1100 + 9 per valve), holds valve mode 46 and pump mode 0.
TEST_F(NamesOutside, ValveModeOutsideItsTableKeepsItsNumber)
{
    connect_seed(parts_seed(0) + "hr 1109 = 46\n");
    const QByteArray file = export_and_import();
    EXPECT_TRUE(section_of(file, "MISCELATRICE%2").startsWith("[MISCELATRICE%2]\r\nVM0_modo=46\r\nPMP_modo=OFF\r\n"))
        << section_of(file, "MISCELATRICE%2").toStdString();
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[1].VM0_PMP_modo, 46);
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        const QStringList lines = printed(source);
        const QStringList modes = row_values(lines, QStringLiteral("VM0"));
        ASSERT_GE(modes.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(modes[1], QStringLiteral("46"));
        EXPECT_EQ(row_values(lines, QStringLiteral("PMP")).value(1), QStringLiteral("OFF"));
    }
}

// A controller that reports 31 clock events: both printouts say, below the
// 25 rows they print, why the others are left out.
TEST_F(NamesOutside, PrintoutSaysWhyTwentyFiveClockEvents)
{
    const QString left_out = QStringLiteral("Eventi orologio 26-31 esclusi: starebbero sui registri dell'orologio (da "
                                            "8100); valgono solo gli eventi 1-25");
    connect_seed(parts_seed(0, 31));
    export_and_import();
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        const QStringList lines = printed(source);
        const qsizetype said = lines.indexOf(left_out);
        EXPECT_EQ(lines.count(left_out), 1) << lines.join(QLatin1Char('\n')).toStdString();
        const qsizetype row_25 = lines.indexOf(QRegularExpression(QStringLiteral("25 \\| \\d+:\\d+ .*")));
        EXPECT_GT(row_25, 0) << lines.mid(said - 3, 4).join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(said, row_25);
    }
}

// A named key of the file layout of a third-generation controller: its
// section, its register and the code of its printed row (none when no page
// prints it).
struct NamedKey {
    const char* section;
    const char* key;
    int reg;
    const char* printed;
};

const NamedKey kNamedKeys[] = {
    {"Parametri_Impostazioni", "Language", 603, "LNG"},
    {"Parametri_Temperature", "FF1_TEST_Fiamma_on", 709, "FF1"},
    {"Parametri_Ausiliari", "P61_Modo_riserva", 806, "P61"},
    {"Parametri_Ausiliari", "P62_Pulizia_notturna", 817, "P62"},
    {"Parametri_Funzionali", "P3_Modo_OFF_ta", 1001, "P3"},
    {"Parametri_Funzionali", "P8_Spegnimento", 1002, "P8"},
    {"Parametri_Funzionali", "C1_RTC_enable", 1003, "C1"},
    {"Parametri_Funzionali", "P23_Backup_caldaia", 1004, "P23"},
    {"Parametri_Funzionali", "PT1_modo_portello", 1009, "PT1"},
    {"Parametri_Funzionali", "CM1_CLOCK_mantenimento", 1014, "CM1"},
    {"Parametri_Funzionali", "PC1_modo_coclee", 1015, "PC1"},
    {"Parametri_Funzionali", "P10_PLC_PID_mode", 1010, "P10"},
    {"Configura_solare", "Modo_reintegro", 7007, "S9"},
    {"Configura_ingressi_M3", "M3_Analog1", 6700, nullptr},
    {"Configura_ingressi_M3", "M3_Analog2", 6701, nullptr},
    {"Configura_ingressi_M3", "M3_Analog3", 6702, nullptr},
    {"Configura_ingressi_M3", "M3_Analog4", 6703, nullptr},
    {"Configura_ingressi_M3", "M3_Input5", 6704, nullptr},
    {"Configura_ingressi_M3", "M3_RT1_AD2", 6705, nullptr},
    {"Configura_ingressi_M3", "M3_Type_RT1", 6706, nullptr},
    {"Configura_ingressi_M3", "M3_RT2_AD4", 6707, nullptr},
    {"Configura_ingressi_M3", "M3_Type_RT2", 6708, nullptr},
    {"Configura_ingressi_M3", "M3_RT3_AD5", 6709, nullptr},
    {"Configura_ingressi_M3", "M3_Type_RT3", 6710, nullptr},
    {"Configura_ingressi_M3", "M3_RT4_AD6", 6711, nullptr},
    {"Configura_ingressi_M3", "M3_Type_RT4", 6712, nullptr},
    {"Configura_ingressi_M3", "M3_TC1_AD1", 6713, nullptr},
    {"Configura_ingressi_M3", "M3_Type_TC1", 6714, nullptr},
    {"Configura_ingressi_M3", "M3_TC2_AD3", 6716, nullptr},
    {"Configura_ingressi_M3", "M3_Type_TC2", 6717, nullptr},
    {"Configura_ingressi_M3", "M3_TC3_AD7", 6719, nullptr},
    {"Configura_ingressi_M3", "M3_Type_TC3", 6720, nullptr},
    {"Configura_uscite", "TV1_Ventola", 6800, nullptr},
    {"Configura_uscite", "TV2_aspirazione", 6801, nullptr},
    {"Configura_uscite", "TR1_Coclea1", 6802, nullptr},
    {"Configura_uscite", "TR2_Coclea2", 6803, nullptr},
    {"Configura_uscite", "RN1_Pompa", 6804, nullptr},
    {"Configura_uscite", "RP2_Gas", 6805, nullptr},
    {"Configura_uscite", "RP1_Accenditore", 6806, nullptr},
    {"Configura_uscite", "DAC1", 6807, nullptr},
    {"Configura_uscite", "DAC2", 6808, nullptr},
    {"ZentaControl", "TI00_mode", 1305, "TI00"},
    {"Parametri_Sonde", "L00_Lambda_mode", 900, "L00"},
    {"Parametri_Sonde", "PR00_Test_acc", 905, "PR00"},
    {"Parametri_Sonde", "PR80_Probe_type", 921, "PR80"},
    {"Parametri_Sonde", "PI80_Probe_type", 926, "PI80"},
};

// The key's line in its section of the file.
bool file_holds(const QByteArray& file, const char* section, const char* key, const QByteArray& value)
{
    return section_of(file, section).contains(QByteArray("\r\n") + key + '=' + value + "\r\n");
}

// The cells of the printed clock-event row n: number, time, day, command.
QStringList rtc_cells(const QStringList& lines, int n)
{
    for (const QString& line : lines) {
        if (!line.startsWith(QString::number(n) + QStringLiteral(" | ")))
            continue;
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString& c : cells)
            c = c.trimmed();
        cells.removeAll(QString());
        if (cells.size() == 4 && cells[1].contains(QLatin1Char(':')))
            return cells;
    }
    return {};
}

const QByteArray kMarker = "*****STRING_NOT_FOUND*******";

// Every named field of a controller whose registers hold their own addresses
// (beyond every table) or no data, and a few named values: the file holds
// each as the number, the marker or the name; the import takes it back, and
// both printouts show the number, "Not data" or the display name, the same
// on both papers.
TEST_F(NamesOutside, EveryNamedFieldOutsideItsTableSurvivesExportImportAndPrint)
{
    // Language not read; valve 1 modes 76 and 4, valve 2 46 and 0, valve 3
    // not read, valve 4 DAY and POMPA_1E2; clock event 2 day 10 and command
    // 9, event 3 not read; fuel of recipe 2 not read, of recipe 3 LEGNA.
    const QByteArray seed = parts_seed(0) +
                            "hr 603 = -32000\n"
                            "hr 1109 = 46\nhr 1118 = -32000\nhr 1127 = 770\n"
                            "hr 8006 = 10 9\nhr 8010 = -32000 -32000\n"
                            "hr 20161 = -32000\nhr 20242 = 7\n";
    connect_seed(seed);
    const QByteArray file = export_and_import();

    QStringList printed_codes;
    QStringList printed_expected;
    for (const NamedKey& k : kNamedKeys) {
        SCOPED_TRACE(k.key);
        const bool no_data = k.reg == 603;
        EXPECT_TRUE(file_holds(file, k.section, k.key, no_data ? kMarker : QByteArray::number(k.reg)))
            << section_of(file, k.section).toStdString();
        if (k.printed) {
            printed_codes << QLatin1String(k.printed);
            printed_expected << (no_data ? QStringLiteral("Not data") : QString::number(k.reg));
        }
    }
    // Recipe n's fuel: register 20080 + 81 (n - 1).
    const QByteArray fuels[] = {"20080", kMarker, "LEGNA", "20323", "20404"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(file_holds(file, "RICETTE_PID_GEN%" + QByteArray::number(n), "P26_PID_Biomassa", fuels[n - 1]))
            << n;
    const QByteArray valves[][2] = {{"76", "4"}, {"46", "OFF"}, {kMarker, kMarker}, {"DAY", "POMPA_1E2"}};
    for (int n = 1; n <= 4; ++n) {
        const QByteArray section = "MISCELATRICE%" + QByteArray::number(n);
        EXPECT_TRUE(file_holds(file, section, "VM0_modo", valves[n - 1][0]) &&
                    file_holds(file, section, "PMP_modo", valves[n - 1][1]))
            << section_of(file, section).toStdString();
    }
    EXPECT_TRUE(file_holds(file, "RTC_EVENTS%1", "Day_of_week", "LUN") &&
                file_holds(file, "RTC_EVENTS%1", "CMD", "DISABLED"));
    EXPECT_TRUE(file_holds(file, "RTC_EVENTS%2", "Day_of_week", "10") && file_holds(file, "RTC_EVENTS%2", "CMD", "9"));
    EXPECT_TRUE(file_holds(file, "RTC_EVENTS%3", "Day_of_week", kMarker) &&
                file_holds(file, "RTC_EVENTS%3", "CMD", kMarker));

    // The import took back what the controller held.
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[0].VM0_PMP_modo, 0x044C);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[1].VM0_PMP_modo, 46);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[2].VM0_PMP_modo, -32000);
    EXPECT_EQ(file_RS485_Valvole_Miscelatrici[3].VM0_PMP_modo, 770);
    EXPECT_EQ(file_Evento_RTC[1], (T_Evento_RTC{1, 2, 10, 9}));

    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        const QStringList lines = printed(source);
        QStringList shown;
        for (const QString& code : printed_codes)
            shown << row_values(lines, code).value(0, QStringLiteral("missing"));
        EXPECT_EQ(shown, printed_expected) << printed_codes.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(row_values(lines, QStringLiteral("P26")),
                  (QStringList{"20080", "Not data", "Legna", "20323", "20404"}));
        EXPECT_EQ(row_values(lines, QStringLiteral("VM0")), (QStringList{"76", "46", "Not data", "DAY"}));
        EXPECT_EQ(row_values(lines, QStringLiteral("PMP")), (QStringList{"4", "OFF", "Not data", "POMPA_1E2"}));
        EXPECT_EQ(rtc_cells(lines, 1).mid(2), (QStringList{"Lunedi", "Disabilitato"}));
        EXPECT_EQ(rtc_cells(lines, 2).mid(2), (QStringList{"10", "9"}));
        EXPECT_EQ(rtc_cells(lines, 3).mid(2), (QStringList{"Not data", "Not data"}));
    }
}

} // namespace
