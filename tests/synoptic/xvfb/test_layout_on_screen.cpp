// The layout picture's elements as a user reaches them: the boiler window in a
// window area smaller than it, on a real X server, each element brought into
// sight with the window's scroll bars and pressed with a real click.

#include "tests/synoptic/layoutfixture.h"

#include "core/wait.h"
#include "coreui/windowframe.h"
#include "mainwin/windowregistry.h"
#include "tests/editors/xvfb_sim/titlebarclick.h"
#include "tests/support/xserver.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

namespace {

// A picture taller than the window was designed for.
constexpr int kPictureWidth = 700;
constexpr int kPictureHeight = 1100;

class LayoutOnScreen : public LayoutWindow {
protected:
    void SetUp() override
    {
        LayoutWindow::SetUp();
        ASSERT_TRUE(x.attach(QString::fromLocal8Bit(qgetenv("DISPLAY")))) << "XTEST on the test's display";
        area = std::make_unique<QMdiArea>();
        area->setGeometry(0, 0, 1000, 700);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        registry = std::make_unique<WindowRegistry>(area.get());
        registry->register_window(QStringLiteral("Boiler"), [this] {
            w = std::make_unique<Boiler>();
            return w.get();
        });
    }
    void TearDown() override
    {
        w.reset();
        registry.reset();
        area.reset();
        LayoutWindow::TearDown();
    }

    // The window opened in the area and its first tick with a link: the layout loads.
    void open_in_area()
    {
        ASSERT_NE(registry->show(QStringLiteral("Boiler")), nullptr);
        connect_boiler();
        w->Timer_boiler_Timer();
        process_pending_events();
    }

    // The part of the element the user sees: what every widget it stands in shows of it.
    static QRect in_sight(const QWidget* element)
    {
        QRect seen(element->mapToGlobal(QPoint(0, 0)), element->size());
        for (const QWidget* p = element->parentWidget(); p != nullptr; p = p->parentWidget())
            seen &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        return seen;
    }

    // One click of the user in the bar's track beside its slider: a page on
    // (forward) or back.
    void page(QScrollBar* bar, bool forward)
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        const QRect track = bar->style()->subControlRect(
            QStyle::CC_ScrollBar, &option, forward ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
        const int before = bar->value();
        x.click(bar->mapToGlobal(track.center()));
        wait_until([&] { return bar->value() != before; }, 5000);
    }

    // Scrolls with the window's scroll bars, as the user does, until the
    // whole element is in sight; false when the bars cannot bring it there.
    bool bring_into_sight(QWidget* element)
    {
        const auto whole = [&] { return in_sight(element).size() == element->size(); };
        auto* scroll = area->findChild<QScrollArea*>(QStringLiteral("Boiler_scroll"));
        for (int clicks = 0; clicks < 60 && !whole(); ++clicks) {
            if (scroll == nullptr)
                return false;
            const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
            const QRect at(element->mapToGlobal(QPoint(0, 0)), element->size());
            // Down or up first, then right or left.
            QScrollBar* bar = scroll->verticalScrollBar();
            bool forward = at.bottom() > view.bottom();
            if (at.top() >= view.top() && at.bottom() <= view.bottom()) {
                bar = scroll->horizontalScrollBar();
                forward = at.right() > view.right();
            }
            if (bar->isHidden() || bar->value() == (forward ? bar->maximum() : bar->minimum()))
                return false;
            page(bar, forward);
        }
        return whole();
    }

    // The user's click on a button of the window's title bar, and the frame's
    // state it brings.
    bool title_button(QStyle::SubControl button, bool maximised)
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(window_frame(w.get()));
        if (frame == nullptr)
            return false;
        x.click(frame->mapToGlobal(title_bar_button(frame, button)));
        return wait_until([&] { return frame->isMaximized() == maximised; }, 5000);
    }

    // The user's click in the middle of the element selects it.
    QStringList press(QWidget* element, const QString& what)
    {
        if (!bring_into_sight(element))
            return {what + QStringLiteral(": not in sight, the window's scroll bars do not reach it (%1 in sight)")
                               .arg(QStringLiteral("%1x%2").arg(in_sight(element).width()).arg(in_sight(element).height()))};
        x.click(in_sight(element).center());
        if (!wait_until([&] { return w->elemento_sel() == element; }, 5000))
            return {what + QStringLiteral(": a click in its middle does not press it")};
        return {};
    }

    QStringList maximised_in_area(const QSize& area_size);

    XServer x;
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<WindowRegistry> registry;
};

// A layout file with the picture of the test's size and the given element lines.
QStringList layout_lines(const QStringList& elements)
{
    return QStringList{QStringLiteral("[GLOBAL]"), QString(), QStringLiteral("[panel0]"),
                       QStringLiteral("picture=tall.png"), QString()} +
           elements;
}

TEST_F(LayoutOnScreen, ElementsAtTheBottomOfATallPictureArePressedByTheUser)
{
    write_picture(QStringLiteral("tall.png"), kPictureWidth, kPictureHeight);
    // Twips: the picture is 10500 wide and 16500 high.
    write_lines(own_file(), layout_lines({QStringLiteral("Label_pompa1=120;16150;975;255;&h0;&hFFFFFF;0;2;1"),
                                          QStringLiteral("Temp_H2O_OUT=9300;16100;1000;285;&h0;&hFFFFFF;1;1;1"),
                                          QStringLiteral("Label_user0=4000;15000;975;255;&h0;&hFFFFFF;1;0;1")}));
    open_in_area();
    ASSERT_EQ(w->panel_picture(0), QStringLiteral("tall.png"));
    ASSERT_EQ(panel()->size(), QSize(kPictureWidth, kPictureHeight));
    QStringList faults;
    faults << press(el("USR_Label_pompa1"), QStringLiteral("USR_Label_pompa1 at Top 16150"));
    faults << press(el("USR_Temp_H2O_OUT"), QStringLiteral("USR_Temp_H2O_OUT at Top 16100, Left 9300"));
    faults << press(el("Label_user"), QStringLiteral("Label_user(0) at Top 15000"));

    // An element the user types to the bottom in the property panel.
    key(panel(), Qt::Key_F9);
    faults << press(el("USR_Label_pompa2"), QStringLiteral("USR_Label_pompa2 at its designed place"));
    qobject_cast<QLineEdit*>(el("PR_top"))->setText(QStringLiteral("15900"));
    apply();
    key(panel(), Qt::Key_F10);
    ASSERT_EQ(element_props(el("USR_Label_pompa2")).top, 15900);
    faults << press(el("USR_Label_pompa2"), QStringLiteral("USR_Label_pompa2 typed to Top 15900"));
    EXPECT_EQ(faults, QStringList{}) << faults.join(QLatin1Char('\n')).toStdString();
}

// Maximised before the link brings the tall picture, and maximised once it is
// on show: either way the picture scrolls within the area, and restored the
// window is the normal one again. What goes wrong, one line each.
QStringList LayoutOnScreen::maximised_in_area(const QSize& area_size)
{
    write_picture(QStringLiteral("tall.png"), kPictureWidth, kPictureHeight);
    write_lines(own_file(), layout_lines({QStringLiteral("Label_pompa1=120;16150;975;255;&h0;&hFFFFFF;0;2;1"),
                                          QStringLiteral("Temp_H2O_OUT=9300;16100;1000;285;&h0;&hFFFFFF;1;1;1")}));
    area->resize(area_size);
    if (!wait_until([&] { return area->size() == area_size; }, 5000))
        return {QStringLiteral("the window area does not take its size")};
    registry->show(QStringLiteral("Boiler"));
    process_pending_events();
    if (!title_button(QStyle::SC_TitleBarMaxButton, true))
        return {QStringLiteral("the title bar's maximise button leaves the window as it was")};
    connect_boiler();
    w->Timer_boiler_Timer();
    process_pending_events();
    const auto press_bottom = [&](const QString& when) {
        return press(el("USR_Label_pompa1"), QStringLiteral("USR_Label_pompa1 at Top 16150, ") + when) +
               press(el("USR_Temp_H2O_OUT"), QStringLiteral("USR_Temp_H2O_OUT at Top 16100, Left 9300, ") + when);
    };
    // Restored, the window is the normal one: the next layout pass (the
    // picture selector's button runs one) finds nothing to change.
    const auto restore = [&](const QString& when) {
        if (!title_button(QStyle::SC_TitleBarNormalButton, false))
            return QStringList{QStringLiteral("the title bar's restore button leaves the window maximised, ") + when};
        const QSize restored = w->size();
        w->UpDown1_UpClick();
        process_pending_events();
        QStringList faults;
        if (w->size() != restored)
            faults << QStringLiteral("restored %1: the window is %2x%3, laid out again %4x%5")
                          .arg(when)
                          .arg(restored.width())
                          .arg(restored.height())
                          .arg(w->width())
                          .arg(w->height());
        return faults + press_bottom(QStringLiteral("restored ") + when);
    };
    QStringList faults = press_bottom(QStringLiteral("maximised before the link"));
    faults << restore(QStringLiteral("after the link"));
    if (!title_button(QStyle::SC_TitleBarMaxButton, true))
        return faults << QStringLiteral("the title bar's maximise button leaves the window as it was");
    faults << press_bottom(QStringLiteral("maximised with the picture on show"));
    faults << restore(QStringLiteral("a second time"));
    return faults;
}

// The window as designed opens whole in the area, which is wider than the
// window's normal width with the picture and shorter than the picture.
TEST_F(LayoutOnScreen, ATallPictureInAMaximisedWindowOpenedWhole)
{
    const QStringList faults = maximised_in_area({1300, 900});
    EXPECT_EQ(faults, QStringList{}) << faults.join(QLatin1Char('\n')).toStdString();
}

// The window as designed is taller than the area and opens in its scroll area.
TEST_F(LayoutOnScreen, ATallPictureInAMaximisedWindowOpenedScrolled)
{
    const QStringList faults = maximised_in_area({1000, 700});
    EXPECT_EQ(faults, QStringList{}) << faults.join(QLatin1Char('\n')).toStdString();
}

// A layout whose picture is not in the folder: the elements stand where the
// file places them, beyond the size of a panel without a picture, and the
// user scrolls to them and presses them as over a large picture.
TEST_F(LayoutOnScreen, ElementsOfALayoutWithoutItsPictureArePressedWhereTheFileSays)
{
    write_lines(own_file(), {QStringLiteral("[GLOBAL]"), QString(), QStringLiteral("[panel0]"),
                             QStringLiteral("picture=not_mounted.png"), QString(),
                             QStringLiteral("Temp_H2O_OUT=15000;1500;1100;285;&h0;&hFFFFFF;1;1;1"),
                             QStringLiteral("Label_user0=16500;11250;1500;240;&h0;&hFFFFFF;1;0;1")});
    const QByteArray before = read_bytes(own_file());
    open_in_area();
    QWidget* right = el("USR_Temp_H2O_OUT");
    QWidget* corner = el("Label_user", 0);
    // 15 twips to a pixel.
    EXPECT_EQ(right->geometry(), QRect(1000, 100, 73, 19));
    EXPECT_EQ(corner->geometry(), QRect(1100, 750, 100, 16));
    QStringList faults;
    faults << press(right, QStringLiteral("USR_Temp_H2O_OUT at Left 15000"));
    faults << press(corner, QStringLiteral("Label_user(0) at Left 16500, Top 11250"));
    EXPECT_EQ(faults, QStringList{}) << faults.join(QLatin1Char('\n')).toStdString();
    key(panel(), Qt::Key_F10);
    EXPECT_EQ(read_bytes(own_file()), before);
}

TEST_F(LayoutOnScreen, ElementsOfNoSizeOrBeyondThePictureAreBroughtInAndTold)
{
    write_picture(QStringLiteral("tall.png"), kPictureWidth, kPictureHeight);
    write_lines(own_file(), layout_lines({QStringLiteral("Temp_H2O_OUT=90;1140;0;285;&h0;&hFFFFFF;1;1;1"),
                                          QStringLiteral("Label_user3=20000;30000;975;255;&h0;&hFFFFFF;1;0;1")}));
    const QByteArray before = read_bytes(own_file());
    open_in_area();
    ASSERT_EQ(panel()->size(), QSize(kPictureWidth, kPictureHeight));
    QWidget* zero = el("USR_Temp_H2O_OUT");
    QWidget* beyond = el("Label_user", 3);
    EXPECT_EQ(notes.messages.size(), 1) << notes.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notes.messages.value(0).contains(QLatin1String("2 elementi"))) << notes.messages.value(0).toStdString();
    QStringList faults;
    for (QWidget* e : {zero, beyond}) {
        const ElementProps p = element_props(e);
        if (e->isHidden() || p.width < kSmallestElement || p.height < kSmallestElement || p.left < 0 || p.top < 0 ||
            p.left + p.width > kPictureWidth * 15 || p.top + p.height > kPictureHeight * 15)
            faults << QStringLiteral("%1: %2;%3;%4;%5 after the load")
                          .arg(e->objectName())
                          .arg(p.left)
                          .arg(p.top)
                          .arg(p.width)
                          .arg(p.height);
    }
    faults << press(zero, QStringLiteral("USR_Temp_H2O_OUT of no width"));
    faults << press(beyond, QStringLiteral("Label_user(3) beyond the picture"));
    EXPECT_EQ(faults, QStringList{}) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(read_bytes(own_file()), before) << "the load or a press changed the file";

    // The user's save writes the places the elements now have.
    key(panel(), Qt::Key_F10);
    const QByteArray saved = read_bytes(own_file());
    EXPECT_EQ(line_of(saved, QStringLiteral("Temp_H2O_OUT")), QStringLiteral("Temp_H2O_OUT=90;1140;120;285;&h0;&hFFFFFF;1;1;1"));
    const ElementProps b = element_props(beyond);
    EXPECT_EQ(line_of(saved, QStringLiteral("Label_user3")),
              QStringLiteral("Label_user3=%1;%2;975;255;&h0;&hFFFFFF;1;0;1").arg(b.left).arg(b.top));
    EXPECT_EQ(b.left + 975, kPictureWidth * 15);
    EXPECT_EQ(b.top + 255, kPictureHeight * 15);
}

} // namespace
