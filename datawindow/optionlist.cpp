#include "datawindow/optionlist.h"

OptionList::OptionList(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void OptionList::showPopup()
{
    emit dropped_down();
    QComboBox::showPopup();
}
