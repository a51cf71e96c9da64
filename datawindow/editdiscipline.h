#pragma once
// The edit discipline of every window that writes what the user typed or
// chose, the data windows and the module windows alike.
//
// One edit flag per window. An edit of a field arms it for that field: any
// change of a box's text by the user (typing, Delete, Backspace, cut, paste,
// typing over a selection; the box's own textEdited), or an entry chosen in
// a list other than the one it showed. A click, a selection, a list dropped
// down and closed by Escape, a click outside or the same entry arm nothing.
// The field's value goes out when the user leaves that field (its Validate),
// and leaving disarms the flag, so tabbing on through other fields writes
// nothing.
//
// A field the user is in (it has the focus, or it had it and was not left:
// a popup, a menu or another program holds the focus for a while) or is
// editing is never redrawn from a read, whatever it holds: a redraw would
// drop the selection and put the cursor at the end. When it is left without
// an edit, when its edit is refused, and when its edit is dropped (the
// window closed, hidden or minimised), the window's restore shows the
// device's latest value in it again. A window its frame hides only for a
// moment (maximised, restored, moved into a scroll area of the frame) keeps
// the edit: it is written when the field is left.
//
// A focus loss is no leaving while a popup, a menu or another window holds
// the focus for a while, nor while the window is being closed or hidden. A
// press on the window's own frame (its title bar, whose close button closes
// the window on the release) takes the focus from the field first: the field
// is held then, and counts as left only when the focus goes on to another
// control once the press is over (the frame itself moves the focus into its
// window as the press makes it the active child window); closing or hiding
// the window drops it with its edit. Closing never writes, by whatever road
// the field's text came. The focus
// going to anything inside the frame that is no field (a scroll area around
// the window, a frame of it, the window itself) leaves the field.
//
// What is pasted or dropped into a watched box goes in as typed, through the
// box's key filter (typedpaste.h). A drop (or a paste with the middle button)
// makes the box the field the user is in, whichever window was active: an
// edit of another field not yet left is left first, and until the box has the
// focus (its window comes to the front a moment later, or not at all when
// another program keeps the focus) the focus going to any other control of
// the program leaves it. A watched box without a maximum length of its own
// takes kValueBoxLength characters: room for any register's value with its
// unit, or a dotted address.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFocusEvent;
class QLineEdit;
class OptionList;

constexpr int kLineEditDefaultLength = 32767;
constexpr int kValueBoxLength = 32;

class EditDiscipline : public QObject {
public:
    using Leave = std::function<void(QWidget* field)>;
    using Restore = std::function<void(QWidget* field)>;

    // leave runs when an armed field is left: it writes the field's value.
    // restore shows the device's latest value in a field again.
    EditDiscipline(QWidget* window, Leave leave, Restore restore = {});

    // The box's edits by the user arm the flag for it.
    void watch(QLineEdit* box);
    // A new entry the user chooses in the list arms the flag for it.
    void watch(OptionList* list);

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
    // Whether a read must leave the field as it is: the user is in it or
    // editing it.
    bool held(const QWidget* field) const;
    // The window is being closed or hidden: no focus loss is a leaving now.
    bool leaving() const { return leaving_; }

    // The field lost the focus: true when that is the user leaving it. The
    // caller then runs its leaving (which writes only when armed_for(field)).
    bool left_by(QWidget* field, const QFocusEvent* event);
    // Shows the device's latest value in the field again (left without an
    // edit, an edit refused or dropped).
    void restore(QWidget* field);
    // The window's own part is being destroyed: from now on nothing is left
    // or restored through it (the widget's end still hides its fields).
    void window_ending();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focus_moved(QWidget* now);
    // Text is about to be dropped into the box.
    void dropped_into(QLineEdit* box);
    // Whether the focus sits on the window's frame or beyond it, not in it.
    bool on_frame(const QWidget* now) const;
    void drop_edit();
    // The field is left: its leaving runs.
    void left(QWidget* field);
    // The field held for the window's frame is judged once the press on the
    // frame is over.
    void await_release();
    void press_over();

    QWidget* window_;
    Leave leave_;
    Restore restore_;
    bool armed_ = false;
    QPointer<QWidget> field_;
    QPointer<QWidget> held_;    // left for the window's own frame
    QPointer<QWidget> in_use_;  // the field the user is in, not yet left
    QPointer<QWidget> dropped_; // dropped into, not yet given the focus
    bool leaving_ = false;
    // Hidden; judged once events have run whether it stays so.
    bool hidden_for_a_moment_ = false;
    bool awaiting_release_ = false;
};
