#pragma once
// An X server of the test's own for a program the test starts: an Xvfb on
// the display number it picks itself (-displayfd), and a client connection
// through which the test sees the program's windows as a user sees them
// (which are on screen, where, what they show) and clicks and types into
// them through the XTEST extension, as the pointer and the keyboard do.
// A simple window manager (openbox) can run on it, as on a user's desktop.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct xcb_connection_t;

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb with one screen of that size and connects to it.
    bool start(int width, int height);
    // Connects to a display already running (the test program's own), which
    // it leaves running.
    bool attach(const QString& display);
    // ":n", for the DISPLAY of the program.
    QString display() const { return display_; }

    // Whether the window manager is installed on this machine.
    static bool window_manager_installed();
    // Starts the window manager on the display, its own files kept in the
    // folder given, and waits until it has taken the screen over.
    bool start_window_manager(const QString& home);

    // Waits until a top-level window with exactly that title is on screen;
    // its id, or 0 after the deadline.
    std::uint32_t wait_window(const QString& title, int timeout_ms);
    // The window with that title on screen now, or 0.
    std::uint32_t window(const QString& title);
    // How many windows with that title are on screen.
    int windows(const QString& title);
    // Returns at the server's next event, or after the time given.
    void wait_event(int timeout_ms);
    // Looks again at each event of the server, at least every 50 ms, until
    // the condition holds (true) or the time given has passed (false).
    bool wait_for(const std::function<bool()>& done, int timeout_ms);
    // Where a window stands on the screen.
    QRect geometry(std::uint32_t window);
    // The frame a window manager has put round the window (its title bar and
    // borders): the top-level window that holds it; the window itself where
    // no window manager runs.
    std::uint32_t frame(std::uint32_t window);
    // The part of the screen the window manager leaves to windows; the whole
    // screen without one.
    QRect work_area();
    // What the screen shows in that rectangle.
    QImage grab(const QRect& on_screen);

    // Moves the pointer there and clicks the left button.
    void click(QPoint on_screen);
    // Moves the pointer there.
    void point(QPoint on_screen);
    // Presses or releases the left button where the pointer is.
    void press();
    void release();
    // Whether no client holds the pointer: a window manager has ended a
    // move or resize it was making with it, and told the window of it.
    bool pointer_free();
    // Moves a top-level window there, as a user dragging it by its title does.
    void move(std::uint32_t window, QPoint on_screen);
    // The close request a window manager sends for a click on the close box.
    void request_close(std::uint32_t window);
    // Asks for a top-level window's client area of that size, as a window
    // manager's resize by the frame's corner gives it.
    void request_resize(std::uint32_t window, QSize size);
    // Asks the window manager to maximise the window or to restore it, as
    // its title bar's maximise button does.
    void maximise(std::uint32_t window, bool on);
    // Gives a window the keyboard focus, as a window manager would.
    void focus(std::uint32_t window);
    // The window that has the keyboard focus now.
    std::uint32_t focused();
    // Presses the key of that key symbol, with Alt or Ctrl held when asked.
    void key(std::uint32_t keysym, bool alt = false, bool control = false);

private:
    void fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});
    std::uint8_t keycode(std::uint32_t keysym);
    QString title(std::uint32_t window);
    std::vector<std::uint32_t> find(const QString& title);
    void find_under(std::uint32_t parent, const QString& title, int depth, std::vector<std::uint32_t>& found);
    std::uint32_t atom(const char* name);
    bool window_manager_running();

    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> window_manager_;
    QString display_;
    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
};
