// The boiler window offscreen: its tick with and without a link, the
// pictures it offers, its timed boxes, blink and emergency frame.

#include "core/vocabulary.h"
#include "datawindow/lamp.h"
#include "link/boilerlayout.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "link/compactcontroller.h"
#include "synoptic/boilerwindow.h"
#include "synoptic/synopticcolours.h"
#include "tests/support/testsupport.h"
#include "boilerfixture.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The cells of richieste_query tell the poll what to read. Destroying the window takes back the
// request in cell 0 but leaves cell 20 at 1, so that block stays asked for with no window open.
TEST_F(BoilerWindow, LoadAsksForItsBlocks)
{
    Boiler& b = open();
    EXPECT_EQ(richieste_query[1][0], 1);
    EXPECT_EQ(richieste_query[1][20], 1);
    EXPECT_EQ(b.windowTitle(), "Caldaia");
    EXPECT_EQ(b.Timer_boiler().interval(), 1000);
    EXPECT_EQ(b.Timer_countdown().interval(), 500);
    EXPECT_TRUE(b.Timer_boiler().isActive());
    // Destroys the window, so b must not be used after this; the last two checks read only the
    // global table.
    w.reset();
    EXPECT_EQ(richieste_query[1][0], 0);
    EXPECT_EQ(richieste_query[1][20], 1);
}

// With no link flag set, one tick hides the main frame, shows the message label and puts the
// picture selection back to its resting value.
TEST_F(BoilerWindow, NoLinkShowsOnlyConnectionClosed)
{
    Boiler& b = open();
    // Starts from a pair other than the expected {0, 1}, so the last check proves that the tick
    // rewrote it.
    schema_caldaia = {2, 4};
    b.Timer_boiler_Timer();
    EXPECT_TRUE(b.findChild<QGroupBox*>("Frame_main")->isHidden());
    auto* label3 = b.findChild<QLabel*>("Label3");
    ASSERT_NE(label3, nullptr);
    EXPECT_FALSE(label3->isHidden());
    EXPECT_EQ(label3->text(), "Connection closed");
    EXPECT_EQ(schema_caldaia, (std::array<qint16, 2>{0, 1}));
}

TEST_F(BoilerWindow, LinkShowsTheValuesOnTheBoilersPicture)
{
    Boiler& b = open();
    // A tick before the link exists leaves Frame_main hidden, so the later check shows that the
    // linked tick brings it back.
    b.Timer_boiler_Timer();
    connect_tcp(4, 1);
    Stato_Runtime.Texaust = 140;
    Stato_Runtime.Status_ID = 6;
    Stato_Runtime_solare.TSolare = 71;
    Mdata_realtime.Vent_primaria = 45;
    // Bit 2 alone is set: Spia_pompa1 must light and Spia_pompa2 must stay dark.
    coils_status = 1 << 2;
    // The tick fills the boxes only from blocks marked as read. Without this call they would stay
    // empty, as CellsNotReadOnlyClearTheCommandFlag shows.
    blocks_read();
    b.Timer_boiler_Timer();
    EXPECT_FALSE(b.findChild<QGroupBox*>("Frame_main")->isHidden());
    EXPECT_TRUE(b.layout_loaded());
    // The tick has used up the read and set both cells back to 1, which asks for the next one.
    // This is why the tests call blocks_read() again before each tick that has to refresh values.
    EXPECT_EQ(richieste_query[1][0], 1);
    EXPECT_EQ(richieste_query[1][20], 1);
    // Every element of an array, whichever picture is on show.
    for (int i = 0; i < static_cast<int>(b.controls("Temp_Fumi").size()); ++i)
        EXPECT_EQ(text("Temp_Fumi", i), "140 °C") << i;
    EXPECT_EQ(text("TSolare"), "71 °C");
    EXPECT_EQ(text("Stato_Caldaia"), "Normale");
    EXPECT_EQ(lamp("Spia_pompa1", 0), kLampOn);
    EXPECT_EQ(lamp("Spia_pompa2", 0), kLampOff);
    EXPECT_EQ(qobject_cast<QProgressBar*>(b.control("Progressventola"))->value(), 45);
    // The icon index is not the state code itself: Status_ID 6 shows picture 4, and the other
    // pictures of the array give way to it.
    EXPECT_TRUE(shown("PIC_status", 4));
    EXPECT_FALSE(shown("PIC_status", 0));
    // Maker 4, model 1: three drawings and the layout picture; the first is on show.
    EXPECT_EQ(schema_caldaia, (std::array<qint16, 2>{0, 4}));
    EXPECT_TRUE(shown("Schema_Borna_Ridazivav", 0));
    EXPECT_FALSE(shown("Schema_caldaia_std", 0));
    // Biomass off: only its ON button can be pressed.
    EXPECT_FALSE(b.control("ON_OFF_Biomassa", 0)->isEnabled());
    EXPECT_TRUE(b.control("ON_OFF_Biomassa", 1)->isEnabled());
}

// A refresh that brings the same value leaves its box as it is, so a value
// the user has selected (to copy it) stays selected between ticks; a new value
// replaces the text.
TEST_F(BoilerWindow, RefreshLeavesAnUnchangedBoxAlone)
{
    Boiler& b = open();
    b.Timer_boiler_Timer();
    connect_tcp(4, 1);
    Stato_Runtime.Texaust = 140;
    blocks_read();
    b.Timer_boiler_Timer();
    auto* box = qobject_cast<QLineEdit*>(b.control("Temp_Fumi", 0));
    ASSERT_NE(box, nullptr);
    // The selection is the probe. QLineEdit::setText() drops it even when the text is the same, so
    // it survives only if the tick skips the write.
    box->selectAll();
    // Without a second read the next tick would not refresh at all, and the selection would
    // survive without proving anything.
    blocks_read();
    b.Timer_boiler_Timer();
    EXPECT_EQ(box->selectedText(), "140 °C");

    Stato_Runtime.Texaust = 141;
    blocks_read();
    b.Timer_boiler_Timer();
    EXPECT_EQ(box->text(), "141 °C");
    EXPECT_FALSE(box->hasSelectedText());
}

// A tick that finds the cell still at 1, asked for but not yet read, writes no values but does
// clear the armed flag.
TEST_F(BoilerWindow, CellsNotReadOnlyClearTheCommandFlag)
{
    Boiler& b = open();
    connect_tcp(4, 1);
    // A value is waiting in the global, so an empty box can only mean that the tick did not draw
    // it.
    Stato_Runtime.Texaust = 140;
    richieste_query[1][0] = 1;
    b.set_comando_armato(true);
    b.Timer_boiler_Timer();
    EXPECT_EQ(text("Temp_Fumi"), "");
    EXPECT_FALSE(b.comando_armato());
}

// Maker 4, model 1 offers four pictures, indexes 0 to 3. Down from 0 wraps to 3, up from 3 wraps
// to 0, and one more up gives 1. Index 3 is the layout picture Schema_caldaia_std; 0 and 1 are two
// elements of the same drawing array.
TEST_F(BoilerWindow, PictureSelectorCyclesAndWraps)
{
    Boiler& b = open();
    connect_tcp(4, 1);
    b.Timer_boiler_Timer();
    auto* up = b.findChild<QToolButton*>("UpDown1_0_Up");
    auto* down = b.findChild<QToolButton*>("UpDown1_0_Down");
    // Stops the test here if a button was not found, since both pointers are used unchecked below.
    ASSERT_TRUE(up && down);
    down->click();
    EXPECT_EQ(schema_caldaia[0], 3);
    EXPECT_TRUE(shown("Schema_caldaia_std", 0));
    EXPECT_FALSE(shown("Schema_Borna_Ridazivav", 0));
    up->click();
    EXPECT_EQ(schema_caldaia[0], 0);
    EXPECT_TRUE(shown("Schema_Borna_Ridazivav", 0));
    EXPECT_FALSE(shown("Schema_caldaia_std", 0));
    up->click();
    EXPECT_TRUE(shown("Schema_Borna_Ridazivav", 1));
    EXPECT_FALSE(shown("Schema_Borna_Ridazivav", 0));
}

// Over RS485 the window swaps element 0 of Frame_comandi and Frame_IO for element 1. The drawing
// still follows maker and model: 8 and 2 give Schema_Kelvaro_Vetra.
TEST_F(BoilerWindow, CompactControllerWithAKelvaroVetra)
{
    Boiler& b = open();
    connesso_RS485 = true;
    // The identity is filled in by hand because connect_tcp() would raise the other link's flag.
    scheda_connessa.tipo_scheda = 4;
    scheda_connessa.serial = QStringLiteral("MLM3");
    scheda_connessa.costruttore = 8;
    scheda_connessa.modello = 2;
    b.Timer_boiler_Timer();
    EXPECT_TRUE(shown("Frame_comandi", 1));
    EXPECT_TRUE(shown("Frame_IO", 1));
    EXPECT_FALSE(shown("Frame_comandi", 0));
    EXPECT_FALSE(shown("Frame_IO", 0));
    EXPECT_TRUE(shown("Schema_Kelvaro_Vetra", 0));
}

// The solar state box on the drawings that carry it shows each state's whole
// text: the longest ones ("Emergenza temperatura solare") included.
TEST_F(BoilerWindow, SolarStateTextsFitTheirBox)
{
    // The position in this list is the state code, so code 3 must show "Emergenza temperatura
    // solare". The order has to match the codes.
    const char* const texts[] = {"Off", "On", "Max temperatura boiler", "Emergenza temperatura solare",
                                 "Bassa temperatura solare", "Protezione ghiaccio solare"};
    Boiler& b = open();
    connect_tcp(4, 1);
    const std::vector<QWidget*>& boxes = b.controls("Status_solare");
    ASSERT_EQ(boxes.size(), 2u); // Schema_Borna_Ridazivav (0) and Schema_Borna_Standard (0)
    for (qint16 code = 0; code < 6; ++code) {
        Stato_Runtime_solare.Status_solare = code;
        // Needed on every pass: each tick uses up the read, and without a new one the box would
        // keep the previous code's text.
        blocks_read();
        b.Timer_boiler_Timer();
        // This w hides the fixture's window pointer of the same name inside the loop.
        for (QWidget* w : boxes) {
            auto* box = qobject_cast<QLineEdit*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QLatin1String(texts[code]));
            // Usable width is the box less its frame and 2 pixels of margin on each side. A box
            // 100 wide with a frame of 1 leaves 100 - 2 * (1 + 2) = 94 pixels. The frame comes
            // from the current style, so the result depends on the style and font in use.
            const int room = box->width() - 2 * (box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room)
                << box->objectName().toStdString() << ": " << texts[code];
        }
    }
}

// Goes from a working link to none, and checks that the tick clears what the linked tick had
// drawn.
TEST_F(BoilerWindow, NoLinkTickClearsAndResets)
{
    Boiler& b = open();
    connect_tcp(8, 2);
    Stato_Runtime.Texaust = 140;
    blocks_read();
    b.Timer_boiler_Timer();
    // The box must be filled first, or finding it empty later would prove nothing.
    ASSERT_EQ(text("Temp_Fumi"), "140 °C");
    // Only the flag drops; Texaust still holds 140. The box is emptied by the tick, not by a
    // change in the data.
    connesso_TCP = false;
    b.Timer_boiler_Timer();
    EXPECT_FALSE(b.layout_loaded());
    EXPECT_EQ(text("Temp_Fumi"), "");
    EXPECT_TRUE(b.findChild<QGroupBox*>("Frame_main")->isHidden());
    EXPECT_FALSE(shown("Schema_Kelvaro_Vetra", 0));
    EXPECT_EQ(lamp("Spia_pompa1", 0), kLampOff);
    EXPECT_EQ(schema_caldaia, (std::array<qint16, 2>{0, 1}));
}

// Runs one timed box through four seconds of a set clock: "ON" while its coil bit is set, then a
// countdown of the pause once it drops.
TEST_F(BoilerWindow, TimedBoxKeepsTheLayoutElementString)
{
    Boiler& b = open();
    connect_tcp(4, 1);
    QWidget* box = b.control("USR_STAT_coclea1");
    ASSERT_NE(box, nullptr);
    const QString element = QStringLiteral("1;USR_STAT_coclea1;1200;800;1100;285;1;0;8421631");
    // Planted before the ticks and compared whole at the end, so a timed box that kept its own
    // state in this property would be caught.
    box->setProperty("Tag", element);
    QWidget* stat = b.control("STAT_coclea1");
    // Bit 7 is the one this box follows. With it set the first second reads "ON".
    coils_status = 1 << 7;
    Mdata_realtime.Coclea1_TL = 20;
    Mdata_realtime.Coclea1_TP = 40;
    QStringList seen;
    for (int s = 1; s <= 4; ++s) {
        // The test moves the clock by hand, so the countdown depends on these seconds and not on
        // real time.
        clock.set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, s)));
        b.Timer_countdown_Timer();
        b.Timer_countdown_Timer(); // the second pass in the same second does nothing
        seen.append(qobject_cast<QLineEdit*>(box)->text());
        // After the first second the bit drops and the pause of 40 starts: the next three seconds
        // give 39, 38 and 37. The on time changes from 20 to 25 at the same moment and must not
        // disturb that count.
        if (s == 1) {
            coils_status = 0;
            Mdata_realtime.Coclea1_TL = 25;
        }
    }
    EXPECT_EQ(seen, QStringList({"ON", "39 sec", "38 sec", "37 sec"}));
    EXPECT_EQ(qobject_cast<QLineEdit*>(stat)->text(), "37 sec");
    EXPECT_EQ(box->property("Tag").toString(), element);
    // The window remembers the last second it handled, here 4. That lets a timer firing every 500
    // ms count each second once.
    EXPECT_EQ(b.secondo_countdown(), 4);
}

// With an alarm present a blink tick recolours the text. Once the alarms are gone the next tick
// takes that colour away, and further ticks leave the text alone.
TEST_F(BoilerWindow, BlinkStopsWithTheAlarms)
{
    Boiler& b = open();
    auto* text = b.findChild<QTextEdit*>("Text_emergenze");
    const QColor normal = text->palette().color(QPalette::Text);
    exception_status = 1;
    b.Timer_lampeggio_Timer();
    EXPECT_EQ(text->palette().color(QPalette::Text), kLampOff);
    exception_status = 0;
    b.Timer_lampeggio_Timer();
    const QColor after = text->palette().color(QPalette::Text);
    EXPECT_NE(after, kLampOff);
    b.Timer_lampeggio_Timer();
    EXPECT_EQ(text->palette().color(QPalette::Text), after);
    (void)normal;
}

// The first double click moves the emergency frame up to the place of Frame_IO and hides both
// elements of that array. The second undoes it.
TEST_F(BoilerWindow, TwoDoubleClicksBringTheEmergencyFrameBack)
{
    Boiler& b = open();
    connect_tcp(4, 1);
    b.Timer_boiler_Timer();
    QWidget* frame = b.control("Frame_emergenze");
    QWidget* io = b.control("Frame_IO", 0);
    // Read before the first double click, since that click changes the position the frame must
    // return to.
    const int home = frame->y();
    double_click(frame);
    EXPECT_EQ(frame->y(), io->y());
    EXPECT_TRUE(io->isHidden());
    EXPECT_TRUE(b.control("Frame_IO", 1)->isHidden());
    double_click(frame);
    EXPECT_EQ(frame->y(), home);
    EXPECT_FALSE(io->isHidden());
    // Only element 0, the one in use over TCP, comes back. Showing element 1 as well would put the
    // compact controller's frame on a full-size view.
    EXPECT_TRUE(b.control("Frame_IO", 1)->isHidden());
}

// The same code goes to a different picture array for each link: 18 shows PIC_status_ML 0 over
// RS485 and PIC_status 0 over TCP. Code 17 shows PIC_status 7 and hides the one before.
TEST_F(BoilerWindow, StateIconFollowsTheLink)
{
    Boiler& b = open();
    connesso_RS485 = true;
    b.icona_stato(18);
    EXPECT_TRUE(shown("PIC_status_ML", 0));
    connesso_RS485 = false;
    connesso_TCP = true;
    b.icona_stato(18);
    EXPECT_TRUE(shown("PIC_status", 0));
    b.icona_stato(17);
    EXPECT_TRUE(shown("PIC_status", 7));
    EXPECT_FALSE(shown("PIC_status", 0));
    connesso_TCP = false;
    b.icona_stato(3);
    EXPECT_TRUE(shown("PIC_status", 7)); // no link: left as it is
}

// Pictures for the notes: set SYNOPTIC_SCREENSHOTS to a folder (run under Xvfb).
TEST_F(BoilerWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("SYNOPTIC_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "SYNOPTIC_SCREENSHOTS not set";
    Boiler& b = open();
    b.Timer_boiler_Timer();
    EXPECT_TRUE(b.grab().save(QDir(folder).filePath("synoptic1-nolink.png")));
    connect_tcp(4, 1);
    scheda_connessa.ZENTA_SUPPORTED = true;
    // These values are matched to the fields by position. Adding or moving a field in the struct
    // shifts the ones after it without any error if the types still fit.
    Stato_Runtime = {6, 140, 620, 72, 60, 3, -5, 21, 35, 300, 25, 50, 100, 850, -20, 125, 7, 75, 15, 0};
    Stato_Runtime_solare = {1, 80, 62, 55};
    Mdata_realtime.Vent_primaria = 45;
    Mdata_realtime.Vent_fumi = 60;
    Mdata_realtime.Coclea1_out = 30;
    Par_correnti.Ore_tot_giorni = 12;
    Par_correnti.Minuti_ultima_pulizia = 200;
    coils_status = (1 << 0) | (1 << 2) | (1 << 7) | (1 << 9) | (1 << 16) | (1 << 21);
    exception_status = 1 << 2;
    blocks_read();
    b.Timer_boiler_Timer();
    // Lets queued layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.grab().save(QDir(folder).filePath("synoptic1-fullsize.png")));
}

} // namespace

namespace {

// The compact controller's view for the notes (SYNOPTIC_SCREENSHOTS, under Xvfb).
TEST_F(BoilerWindow, CompactScreenshot)
{
    const QString folder = qEnvironmentVariable("SYNOPTIC_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "SYNOPTIC_SCREENSHOTS not set";
    // The test replaces both global tables, so copies are kept and put back at the end. Only
    // EXPECT checks may stand in between: a failed ASSERT would return early and leave the new
    // tables to later tests.
    const TextTable saved_stati = ML_stati;
    const TextTable saved_conversion = STR_input_conversion;
    ML_carica_stringhe();
    STR_input_conversion = builtin_rows(QStringLiteral("STR_input_conversion"));
    Boiler& b = open();
    connesso_RS485 = true;
    scheda_connessa.tipo_scheda = 4;
    scheda_connessa.costruttore = 4;
    scheda_connessa.modello = 2;
    scheda_connessa.serial = QStringLiteral("MLM3");
    b.Timer_boiler_Timer();
    ML_Temp_fumi = 142;
    ML_Temp_caldaia = 71;
    ML_Temp_boiler = 54;
    ML_stato = 5;
    ML_Pres_camera = 35;
    ML_O2 = 650;
    ML_lambda = 145;
    parametri_ML.tot_giorni = 12;
    parametri_ML.tot_ore = 3;
    parametri_ML.tot_minuti = 5;
    parametri_ML.parz_ore = 40;
    parametri_ML.parz_minuti = 12;
    parametri_ML.Pompa1 = 60;
    parametri_ML.TH_caldaia = 75;
    // Makes 0x515, bits 0, 2, 4, 8 and 10: pump 1, chrono, auger, biomass on and pump 2 in the
    // compact view.
    input_status = 0x0115 | 0x400;
    exception_status = 0x1;
    // Marks the poll cycle as complete; the compact refresh draws nothing while the cell is 0 or
    // 1.
    richieste_query[1][0] = 2;
    b.Timer_boiler_Timer();
    // Fires the timers of the three parts switched on above three times each, directly, so their
    // animations advance without waiting for real time.
    for (const char* part : {"pompa1", "pompa2", "coclea1"})
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(b.animation_timer(QLatin1String(part)), "timeout", Qt::DirectConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.grab().save(QDir(folder).filePath("synoptic2-compact.png")));
    ML_stati = saved_stati;
    STR_input_conversion = saved_conversion;
    reset_compact_controller_state();
}

} // namespace
