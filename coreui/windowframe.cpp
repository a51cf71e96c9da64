#include "coreui/windowframe.h"

#include <QMdiSubWindow>

QWidget* window_frame(QWidget* window)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return frame;
    return window;
}
