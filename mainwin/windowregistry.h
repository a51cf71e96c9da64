#pragma once
// The main window's registry of the program's other windows. Each window is
// registered once with the function that builds it; it is created when first
// shown, exists once, is brought to the front when shown again, and is
// unloaded (destroyed) on request. Child windows live in the MDI area, the
// others (charts, about, web site) stand outside the frame.

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

class WindowRegistry {
public:
    enum class Kind { Child, Outside };
    using Factory = std::function<QWidget*()>;

    explicit WindowRegistry(QMdiArea* area);

    void register_window(const QString& name, Factory factory, Kind kind = Kind::Child);
    bool is_registered(const QString& name) const { return entries_.contains(name); }
    // Every registered name, sorted.
    QStringList names() const;
    // Runs when the named window is unloaded, however it closes; the name
    // need not be registered yet.
    void on_unload(const QString& name, std::function<void()> action);
    // Runs when a close of the named child window (its close box, its frame's
    // menu, the keys) is refused, the window staying as it was: it says why.
    void on_close_refused(const QString& name, std::function<void()> action);

    // The window when it is loaded, else nullptr.
    QWidget* loaded(const QString& name) const;
    // Creates the window when needed, shows it and, unless told otherwise,
    // brings it to the front; nullptr for a name nobody registered.
    QWidget* show(const QString& name, bool to_front = true);
    // Creates the window when needed and shows it modal: returns once it is
    // closed, events running meanwhile. False for a name nobody registered.
    bool show_modal(const QString& name);
    // Creates the window when needed and shows it minimised.
    QWidget* minimise(const QString& name);
    // Closes the window when it is loaded; it is destroyed once events run.
    void unload(const QString& name);
    void unload_in_order(const QStringList& names);

    // Whether the widget is one of the registry's windows of their own (the
    // charts, the about window), loaded now.
    bool is_window_of_its_own(const QWidget* window) const;
    // The keyboard into the content of the child window in front, unless it
    // is there already (on no button): after the window that was in front
    // has closed or gone down to a bar. It goes there by itself once events
    // run; a caller that closed that window may ask for it at once.
    void focus_front_content(Qt::FocusReason reason = Qt::OtherFocusReason);

private:
    struct Entry {
        Factory factory;
        Kind kind = Kind::Child;
        QPointer<QWidget> window;
        QPointer<QMdiSubWindow> frame;
    };
    Entry* load(const QString& name);
    void came_to_front(QMdiSubWindow* frame);
    // The window brought to the front has the keyboard in its content: its
    // frame gives it back to the control it last had, which may be a button
    // that Space or Return would press (Close, Disconnect), or keeps it on
    // itself. A button the user is clicking keeps it.
    void keyboard_into_content(QMdiSubWindow* frame, const QWidget* clicked);
    // focus_front_content() once events run.
    void front_content_soon();

    // The area may go before the registry does (the calls queued here are
    // the registry's): it is asked only while it is there.
    QPointer<QMdiArea> area_;
    QHash<QString, Entry> entries_;
    QHash<QString, std::function<void()>> unload_actions_;
    QHash<QString, std::function<void()>> refused_actions_;
    // The child window last in front.
    QPointer<QMdiSubWindow> front_;
    // The control in a child window that last had the keyboard, as the user
    // moved it (not as a change of the area moved it).
    QPointer<QWidget> keyboard_;
    // The main window lost the keyboard (to the window manager resizing
    // it, to another program): the window in front and the keyboard then,
    // and whether the area changed since. When the keyboard comes back
    // after such a change, both are as they were.
    QPointer<QMdiSubWindow> front_when_away_;
    QPointer<QWidget> keyboard_when_away_;
    bool away_ = false;
    bool changed_while_away_ = false;
    bool coming_back_ = false;
    void main_window_activation(QEvent::Type type);
    void keyboard_moved(QWidget* now);
    // Receives the windows' signals for as long as the registry lives.
    QObject context_;
};
