// The firmware window without a server: its designed size and every designed
// text in its box with all frames shown, and the identity it shows.

#include "notices/upgradebiosos.h"

#include "core/makers.h"
#include "coreui/textfit.h"
#include "coreui/windowfonts.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "tests/support/testsupport.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Checks the firmware window against connection data set by hand, with no link behind it. The
// fixture fills the global scheda_connessa and raises connesso_TCP, then each test builds its own
// window, calls the timer handler directly and reads the result from child widgets found by object
// name. TearDown puts both globals back, so no connection is left over for a later test.
class UpgradeWindow : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        carica_tabelle_costruttori();
        scheda_connessa = info_scheda{};
        scheda_connessa.serial = "#00A1B2C3D4E5";
        scheda_connessa.Firmware_ver = "2.50";
        scheda_connessa.Modbus_protocol_ver = "1.5.3";
        // The identity test repeats these three numbers in its lookups (15, 2, and 2 with 1), so a
        // change here has to be made there too.
        scheda_connessa.tipo_scheda = 15;
        scheda_connessa.costruttore = 2;
        scheda_connessa.modello = 1;
        connesso_TCP = true;
    }
    void TearDown() override
    {
        connesso_TCP = false;
        scheda_connessa = info_scheda{};
        ServicesFixture::TearDown();
    }
};

TEST_F(UpgradeWindow, DesignedTextsFitWithEveryFrameShown)
{
    const QFont before = QApplication::font();
    ASSERT_TRUE(use_window_fonts());
    {
        Upgrade_bios_os w;
        w.show();
        w.Timer_bios_os_Timer();
        for (const char* name : {"Frame3", "BIOS_Run_Upgrade"})
            w.findChild<QWidget*>(QLatin1String(name))->show();
        const QList<TestoTagliato> cuts = testi_tagliati(&w);
        for (const TestoTagliato& c : cuts)
            ADD_FAILURE() << c.control.toStdString() << " \"" << c.text.toStdString() << "\" needs " << c.needed
                          << " px, has " << c.available;
        // In pixels this is 646 by 458.
        EXPECT_EQ(w.size(), QSize(9690 / 15, 6870 / 15)) << "both frame columns and their margins";
    }
    QApplication::setFont(before);
}

TEST_F(UpgradeWindow, IdentityOfTheConnectedController)
{
    Upgrade_bios_os w;
    w.Timer_bios_os_Timer();
    const auto text = [&](const char* name) { return w.findChild<QLineEdit*>(QLatin1String(name))->text(); };
    EXPECT_EQ(text("BIOS_Numero_serie"), "#00A1B2C3D4E5");
    EXPECT_EQ(text("BIOS_Revisione_FW"), "2.50");
    EXPECT_EQ(text("BIOS_Revisione_HW"), get_enum_string(15, tipi_dispositivo));
    EXPECT_EQ(text("BIOS_Revisione_FW_modbus"), "1.5.3");
    EXPECT_EQ(text("BIOS_Customer"), nome_costruttore(2));
    EXPECT_EQ(text("BIOS_Boiler"), nome_modello(2, 1));
    EXPECT_EQ(text("BIOS_Revisione_NewFW"), "--");
    // isHidden asks about the frame's own state, so it works although the window is never shown;
    // isVisible would be false here.
    EXPECT_FALSE(w.findChild<QWidget*>("Frame2")->isHidden());
}

} // namespace
