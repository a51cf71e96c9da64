// The edit discipline as a user meets it: text pasted or dropped into a box
// gives what typing the same characters gives, through the box's own key
// filter, and arms the edit; the focus moving from a box to what lies inside
// the window's frame (a scroll area around the window, the window itself) is
// a leave.

#include "core/wait.h"
#include "datawindow/editdiscipline.h"
#include "tests/datawindow/fieldinput.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A key filter as the windows have: digits, and "-" where the box takes it.
class DigitsOnly : public QObject {
public:
    explicit DigitsOnly(bool minus) : minus_(minus) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.front().isPrint() || (key->modifiers() & Qt::ControlModifier))
            return false;
        const QChar c = text.front();
        return !(c.isDigit() || (minus_ && c == QLatin1Char('-')));
    }

private:
    bool minus_;
};

// The window's focus-out handling, as the windows have it: a box that loses
// the focus is left when the discipline says so.
class LeaveRecorder : public QObject {
public:
    LeaveRecorder(EditDiscipline*& edits, std::vector<QWidget*>& left) : edits_(edits), left_(left) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusOut && edits_->left_by(box, static_cast<QFocusEvent*>(event)))
            left_.push_back(box);
        return false;
    }

private:
    EditDiscipline*& edits_;
    std::vector<QWidget*>& left_;
};

// A window of two boxes in a scroll area in an MDI frame, as the main window
// puts a window larger than its area.
struct FramedWindow {
    FramedWindow()
    {
        area.resize(400, 300);
        window = new QWidget;
        window->setObjectName(QStringLiteral("window"));
        auto* layout = new QVBoxLayout(window);
        for (QLineEdit*& box : boxes) {
            box = new QLineEdit(window);
            layout->addWidget(box);
        }
        window->resize(600, 500);
        scroll = new QScrollArea;
        scroll->setWidget(window);
        frame = area.addSubWindow(scroll);
        frame->resize(300, 200);
        edits = new EditDiscipline(window, [this](QWidget* field) { left.push_back(field); });
        for (QLineEdit* box : boxes) {
            box->installEventFilter(&recorder);
            box->installEventFilter(&filter);
            edits->watch(box);
        }
        area.show();
        area.activateWindow();
    }

    QMdiArea area;
    QWidget* window = nullptr;
    QScrollArea* scroll = nullptr;
    QMdiSubWindow* frame = nullptr;
    std::array<QLineEdit*, 2> boxes{};
    DigitsOnly filter{false};
    EditDiscipline* edits = nullptr;
    std::vector<QWidget*> left;
    LeaveRecorder recorder{edits, left};
};

struct PasteCase {
    const char* name;
    bool minus;        // the box's filter takes "-"
    const char* shown; // what the box showed, all selected
    const char* text;  // pasted
    const char* gives; // what typing the same characters gives
};

class PastedText : public ::testing::TestWithParam<PasteCase> {};

// How the text reaches the box.
enum class Route { PasteKey, BoxMenu, Drop };

// Puts text into the box by the route, as the user would.
void put_text(QLineEdit* box, const QString& text, Route route)
{
    switch (route) {
    case Route::PasteKey: {
        QGuiApplication::clipboard()->setText(text);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QCoreApplication::sendEvent(box, &paste);
        break;
    }
    case Route::BoxMenu: {
        // The box's own menu pops up; its "Paste" is chosen.
        QGuiApplication::clipboard()->setText(text);
        QTimer::singleShot(0, box, [box] {
            auto* menu = box->findChild<QMenu*>();
            ASSERT_NE(menu, nullptr);
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QLatin1String("&Paste")))
                    paste = action;
            EXPECT_NE(paste, nullptr);
            if (paste)
                paste->trigger();
            menu->close();
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(box, &menu);
        break;
    }
    case Route::Drop: {
        QMimeData mime;
        mime.setText(text);
        // A drag from another program comes over the box, then drops.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        break;
    }
    }
}

TEST_P(PastedText, GivesWhatTypingGivesAndArmsTheEdit)
{
    const PasteCase& c = GetParam();
    for (const Route route : {Route::PasteKey, Route::BoxMenu, Route::Drop}) {
        const bool drop = route == Route::Drop;
        SCOPED_TRACE(drop ? "dropped" : route == Route::BoxMenu ? "pasted from the box's menu" : "pasted by Ctrl+V");
        QWidget window;
        auto* box = new QLineEdit(QString::fromUtf8(c.shown), &window);
        DigitsOnly filter(c.minus);
        box->installEventFilter(&filter);
        EditDiscipline edits(&window, [](QWidget*) {});
        edits.watch(box);
        window.show();
        box->setFocus();
        box->selectAll();
        // Dropped, it goes into the box emptied before.
        if (drop)
            box->clear();
        put_text(box, QString::fromUtf8(c.text), route);
        const QString shown = QString::fromUtf8(c.shown);
        QString gives = QString::fromUtf8(c.gives);
        if (drop && gives == shown)
            gives.clear();
        EXPECT_EQ(box->text().toStdString(), gives.toStdString()) << c.text;
        EXPECT_EQ(edits.armed_for(box), gives != (drop ? QString() : shown)) << "the edit is armed as by typing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PastedText,
    ::testing::Values(PasteCase{"TrailingLetters", false, "45", "12ab", "12"},
                      PasteCase{"SignWhereNoneIsTaken", false, "45", "-5", "5"},
                      PasteCase{"SignWhereOneIsTaken", true, "45", "-5", "-5"},
                      PasteCase{"DecimalWhereNoneIsTaken", false, "45", "7.5", "75"},
                      PasteCase{"LineEndsAndTabs", false, "45", "3\t4\r\n", "34"},
                      PasteCase{"NothingTypable", false, "45", "abc", "45"}),
    [](const ::testing::TestParamInfo<PasteCase>& p) { return std::string(p.param.name); });

// Where the focus goes from an edited box, and whether the box was left.
struct FocusCase {
    const char* name;
    QWidget* (*target)(FramedWindow&);
};

class FocusFromBox : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusFromBox, InsideTheFrameIsALeave)
{
    const FocusCase& c = GetParam();
    FramedWindow w;
    ASSERT_TRUE(wait_until([&w] { return w.area.isActiveWindow(); }, 5000));
    QLineEdit* box = w.boxes[0];
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(box->hasFocus());
    type_text(box, QStringLiteral("7"));
    ASSERT_TRUE(w.edits->armed_for(box));
    QWidget* target = c.target(w);
    target->setFocusPolicy(Qt::StrongFocus);
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(target->hasFocus()) << c.name;
    EXPECT_EQ(w.left, std::vector<QWidget*>{box}) << "the value typed and Tabbed out of goes at once";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusFromBox,
    ::testing::Values(FocusCase{"ScrollArea", [](FramedWindow& w) -> QWidget* { return w.scroll; }},
                      FocusCase{"Viewport", [](FramedWindow& w) -> QWidget* { return w.scroll->viewport(); }},
                      FocusCase{"WindowItself", [](FramedWindow& w) { return w.window; }},
                      FocusCase{"OtherBox", [](FramedWindow& w) -> QWidget* { return w.boxes[1]; }}),
    [](const ::testing::TestParamInfo<FocusCase>& p) { return std::string(p.param.name); });

// What the frame does while a value is being typed, and whether the edit
// stays (written when the box is left) or goes with the window.
struct FrameCase {
    const char* name;
    void (*act)(QMdiSubWindow*);
    bool edit_stays;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class FrameActs : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameActs, KeepTheEditUnlessTheWindowGoes)
{
    const FrameCase& c = GetParam();
    FramedWindow w;
    ASSERT_TRUE(wait_until([&w] { return w.area.isActiveWindow(); }, 5000));
    QLineEdit* box = w.boxes[0];
    box->setFocus(Qt::MouseFocusReason);
    type_text(box, QStringLiteral("7"));
    ASSERT_TRUE(w.edits->armed_for(box));
    c.act(w.frame);
    process_pending_events();
    EXPECT_EQ(w.edits->armed_for(box), c.edit_stays);
    EXPECT_EQ(w.left, std::vector<QWidget*>{}) << "left without the user leaving it";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameActs,
    ::testing::Values(FrameCase{"Maximised", [](QMdiSubWindow* f) { f->showMaximized(); }, true},
                      FrameCase{"MaximisedAndRestored",
                                [](QMdiSubWindow* f) {
                                    f->showMaximized();
                                    process_pending_events();
                                    f->showNormal();
                                },
                                true},
                      FrameCase{"WindowMovedIntoAnotherHolder",
                                [](QMdiSubWindow* f) {
                                    auto* scroll = static_cast<QScrollArea*>(f->widget());
                                    QWidget* window = scroll->takeWidget();
                                    auto* other = new QScrollArea;
                                    f->setWidget(other);
                                    other->setWidget(window);
                                    other->show();
                                },
                                true},
                      FrameCase{"Minimised", [](QMdiSubWindow* f) { f->showMinimized(); }, false},
                      FrameCase{"Hidden", [](QMdiSubWindow* f) { f->hide(); }, false}),
    [](const ::testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

// What the window area or the window manager does to the keyboard while a
// value is being typed, the user doing nothing: the box is not left, and
// the value goes once, when the user's Tab leaves the box.
struct AreaCase {
    const char* name;
    void (*act)(FramedWindow&, QLineEdit* elsewhere);
};

void PrintTo(const AreaCase& c, std::ostream* out)
{
    *out << c.name;
}

class AreaMovesTheKeyboard : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaMovesTheKeyboard, LeavesNoBox)
{
    const AreaCase& c = GetParam();
    FramedWindow w;
    // Another window in the area, with a control that takes the keyboard.
    auto* other = new QWidget;
    auto* elsewhere = new QLineEdit(other);
    w.area.addSubWindow(other)->show();
    w.area.setActiveSubWindow(w.frame);
    ASSERT_TRUE(wait_until([&w] { return w.area.isActiveWindow(); }, 5000));
    QLineEdit* box = w.boxes[0];
    box->setFocus(Qt::MouseFocusReason);
    type_text(box, QStringLiteral("3"));
    ASSERT_TRUE(w.edits->armed_for(box));
    // The keys typed are over when the area acts.
    process_pending_events();
    c.act(w, elsewhere);
    process_pending_events();
    // The keyboard is given back where it was, as the main window does.
    w.area.setActiveSubWindow(w.frame);
    box->setFocus(Qt::OtherFocusReason);
    process_pending_events();
    EXPECT_EQ(w.left, std::vector<QWidget*>{}) << "left without the user leaving it";
    type_text(box, QStringLiteral("7"));
    EXPECT_EQ(box->text(), QStringLiteral("37"));
    press_key(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(w.left, std::vector<QWidget*>{box}) << "the value typed and Tabbed out of goes once";
}

INSTANTIATE_TEST_SUITE_P(
    Table, AreaMovesTheKeyboard,
    ::testing::Values(AreaCase{"ToAnotherWindow", [](FramedWindow&, QLineEdit* e) { e->setFocus(Qt::OtherFocusReason); }},
                      AreaCase{"ToAnotherWindowByItsActivation",
                               [](FramedWindow& w, QLineEdit* e) {
                                   w.area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(e->parentWidget()->parentWidget()));
                               }},
                      AreaCase{"WindowMovedIntoAnotherHolder",
                               [](FramedWindow& w, QLineEdit*) {
                                   QWidget* window = w.scroll->takeWidget();
                                   auto* holder = new QScrollArea;
                                   w.frame->setWidget(holder);
                                   holder->setWidget(window);
                                   holder->show();
                               }},
                      AreaCase{"WindowHiddenForAMoment",
                               [](FramedWindow& w, QLineEdit*) {
                                   w.window->hide();
                                   w.window->show();
                               }},
                      AreaCase{"MainWindowLostTheKeyboard",
                               [](FramedWindow& w, QLineEdit*) {
                                   QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                                   QApplication::sendEvent(w.boxes[0], &out);
                               }}),
    [](const ::testing::TestParamInfo<AreaCase>& p) { return std::string(p.param.name); });

} // namespace
