#include "datawindow/typedpaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The key a plain character is typed with.
int key_of(QChar c)
{
    return c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
}

// The box menu's "Paste": by its name where Qt gives one, else by the
// shortcut its text ends with (the text itself is translated).
QAction* paste_action(const QMenu* menu)
{
    const QString shortcut = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(shortcut))
            return action;
    return nullptr;
}

// The paste watcher of a box, if it has one.
TypedPaste* paste_of(const QLineEdit* box)
{
    for (QObject* child : box->children())
        if (auto* paste = dynamic_cast<TypedPaste*>(child))
            return paste;
    return nullptr;
}

// The child window's frame in the main window that holds the box, if any.
QMdiSubWindow* frame_of(const QWidget* box)
{
    for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(p))
            return frame;
    return nullptr;
}

// The box holds as many characters as it takes (a selection is typed over).
bool full(const QLineEdit* box)
{
    return box->text().size() - box->selectedText().size() >= box->maxLength();
}

} // namespace

TypedPaste::TypedPaste(QLineEdit* box) : QObject(box), box_(box)
{
    box_->installEventFilter(this);
}

void TypedPaste::set_accepts(QLineEdit* box, std::function<bool(QChar)> accepts)
{
    if (TypedPaste* paste = paste_of(box))
        paste->accepts_ = std::move(accepts);
}

void TypedPaste::set_dropped(QLineEdit* box, std::function<void()> dropped)
{
    if (TypedPaste* paste = paste_of(box))
        paste->dropped_ = std::move(dropped);
}

void TypedPaste::type_text(QLineEdit* box, const QString& text)
{
    const TypedPaste* paste = paste_of(box);
    const std::function<bool(QChar)> accepts = paste ? paste->accepts_ : nullptr;
    QPointer<QLineEdit> alive(box);
    for (const QChar c : text) {
        // Line ends, tabs and the like would move the focus or do nothing:
        // only what prints is typed, and of it only what the box takes.
        if (!c.isPrint() || c.isSurrogate() || (accepts && !accepts(c)))
            continue;
        if (full(box))
            return;
        QKeyEvent press(QEvent::KeyPress, key_of(c), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
        if (!alive)
            return;
        QKeyEvent release(QEvent::KeyRelease, key_of(c), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &release);
        if (!alive)
            return;
    }
}

bool TypedPaste::context_menu(const QPoint& global)
{
    QMenu* menu = box_->createStandardContextMenu();
    if (!menu)
        return false;
    if (QAction* paste = paste_action(menu)) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this,
                [this] { type_text(box_, QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    }
    QPointer<QMenu> guard(menu);
    menu->exec(global);
    delete guard.data();
    return true;
}

bool TypedPaste::take_box()
{
    // The box is in use now, as after a click into it, whichever window was
    // the active one: its window comes to the front and the box takes the
    // focus, so that leaving it judges what was put into it. Until the
    // window has the focus (a window manager may keep it elsewhere a while)
    // the box's edit discipline holds the box as the one the user is in.
    // The press that began a drag in another program gave that program the
    // keyboard, though this window may not have heard of it yet: the window
    // asks for the keyboard back in any case. In an active main window the
    // focus coming into a child window makes it the active child; an
    // inactive one is told which child and box to show when it comes back.
    QPointer<QLineEdit> alive(box_);
    if (QMdiSubWindow* frame = frame_of(box_); frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
        frame->mdiArea()->setActiveSubWindow(frame);
    box_->activateWindow();
    box_->setFocus(Qt::MouseFocusReason);
    if (alive && dropped_)
        dropped_();
    return !alive.isNull();
}

bool TypedPaste::drop(QDropEvent* drop)
{
    // Text moved inside the box was typed there already.
    if (drop->source() == box_ || !drop->mimeData()->hasText())
        return false;
    if (!take_box())
        return true;
    box_->deselect();
    box_->setCursorPosition(box_->cursorPositionAt(drop->position().toPoint()));
    type_text(box_, drop->mimeData()->text());
    drop->acceptProposedAction();
    return true;
}

bool TypedPaste::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_ || box_->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        type_text(box_, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        return true;
    case QEvent::ContextMenu:
        return context_menu(static_cast<QContextMenuEvent*>(event)->globalPos());
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() ||
            !box_->rect().contains(mouse->position().toPoint()))
            return false;
        if (!take_box())
            return true;
        box_->deselect();
        type_text(box_, QGuiApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }
    case QEvent::Drop:
        return drop(static_cast<QDropEvent*>(event));
    default:
        return false;
    }
}
