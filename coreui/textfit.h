#pragma once
// Whether a window's designed texts fit their boxes.
//
// How a window is checked: the main window's text-fit test shows every window
// of its registry at its designed size, with the program's fonts (the designed
// face where it is installed, see windowfonts.h), and lists every control this
// function reports. A new window is covered as soon as the main window
// registers it. To pass:
//   - give each control a box at least as wide as its text in the designed
//     face (twips / 15 = pixels; the designed face's widths are those of the
//     original design, so a box that fitted there fits here);
//   - or lay the window out with Qt layouts, which never squeeze a label, a
//     check box or a button below its text;
//   - a box that is too small in the design itself is named, with the
//     reason, in the test's list of known cuts, never hidden.
// Controls hidden at the moment of the check (isHidden() on them or on a
// container) are not measured; a window whose frames show only with a link
// can be checked again in its own test with the frames shown.

#include <QList>
#include <QString>

class QWidget;

// One text that does not fit: the control's objectName, the text, the width
// it needs and the width its box gives (pixels).
struct TestoTagliato {
    QString control;
    QString text;
    int needed = 0;
    int available = 0;
};

// The labels (status-bar panels included), check boxes, radio buttons, push
// buttons and combo-box rows of window whose text is wider than their box,
// and the labels whose text another control of the same parent covers or
// crowds (a caption on the same line closer than a blank): those are named
// "label beside other".
QList<TestoTagliato> testi_tagliati(const QWidget* window);
