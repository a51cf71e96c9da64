// The RS485 device windows in the main window: the compact controller's
// parameter window (the recipes menu opens it while a compact controller is
// connected) and the lambda module window, which the RS485 device opening
// shows with its caption.

#include "mainwin/quarvel_mdi.h"

#include "devices/lambdawindow.h"
#include "devices/mbml.h"
#include "link/rs485ident.h"

#include <QPointer>

void Quarvel_mdi::registra_dispositivi()
{
    registry_.register_window(kMBMLWindow, [] { return new MB_ML; });
    registry_.register_window(kLambdaWindow, [] { return new MB_Lambda; });
    rs485_hooks.show_device_window = [self = QPointer<Quarvel_mdi>(this)](RS485DeviceWindow window,
                                                                         const QString& caption) {
        if (!self || window != RS485DeviceWindow::MB_Lambda)
            return;
        if (QWidget* w = self->registry_.show(kLambdaWindow))
            w->setWindowTitle(caption);
    };
}
