#include "datawindow/fieldkeys.h"

bool navigation_key(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool leaves_field(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           reason != Qt::MenuBarFocusReason;
}
