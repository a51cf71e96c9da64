#include "linkui/tracebox.h"

#include "core/wait.h"
#include "link/linkports.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A line of n characters as the link writes it, CR LF included.
QString line_of(int n, char c)
{
    return QString(n - 2, QLatin1Char(c)) + QStringLiteral("\r\n");
}

TEST(TraceBox, ShowsLinesWithoutCrAndCountsThemAsWritten)
{
    QPlainTextEdit box;
    TraceBox trace(&box);
    trace.append(QStringLiteral("TX> 0x01 0x03\r\n"));
    trace.append(QStringLiteral("RX(3)< 0x01 0x83 0x02\r\n"));
    EXPECT_EQ(box.toPlainText(), "TX> 0x01 0x03\nRX(3)< 0x01 0x83 0x02\n");
    EXPECT_EQ(trace.length(), 15 + 23);
    trace.set_text(QStringLiteral("ComPort already in use"));
    trace.append(QStringLiteral(" by Vormex Connect\r\n"));
    EXPECT_EQ(box.toPlainText(), "ComPort already in use by Vormex Connect\n");
    EXPECT_EQ(trace.length(), 22 + 20);
}

// The box never holds more than the limit: a line that would take it past
// empties it first and then stands alone in it.
TEST(TraceBox, NeverHoldsMoreThanTheLimit)
{
    QPlainTextEdit box;
    TraceBox trace(&box);
    for (int i = 0; i < 49; ++i)
        trace.append(line_of(100, 'a'));
    trace.append(line_of(98, 'b'));
    EXPECT_EQ(trace.length(), 4998);
    trace.append(QStringLiteral("\r\n"));
    EXPECT_EQ(trace.length(), kTraceBoxLimit) << "the limit itself is allowed";
    trace.append(QStringLiteral("c"));
    EXPECT_EQ(trace.length(), 1);
    EXPECT_EQ(box.toPlainText(), "c");
    for (int i = 0; i < 300; ++i) {
        trace.append(line_of(37 + i % 50, 'd'));
        ASSERT_LE(trace.length(), kTraceBoxLimit) << i;
        ASSERT_EQ(box.toPlainText().size() + box.toPlainText().count('\n'), trace.length()) << i;
    }
}

// The text is in the box at once; a shown box is painted once the lines have
// stopped for a while, scrolled to its last line.
TEST(TraceBox, ShownBoxPaintsAfterTheLinesScrolledToTheLast)
{
    QPlainTextEdit box;
    box.resize(300, 100);
    box.show();
    TraceBox trace(&box);
    for (int i = 0; i < 40; ++i)
        trace.append(line_of(30, static_cast<char>('a' + i % 26)));
    EXPECT_EQ(box.toPlainText().count('\n'), 40);
    EXPECT_FALSE(box.updatesEnabled()) << "painting held back while lines come";
    ASSERT_TRUE(wait_until([&] { return box.updatesEnabled(); }, 5000));
    EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
    EXPECT_GT(box.verticalScrollBar()->maximum(), 0);
}

} // namespace
