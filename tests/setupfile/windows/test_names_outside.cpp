// Option values the value-name tables do not name, from the controller
// simulator through the dialogs by clicks: the export writes each as its
// number, the import takes it back, and the printouts from the controller and
// from the file, drawn on a PDF and read back with pdftotext, show the number
// (or "Not data" for a value the controller did not send), never a name
// made of the no-data value's bytes. The simulator's seed gives the expected
// values, the register of each key is the one the file layout names.

#include "tests/setupfile/windows/clickedsetup.h"
#include "tests/setupfile/windows/partsfiles.h"

#include "link/datamap_arrays.h"
#include "setupfile/painterprinter.h"

#include <QProcess>
#include <QPrinter>
#include <QRegularExpression>

namespace {

class NamesOutside : public ClickedSetup {
protected:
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

} // namespace
