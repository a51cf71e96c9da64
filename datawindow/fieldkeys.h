#pragma once
// What the key filters and focus handlers of the data and module windows
// share: the keys that only move the focus, and which focus losses are the
// user leaving a field (its Validate) rather than a popup, a menu or another
// window taking the focus for a while.

#include <QObject>
#include <QString>
#include <Qt>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Tab and Backtab pass every filter: they move the focus.
bool navigation_key(int key);

// A field that loses the focus for this reason has been left: the focus is
// not coming back from a popup, the menu bar or another window.
bool leaves_field(Qt::FocusReason reason);

// The register a box writes, from its Tag; below 0 when it has none.
int tag_register(const QWidget* box);

// The decimal point a key types ("." or ",", or the display's own
// separator); a null character for any other key.
QChar typed_point(const QKeyEvent* key);

// A box of whole numbers that has its own key filter (a module window's): a
// decimal point typed into it never reaches its text, is said on the status
// bar, and the entry it was typed into is not written. Made after the box's
// other filters, it sees the keys first.
class WholeNumberPoint : public QObject {
public:
    // The word names the register in the box's Tag.
    explicit WholeNumberPoint(QLineEdit* box);

    // As the box is left: whether its entry was refused a point (it is then
    // said again, and the window writes nothing). Ends the refusal.
    static bool entry_refused(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    QString word_; // empty while no point was refused
};
