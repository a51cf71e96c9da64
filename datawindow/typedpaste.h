#pragma once
// Text put into a box as a whole (pasted by key or by the box's menu, pasted
// with the middle button, dropped) goes in as if its characters were typed
// one by one: each passes the box's key filter, so the box takes from it just
// what typing would give, and the edit is armed as by typing.

#include <QObject>

class QLineEdit;

class TypedPaste : public QObject {
public:
    // Watches the box; lives as long as it.
    explicit TypedPaste(QLineEdit* box);

    // Types the printable characters of text into the box at its cursor, as
    // key presses that go through every filter the box has.
    static void type_text(QLineEdit* box, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool context_menu(const QPoint& global);

    QLineEdit* box_;
};
