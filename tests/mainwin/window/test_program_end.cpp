// The end of the program while something waits: SIGTERM arrives while a box,
// a dialog or a wait is open under a window's code. Whatever waits ends as
// Cancel (or its only button), the code under it resumes on windows that are
// all still there, and the shut-down runs once, after it, from the main loop;
// the main loop returns 0.

#include "core/services.h"
#include "core/wait.h"
#include "mainwin/messageboxnotifier.h"
#include "mainwin/programend.h"

#include "tests/mainwin/window/startedmainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

void sigterm_when_it_waits()
{
    // Posted before the wait starts, so it comes from within the wait's loop.
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
}

struct WaitCase {
    const char* name;
    std::function<QString()> wait; // what the window's code gets back
    QString dismissed;
};

class ProgramEnd : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        set_notifier(&boxes);
    }
    void TearDown() override
    {
        for (const int s : {SIGTERM, SIGINT, SIGHUP})
            std::signal(s, SIG_DFL);
        set_notifier(&notes);
        StartedMainWindow::TearDown();
    }
    int count(const QString& line) const { return static_cast<int>(log_texts().count(line)); }
    MessageBoxNotifier boxes;
};

TEST_F(ProgramEnd, SigtermWhileAnythingWaitsEndsItThenShutsDownOnce)
{
    const WaitCase cases[] = {
        {"message box", [] { notifier().message("Salvataggio in corso"); return QString("back"); }, "back"},
        {"error box", [] { notifier().error_message("No space left on device"); return QString("back"); }, "back"},
        {"question", [] { return QString(notifier().ask_yes_no("Delete user ?") ? "yes" : "no"); }, "no"},
        {"input box",
         [] {
             bool ok = true;
             const QString text = QInputDialog::getText(nullptr, QString(), "Password", QLineEdit::Password,
                                                        QString(), &ok);
             return QString(ok ? "typed " + text : "cancel");
         },
         "cancel"},
        {"file dialog", [] { return QFileDialog::getOpenFileName(nullptr, QString(), QDir::tempPath()); }, ""},
        {"dialog", [] { QDialog d; return QString::number(d.exec()); }, QString::number(QDialog::Rejected)},
        {"modal window",
         [this] {
             window->finestre().register_window("Finestra_modale", [] { return new QWidget; },
                                                WindowRegistry::Kind::Outside);
             window->finestre().show_modal("Finestra_modale");
             return QString("back");
         },
         "back"},
        {"wait", [] { return QString(wait_until([] { return false; }, 60000) ? "met" : "ended"); }, "ended"},
        {"box within a wait",
         [] {
             QTimer::singleShot(0, [] { notifier().message("Connessione aperta"); });
             return QString(wait_until([] { return false; }, 60000) ? "met" : "ended");
         },
         "ended"},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run each time.
        window = std::make_unique<Quarvel_mdi>();
        QDir(program_settings.app_path + "Log_program").removeRecursively();
        QFile::remove(ini_path());
        start();
        close_on_signals(*window);
        QString got = "never resumed";
        bool window_there = false;
        int shut_downs_before = -1;
        QTimer::singleShot(0, window.get(), [&] {
            QPointer<Quarvel_mdi> alive(window.get());
            sigterm_when_it_waits();
            got = c.wait();
            window_there = alive && window->isVisible();
            shut_downs_before = count("chiusura() Program ending....");
        });
        EXPECT_EQ(run_main_loop(*window), 0);
        EXPECT_EQ(got, c.dismissed);
        EXPECT_TRUE(window_there) << "the code resumed after the main window had gone";
        EXPECT_EQ(shut_downs_before, 0) << "the shut-down ran under the waiting code";
        EXPECT_EQ(count("chiusura() Program ending...."), 1);
        EXPECT_EQ(count("Program terminated correct"), 1);
        EXPECT_TRUE(QFile::exists(ini_path())) << "the settings were written";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a box left on screen";
    }
}

TEST_F(ProgramEnd, CloseWithNothingOpenShutsDownFromTheMainLoop)
{
    start();
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(run_main_loop(*window), 0);
    EXPECT_EQ(count("chiusura() Program ending...."), 1);
    EXPECT_EQ(count("Program terminated correct"), 1);
    // A new main window is a new run: its boxes show again.
    window = std::make_unique<Quarvel_mdi>();
    EXPECT_FALSE(program_ending());
}

// A shut-down asked by a signal (a system shutting down, the terminal or
// session that started the program gone) holds on no box: a settings file
// that cannot be written is logged, not shown.
TEST_F(ProgramEnd, SignalShowsNoBoxForASettingsFileThatCannotBeWritten)
{
    set_notifier(&notes);
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<Quarvel_mdi>();
        QDir(program_settings.app_path + "Log_program").removeRecursively();
        notes.messages.clear();
        start();
        close_on_signals(*window);
        // A folder in the file's place: the new file cannot go there.
        QFile::remove(ini_path());
        ASSERT_TRUE(QDir().mkdir(ini_path()));
        QTimer::singleShot(0, window.get(), [&c] { ::kill(::getpid(), c.signal); });
        EXPECT_EQ(run_main_loop(*window), 0);
        const QString text = ini_path() + ": " + QString::fromLocal8Bit(std::strerror(EISDIR));
        EXPECT_EQ(count("salva_dati_programma() ERROR: " + text), 1) << log_texts().join('\n').toStdString();
        EXPECT_EQ(count("Program terminated correct"), 1);
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
        QDir(ini_path()).removeRecursively();
    }
}

} // namespace
