#pragma once
// An X server of the test's own for a program the test starts: an Xvfb on
// the display number it picks itself (-displayfd), and a client connection
// through which the test sees the program's windows as a user sees them
// (which are on screen, where, what they show) and clicks and types into
// them through the XTEST extension, as the pointer and the keyboard do.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <cstdint>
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

    // Waits until a top-level window with exactly that title is on screen;
    // its id, or 0 after the deadline.
    std::uint32_t wait_window(const QString& title, int timeout_ms);
    // The window with that title on screen now, or 0.
    std::uint32_t window(const QString& title);
    // How many windows with that title are on screen.
    int windows(const QString& title);
    // Returns at the server's next event, or after the time given.
    void wait_event(int timeout_ms);
    // Where a window stands on the screen.
    QRect geometry(std::uint32_t window);
    // What the screen shows in that rectangle.
    QImage grab(const QRect& on_screen);

    // Moves the pointer there and clicks the left button.
    void click(QPoint on_screen);
    // Moves the pointer there.
    void point(QPoint on_screen);
    // Presses or releases the left button where the pointer is.
    void press();
    void release();
    // Moves a top-level window there, as a user dragging it by its title does.
    void move(std::uint32_t window, QPoint on_screen);
    // Gives a window the keyboard focus, as a window manager would.
    void focus(std::uint32_t window);
    // The window that has the keyboard focus now.
    std::uint32_t focused();
    // Presses the key of that key symbol, with Alt held when asked.
    void key(std::uint32_t keysym, bool alt = false);

private:
    void fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});
    std::uint8_t keycode(std::uint32_t keysym);
    QString title(std::uint32_t window);
    std::vector<std::uint32_t> find(const QString& title);
    std::uint32_t atom(const char* name);

    std::unique_ptr<QProcess> xvfb_;
    QString display_;
    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
};
