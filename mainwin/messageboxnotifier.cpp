#include "mainwin/messageboxnotifier.h"

#include "core/wait.h"
#include "mainwin/programstate.h"

#include <QApplication>
#include <QMainWindow>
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

// A box that only tells: shown at once; while a wait or a step of the poll
// runs (under a timer or a handler) it is shown without a loop of its own, so
// what it sits on ends when it can and the link goes on.
void tell(QMessageBox::Icon icon, const QString& text, const QString& title)
{
    // The box belongs to a window, and goes with it: a box of its own would
    // keep the program up after its last window.
    QWidget* owner = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!owner && qobject_cast<QMainWindow*>(w))
            owner = w;
    if (!wait_in_progress() || !owner) {
        run_box(icon, text, title, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (unwinding_for_end())
        return;
    auto* box = new QMessageBox(icon, caption(title), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

} // namespace

void MessageBoxNotifier::message(const QString& text, const QString& title)
{
    tell(QMessageBox::Information, text, title);
}

void MessageBoxNotifier::error_message(const QString& text, const QString& title)
{
    tell(QMessageBox::Critical, text, title);
}

bool MessageBoxNotifier::ask_yes_no(const QString& text, const QString& title)
{
    return run_box(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}
