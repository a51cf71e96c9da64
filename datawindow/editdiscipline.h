#pragma once
// The edit discipline of every window that writes what the user typed or
// chose, the data windows and the module windows alike.
//
// One edit flag per window. An edit in a field (a typed key, a list dropped
// down or turned by the wheel while it has the focus) arms it for that field;
// the field's value goes out when the user leaves that field (its Validate),
// and leaving disarms the flag, so tabbing on through other fields writes
// nothing. A field the user is editing is never redrawn from a read.
//
// A focus loss is no leaving while a popup, a menu or another window holds
// the focus for a while, nor while the window is being closed or hidden. A
// press on the window's own frame (its title bar, whose close button closes
// the window on the release) takes the focus from the field first: the field
// is held then, and counts as left only when the focus goes on to another
// control; closing or hiding the window drops it with its edit.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFocusEvent;

class EditDiscipline : public QObject {
public:
    using Leave = std::function<void(QWidget* field)>;

    // leave runs when an armed field is left: it writes the field's value.
    EditDiscipline(QWidget* window, Leave leave);

    // An edit of the field (or, with none, of whichever field the focus is in).
    void arm(QWidget* field = nullptr);
    void disarm();
    bool armed() const { return armed_; }
    // Whether the flag is armed by an edit of this field.
    bool armed_for(const QWidget* field) const;
    // Whether the user is editing the field: armed for it, not yet left.
    bool editing(const QWidget* field) const { return armed_ && field && field == field_; }
    // Whether the flag is armed by an edit in a field, not yet left.
    bool editing_field() const { return armed_ && field_; }
    // The window is being closed or hidden: no focus loss is a leaving now.
    bool leaving() const { return leaving_; }

    // The field lost the focus: true when that is the user leaving it. The
    // caller then runs its leaving (which writes only when armed_for(field)).
    bool left_by(QWidget* field, const QFocusEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focus_moved(QWidget* now);

    QWidget* window_;
    Leave leave_;
    bool armed_ = false;
    QPointer<QWidget> field_;
    QPointer<QWidget> held_; // left for the window's own frame
    bool leaving_ = false;
};
