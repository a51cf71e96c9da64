#include "mainwin/messageboxnotifier.h"

#include "core/wait.h"
#include "mainwin/programstate.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

// A box without a caption of its own shows the program's title.
QString caption(const QString& title)
{
    return title.isEmpty() ? kAppTitle : title;
}

// Shows a box and returns the button chosen. A box dismissed otherwise (the
// end of the program, its owner window gone while it waited) counts as the
// button given for that; while the program unwinds for its end no box shows.
QMessageBox::StandardButton run_box(QMessageBox::Icon icon, const QString& text, const QString& title,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton dismissed)
{
    if (unwinding_for_end())
        return dismissed;
    // Held by a guard, not by this frame: the window it belongs to can go
    // while it waits, and takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(icon, caption(title), text, buttons, QApplication::activeWindow());
    box->exec();
    if (!box)
        return dismissed;
    const QMessageBox::StandardButton chosen = box->standardButton(box->clickedButton());
    delete box;
    return chosen == QMessageBox::NoButton || unwinding_for_end() ? dismissed : chosen;
}

} // namespace

void MessageBoxNotifier::message(const QString& text, const QString& title)
{
    run_box(QMessageBox::Information, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxNotifier::error_message(const QString& text, const QString& title)
{
    run_box(QMessageBox::Critical, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxNotifier::ask_yes_no(const QString& text, const QString& title)
{
    return run_box(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}
