/*
 * Keeps the option values and the state of the controls that show them in step. The check-box
 * setters write the tick and its value together, -1 for ticked and 0 for not, so changes should go
 * through them.
 */
#include "notices/emailoptions.h"

#include <Qt>

void EmailOptions::scegli_codifica(int index)
{
    mime_chosen = index == 0;
    if (mime_chosen) {
        opt_encode = 0;
    } else {
        opt_encode = 1;
        // The setters also clear the option values and let the frame shrink. Returning to MIME
        // enables the boxes again but does not restore their ticks.
        html(false);
        receipt(false);
        login(false);
    }
    html_enabled = receipt_enabled = login_enabled = priority_enabled = mime_chosen;
}

void EmailOptions::scegli_priorita(int index)
{
    if (index < 0 || index > 2)
        return;
    priority_index = index;
    opt_priority = kPriorityValues[index];
}

bool EmailOptions::tasto_priorita(int qt_key)
{
    // With nothing selected (-1) either arrow selects entry 0.
    int next = priority_index;
    if (qt_key == Qt::Key_Up)
        next = qMax(0, priority_index - 1);
    else if (qt_key == Qt::Key_Down)
        next = qMin(2, priority_index + 1);
    else
        return false;
    if (next == priority_index)
        return false;
    scegli_priorita(next);
    return true;
}

void EmailOptions::html(bool ticked)
{
    html_checked = ticked;
    opt_html = ticked ? -1 : 0;
}

void EmailOptions::receipt(bool ticked)
{
    receipt_checked = ticked;
    opt_receipt = ticked ? -1 : 0;
}

void EmailOptions::login(bool ticked)
{
    login_checked = ticked;
    opt_login = ticked ? -1 : 0;
    // Both log-in boxes share the frame, so it shrinks only once neither is ticked.
    if (ticked)
        frame_height = kOptionsFrameTall;
    else if (!pop_login_checked)
        frame_height = kOptionsFrameShort;
}

void EmailOptions::pop_login(bool ticked)
{
    pop_login_checked = ticked;
    opt_pop_login = ticked ? -1 : 0;
    pop_server_visible = ticked;
    if (ticked)
        frame_height = kOptionsFrameTall;
    else if (!login_checked)
        frame_height = kOptionsFrameShort;
}
