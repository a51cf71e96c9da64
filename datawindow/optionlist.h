#pragma once
// An option list: a combo box that says when its list drops down (the edit
// flag is armed by that) and shows "Not data" while nothing is selected.
//
// The mouse wheel changes the entry only while the list has the focus, and
// then counts as a choice (chosen_by_wheel); over a list without the focus
// it changes nothing. A window whose entries are chosen only from the opened
// list turns the wheel off altogether.

#include <QComboBox>

class OptionList : public QComboBox {
    Q_OBJECT
public:
    explicit OptionList(QWidget* parent = nullptr);

    void showPopup() override;
    // The list is dropping down or dropped down: a focus change meanwhile is
    // the popup's, not the user leaving the list.
    bool popup_open() const;
    void set_wheel_choice(bool on) { wheel_choice_ = on; }

signals:
    void dropped_down();
    void chosen_by_wheel();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool opening_ = false;
    QWidget* popup_ = nullptr; // the dropped-down list's window, once made
    bool wheel_choice_ = true;
};
