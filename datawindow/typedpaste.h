#pragma once
// Text put into a box as a whole (pasted by key or by the box's menu, pasted
// with the middle button, dropped) goes in as if its characters were typed
// one by one: each passes the box's key filter, so the box takes from it just
// what typing would give, and the edit is armed as by typing.
//
// The text is cut to what the box can take before it is typed: the
// characters its key filter refuses are dropped first where the window tells
// which it takes (set_accepts), and typing stops once the box holds its
// maximum length. A paste then costs no more than typing what the box keeps,
// however long the clipboard's text.

#include <QObject>

#include <functional>

class QDropEvent;
class QLineEdit;

class TypedPaste : public QObject {
public:
    // Watches the box; lives as long as it.
    explicit TypedPaste(QLineEdit* box);

    // Types the printable characters of text into the box at its cursor, as
    // key presses that go through every filter the box has, until the box is
    // full.
    static void type_text(QLineEdit* box, const QString& text);
    // The characters the box's key filter takes; a paste types no other.
    static void set_accepts(QLineEdit* box, std::function<bool(QChar)> accepts);
    // Runs as text dropped from anywhere (another window, another program)
    // or pasted with the middle button is about to be typed into the box,
    // once the box has been given the focus as far as its window can take it
    // now.
    static void set_dropped(QLineEdit* box, std::function<void()> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool context_menu(const QPoint& global);

    bool drop(QDropEvent* drop);
    // Makes the box the one the user is in before text goes into it; false
    // when the box went meanwhile.
    bool take_box();

    QLineEdit* box_;
    std::function<bool(QChar)> accepts_;
    std::function<void()> dropped_;
};
