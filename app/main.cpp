#include "core/services.h"
#include "coreui/textstart.h"
#include "coreui/windowfonts.h"
#include "mainwin/deferredicons.h"
#include "mainwin/commandline.h"
#include "mainwin/messageboxnotifier.h"
#include "mainwin/programend.h"
#include "mainwin/programstate.h"
#include "mainwin/quarvel_mdi.h"

#include <QApplication>
#include <QDir>

namespace {

// The program runs on Qt's own event dispatcher rather than GLib's: nothing
// here needs GLib's main context, and its loop costs several microseconds per
// turn, which a link waiting for each reply pays on every request. A user who
// sets QT_NO_GLIB (empty included) keeps the choice. Native file dialogs can
// need GLib's loop, so Qt's own dialogs are used with it. The setting is taken
// out of the environment again once the application exists, so programs
// started from here do not inherit it.
bool use_qt_event_dispatcher()
{
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        return false;
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line as given, before Qt takes its own options out of it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    const bool dispatcher_chosen = use_qt_event_dispatcher();
    QApplication app(argc, argv);
    if (dispatcher_chosen)
        qunsetenv("QT_NO_GLIB");
    QApplication::setApplicationName(kAppTitle);
    use_deferred_icons();
    use_window_fonts();
    show_start_of_filled_texts();

    MessageBoxNotifier message_boxes;
    set_notifier(&message_boxes);

    StartupEnvironment env;
    env.program_folder = QCoreApplication::applicationDirPath();
    env.current_folder = QDir::currentPath();
    env.command_line = command_line_text(arguments);
    const QString platform = QGuiApplication::platformName();
    env.unattended = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
                     qEnvironmentVariableIsSet("QUARVEL_UNATTENDED");

    Quarvel_mdi window;
    close_on_signals(window);
    if (!window.MDIForm_Load(env)) {
        // Closed during the start-up, which has shut down: the window never shows.
        set_notifier(nullptr);
        return 0;
    }
    window.show();
    const int rc = run_main_loop(window);
    set_notifier(nullptr);
    return rc;
}
