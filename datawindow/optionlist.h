#pragma once
// An option list: a combo box that says when its list drops down and when
// the user chose an entry other than the one it showed (chosen), and shows
// "Not data" while nothing is selected.
//
// Only a new entry is a choice: a popup closed by Escape, by a click outside
// or on the entry it showed chooses nothing. The mouse wheel changes the
// entry only while the list has the focus, and then counts as a choice when
// the entry changed; over a list without the focus it changes nothing. A
// window whose entries are chosen only from the opened list turns the wheel
// off altogether.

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
    // The user chose an entry other than the one the list showed.
    void chosen();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void user_activated(int index);

    bool opening_ = false;
    QWidget* popup_ = nullptr; // the dropped-down list's window, once made
    bool wheel_choice_ = true;
    int shown_ = -1;           // the entry shown when the user's act began
};
