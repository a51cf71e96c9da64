#include "datawindow/optionlist.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

OptionList::OptionList(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // activated comes only from the user: the popup, the keys, the wheel.
    connect(this, &QComboBox::activated, this, &OptionList::user_activated);
}

void OptionList::showPopup()
{
    shown_ = currentIndex();
    emit dropped_down();
    // The first drop-down makes the popup window, and the platform may move
    // the focus while it does.
    opening_ = true;
    QComboBox::showPopup();
    opening_ = false;
    popup_ = view()->window();
}

bool OptionList::popup_open() const
{
    return opening_ || (popup_ && popup_->isVisible());
}

void OptionList::user_activated(int index)
{
    if (index != shown_)
        emit chosen();
    shown_ = index;
}

void OptionList::keyPressEvent(QKeyEvent* event)
{
    if (!popup_open())
        shown_ = currentIndex();
    QComboBox::keyPressEvent(event);
}

void OptionList::wheelEvent(QWheelEvent* event)
{
    if (!wheel_choice_ || !hasFocus()) {
        // Passed on, so the page under the pointer scrolls as it would
        // anywhere else.
        event->ignore();
        return;
    }
    shown_ = currentIndex();
    QComboBox::wheelEvent(event);
}
