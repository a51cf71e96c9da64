#include "coreui/windowframe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window area with a window in a frame of its own, a larger one in a scroll
// area inside its frame, and a window holding a scroll area of its own.
struct Area {
    Area()
    {
        area.resize(400, 300);
        plain = new QWidget;
        plain->resize(100, 80);
        plain_frame = area.addSubWindow(plain);
        larger = new QWidget;
        larger->resize(900, 700);
        auto* scroll = new QScrollArea;
        scroll->setWidget(larger);
        larger_frame = area.addSubWindow(scroll);
        holder = new QWidget;
        auto* own_scroll = new QScrollArea(holder);
        inner = new QWidget;
        own_scroll->setWidget(inner);
        holder_frame = area.addSubWindow(holder);
        area.show();
        for (QMdiSubWindow* f : {plain_frame, larger_frame, holder_frame})
            f->show();
        larger_frame->setGeometry(10, 10, 300, 200);
    }
    QMdiArea area;
    QWidget* plain = nullptr;
    QMdiSubWindow* plain_frame = nullptr;
    QWidget* larger = nullptr;
    QMdiSubWindow* larger_frame = nullptr;
    QWidget* holder = nullptr;
    QWidget* inner = nullptr;
    QMdiSubWindow* holder_frame = nullptr;
};

// Each window finds its own frame, in a scroll area too, and never the frame
// of a window further out.
TEST(WindowFrame, AWindowFindsItsOwnFrameAndNoOther)
{
    Area a;
    QWidget own;
    const struct {
        const char* name;
        QWidget* window;
        QWidget* frame;
    } cases[] = {
        {"a window in its frame", a.plain, a.plain_frame},
        {"a window in a scroll area inside its frame", a.larger, a.larger_frame},
        {"a part in a scroll area of a window", a.inner, a.inner},
        {"a window of its own", &own, &own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window_frame(c.window), c.frame);
    }
}

// Sizing a window through its frame: the frame of a window in a scroll area
// stays inside the window area, and the window takes the whole size behind
// the scroll bars; a window in its frame sizes the frame.
TEST(WindowFrame, SizingThroughTheFrameKeepsTheTitleBarInTheArea)
{
    Area a;
    const QSize decoration = frame_decoration(a.larger);
    ASSERT_EQ(decoration, a.larger_frame->size() - a.larger_frame->widget()->size());
    resize_window_frame(a.larger, QSize(1000, 800));
    EXPECT_EQ(a.larger->size(), QSize(1000, 800) - decoration);
    const QRect room(QPoint(0, 0), a.area.viewport()->size());
    EXPECT_TRUE(room.contains(a.larger_frame->geometry()))
        << a.larger_frame->width() << "x" << a.larger_frame->height() << " in " << room.width() << "x"
        << room.height();

    resize_window_frame(a.plain, QSize(150, 120));
    EXPECT_EQ(a.plain_frame->size(), QSize(150, 120));
    EXPECT_EQ(frame_decoration(a.plain), a.plain_frame->size() - a.plain->size());
    EXPECT_EQ(frame_decoration(a.inner), QSize(0, 0));
}

// Where the keyboard goes in a window it comes back to: never onto a
// button, which Enter or Space would press.
TEST(WindowFrame, TheKeyboardComesBackOntoNoButton)
{
    const struct {
        const char* name;
        const char* was_on;   // the control the keyboard was on; empty: none of the window's
        const char* disabled; // controls that cannot take the keyboard
        const char* hidden;
        const char* goes_to; // empty: the window itself
    } cases[] = {
        {"a box stays", "second", "", "", "second"},
        {"from a button to the first box", "close", "", "", "first"},
        {"from a check box to the first box", "log", "", "", "first"},
        {"nowhere before: the first box", "", "", "", "first"},
        {"a disabled box is passed over", "close", "first", "", "second"},
        {"a hidden box is passed over", "close", "", "first", "second"},
        {"buttons alone: the window itself", "close", "first second", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<QWidget*> controls{new QPushButton(QStringLiteral("Close")),
                                 new QCheckBox(QStringLiteral("Log enable")), new QLineEdit, new QLineEdit};
        const QStringList names{QStringLiteral("close"), QStringLiteral("log"), QStringLiteral("first"),
                                QStringLiteral("second")};
        for (qsizetype i = 0; i < controls.size(); ++i) {
            controls[i]->setObjectName(names[i]);
            layout->addWidget(controls[i]);
        }
        window.show();
        for (const QString& name :
             QString::fromLatin1(c.disabled).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            controls[names.indexOf(name)]->setEnabled(false);
        for (const QString& name : QString::fromLatin1(c.hidden).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            controls[names.indexOf(name)]->hide();
        if (*c.was_on)
            controls[names.indexOf(QLatin1String(c.was_on))]->setFocus();
        EXPECT_EQ(content_focus(&window)->objectName().toStdString(), c.goes_to);
    }
}

} // namespace
