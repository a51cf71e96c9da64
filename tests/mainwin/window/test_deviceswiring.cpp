// The RS485 device opening shows the climate module window with its caption,
// and the main window owns the M-Bus port for as long as it lives.

#include "tests/mainwin/window/startedmainwindow.h"

#include "devices/mbusmaster.h"
#include "devices/mbusmeter.h"
#include "devices/mbusport.h"
#include "link/linkports.h"
#include "link/rtumaster.h"
#include "devices/zentawindow.h"
#include "link/rs485ident.h"

#include <QMdiArea>

namespace {

class DevicesWiring : public StartedMainWindow {};

TEST_F(DevicesWiring, ClimateModuleWindowFollowsTheSlaveItIsOpenedFor)
{
    start();
    schede_RS485[5].tipo_scheda = 11;
    schede_RS485[6].tipo_scheda = 2;
    RS485_open_device_form(5, 11);
    auto* zenta = dynamic_cast<MB_Zenta*>(window->finestre().loaded(kMBZentaWindow));
    ASSERT_NE(zenta, nullptr);
    EXPECT_EQ(zenta->windowTitle(), "ID: 5 Stelmar Zenta M4");
    EXPECT_EQ(zenta->control(QStringLiteral("EN_coils_1"))->property("Tag").toString(), "9");
    RS485_open_device_form(6, 2);
    EXPECT_EQ(window->finestre().loaded(kMBZentaWindow), zenta) << "one window";
    EXPECT_EQ(zenta->windowTitle(), "ID: 6 Stelmar Zenta M1");
    EXPECT_EQ(zenta->slave(), 6);
    EXPECT_EQ(zenta->control(QStringLiteral("EN_coils_1"))->property("Tag").toString(), "1")
        << "the targets follow the model";
}

TEST_F(DevicesWiring, TheMainWindowOwnsTheMBusPort)
{
    start();
    EXPECT_NE(MSComm2(), nullptr);
    window.reset();
    EXPECT_EQ(MSComm2(), nullptr);
}

// The start-up hands the M-Bus port's receive events to the M-Bus reader and
// builds the meter model names both M-Bus windows show.
TEST_F(DevicesWiring, StartUpWiresTheMBusReceiverAndTheMeterModels)
{
    window.reset();
    MBus_receiver = nullptr;
    MBus_modelli.clear();
    window = std::make_unique<Quarvel_mdi>();
    start();
    ASSERT_TRUE(MBus_receiver);
    reset_mbus_master();
    MBus_attesa = true;
    MBus_receiver(); // nothing waiting on the closed port: no answer
    EXPECT_EQ(MBus_rx_len, 0);
    EXPECT_TRUE(MBus_attesa);
    ASSERT_EQ(MBus_modelli.size(), 11);
    EXPECT_EQ(get_enum_string(0, MBus_modelli), "NONE");
    EXPECT_EQ(get_enum_string(1, MBus_modelli), "ISTA_SENSONIC_II_RL");
    EXPECT_EQ(get_enum_string(8, MBus_modelli), "ISTA_ISTAMETER_III_HOT");
    EXPECT_EQ(get_enum_string(10, MBus_modelli), "ISTA_PULSONIC_II");
    EXPECT_EQ(get_enum_string(11, MBus_modelli), kStringNotFound);
    ASSERT_NE(link_ports.Timer4, nullptr);
    EXPECT_FALSE(link_ports.Timer4->enabled()) << "the M-Bus wait runs only during a transfer";
    reset_mbus_master();
}

} // namespace
