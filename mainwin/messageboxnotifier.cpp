#include "mainwin/messageboxnotifier.h"

#include "mainwin/programstate.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// A box without a caption of its own shows the program's title.
QString caption(const QString& title)
{
    return title.isEmpty() ? kAppTitle : title;
}

QWidget* owner()
{
    return QApplication::activeWindow();
}

} // namespace

void MessageBoxNotifier::message(const QString& text, const QString& title)
{
    QMessageBox::information(owner(), caption(title), text, QMessageBox::Ok);
}

void MessageBoxNotifier::error_message(const QString& text, const QString& title)
{
    QMessageBox::critical(owner(), caption(title), text, QMessageBox::Ok);
}

bool MessageBoxNotifier::ask_yes_no(const QString& text, const QString& title)
{
    return QMessageBox::question(owner(), caption(title), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
