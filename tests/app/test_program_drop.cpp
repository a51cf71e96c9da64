// Text dragged from another program and dropped onto a box of a window that
// is not the active one, on a real X server: the drag source is a client of
// its own (tools/drag_source), the pointer is moved and its button pressed
// and released through XTEST, and the drop travels over XDND as any
// program's does. Left by Tab, the box writes what the drop gave it (the
// simulators' write logs) or says on status panel 8 why not, in every
// window of the main window's registry that takes a drop, whichever window
// was active: another child window of the program, or the other program.

#include "tests/editors/xvfb_sweep/sweepfixture.h"
#include "tests/support/ptypeer.h"
#include "tests/support/xserver.h"

#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "datawindow/writepath.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <iostream>

namespace {

constexpr std::uint32_t kKeyTab = 0xff09;
const QString kSourceTitle = QStringLiteral("drag_source");
const QString kDropped = QStringLiteral("7");
// The program's main window and, beside it, the other program's.
const QRect kMainWindow(0, 0, 1380, 1000);
const QPoint kSourceAt(1420, 40);

// The modules on the RS485 line: climate (Zenta M1) at 2, lambda (M3) at 3,
// input/output at 5, an environment sensor at 9.
const QByteArray kModules = "device 2 type=2 fw=1.0 rev=1.0 zenta\n"
                            "device 3 type=7 fw=1.0 rev=1.0 lambda\n"
                            "device 5 type=6 fw=1.2 rev=1.0 io\n"
                            "device 9 type=13 io\n"
                            "hr 9 0 64\n";
constexpr SweepFixture::Module kLine[] = {{2, 2}, {3, 7}, {5, 6}, {9, 13}};

// Which window is the active one when the text is dropped.
enum class Active { AnotherChildWindow, AnotherProgram };
struct DropCase {
    const char* name;
    Active active;
};
void PrintTo(const DropCase& c, std::ostream* out)
{
    *out << c.name;
}

// Sees what reaches one box of a drag and drop.
class DropWatch : public QObject {
public:
    explicit DropWatch(QWidget* box) : box_(box) { qApp->installEventFilter(this); }
    ~DropWatch() override { qApp->removeEventFilter(this); }
    bool over = false;
    bool dropped = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove))
            over = true;
        if (watched == box_ && event->type() == QEvent::Drop)
            dropped = true;
        return false;
    }

private:
    QWidget* box_;
};

class DropFromAnotherProgram : public SweepFixture, public ::testing::WithParamInterface<DropCase> {
protected:
    DropFromAnotherProgram()
        : SweepFixture(kModules, {std::begin(kLine), std::end(kLine)}, kMainWindow.size(), kMainWindow.topLeft())
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SweepFixture::SetUp());
        ASSERT_TRUE(x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) << "XTEST on the test's display";
        ASSERT_TRUE(source.start(QStringLiteral(DRAG_SOURCE),
                                 {QStringLiteral("--title"), kSourceTitle, QStringLiteral("--text"), kDropped,
                                  QStringLiteral("--at"),
                                  QStringLiteral("%1,%2").arg(kSourceAt.x()).arg(kSourceAt.y())}));
        source_window = x.wait_window(kSourceTitle, kWaitMs);
        ASSERT_NE(source_window, 0u) << "the other program's window";
        // Another child window of the program, with a box of its own.
        other_box = new QLineEdit;
        other_box->setObjectName(QStringLiteral("other_box"));
        other = main->mdi_area()->addSubWindow(other_box);
        other->setWindowTitle(QStringLiteral("other"));
        other->show();
    }
    void TearDown() override
    {
        source.stop();
        SweepFixture::TearDown();
    }

    // The first box of the window the user can type into that the pointer
    // reaches on screen (no other window over it), on the first page of the
    // window that has one, chosen by a click on its tab.
    static QLineEdit* box_on_a_page(QWidget* w, const QWidget* other_frame)
    {
        if (QLineEdit* box = box_in_sight(w, other_frame))
            return box;
        for (QTabBar* tabs : w->findChildren<QTabBar*>()) {
            if (!tabs->isVisibleTo(w))
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                process_pending_events();
                if (QLineEdit* box = box_in_sight(w, other_frame))
                    return box;
            }
        }
        return nullptr;
    }
    static QLineEdit* box_in_sight(QWidget* w, const QWidget* other_frame)
    {
        const QRect other_place(other_frame->mapToGlobal(QPoint(0, 0)), other_frame->size());
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            bool numbered = false;
            box->property("Tag").toString().toInt(&numbered);
            if (!numbered || !box->isVisibleTo(w) || !box->isEnabled() || box->isReadOnly())
                continue;
            const QPoint at = box->mapToGlobal(box->rect().center());
            if (QApplication::widgetAt(at) == box && !other_place.contains(at))
                return box;
        }
        return nullptr;
    }
    // The other child window, at the area's bottom right, becomes the active
    // one with the focus in its box.
    void activate_other_child()
    {
        const QSize area = main->mdi_area()->viewport()->size();
        other->setGeometry(area.width() - 260, area.height() - 120, 250, 110);
        main->mdi_area()->setActiveSubWindow(other);
        other_box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(wait_until([this] { return other_box->hasFocus(); }, kWaitMs));
    }
    // The other program's window takes the keyboard, as a click on it does
    // with a window manager: the program's main window is not active.
    void activate_other_program()
    {
        x.focus(source_window);
        ASSERT_TRUE(wait_until([] { return QApplication::activeWindow() == nullptr; }, kWaitMs))
            << "the program's window is still active";
    }
    // Presses the button on the other program's window, moves the pointer
    // onto the box and releases it there.
    void drag_onto(QLineEdit* box)
    {
        DropWatch watch(box);
        const QPoint from = x.geometry(source_window).center();
        const QPoint to = box->mapToGlobal(box->rect().center());
        x.point(from);
        x.press();
        // The drag starts in the other program; its pointer moves reach the
        // box through XDND: moved again until the box is told of the drag.
        const bool over = wait_until(
            [&, step = 0]() mutable {
                ++step;
                x.point(to + QPoint(step % 2, 0));
                return watch.over;
            },
            kWaitMs);
        x.release();
        ASSERT_TRUE(over) << "the drag never came over the box";
        ASSERT_TRUE(wait_until([&watch] { return watch.dropped; }, kWaitMs)) << "nothing dropped";
        source.skip_log();
    }

    XServer x;
    PtyPeer source;
    std::uint32_t source_window = 0;
    QPointer<QMdiSubWindow> other;
    QPointer<QLineEdit> other_box;
};

// Every window of the registry that takes a drop: the text "7" dragged from
// the other program onto its first box in sight while another window is the
// active one, then Tab. What the box shows then is written once to its
// register, or nothing is written and panel 8 says why, naming the register.
TEST_P(DropFromAnotherProgram, IsTypedIntoTheBoxAndJudgedWhenTheBoxIsLeft)
{
    log_in_seed(QStringLiteral("climate_valves.txt"));
    int swept = 0;
    int modules = 0;
    for (const QString& name : main->finestre().names()) {
        SCOPED_TRACE(name.toStdString());
        // Its frame at the area's top left.
        QPointer<QWidget> w = open_writing_window(name, QPoint(0, 0));
        if (!w)
            continue;
        QLineEdit* box = box_on_a_page(w, other);
        if (!box) {
            main->finestre().unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        SCOPED_TRACE(box->objectName().toStdString());
        ++swept;
        const bool module = dynamic_cast<DataWindow*>(w.data()) == nullptr;
        modules += module ? 1 : 0;
        // The window shows what its device holds before anything is dropped:
        // a module's first answer may still be on its way.
        two_ticks(w);
        if (module)
            wait_until([box] { return !box->text().isEmpty(); }, kWaitMs);
        const QString before = box->text();
        if (GetParam().active == Active::AnotherChildWindow)
            ASSERT_NO_FATAL_FAILURE(activate_other_child());
        else
            ASSERT_NO_FATAL_FAILURE(activate_other_program());
        main->set_pannello(kDropStatusPanel, QString());
        ASSERT_NO_FATAL_FAILURE(drag_onto(box));
        const QString dropped = box->text();
        // What typing "7" where it was dropped gives.
        EXPECT_EQ(QString(dropped).remove(kDropped.front()), QString(before).remove(kDropped.front()))
            << "dropped onto \"" << before.toStdString() << "\", the box shows \"" << dropped.toStdString()
            << "\"";
        // The box is the one the user is in: Tab leaves it (once its window
        // has the keyboard, when it takes it).
        wait_until([&] { return box->hasFocus() && x.focused() == main->winId(); }, kWaitMs);
        x.key(kKeyTab);
        const QString tag = box->property("Tag").toString();
        const QRegularExpression to_box(QStringLiteral(" addr=%1 ").arg(tag));
        QStringList written;
        QString word;
        // Left: a write of the box's register reaches its simulator, or a
        // word is said.
        wait_until(
            [&] {
                written += new_writes();
                word = main->pannello(kDropStatusPanel);
                return !word.isEmpty() || !written.isEmpty();
            },
            kWaitMs);
        if (dropped == before) {
            // The box takes no key: nothing was typed, nothing is written.
            EXPECT_EQ(written, QStringList{});
        } else if (written.isEmpty()) {
            EXPECT_TRUE(word.contains(tag))
                << "the box shows \"" << dropped.toStdString() << "\": nothing written and panel 8 says \""
                << word.toStdString() << "\"";
        } else {
            ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(to_box.match(written.front()).hasMatch()) << written.front().toStdString();
        }
        std::cout << name.toStdString() << " " << box->objectName().toStdString() << ": \""
                  << dropped.toStdString() << "\" "
                  << (written.isEmpty() ? word : written.front()).toStdString() << "\n";
        main->finestre().unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        EXPECT_EQ(new_writes(), QStringList{}) << "nothing written late";
    }
    EXPECT_GT(swept, 5) << "the registry's windows that take a drop";
    EXPECT_GT(modules, 0) << "a module window among them";
}

INSTANTIATE_TEST_SUITE_P(Active, DropFromAnotherProgram,
                         ::testing::Values(DropCase{"AnotherChildWindow", Active::AnotherChildWindow},
                                           DropCase{"AnotherProgram", Active::AnotherProgram}),
                         [](const ::testing::TestParamInfo<DropCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
