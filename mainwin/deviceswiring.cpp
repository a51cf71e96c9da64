// The RS485 device windows in the main window: the compact controller's
// parameter window (the recipes menu opens it while a compact controller is
// connected), the module windows (lambda, climate, input/output, environment
// sensor), which the RS485 device opening shows with its caption, and the
// M-Bus port MSComm2, which the main window owns.

#include "mainwin/quarvel_mdi.h"

#include "devices/envwindow.h"
#include "devices/iowindow.h"
#include "devices/lambdawindow.h"
#include "devices/mbml.h"
#include "devices/mbusmaster.h"
#include "devices/mbusport.h"
#include "devices/zentawindow.h"
#include "link/rs485ident.h"

#include <QPointer>

namespace {

// The registry name of a module window; empty for one the program lacks.
QString device_window_name(RS485DeviceWindow window)
{
    switch (window) {
    case RS485DeviceWindow::MB_Lambda:
        return kLambdaWindow;
    case RS485DeviceWindow::MB_Zenta:
        return kMBZentaWindow;
    case RS485DeviceWindow::MB_IO:
        return kIoWindow;
    case RS485DeviceWindow::MB_ENV_Sensor:
        return kEnvWindow;
    default:
        return {};
    }
}

} // namespace

void Quarvel_mdi::registra_dispositivi()
{
    registry_.register_window(kMBMLWindow, [] { return new MB_ML; });
    registry_.register_window(kLambdaWindow, [] { return new MB_Lambda; });
    registry_.register_window(kMBZentaWindow, [] { return new MB_Zenta; });
    registry_.register_window(kIoWindow, [] { return new MB_IO; });
    registry_.register_window(kEnvWindow, [] { return new MB_ENV_Sensor; });
    new MBusPort(this);
    MBus_receiver = [] { MBus_receive(); };
    rs485_hooks.show_device_window = [self = QPointer<Quarvel_mdi>(this)](RS485DeviceWindow window,
                                                                         const QString& caption) {
        const QString name = device_window_name(window);
        if (!self || name.isEmpty())
            return;
        if (QWidget* w = self->registry_.show(name)) {
            w->setWindowTitle(caption);
            if (auto* zenta = dynamic_cast<MB_Zenta*>(w))
                zenta->reopened();
            else if (auto* module = dynamic_cast<ModuleWindow*>(w))
                module->reopened();
        }
    };
}
