// The PID loops window's texts: status word, saturation lines, the
// not-connected cross, sign colours, value formats and the bars.

#include "monitor/pidtexts.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Disable appears only when the whole word is 0: 0x0400 and 0x0204 have bit 0 clear too, yet give
// no status text. Bit 0 gives Enable, bit 1 Target OK, bit 4 Under Target and bit 5 Over Target,
// joined in that order. The augers and O2 loops put a comma before Target OK, the fans do not.
TEST(PidStatusText, ByWordAndLoop)
{
    struct Case {
        qint16 word;
        PidLoop loop;
        const char* text;
    } cases[] = {
        {0, PidLoop::Fans, "Disable\r\n"},
        {0, PidLoop::Augers, "Disable\r\n"},
        {0x0403, PidLoop::Augers, "Enable\r\n,Target OK"},
        {0x0403, PidLoop::O2, "Enable\r\n,Target OK"},
        {0x0403, PidLoop::Fans, "Enable\r\nTarget OK"},
        {0x0400, PidLoop::Fans, ""},
        {0x0012, PidLoop::Fans, "Target OKUnder Target"},
        {0x0013, PidLoop::Augers, "Enable\r\n,Target OKUnder Target"},
        {0x0021, PidLoop::O2, "Enable\r\nOver Target"},
        {0x0031, PidLoop::Fans, "Enable\r\nUnder TargetOver Target"},
        {0x0204, PidLoop::Fans, ""},
    };
    // A failure prints the word in decimal, so 0x0403 shows as 1027.
    for (const Case& c : cases)
        EXPECT_EQ(pid_status_text(c.word, c.loop), c.text) << c.word << " loop " << int(c.loop);
}

// The lines keep one order whichever bits are set. 0x0204 (bits 2 and 9) and 0x0108 (bits 3 and 8)
// each give two lines, and 0x030C, which joins them, interleaves the four. The bits of 0x0433
// belong to the status text and the cross, so they add nothing here.
TEST(PidSaturationText, LinesInOrder)
{
    struct Case {
        qint16 word;
        const char* text;
    } cases[] = {
        {0, ""},
        {0x0204, "HiSat\r\nHalt ---\r\n"},
        {0x0108, "LowSat\r\nHalt +++\r\n"},
        {0x030C, "HiSat\r\nLowSat\r\nHalt +++\r\nHalt ---\r\n"},
        {0x0433, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pid_saturation_text(c.word), c.text) << c.word;
}

TEST(PidNotConnected, Bit10Only)
{
    EXPECT_FALSE(pid_not_connected(0));
    EXPECT_TRUE(pid_not_connected(0x0400));
    EXPECT_TRUE(pid_not_connected(0x0403));
    // 0x03FF sets bits 0 to 9, so none of the lower bits may raise the cross.
    EXPECT_FALSE(pid_not_connected(0x03FF));
}

TEST(PidSignColour, BySignOfProportional)
{
    EXPECT_EQ(pid_sign_colour(-3), QColor(255, 192, 192));
    EXPECT_EQ(pid_sign_colour(0), QColor(128, 255, 128));
    EXPECT_EQ(pid_sign_colour(7), QColor(192, 192, 255));
    // The lowest qint16 has no positive counterpart in 16 bits, so the sign must not depend on
    // negating the value.
    EXPECT_EQ(pid_sign_colour(-32768), QColor(255, 192, 192));
}

// The default locale is shared by the whole process, so each test puts back the one it found;
// otherwise later tests would format with its decimal separator.
class PidBoxes : public ::testing::Test {
protected:
    void SetUp() override { saved = QLocale(); }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_F(PidBoxes, FormatsByLoop)
{
    QLocale::setDefault(QLocale::c());
    // Zeroing the record leaves its status word at 0, which is why box 0 later reads Disable and
    // box 11 is empty.
    T_PID_stato r{};
    r.Valore_1 = 45;
    r.Valore_2 = 80;
    r.Valore_3 = -7;
    r.Errore_acc = 1;
    // The two reserved fields get values found nowhere else, so a box that took one by mistake
    // would fail its comparison.
    r.Riservato_5 = 555;
    r.Riservato_6 = 666;
    r.Derivato = 2;
    r.Proporzionale = 3;
    r.Integrale = 4;
    r.Scansione = 5;
    r.Uscita = 6;
    r.Man_corr = -8;
    r.Fumi_t1 = 140;

    // O2 values are in tenths of a percent: 45 becomes 4.5, while 80 becomes 8 with no trailing
    // zero. The other loops show the same numbers unscaled.
    const auto o2 = pid_box_texts(r, PidLoop::O2);
    EXPECT_EQ(*o2[1], "4.5 %");
    EXPECT_EQ(*o2[2], "8 %");
    EXPECT_EQ(*o2[13], "14 %");
    const auto augers = pid_box_texts(r, PidLoop::Augers);
    EXPECT_EQ(*augers[1], QString::fromUtf8("45°C"));
    EXPECT_EQ(*augers[2], QString::fromUtf8("80°C"));
    EXPECT_EQ(*augers[13], QString::fromUtf8("140°C"));
    const auto fans = pid_box_texts(r, PidLoop::Fans);
    EXPECT_EQ(*fans[1], "45");
    EXPECT_EQ(*fans[2], "80");
    EXPECT_EQ(*fans[13], QString::fromUtf8("140°C"));
    for (const auto& boxes : {o2, augers, fans}) {
        EXPECT_FALSE(boxes[10].has_value()) << "box 10 is never written";
        const std::pair<int, const char*> plain[] = {{3, "-7"}, {4, "1"}, {5, "2"},  {6, "3"},
                                                     {7, "4"},  {8, "5"}, {9, "6"}, {12, "-8"}};
        for (auto [box, text] : plain)
            EXPECT_EQ(*boxes[static_cast<size_t>(box)], text) << box;
        EXPECT_EQ(*boxes[0], "Disable\r\n");
        EXPECT_EQ(*boxes[11], "");
    }
}

TEST_F(PidBoxes, O2PercentageFollowsLocaleAndErrorCodes)
{
    T_PID_stato r{};
    r.Valore_1 = 45;
    // Scaled like a reading, this code would come out as -3200,1 %.
    r.Valore_2 = -32001;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const auto o2 = pid_box_texts(r, PidLoop::O2);
    EXPECT_EQ(*o2[1], "4,5 %");
    EXPECT_NE(*o2[2], "-3200,1 %") << "an error code shows its text";
    const auto augers = pid_box_texts(r, PidLoop::Augers);
    EXPECT_EQ(*augers[2], QString::fromUtf8("-32001°C")) << "other boxes show the raw number";
}

TEST(PidBars, ClampedIntoRange)
{
    struct Case {
        qint16 field;
        int value;
    } percent[] = {{0, 0}, {55, 55}, {100, 100}, {130, 100}, {-5, 0}, {-32000, 0}};
    for (const Case& c : percent) {
        const BarSetting b = percent_bar(c.field);
        EXPECT_EQ(b.minimum, 0);
        EXPECT_EQ(b.maximum, 100);
        EXPECT_EQ(b.value, c.value) << c.field;
    }
    // The O2 bar is shifted by 100 so that zero sits in the middle: -25 gives 75, and 150 gives
    // 250, cut to 200. For 32767 the sum is 32867, beyond qint16, so it must be formed in a wider
    // type before clamping.
    Case o2[] = {{-25, 75}, {0, 100}, {100, 200}, {-100, 0}, {150, 200}, {-32000, 0}, {32767, 200}};
    for (const Case& c : o2) {
        const BarSetting b = o2_bar(c.field);
        EXPECT_EQ(b.minimum, 0);
        EXPECT_EQ(b.maximum, 200);
        EXPECT_EQ(b.value, c.value) << c.field;
    }
    // The texts keep the real number even where the bar is clamped.
    EXPECT_EQ(percent_text(-25), "-25%");
    EXPECT_EQ(percent_text(130), "130%");
}

} // namespace
