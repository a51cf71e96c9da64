// Every page drawn on a PDF offscreen and read back with pdftotext -layout:
// each table row keeps its bars on one line and in the same text columns as
// every other row of its kind. The text is read at a fixed pitch of 3 points,
// so a text column stands for one place on the sheet rather than for
// pdftotext's guess of the spacing between words. QUARVEL_PRINT_PDF=<path> keeps a copy of the
// PDF to look at.

#include "tests/setupfile/printing/printfixture.h"

#include "setupfile/painterprinter.h"
#include "setupfile/printframe.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>

#include <map>
#include <vector>

namespace {

using PrintedPdf = PrintFixture;

// The columns of the bars on one line of text.
std::vector<qsizetype> bar_columns(const QString& line) {
    std::vector<qsizetype> at;
    for (qsizetype i = line.indexOf(QLatin1Char('|')); i >= 0; i = line.indexOf(QLatin1Char('|'), i + 1))
        at.push_back(i);
    return at;
}

int transcript_lines_with(const RecordingLinePrinter& printer, const QString& token) {
    int n = 0;
    for (const QString& l : printer.lines())
        n += l.contains(token) ? 1 : 0;
    return n;
}

TEST_F(PrintedPdf, EveryRowKeepsItsBarsInTheSameTextColumns) {
    fill_fixed_setup();
    const QString pdf = data_path(QStringLiteral("setup.pdf"));
    {
        auto device = make_pdf_printer(pdf);
        PainterLinePrinter printer(*device, kPrintedColumns);
        printer.set_font_name(choose_printer_font(printer.font_families()));
        printer.set_font_size(12);
        print_every_page(printer, false, QStringLiteral("Stelmar_M3"));
        printer.end_document();
    }
    const QString keep = qEnvironmentVariable("QUARVEL_PRINT_PDF");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-fixed"),
                                             QStringLiteral("3"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    ASSERT_EQ(text.exitCode(), 0);
    // A new sheet starts with a form feed.
    QString output = QString::fromUtf8(text.readAllStandardOutput());
    output.remove(QLatin1Char('\f'));
    const QStringList lines = output.split(QLatin1Char('\n'));

    // Rows by their count of bars: 5 in a parameter table, 4 in the clock-event table.
    std::map<std::size_t, std::vector<std::vector<qsizetype>>> rows;
    for (const QString& l : lines) {
        const auto bars = bar_columns(l);
        if (!bars.empty())
            rows[bars.size()].push_back(bars);
    }
    RecordingLinePrinter recorded;
    print_every_page(recorded, false, QStringLiteral("Stelmar_M3"));
    ASSERT_EQ(rows.size(), 2U) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows[5].size(),
              static_cast<std::size_t>(transcript_lines_with(recorded, QStringLiteral("@120"))));
    EXPECT_EQ(rows[4].size(),
              static_cast<std::size_t>(transcript_lines_with(recorded, QStringLiteral("@115"))));
    for (const auto& [count, kind] : rows) {
        for (const auto& bars : kind)
            EXPECT_EQ(bars, kind.front()) << count << " bars";
    }
    // Headings and board lines come through as printed.
    // The face's ligatures read as their letters; at the fixed pitch the
    // blanks between larger words come out as several.
    output.replace(QChar(0xFB00), QLatin1String("ff")).replace(QChar(0xFB01), QLatin1String("fi"));
    const QString all = output.replace(QChar(0xFB02), QLatin1String("fl")).simplified();
    for (const char* expected : {"Parametri generali", "Hardware revision=Vormex M3",
                                 "IP ADDRESS=192.168.1.20", "Impostazioni funzionamento", "Programmi RTC",
                                 "Valvole miscelatrici n.3:", "Configurazione scheda Ethernet",
                                 "F31 Temperatura fiamma Fast:", "-32000 °C", "Lunedì-Venerdì"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
}

} // namespace
