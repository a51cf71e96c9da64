// The RS485 device opening shows the climate module window with its caption,
// and the main window owns the M-Bus port for as long as it lives.

#include "tests/mainwin/window/startedmainwindow.h"

#include "devices/mbusport.h"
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

} // namespace
