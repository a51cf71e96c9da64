#include "datawindow/optionlist.h"

#include <QAbstractItemView>
#include <QWheelEvent>

OptionList::OptionList(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void OptionList::showPopup()
{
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

void OptionList::wheelEvent(QWheelEvent* event)
{
    if (!wheel_choice_ || !hasFocus()) {
        // Passed on, so the page under the pointer scrolls as it would
        // anywhere else.
        event->ignore();
        return;
    }
    const int before = currentIndex();
    QComboBox::wheelEvent(event);
    if (currentIndex() != before)
        emit chosen_by_wheel();
}
