#pragma once
// An option list: a combo box that says when its list drops down (the edit
// flag is armed by that) and shows "Not data" while nothing is selected.

#include <QComboBox>

class OptionList : public QComboBox {
    Q_OBJECT
public:
    explicit OptionList(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    void dropped_down();
};
