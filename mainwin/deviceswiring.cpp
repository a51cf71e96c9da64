// The RS485 device windows in the main window: the compact controller's
// parameter window (the recipes menu opens it while a compact controller is
// connected) and the lambda and climate module windows, which the RS485
// device opening shows with its caption; and the M-Bus port MSComm2, which
// the main window owns.

#include "mainwin/quarvel_mdi.h"

#include "devices/lambdawindow.h"
#include "devices/mbml.h"
#include "devices/mbusmaster.h"
#include "devices/mbusport.h"
#include "devices/zentawindow.h"
#include "link/rs485ident.h"

#include <QPointer>

void Quarvel_mdi::registra_dispositivi()
{
    registry_.register_window(kMBMLWindow, [] { return new MB_ML; });
    registry_.register_window(kLambdaWindow, [] { return new MB_Lambda; });
    registry_.register_window(kZentaWindow, [] { return new MB_Zenta; });
    new MBusPort(this);
    MBus_receiver = [] { MBus_receive(); };
    rs485_hooks.show_device_window = [self = QPointer<Quarvel_mdi>(this)](RS485DeviceWindow window,
                                                                         const QString& caption) {
        if (!self)
            return;
        const QString name = window == RS485DeviceWindow::MB_Lambda ? kLambdaWindow
                             : window == RS485DeviceWindow::MB_Zenta ? kZentaWindow
                                                                     : QString();
        if (name.isEmpty())
            return;
        if (QWidget* w = self->registry_.show(name)) {
            w->setWindowTitle(caption);
            if (auto* zenta = dynamic_cast<MB_Zenta*>(w))
                zenta->reopened();
        }
    };
}
