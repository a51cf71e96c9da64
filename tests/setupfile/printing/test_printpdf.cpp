// Every page drawn on a PDF offscreen and read back with pdftotext -layout:
// every bar of every table stands in a text column of its table header. The
// text is read at a fixed pitch of 3 points, so a text column stands for one
// place on the sheet rather than for pdftotext's guess at the spacing between
// words. QUARVEL_PRINT_PDF=<path> keeps a copy of the PDF to look at.

#include "tests/setupfile/printing/printfixture.h"

#include "setupfile/painterprinter.h"
#include "setupfile/printframe.h"
#include "tests/support/filesizecap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Every page of the fixed setup drawn on a PDF with the job's printer font.
void write_setup_pdf(const QString& pdf) {
    fill_fixed_setup();
    fill_fixed_parameters();
    {
        auto device = make_pdf_printer(pdf);
        PainterLinePrinter printer(*device, kPrintedColumns);
        printer.set_font_name(choose_printer_font(printer.font_families()));
        printer.set_font_size(12);
        print_every_page(printer, false, QStringLiteral("Stelmar_M3"));
        print_parameter_pages(printer, false, QStringLiteral("Stelmar_M3"));
        printer.end_document();
    }
    const QString keep = qEnvironmentVariable("QUARVEL_PRINT_PDF");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }
}

// The text pdftotext reads from the PDF with the options; null on failure.
QString pdf_text(const QString& pdf, QStringList options) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), options << pdf << QStringLiteral("-"));
    if (!text.waitForFinished(30000) || text.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is needed";
        return QString();
    }
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_F(PrintedPdf, EveryRowKeepsItsBarsInTheSameTextColumns) {
    const QString pdf = data_path(QStringLiteral("setup.pdf"));
    write_setup_pdf(pdf);
    // A new sheet starts with a form feed.
    QString output = pdf_text(pdf, {QStringLiteral("-layout"), QStringLiteral("-fixed"), QStringLiteral("3")});
    ASSERT_FALSE(output.isEmpty());
    output.remove(QLatin1Char('\f'));
    const QStringList lines = output.split(QLatin1Char('\n'));

    // The first line with 5 bars is a parameter table's header, the first
    // with 4 the clock-event table's. Every other line's bars stand in
    // columns of one of them: a row whose value runs past its cell goes on
    // at the next bar's column of the following line.
    std::vector<std::vector<qsizetype>> barred;
    for (const QString& l : lines) {
        if (const auto bars = bar_columns(l); !bars.empty())
            barred.push_back(bars);
    }
    auto first_with = [&](std::size_t n) {
        for (const auto& bars : barred) {
            if (bars.size() == n)
                return bars;
        }
        return std::vector<qsizetype>{};
    };
    const auto parm = first_with(5);
    const auto rtc = first_with(4);
    ASSERT_FALSE(parm.empty());
    ASSERT_FALSE(rtc.empty());
    int parm_lines = 0;
    int rtc_lines = 0;
    for (const auto& bars : barred) {
        const bool in_parm = std::ranges::includes(parm, bars);
        const bool in_rtc = std::ranges::includes(rtc, bars);
        EXPECT_TRUE(in_parm || in_rtc) << ::testing::PrintToString(bars);
        parm_lines += in_parm && bars.back() == parm.back() ? 1 : 0;
        rtc_lines += in_rtc && bars.back() == rtc.back() ? 1 : 0;
    }
    RecordingLinePrinter recorded;
    print_every_page(recorded, false, QStringLiteral("Stelmar_M3"));
    print_parameter_pages(recorded, false, QStringLiteral("Stelmar_M3"));
    EXPECT_EQ(parm_lines, transcript_lines_with(recorded, QStringLiteral("@120")));
    EXPECT_EQ(rtc_lines, transcript_lines_with(recorded, QStringLiteral("@115")));
    EXPECT_EQ(parm.size(), 5U);

    // The face's ligatures read as their letters; at the fixed pitch the
    // blanks between larger words come out as several.
    output.replace(QChar(0xFB00), QLatin1String("ff")).replace(QChar(0xFB01), QLatin1String("fi"));
    const QString all = output.replace(QChar(0xFB02), QLatin1String("fl")).simplified();
    for (const char* expected : {"Parametri generali", "Hardware revision=Vormex M3",
                                 "IP ADDRESS=192.168.1.20", "Impostazioni funzionamento", "Programmi RTC",
                                 "Valvole miscelatrici n.3:", "Configurazione scheda Ethernet",
                                 "F31 Temperatura fiamma Fast:", "-32000 °C", "Lunedì-Venerdì",
                                 "Agitatore silos", "PID FAN n.1:", "CV1 Velocità Inverter:"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
}

// Text searched or copied from the PDF holds the words as printed: no letters
// joined into one ligature character.
TEST_F(PrintedPdf, TextIsSearchableWithoutLigatures) {
    const QString pdf = data_path(QStringLiteral("setup.pdf"));
    write_setup_pdf(pdf);
    const QString text = pdf_text(pdf, {});
    ASSERT_FALSE(text.isEmpty());
    for (const char* word : {"fiamma", "F28 Temperatura fiamma ON:", "uscita fissa:", "pulizia finale:",
                             "Coefficente Kp", "pompa 3 puffer:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        EXPECT_FALSE(text.contains(QChar(ligature))) << "U+" << std::hex << int(ligature);
}

} // namespace

namespace {

// A printout to a PDF replaces an earlier file of that name whole, or, on a
// disk that fills before the document ends, leaves it as it was, with no
// stray file beside it and the failure told with the system's reason.
TEST_F(PrintedPdf, AFullDiskLeavesTheEarlierPdfAndTellsWhy) {
    const QString pdf = data_path(QStringLiteral("stampa.pdf"));
    const QString folder = QFileInfo(pdf).absolutePath();
    write_setup_pdf(pdf);
    const qint64 whole = QFileInfo(pdf).size();
    ASSERT_GT(whole, 1000);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    const QByteArray earlier = QByteArrayLiteral("%PDF earlier printout");
    write_file(pdf, earlier);
    notes.messages.clear();
    {
        FileSizeCap cap(static_cast<rlim_t>(whole / 2));
        ASSERT_TRUE(cap.ok());
        write_setup_pdf(pdf);
    }
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
    // The program log, on the same full disk, may tell its own failure too.
    const QStringList told = notes.messages.filter(QStringLiteral("stampa.pdf"));
    ASSERT_EQ(told.size(), 1) << notes.messages.join('|').toStdString();
    EXPECT_TRUE(told.first().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << told.first().toStdString();
}

} // namespace
