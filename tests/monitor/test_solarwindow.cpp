// The solar window offscreen: the not-present label, a redraw when both
// columns are read, the run-wide state text, the pump lamp and its cells.

#include "tests/monitor/statuswindowfixture.h"

#include "monitor/solar.h"
#include "monitor/solartexts.h"

#include <gtest/gtest.h>

namespace {

// Prepares the global link, controller and solar state, calls the timer handler by hand and checks
// the controls. A redraw needs the link, solar support and both cells, columns 20 and 21 of row
// kSolarRow, at 2; the redraw then sets them back to 1 to ask again. The state text is a global
// that outlives the window, so SetUp clears it before building one and TearDown clears it after
// destroying it.
class SolarWindow : public StatusWindowFixture {
protected:
    void SetUp() override
    {
        StatusWindowFixture::SetUp();
        testo_stato_solare.clear();
        window = std::make_unique<Solar>();
    }
    void TearDown() override
    {
        window.reset();
        testo_stato_solare.clear();
        StatusWindowFixture::TearDown();
    }
    static void connected_and_read()
    {
        connesso_TCP = true;
        scheda_connessa.SOLAR_SUPPORTED = true;
        richieste_query[kSolarRow][20] = 2;
        richieste_query[kSolarRow][21] = 2;
    }
    std::unique_ptr<Solar> window;
};

TEST_F(SolarWindow, LoadAsksAndUnloadReleases)
{
    EXPECT_EQ(richieste_query[kSolarRow][20], 1);
    EXPECT_EQ(richieste_query[kSolarRow][21], 1);
    EXPECT_EQ(richieste_query[kSolarRow][0], 0) << "no cyclic refresh";
    EXPECT_EQ(window->Timer_solare()->interval(), 2000);
    EXPECT_EQ(window->Semap_pompa_solare()->colour(), QColor(255, 0, 0));
    window->close();
    EXPECT_EQ(richieste_query[kSolarRow][20], 0);
    EXPECT_EQ(richieste_query[kSolarRow][21], 0);
}

TEST_F(SolarWindow, NotPresentWithoutLinkOrSupport)
{
    // Each pair leaves out one of the two conditions while the cells say that data was read, so
    // the missing condition alone causes the label.
    for (auto [link, solar] : {std::pair{false, true}, std::pair{true, false}}) {
        connected_and_read();
        connesso_TCP = link;
        scheda_connessa.SOLAR_SUPPORTED = solar;
        // An old text and a green lamp are planted first, so that the emptied field and the red
        // lamp are visible results of the tick.
        window->TSolare()->setText(QStringLiteral("old"));
        window->Semap_pompa_solare()->set_colour(QColor(0, 192, 0));
        window->Timer_solare_Timer();
        EXPECT_TRUE(window->Picture1()->isHidden());
        EXPECT_FALSE(window->Label3()->isHidden());
        EXPECT_EQ(window->Label3()->text(), "Funzione NON presente / Function not avalable");
        EXPECT_EQ(window->TSolare()->text(), "");
        EXPECT_EQ(window->Semap_pompa_solare()->colour(), QColor(255, 0, 0));
        // The cell stays at 2: a tick in this state asks for nothing.
        EXPECT_EQ(richieste_query[kSolarRow][20], 2);
    }
}

TEST_F(SolarWindow, RedrawsWhenBothColumnsAreRead)
{
    connected_and_read();
    Stato_Runtime_solare.Status_solare = 3;
    Stato_Runtime_solare.TSolare = 65;
    // -9700 is converted to row 0 of the error table, while 65 above is shown as a temperature.
    Stato_Runtime_solare.TBoiler = -9700;
    config_Solare.DTO = 8;
    config_Solare.DTF = 3;
    config_Solare.Temp_CALD = 45;
    // Bit 4 turns the pump lamp green. Spia_pompa2 stays red with the same value.
    coils_status = 0x10;
    window->Timer_solare_Timer();
    EXPECT_FALSE(window->Picture1()->isHidden());
    EXPECT_EQ(window->Status_solare()->text(), "Emergenza temperatura solare");
    EXPECT_EQ(window->TSolare()->text(), QString::fromUtf8("65 °C"));
    EXPECT_EQ(window->TBoiler()->text(), STR_input_conversion.value(0));
    EXPECT_EQ(window->M_PompaSol()->text(), QString::fromUtf8("DT-on:8°C\r\nDT-off:3°C"));
    EXPECT_EQ(window->TSETSol_reint()->text(), QString::fromUtf8("Set:45°C"));
    EXPECT_EQ(window->Semap_pompa_solare()->colour(), QColor(0, 192, 0));
    EXPECT_EQ(window->Spia_pompa2()->colour(), QColor(255, 0, 0));
    EXPECT_EQ(richieste_query[kSolarRow][20], 1);
    EXPECT_EQ(richieste_query[kSolarRow][21], 1);

    // Column 20 at 2 while 21 is at 1: nothing is redrawn.
    coils_status = 0;
    Stato_Runtime_solare.TSolare = 70;
    richieste_query[kSolarRow][20] = 2;
    window->Timer_solare_Timer();
    EXPECT_EQ(window->TSolare()->text(), QString::fromUtf8("65 °C"));
    EXPECT_EQ(window->Semap_pompa_solare()->colour(), QColor(0, 192, 0));

    // With both cells at 2 again, the coil value cleared earlier is finally drawn and the lamp
    // turns red.
    richieste_query[kSolarRow][21] = 2;
    window->Timer_solare_Timer();
    EXPECT_EQ(window->Semap_pompa_solare()->colour(), QColor(255, 0, 0));
}

TEST_F(SolarWindow, StateTextLivesForTheRun)
{
    connected_and_read();
    Stato_Runtime_solare.Status_solare = 1;
    window->Timer_solare_Timer();
    EXPECT_EQ(window->Status_solare()->text(), "On");
    window->close();
    window = std::make_unique<Solar>();
    // Building the second window sets the cells to 1 again, so they must be marked as read once
    // more before its tick.
    connected_and_read();
    Stato_Runtime_solare.Status_solare = 7;
    window->Timer_solare_Timer();
    EXPECT_EQ(window->Status_solare()->text(), "On") << "kept from the earlier window";
    // Clearing the window's fields must leave the remembered state text alone.
    window->cancella_campi();
    EXPECT_EQ(testo_stato_solare, "On");
}

} // namespace
