// The line printer: the recording transcript, the font choice, and the
// printer drawn on a PDF with a real font: columns, blank lines, lines that
// go on at a column of the next line, sheet breaks and a dropped document.

#include "tests/setupfile/printing/printfixture.h"

#include "core/valuedisplay.h"
#include "setupfile/painterprinter.h"
#include "setupfile/printframe.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace {

// The choice is a case-sensitive test for names beginning with "Arial", taken in list order:
// "Arial Black" wins over the plain "Arial" after it, and "MS Arial" does not count because the
// word is not at its start. An empty list also ends at the fallback.
TEST(PrinterFont, FirstArialFamilyElseDejaVuSans) {
    struct Case {
        QStringList families;
        const char* chosen;
    };
    const Case cases[] = {
        {{}, "DejaVu Sans"},
        {{"DejaVu Serif", "arial", "ARIAL"}, "DejaVu Sans"}, // upper and lower case as written
        {{"Courier", "Arial Black", "Arial"}, "Arial Black"},
        {{"Liberation Sans", "Arial"}, "Arial"},
        {{"MS Arial"}, "DejaVu Sans"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_printer_font(c.families), QLatin1String(c.chosen))
            << c.families.join(',').toStdString();
}

// Calls collect as blank-separated items until line() closes the transcript line. Quotes and
// backslashes are escaped with a backslash, so a quoted item can be told from the items around it.
TEST(RecordingPrinter, OneTranscriptLinePerPrintedLine) {
    RecordingLinePrinter printer;
    printer.set_font_name(QStringLiteral("DejaVu Sans"));
    printer.set_font_size(12);
    printer.text(QStringLiteral("a \"b\" \\"));
    printer.tab(10);
    // The line break inside the text is recorded as the four characters \r\n and does not split
    // the transcript, so the four items up to here make one entry of lines().
    printer.line(QStringLiteral("\r\nc"));
    // Nothing after this closes a line: the three items are missing from lines() and appear only
    // as the unfinished last line of transcript().
    printer.set_bold(true);
    printer.set_italic(false);
    printer.end_document();
    EXPECT_EQ(printer.lines(),
              QStringList({QStringLiteral("{font DejaVu Sans} {size 12} \"a \\\"b\\\" \\\\\" @10 "
                                          "\"\\r\\nc\"")}));
    EXPECT_EQ(printer.transcript(),
              printer.lines().first() + QStringLiteral("\n{bold on} {italic off} {end}"));
}

// The printer drawn on a PDF of the test's folder, in DejaVu Sans.
class DrawnPrinter : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        pdf = data_path(QStringLiteral("page.pdf"));
        device = make_pdf_printer(pdf);
        printer = std::make_unique<PainterLinePrinter>(*device, kPrintedColumns);
        printer->set_font_name(QStringLiteral("DejaVu Sans"));
        printer->set_font_size(10);
        // Read once the font and size are set, since the width belongs to that font. It stays the
        // 10-point width even when a row switches to 8 points for its description, which is what
        // the bar checks rely on.
        column = printer->column_width();
    }

    // Where column n of the 10-point font starts.
    qreal at_column(int n) const { return column * (n - 1); }

    // The places of the bars drawn on the line that starts at y.
    std::vector<qreal> bars_at(qreal y) const {
        // The places come in drawing order, which expect_bars compares with columns listed from
        // left to right. Only y is compared, not the sheet, so this suits printouts that stay on
        // one sheet.
        std::vector<qreal> xs;
        for (const auto& p : printer->placements()) {
            if (p.text == QLatin1String("|") && std::abs(p.at.y() - y) < 0.01)
                xs.push_back(p.at.x());
        }
        return xs;
    }

    // The text must match whole, padding blanks included, and the first match wins. The pointer
    // leads into the printer's own list of placements, so the tests finish printing before they
    // search.
    const PainterLinePrinter::Placement* find(const QString& text) const {
        for (const auto& p : printer->placements()) {
            if (p.text == text)
                return &p;
        }
        return nullptr;
    }

    // The size check comes first because the loop indexes xs by the count of expected columns. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void expect_bars(qreal y, std::initializer_list<int> columns) const {
        const std::vector<qreal> xs = bars_at(y);
        ASSERT_EQ(xs.size(), columns.size()) << "line at " << y;
        std::size_t i = 0;
        for (int n : columns)
            EXPECT_NEAR(xs[i++], at_column(n), 0.01) << "bar at column " << n;
    }

    QString pdf;
    // Declared before the printer, which draws on it: members are destroyed in reverse order, so
    // the printer goes while its device still exists.
    std::unique_ptr<QPrinter> device;
    std::unique_ptr<PainterLinePrinter> printer;
    qreal column = 0;
};

// The condition that gives the column tests their meaning: with a blank at least 1.3 times
// narrower than a column, padding alone could not bring the bars to their places.
TEST_F(DrawnPrinter, TheFaceHasBlanksNarrowerThanItsAverageCharacter) {
    EXPECT_GT(column, printer->text_width(QStringLiteral(" ")) * 1.3);
    // QFontInfo reports the font really matched, so this fails where DejaVu Sans is not installed
    // and another face would be measured instead.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(), QStringLiteral("DejaVu Sans"));
}

// Two different tables are printed one after the other, so each must bring its own bar columns:
// five bars for the parameter table, four for the clock table.
TEST_F(DrawnPrinter, TableBarsStandAtTheirColumns) {
    print_parm_header(*printer);
    print_parm_row(*printer, QStringLiteral("F16"), QStringLiteral("F16 Temperatura fumi OFF:"),
                   QStringLiteral("-32000 °C"), QStringLiteral("30"), QStringLiteral("F18 - 10°"));
    print_rtc_header(*printer);
    print_rtc_row(*printer, 1, 7, 5, QStringLiteral("Lunedì-Venerdì"), QStringLiteral("Accensione"));

    const auto* parm = find(QStringLiteral("  Parm  "));
    const auto* code = find(QStringLiteral("  F16  "));
    const auto* no = find(QStringLiteral(" No "));
    const auto* event = find(QStringLiteral(" 1 "));
    ASSERT_TRUE(parm && code && event);
    EXPECT_EQ(no, nullptr); // "No" fills its cell of 5 without blanks
    EXPECT_EQ(code->at.x(), 0);
    EXPECT_EQ(code->points, 10);
    // The header's description, 60 characters wide, ends before column 60 on the same line.
    expect_bars(parm->at.y(), {10, 60, 75, 105, 120});
    expect_bars(code->at.y(), {10, 60, 75, 105, 120});
    expect_bars(event->at.y(), {10, 30, 80, 115});
    // Hour 7 and minute 5 print as 7:5, without leading zeros, centred in the cell between the
    // bars at columns 10 and 30.
    const auto* time = find(QStringLiteral("        7:5        "));
    ASSERT_NE(time, nullptr);
    EXPECT_GT(time->at.x(), at_column(10));
    EXPECT_EQ(time->at.y(), event->at.y());
    // The bars after the 8-point description are measured in the 10-point font.
    const auto* description =
        find(centra_testo(QStringLiteral("F16 Temperatura fumi OFF:"), QStringLiteral(" "), 50));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->points, 8);
}

// Seventy W's are too wide for the space between columns 10 and 60 even at the description's
// smaller size. The text is neither cut nor wrapped: the tab to column 60, already passed, moves
// to the next line, and the remaining cells follow there.
TEST_F(DrawnPrinter, ALongDescriptionGoesOnAtColumn60OfTheNextLine) {
    const QString longer = QString(70, QLatin1Char('W'));
    print_parm_row(*printer, QStringLiteral("X1"), longer, QStringLiteral("1"), QStringLiteral("0"),
                   QStringLiteral("2"));
    const auto* code = find(QStringLiteral("   X1   "));
    const auto* text = find(longer);
    ASSERT_TRUE(code && text);
    EXPECT_EQ(text->at.y(), code->at.y());
    expect_bars(code->at.y(), {10});
    // The last thing drawn is the row's closing bar, so its y is that of the continuation line.
    const qreal next = printer->placements().back().at.y();
    EXPECT_GT(next, code->at.y());
    expect_bars(next, {60, 75, 105, 120});
}

TEST_F(DrawnPrinter, CrLfLeavesABlankLine) {
    printer->line(QStringLiteral("first"));
    printer->line(QStringLiteral("second"));
    printer->line(QStringLiteral("\r\nthird"));
    const qreal step = find(QStringLiteral("second"))->at.y() - find(QStringLiteral("first"))->at.y();
    EXPECT_GT(step, 0);
    // With second at y, the leading line break passes over y + step and third lands at y + 2 *
    // step.
    EXPECT_NEAR(find(QStringLiteral("third"))->at.y() - find(QStringLiteral("second"))->at.y(), 2 * step,
                0.01);
}

TEST_F(DrawnPrinter, AFullSheetBreaksToTheNextOne) {
    for (int i = 1; i <= 120; ++i)
        print_parm_row(*printer, QString::number(i), QStringLiteral("row"), {}, {}, {});
    printer->end_document();
    ASSERT_GT(printer->sheets(), 1);
    int sheet = 0;
    // Below any real position, so the first placement at y 0 passes the order check.
    qreal y = -1;
    for (const auto& p : printer->placements()) {
        ASSERT_GE(p.sheet, sheet);
        if (p.sheet > sheet) {
            // A new sheet begins at its top, with the row's first cell.
            EXPECT_EQ(p.at.y(), 0);
            EXPECT_EQ(p.at.x(), 0);
            sheet = p.sheet;
        } else {
            ASSERT_GE(p.at.y(), y);
        }
        y = p.at.y();
    }
    // The fitted drawing keeps every row's last bar on the sheet.
    const qreal width = device->pageLayout().paintRect(QPageLayout::Point).width();
    // Placements are in unscaled units; the scale brings them onto the paper. The right edge of
    // the bar at column 120, times the scale, must fit the paintable width in points.
    EXPECT_LT(printer->scale(), 1.0);
    EXPECT_LE((at_column(120) + printer->text_width(QStringLiteral("|"))) * printer->scale(), width);

    // Needs the pdfinfo tool on the path; the wait fails when it cannot be started. The document
    // was ended above, so the file is complete. The word boundary in the pattern keeps an expected
    // 2 from matching 20.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(printer->sheets()))));
}

// A line is drawn first, so that there is a started document to drop.
TEST_F(DrawnPrinter, AnAbortedPdfIsRemoved) {
    printer->line(QStringLiteral("text"));
    printer->abort_document();
    EXPECT_FALSE(printer->active());
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
