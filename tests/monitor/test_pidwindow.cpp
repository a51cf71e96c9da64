// The PID loops window offscreen: hidden content without a link or PID
// support, a full redraw from the loop records and the real-time data, the
// cells it waits for, the status box colours, the bars and its texts.

#include "tests/monitor/statuswindowfixture.h"

#include "monitor/pidlanguage.h"
#include "monitor/pidwindow.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The window is not built in SetUp, so that a test can first set the locale or write a language
// file. Link state, request cells and loop records are globals, which the tests set directly in
// place of a controller.
class PidWindow : public StatusWindowFixture {
protected:
    void SetUp() override
    {
        StatusWindowFixture::SetUp();
        // Tests that write a language file need its folder to exist.
        QDir().mkpath(program_settings.language_path);
    }
    void TearDown() override
    {
        // The window goes first, while the state set up by the base fixture is still in place.
        window.reset();
        StatusWindowFixture::TearDown();
    }
    void open() { window = std::make_unique<PID>(); }
    // Call this after open(), because loading the window sets the three cells back to 1. In a
    // cell, 1 means asked, 2 means read and 0 means released.
    static void connected_and_read()
    {
        connesso_TCP = true;
        scheda_connessa.PID_SUPPORTED = true;
        for (int column : {0, 6, 12})
            richieste_query[kPidRow][column] = 2;
    }
    QString text(const char* array, int index) const { return window->box(QLatin1String(array), index)->text(); }
    // Labels are found by object name, array and index joined by an underscore, such as
    // Label_testo_v_10. The name must exist, since the result is used without a null check.
    QString label(const char* array, int index) const
    {
        return window->findChild<QLabel*>(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index))->text();
    }

    std::unique_ptr<PID> window;
};

// Closing alone must release the cells; the window object still exists when they are checked.
TEST_F(PidWindow, LoadAsksAndUnloadReleases)
{
    open();
    for (int column : {0, 6, 12})
        EXPECT_EQ(richieste_query[kPidRow][column], 1) << column;
    EXPECT_EQ(window->Timer_PID()->interval(), 1000);
    window->close();
    for (int column : {0, 6, 12})
        EXPECT_EQ(richieste_query[kPidRow][column], 0) << column;
}

TEST_F(PidWindow, HiddenWithoutLinkOrSupport)
{
    open();
    for (auto [link, pid] : {std::pair{false, true}, std::pair{true, false}}) {
        // Both conditions are first made true and then one is switched off, so each pass proves
        // that a single missing condition hides the content.
        connected_and_read();
        connesso_TCP = link;
        scheda_connessa.PID_SUPPORTED = pid;
        // A leftover text shows that the tick empties the boxes as well as hiding the frame.
        window->box(QStringLiteral("PID_ventola"), 1)->setText(QStringLiteral("old"));
        // Calling the timer's handler directly gives one tick at a known moment, without waiting
        // the 1000 ms interval.
        window->Timer_PID_Timer();
        EXPECT_TRUE(window->Frame_PID()->isHidden());
        EXPECT_EQ(text("PID_ventola", 1), "");
        EXPECT_EQ(richieste_query[kPidRow][12], 2) << "the cells stay as they are";
    }
}

TEST_F(PidWindow, RedrawsFromTheRecords)
{
    open();
    connected_and_read();
    // 0x0403 has bits 0, 1 and 10 set, so this loop shows its status text and the not-connected
    // cross together.
    PID_coclee.Stato_PID = 0x0403;
    PID_coclee.Valore_1 = 80;
    PID_coclee.Proporzionale = -3;
    PID_ventole.Stato_PID = 0x0403;
    PID_ventole.Proporzionale = 0;
    PID_O2.Stato_PID = 0x0204;
    PID_O2.Valore_1 = 45;
    PID_O2.Proporzionale = 7;
    Mdata_realtime.Perc_O2_L01 = -25;
    Mdata_realtime.Perc_C1_C2 = 130;
    Mdata_realtime.Vent_primaria = 61;
    Mdata_realtime.CorrO2_coclee = -4;
    // The proportional value of 7 would give QColor(192, 192, 255) by the sign rule, so the colour
    // from before the tick is kept for comparison.
    const QColor o2_before = window->box(QStringLiteral("PID_lambda"), 0)->background();
    window->Timer_PID_Timer();

    EXPECT_FALSE(window->Frame_PID()->isHidden());
    // A redraw uses up the answers and asks again, which puts the cells from 2 back to 1.
    for (int column : {0, 6, 12})
        EXPECT_EQ(richieste_query[kPidRow][column], 1) << column;
    EXPECT_EQ(text("PID_coclea", 0), "Enable\r\n,Target OK");
    EXPECT_EQ(text("PID_ventola", 0), "Enable\r\nTarget OK");
    EXPECT_EQ(text("PID_coclea", 1), QString::fromUtf8("80°C"));
    EXPECT_EQ(text("PID_lambda", 1), "4.5 %");
    EXPECT_EQ(text("PID_lambda", 11), "HiSat\r\nHalt ---\r\n");
    EXPECT_FALSE(window->cross(QStringLiteral("PID_C_NC"))->isHidden());
    EXPECT_FALSE(window->cross(QStringLiteral("PID_V_NC"))->isHidden());
    EXPECT_TRUE(window->cross(QStringLiteral("PID_O_NC"))->isHidden());
    EXPECT_EQ(window->box(QStringLiteral("PID_coclea"), 0)->background(), QColor(255, 192, 192));
    EXPECT_EQ(window->box(QStringLiteral("PID_ventola"), 0)->background(), QColor(128, 255, 128));
    EXPECT_EQ(window->box(QStringLiteral("PID_lambda"), 0)->background(), o2_before) << "never coloured";
    EXPECT_TRUE(window->box(QStringLiteral("PID_lambda"), 13)->isHidden());
    EXPECT_TRUE(window->box(QStringLiteral("PID_ventola"), 10)->isHidden());
    EXPECT_EQ(text("PID_ventola", 10), "");

    QProgressBar* o2 = window->bar(QStringLiteral("Perc_O2_L01"));
    EXPECT_EQ(o2->minimum(), 0);
    EXPECT_EQ(o2->maximum(), 200);
    // -25 is drawn at -25 + 100 = 75, while the text box beside it keeps the signed value.
    EXPECT_EQ(o2->value(), 75);
    EXPECT_EQ(text("Calcolo_errore", 4), "-25%");
    EXPECT_EQ(window->bar(QStringLiteral("Perc_C1_C2_pid"))->value(), 100) << "kept inside the bar";
    EXPECT_EQ(text("Calcolo_errore", 3), "130%");
    EXPECT_EQ(text("Calcolo_errore", 5), "61");
    EXPECT_EQ(text("Calcolo_errore", 11), "-4");

    // Columns 12 at 2 and 6 at 1: nothing is redrawn.
    PID_coclee.Stato_PID = 0;
    Mdata_realtime.Perc_O2_L01 = 10;
    // The redraw above left all three cells at 1, and only this one is raised. The tick must leave
    // it at 2, so that this answer still counts once the other arrives.
    richieste_query[kPidRow][12] = 2;
    window->Timer_PID_Timer();
    EXPECT_EQ(text("PID_coclea", 0), "Enable\r\n,Target OK");
    EXPECT_EQ(o2->value(), 75);
    EXPECT_EQ(richieste_query[kPidRow][12], 2);

    // Bit 10 alone: box 0 empty, the cross shown.
    PID_coclee.Stato_PID = 0x0400;
    PID_coclee.Proporzionale = 7;
    // Column 12 is still at 2 from the tick before, so raising column 6 completes the pair. Column
    // 0 is not raised again, and the redraw does not wait for it.
    richieste_query[kPidRow][6] = 2;
    window->Timer_PID_Timer();
    EXPECT_EQ(text("PID_coclea", 0), "");
    EXPECT_FALSE(window->cross(QStringLiteral("PID_C_NC"))->isHidden());
    EXPECT_EQ(window->box(QStringLiteral("PID_coclea"), 0)->background(), QColor(192, 192, 255));
}

TEST_F(PidWindow, O2BoxesInTheItalianLocale)
{
    // The locale is set before the window is built, and the O2 value then takes a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    open();
    connected_and_read();
    PID_O2.Valore_1 = 45;
    window->Timer_PID_Timer();
    EXPECT_EQ(text("PID_lambda", 1), "4,5 %");
}

// No language file is written here, so the captions are those the window was built with. They
// differ from the defaults used when a file exists but lacks a key.
TEST_F(PidWindow, WithoutLanguageFileTheBuiltCaptionsStay)
{
    open();
    EXPECT_EQ(window->Frame_PID()->title(), "PID");
    EXPECT_EQ(label("Label_testo_l", 0), "Master correzione O2%:");
    EXPECT_EQ(label("Label_testo_v", 10), "Scansione 250ms");
    EXPECT_EQ(label("Label_PR", 13), "% Relativa 02 e L01 Set o2");
    EXPECT_EQ(window->windowTitle(), "PID status");
}

TEST_F(PidWindow, LanguageFileWithoutKeysGivesDefaults)
{
    // The file has only two captions, and its LAMBDA section is empty. A missing key replaces the
    // built caption with the table's default: the frame title goes from PID to PID status, and
    // Label_testo_l_0 from Master correzione O2%: to Uscita %:. File keys omit the underscore
    // before the index, so Label_testo_v1 sets Label_testo_v_1.
    write_file(program_settings.language_path + "PID.ITA",
               "[FORM]\r\nLabel_PID_V=Fans:\r\n[VENTOLE]\r\nLabel_testo_v1=Primary\r\n[LAMBDA]\r\n");
    open();
    EXPECT_EQ(window->Frame_PID()->title(), "PID status");
    EXPECT_EQ(label("Label_testo_l", 0), QString::fromUtf8("Uscita %:"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_PID_V"))->text(), "Fans:");
    EXPECT_EQ(label("Label_testo_v", 1), "Primary");
    EXPECT_EQ(label("Label_testo_c", 1), "Coclea 1");
}

TEST(PidTextTable, FiftyFourKeysEachOnAControlTheWindowHolds)
{
    PID window;
    // The count catches an entry dropped from the table, which the search for missing controls
    // cannot notice because it only goes through the entries present.
    EXPECT_EQ(pid_texts().size(), 54u);
    EXPECT_TRUE(missing_text_targets(&window, pid_texts()).isEmpty())
        << missing_text_targets(&window, pid_texts()).join(", ").toStdString();
}

} // namespace
