/*
 * Checks that text set by the program leaves the cursor at 0, while typed text leaves it after the
 * last character. Both tests call show_start_of_filled_texts() before they build a Window, so the
 * boxes are created after that call.
 */
#include "coreui/textstart.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kLong = QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31");

// A window with a box much narrower than kLong.
struct Window {
    Window()
    {
        box->setGeometry(0, 0, 60, 20);
        // Only an editable combo has a line edit; without this, lineEdit() would return null in
        // the test.
        combo->setEditable(true);
        combo->setGeometry(0, 30, 80, 20);
        other->setGeometry(0, 60, 60, 20);
        window.resize(200, 100);
    }
    // Declared first because the boxes below take it as their parent; it also deletes them.
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    QLineEdit* other = new QLineEdit(&window);
};

// What a box shows first: its start when the cursor stands at 0.
TEST(FilledTextStart, TheProgramsTextsShowTheirStart)
{
    show_start_of_filled_texts();
    const struct {
        const char* name;
        bool before_show;
    } cases[] = {{"set before the window shows", true}, {"set while it shows", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        if (c.before_show)
            w.box->setText(kLong);
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        if (!c.before_show)
            w.box->setText(kLong);
        w.combo->setEditText(kLong);
        EXPECT_EQ(w.box->cursorPosition(), 0);
        EXPECT_EQ(w.combo->lineEdit()->cursorPosition(), 0);
        // The suffix makes this a real change of text in a box already filled once.
        w.box->setText(kLong + QStringLiteral(" 32"));
        EXPECT_EQ(w.box->cursorPosition(), 0) << "every new text";
    }
}

TEST(FilledTextStart, TypingKeepsTheCursorWhereTheUserPutsIt)
{
    show_start_of_filled_texts();
    Window w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // The window must be active for setFocus() to give the box the keyboard focus.
    QApplication::setActiveWindow(&w.window);
    w.box->setFocus();
    QTest::keyClicks(w.box, kLong);
    EXPECT_EQ(w.box->text(), kLong);
    EXPECT_EQ(w.box->cursorPosition(), kLong.size());
}

} // namespace
