/*
 * Lets a test watch and drive real windows through a raw xcb connection. start launches Xvfb and
 * passes its display number to attach; attach alone serves a display that already runs. One of
 * them must succeed before any call that talks to the server, since these use the connection and
 * root window stored there. Looking asks the server afresh each time, walking its window tree and
 * reading titles, geometry or pixels. Acting queues XTEST events, window requests or client
 * messages, which are sent before the public method returns.
 */
#include "tests/support/xserver.h"

#include "tests/support/helperprocess.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xproto.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <sys/uio.h>

namespace {

// The XTEST extension's FakeInput request, as the protocol lays it out.
struct FakeInputRequest {
    std::uint8_t major_opcode;
    std::uint8_t minor_opcode;
    std::uint16_t length;
    std::uint8_t type;
    std::uint8_t detail;
    std::uint8_t pad0[2];
    std::uint32_t time;
    xcb_window_t root;
    std::uint8_t pad1[8];
    std::int16_t root_x;
    std::int16_t root_y;
    std::uint8_t pad2[7];
    std::uint8_t deviceid;
};
// The struct is sent byte for byte, so padding added by the compiler would shift the fields the
// server reads.
static_assert(sizeof(FakeInputRequest) == 36);

// Not const, because xcb stores its own index for the extension in the second field.
xcb_extension_t xtest_extension = {"XTEST", 0};
constexpr std::uint8_t kFakeInput = 2;
constexpr std::uint8_t kKeyPress = 2;
constexpr std::uint8_t kKeyRelease = 3;
constexpr std::uint8_t kButtonPress = 4;
constexpr std::uint8_t kButtonRelease = 5;
constexpr std::uint8_t kMotion = 6;
constexpr std::uint32_t kAltL = 0xffe9;
constexpr std::uint32_t kControlL = 0xffe3;
const QString kWindowManager = QStringLiteral("openbox");
// How deep a window manager nests the windows it frames under the screen's.
constexpr int kFrameDepth = 3;

// Asks a helper to end first (so that it cleans up after itself), then ends
// its whole process group.
void end_asked_first(QProcess& helper)
{
    helper.terminate();
    helper.waitForFinished(kHelperReadyMs);
    end_helper(helper);
}

} // namespace

XServer::~XServer()
{
    // The window manager is a client of the server, so it ends while the server still runs. After
    // attach alone xvfb_ is null and the display is left as it was.
    if (window_manager_)
        end_asked_first(*window_manager_);
    if (c_)
        xcb_disconnect(c_);
    // Asked first, so that it removes its socket and lock file.
    if (xvfb_)
        end_asked_first(*xvfb_);
}

bool XServer::start(int width, int height)
{
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->setProgram(QStringLiteral("Xvfb"));
    // Xvfb writes the number of the free display it chose to descriptor 1, its standard output.
    // The screen depth of 24 is what grab relies on for its pixel layout.
    xvfb_->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(width).arg(height)});
    own_helper(*xvfb_);
    xvfb_->start();
    if (!xvfb_->waitForStarted(kHelperReadyMs))
        return false;
    const QDeadlineTimer ready(kHelperReadyMs);
    QByteArray number;
    // The number can arrive in pieces, so reading goes on to the line end: "99\n" becomes display
    // ":99". One deadline covers all the reads together.
    while (!number.contains('\n') && !ready.hasExpired() &&
           xvfb_->waitForReadyRead(static_cast<int>(ready.remainingTime())))
        number += xvfb_->readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty())
        return false;
    return attach(QStringLiteral(":") + QString::fromLatin1(number));
}

bool XServer::attach(const QString& display)
{
    display_ = display;
    // xcb_connect returns an object even when it fails, and that too must be disconnected, so it
    // is kept in c_ for the destructor.
    c_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c_))
        return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // Windows appearing under the root wake the waits.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    // Clicks and keys need XTEST, so a server without it counts as a failure. The data returned
    // belongs to xcb's cache and must not be freed.
    return xcb_get_extension_data(c_, &xtest_extension)->present;
}

bool XServer::window_manager_installed()
{
    return !QStandardPaths::findExecutable(kWindowManager).isEmpty();
}

bool XServer::start_window_manager(const QString& home)
{
    if (!window_manager_installed() || !QDir().mkpath(home))
        return false;
    window_manager_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // Whatever it keeps of its own stays in the test's folder.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    window_manager_->setProcessEnvironment(env);
    // Its error messages appear among the test's own, while its standard output is dropped.
    window_manager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window_manager_->setStandardOutputFile(QProcess::nullDevice());
    own_helper(*window_manager_);
    window_manager_->start(kWindowManager, {QStringLiteral("--sm-disable")});
    if (!window_manager_->waitForStarted(kHelperReadyMs))
        return false;
    const QDeadlineTimer ready(kHelperReadyMs);
    // A started process does not manage the screen yet; the property on the root shows when it
    // does. Setting that property raises no event under the mask chosen in attach, so the wait is
    // cut into steps of 50 ms.
    while (!window_manager_running()) {
        if (ready.hasExpired() || window_manager_->state() == QProcess::NotRunning)
            return false;
        wait_event(50);
    }
    return true;
}

bool XServer::window_manager_running()
{
    // A window manager names the window by which others know it runs.
    const std::uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // One window id is 4 bytes. A property that is absent still gets a reply, with length 0.
    const bool running = r && xcb_get_property_value_length(r) == 4;
    std::free(r);
    return running;
}

std::uint32_t XServer::atom(const char* name)
{
    // The 0 asks the server to create the atom if nobody has used the name yet, so a result of 0
    // means that the request itself failed.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const std::uint32_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

QString XServer::title(std::uint32_t window)
{
    const std::uint32_t utf8 = atom("UTF8_STRING");
    // The newer UTF-8 name is preferred, and the older WM_NAME is used when that is missing or
    // empty. The 1024 counts units of 4 bytes, so at most 4096 bytes of a title are read.
    for (const std::uint32_t property : {atom("_NET_WM_NAME"), std::uint32_t{XCB_ATOM_WM_NAME}}) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (!r)
            continue;
        const int length = xcb_get_property_value_length(r);
        const auto* value = static_cast<const char*>(xcb_get_property_value(r));
        // The type stored with the property decides the decoding, since WM_NAME may hold UTF-8 as
        // well.
        const QString text = r->type == utf8 ? QString::fromUtf8(value, length) : QString::fromLatin1(value, length);
        std::free(r);
        if (length > 0)
            return text;
    }
    return {};
}

std::vector<std::uint32_t> XServer::find(const QString& wanted)
{
    // Take what has come in, so that a wait after this blocks only for new events.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
        std::free(e);
    std::vector<std::uint32_t> found;
    find_under(root_, wanted, 0, found);
    return found;
}

// Searches depth first; the root's children are depth 0, so with kFrameDepth 3 the depths 0, 1 and
// 2 are looked at. A window that matches is not searched further, so a child carrying the same
// title is not counted twice.
void XServer::find_under(std::uint32_t parent, const QString& wanted, int depth,
                         std::vector<std::uint32_t>& found)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
        // A window can vanish between the tree query and this one, which leaves no reply. Skipping
        // the children of an unmapped window loses nothing, as they cannot be viewable either.
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable)
            continue;
        if (title(children[i]) == wanted)
            found.push_back(children[i]);
        else if (depth + 1 < kFrameDepth)
            // A window manager's frame holds the window it frames.
            find_under(children[i], wanted, depth + 1, found);
    }
    std::free(tree);
}

std::uint32_t XServer::window(const QString& title)
{
    // The server lists children from the bottom of the stack to the top, so among top-level
    // windows with the same title the lowest one is returned.
    const std::vector<std::uint32_t> found = find(title);
    return found.empty() ? 0 : found.front();
}

int XServer::windows(const QString& title)
{
    return static_cast<int>(find(title).size());
}

void XServer::wait_event(int timeout_ms)
{
    // Only waits until the socket is readable; the event itself stays unread until a later xcb
    // call takes it.
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    ::poll(&fd, 1, timeout_ms);
}

bool XServer::wait_for(const std::function<bool()>& done, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    // The condition is tested before the deadline, so it is tried once even with a timeout of 0
    // and once more after the last wait.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        wait_event(50);
    }
    return true;
}

std::uint32_t XServer::wait_window(const QString& title, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        if (const std::uint32_t w = window(title))
            return w;
        if (deadline.hasExpired())
            return 0;
        // Until the server tells of a window mapped, changed or gone.
        wait_event(static_cast<int>(deadline.remainingTime()));
    }
}

QRect XServer::geometry(std::uint32_t window)
{
    // The geometry reply gives a position relative to the parent, which may be a frame, so only
    // its size is used. The window's origin is translated to the root instead: at (4, 24) inside a
    // borderless frame at (100, 50) it gives (104, 74). If either reply is missing, the result is
    // a null rectangle.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    QRect r;
    if (g && t)
        r = QRect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return r;
}

std::uint32_t XServer::frame(std::uint32_t window)
{
    std::uint32_t w = window;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        // When the query fails, for example because the window has gone, the root stands in as
        // parent so that the loop ends with the last window reached.
        const std::uint32_t parent = tree ? tree->parent : root_;
        std::free(tree);
        if (parent == root_ || parent == XCB_WINDOW_NONE)
            return w;
        w = parent;
    }
}

QRect XServer::work_area()
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QRect area;
    // Four 32-bit values, x, y, width and height, make 16 bytes. The property holds such a group
    // for each desktop, and only the first is requested.
    if (r && xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        area = QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                     static_cast<int>(v[3]));
    }
    std::free(r);
    return area.isEmpty() ? geometry(root_) : area;
}

QImage XServer::grab(const QRect& on_screen)
{
    // The server refuses a rectangle that reaches beyond the screen, and the caller then gets a
    // null image.
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(on_screen.x()),
                      static_cast<std::int16_t>(on_screen.y()), static_cast<std::uint16_t>(on_screen.width()),
                      static_cast<std::uint16_t>(on_screen.height()), ~0u),
        nullptr);
    if (!r)
        return {};
    // Depth 24 at 32 bits a pixel, rows without padding.
    const QImage image(xcb_get_image_data(r), on_screen.width(), on_screen.height(), on_screen.width() * 4,
                       QImage::Format_RGB32);
    // The first image only borrows the reply's memory, so the pixels must be copied before the
    // reply is freed.
    QImage copy = image.copy();
    std::free(r);
    return copy;
}

// Only queues the event, so the caller must flush. The time left at 0 means without delay, and xcb
// itself fills in the opcodes and the length.
void XServer::fake(std::uint8_t type, std::uint8_t detail, QPoint at)
{
    FakeInputRequest request{};
    request.type = type;
    request.detail = detail;
    request.root = root_;
    request.root_x = static_cast<std::int16_t>(at.x());
    request.root_y = static_cast<std::int16_t>(at.y());
    const xcb_protocol_request_t protocol = {1, &xtest_extension, kFakeInput, 1};
    // xcb_send_request may use the two entries before the pointer it is given, so the request
    // starts at index 2 and the first two are left free for it. The protocol's count of 1 means
    // that only parts[2] is sent.
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(c_, 0, parts + 2, &protocol);
}

void XServer::click(QPoint on_screen)
{
    // The pointer must arrive first, because a button event acts where the pointer is. Detail 0
    // makes the position absolute, and button 1 is the left one.
    fake(kMotion, 0, on_screen);
    fake(kButtonPress, 1);
    fake(kButtonRelease, 1);
    xcb_flush(c_);
}

void XServer::point(QPoint on_screen)
{
    fake(kMotion, 0, on_screen);
    xcb_flush(c_);
}

void XServer::press()
{
    fake(kButtonPress, 1);
    xcb_flush(c_);
}

void XServer::release()
{
    fake(kButtonRelease, 1);
    xcb_flush(c_);
}

bool XServer::pointer_free()
{
    // There is no request that asks who holds the pointer, so this tries to grab it: success means
    // that no other client had it. The grab is given back and flushed at once, or the program
    // under test would get no more pointer events.
    xcb_grab_pointer_reply_t* r =
        xcb_grab_pointer_reply(c_,
                               xcb_grab_pointer(c_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    const bool free = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    if (free) {
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    return free;
}

void XServer::move(std::uint32_t window, QPoint on_screen)
{
    // The values must follow the order of the mask bits, x before y. A negative position keeps its
    // bit pattern through the cast, and the server reads it as signed.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(on_screen.x()),
                                    static_cast<std::uint32_t>(on_screen.y())};
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c_);
}

void XServer::request_close(std::uint32_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip: the server has taken the request when this returns.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XServer::request_resize(std::uint32_t window, QSize size)
{
    // Width comes before height, again in the order of the mask bits.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(size.width()),
                                    static_cast<std::uint32_t>(size.height())};
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c_);
}

void XServer::maximise(std::uint32_t window, bool on)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_WM_STATE");
    event.data.data32[0] = on ? 1 : 0; // add, remove
    event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    // Both directions go in one message, so the window changes once and not in two steps.
    event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 1; // from an application
    // Sent to the root, where the window manager listens with these masks; without a window
    // manager nothing acts on it.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // This confirms that the server has the message, not that the window manager has acted; the
    // window's size may change later.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XServer::focus(std::uint32_t window)
{
    // The server rejects a window that is not viewable. If the focused window later goes away, the
    // focus falls back to whatever is under the pointer.
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c_);
}

std::uint32_t XServer::focused()
{
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    // Not always a window id: 0 stands for no focus and 1 for focus following the pointer.
    const std::uint32_t w = r ? r->focus : 0;
    std::free(r);
    return w;
}

std::uint8_t XServer::keycode(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const std::uint8_t first = setup->min_keycode;
    // Keycodes lie between 8 and 255, so the count is at most 248 and fits in a byte.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr);
    if (!r)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    std::uint8_t code = 0;
    for (int k = 0; k < count && !code; ++k) {
        for (int s = 0; s < r->keysyms_per_keycode && !code; ++s) {
            // The table is flat, with one row per keycode. With first 8 and 7 symbols a row, entry
            // 213 is row 30, column 3, so the code is 38. Shifted columns match too, but key does
            // not press Shift for them.
            if (syms[k * r->keysyms_per_keycode + s] == keysym)
                code = static_cast<std::uint8_t>(first + k);
        }
    }
    std::free(r);
    return code;
}

void XServer::key(std::uint32_t keysym, bool alt, bool control)
{
    // All codes are looked up before the first press, so that no round trip to the server falls
    // between presses and releases.
    std::vector<std::uint8_t> held;
    if (alt)
        held.push_back(keycode(kAltL));
    if (control)
        held.push_back(keycode(kControlL));
    const std::uint8_t code = keycode(keysym);
    for (const std::uint8_t h : held)
        fake(kKeyPress, h);
    fake(kKeyPress, code);
    fake(kKeyRelease, code);
    // Released in reverse, as fingers do: with both held, Alt and Ctrl go down, the key is struck,
    // then Ctrl and Alt come up. A modifier left down would affect all later input.
    for (auto h = held.rbegin(); h != held.rend(); ++h)
        fake(kKeyRelease, *h);
    xcb_flush(c_);
}
