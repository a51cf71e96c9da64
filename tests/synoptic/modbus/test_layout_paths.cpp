// Every way the layout of the boiler window leaves the screen, with an edit
// applied and not yet saved with F10: the link drops, File > Exit, SIGTERM,
// the window's own close, the setup export's "Crea file export dati", and a
// reconnect to another controller within one tick. Two controller simulators
// with different serials: the move reaches the file of the controller it was
// made on, and no other file of the schematic folder changes.

#include "coreui/windowframe.h"
#include "mainwin/programend.h"
#include "mainwin/quarvel_mdi.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/boilerlayout.h"
#include "link/connection.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "linkui/connectwindow.h"
#include "setupfile/printerdialog.h"
#include "synoptic/boilerwindow.h"
#include "synoptic/layoutfile.h"
#include "tests/mainwin/mainwinfixture.h"
#include "tests/support/controllersim.h"
#include "tests/synoptic/layoutfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringEncoder>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

QString seed(const char* serial)
{
    return QStringLiteral("login firmware=2.74 protocol=1.5.3 type=15 serial=%1 maker=1 model=1\n"
                          "login recipes=5 rtc=31 events=0 datalog=0 ain=12 aout=2 features=0x03\n"
                          "hr 0 = 6 140 620 72 60 0 8 21 35 0 25 50 100 850 -20 120 7 75 15 0 0\n"
                          "hr 50 = 1 80 62 55\n"
                          "hr 100 * 35 = 0\n"
                          "hr 150 * 9 = 0\n"
                          "hr 200 * 162 = 0\n"
                          "hr 600 * 427 = 0\n"
                          "hr 20000 * 405 = 0\n"
                          "coil 0 * 32 = 0\n"
                          "di 0 * 32 = 0\n"
                          "flag 0 * 32 = 0\n")
        .arg(QLatin1String(serial));
}

// Each controller's own layout: Temp_Fumi at a place of its own.
QByteArray layout(int fumi_left)
{
    return QStringLiteral("[GLOBAL]\r\n\r\n[panel0]\r\npicture=\r\n\r\n"
                          "Temp_Fumi=%1;2430;1100;285;&h80000008;&h80000005;1;2;1\r\n"
                          "TIntern=1995;1200;1100;285;&h80000008;&h80000005;1;2;1\r\n\r\n")
        .arg(fumi_left)
        .toLatin1();
}

using Files = QMap<QString, QByteArray>;

Files schematic_files()
{
    Files out;
    const QDir d(schematic_path());
    for (const QString& n : d.entryList(QDir::Files))
        out.insert(n, read_file(d.filePath(n)));
    return out;
}

enum class Path { LinkDrop, Exit, Sigterm, WindowClose, ExportUnload, PrintUnload, Reconnect };

// The user cancels the printer dialog.
class CancelledPrinterDialog final : public PrinterDialogService {
public:
    DocumentoStampa apri_documento(QWidget*) override
    {
        DocumentoStampa d;
        d.annullato = true;
        return d;
    }
};

struct PathCase {
    const char* name;
    Path path;
};

// Every path by which the layout leaves the screen.
const PathCase kEveryPath[] = {
    {"link drop", Path::LinkDrop},           {"File > Exit", Path::Exit},
    {"SIGTERM", Path::Sigterm},              {"window closed from its title bar", Path::WindowClose},
    {"setup export", Path::ExportUnload},    {"setup printout", Path::PrintUnload},
    {"reconnect to another controller within a tick", Path::Reconnect},
};

class LayoutPaths : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        saved_tables_ = {STR_2_stato, STR_modo_BIOMASSA};
        STR_2_stato = builtin_rows(QStringLiteral("STR_2_stato"));
        STR_modo_BIOMASSA = builtin_rows(QStringLiteral("STR_modo_BIOMASSA"));
        richieste_query = {};
        reset_runtime_data();
        reset_identity_state();
        reset_schema_caldaia();
        ASSERT_TRUE(QDir().mkpath(schematic_path()));
    }
    void TearDown() override
    {
        end_run();
        std::signal(SIGTERM, SIG_DFL);
        richieste_query = {};
        reset_runtime_data();
        reset_identity_state();
        STR_2_stato = saved_tables_[0];
        STR_modo_BIOMASSA = saved_tables_[1];
        MainwinFixture::TearDown();
    }
    void end_run()
    {
        if (connesso_TCP)
            closed_connection();
        mdi.reset();
        sim_a.stop();
        sim_b.stop();
    }

    QString file_a() const { return schematic_path() + own_layout_name(1, 1, QStringLiteral("#0011223344AA")); }
    QString file_b() const { return schematic_path() + own_layout_name(1, 1, QStringLiteral("#00AABBCCDDEE")); }

    Boiler* boiler() const { return dynamic_cast<Boiler*>(mdi->finestre().loaded(QStringLiteral("Boiler"))); }
    QString text(const char* array) const
    {
        auto* box = boiler() ? qobject_cast<QLineEdit*>(boiler()->control(QLatin1String(array))) : nullptr;
        return box ? box->text() : QString();
    }
    ConnectWindow* connect_window() const
    {
        return dynamic_cast<ConnectWindow*>(mdi->finestre().show(QStringLiteral("Connect")));
    }
    // The connection window's fields set to the port, and its button pressed.
    static void press_connect(ConnectWindow* c, quint16 port)
    {
        c->set_fields({QStringLiteral("127.0.0.1"), QString::number(port), QString(), QString(), QString(), QString()});
        c->press_Command1();
    }
    bool loaded_for(const QString& serial) const
    {
        return boiler() && boiler()->layout_loaded() && scheda_connessa.serial == serial &&
               text("USR_Temp_Fumi") == "140 °C";
    }

    // Both simulators started and the program run: connected to B, the
    // boiler window opened from the menu, B's layout on show.
    void open_on_b(quint16& port_a, ConnectWindow*& connect, Boiler*& b)
    {
        port_a = sim_a.start(seed("0011223344AA"));
        const quint16 port_b = sim_b.start(seed("00AABBCCDDEE"));
        ASSERT_NE(port_a, 0);
        ASSERT_NE(port_b, 0);
        program_run_begins();
        mdi = std::make_unique<Quarvel_mdi>();
        connect = connect_window();
        ASSERT_NE(connect, nullptr);
        press_connect(connect, port_b);
        ASSERT_TRUE(connesso_TCP) << sim_b.lines().join('\n').toStdString();
        mdi->esegui_menu(QStringLiteral("MNU_stato"));
        ASSERT_TRUE(wait_until([this] { return loaded_for("#00AABBCCDDEE"); }, 15000));
        // The splash has ended: the main window takes input.
        ASSERT_TRUE(wait_until([this] { return mdi->isEnabled(); }, 15000));
        b = boiler();
    }

    // The layout of controller B leaves the screen by one path: b is the
    // boiler window, connect the connection window, port_a A's port.
    void take_off_screen(Path path, Boiler* b, ConnectWindow* connect, quint16 port_a)
    {
        QPointer<Boiler> window(b);
        const auto ends_before = log_texts().count("Program terminated correct");
        switch (path) {
        case Path::LinkDrop:
            sim_b.stop();
            ASSERT_TRUE(wait_until([] { return !connesso_TCP; }, 15000));
            ASSERT_TRUE(wait_until([&window] { return !window->layout_loaded(); }, 15000));
            break;
        case Path::Exit:
            mdi->esegui_menu(QStringLiteral("MNU_Uscita"));
            EXPECT_EQ(log_texts().count("Program terminated correct"), ends_before + 1);
            break;
        case Path::Sigterm:
            close_on_signals(*mdi);
            QTimer::singleShot(0, mdi.get(), [] { ::kill(::getpid(), SIGTERM); });
            EXPECT_EQ(run_main_loop(*mdi), 0);
            EXPECT_EQ(log_texts().count("Program terminated correct"), ends_before + 1);
            break;
        case Path::WindowClose: {
            auto* frame = qobject_cast<QMdiSubWindow*>(window_frame(b));
            ASSERT_NE(frame, nullptr);
            QAction* close = nullptr;
            for (QAction* a : frame->systemMenu()->actions())
                if (a->text().remove('&').startsWith("Close"))
                    close = a;
            ASSERT_NE(close, nullptr);
            close->trigger();
            ASSERT_TRUE(wait_until([&window] { return window.isNull(); }, 5000));
            break;
        }
        case Path::ExportUnload: {
            QWidget* exporter = mdi->finestre().show(QStringLiteral("Export_ricette"));
            ASSERT_NE(exporter, nullptr);
            auto* button = exporter->findChild<QPushButton*>(QStringLiteral("Export_file"));
            ASSERT_NE(button, nullptr);
            button->click();
            ASSERT_TRUE(wait_until([&window] { return window.isNull(); }, 15000));
            break;
        }
        case Path::PrintUnload: {
            // Printed from the controller (the window's first source); the
            // boiler window goes before the printer dialog opens.
            CancelledPrinterDialog cancelled;
            set_printer_dialog(&cancelled);
            QWidget* printout = mdi->finestre().show(QStringLiteral("Stampa_ricette"));
            ASSERT_NE(printout, nullptr);
            auto* button = printout->findChild<QPushButton*>(QStringLiteral("Export_file"));
            ASSERT_NE(button, nullptr);
            button->click();
            set_printer_dialog(nullptr);
            ASSERT_TRUE(wait_until([&window] { return window.isNull(); }, 15000));
            break;
        }
        case Path::Reconnect:
            // Close and Open again on A's port, both before the next tick.
            b->Timer_boiler().stop();
            press_connect(connect, port_a); // closes the link to B
            ASSERT_FALSE(connesso_TCP);
            press_connect(connect, port_a); // opens the link to A
            ASSERT_TRUE(connesso_TCP) << sim_a.lines().join('\n').toStdString();
            b->Timer_boiler().start();
            // A's own layout comes on show (Temp_Fumi at 3000, 2430 twips).
            EXPECT_TRUE(wait_until(
                [this, b] {
                    return loaded_for("#0011223344AA") &&
                           b->control(QStringLiteral("USR_Temp_Fumi"))->pos() == QPoint(200, 162);
                },
                15000))
                << "Temp_Fumi at " << b->control(QStringLiteral("USR_Temp_Fumi"))->x();
            break;
        }
    }

    ControllerSimProcess sim_a;
    ControllerSimProcess sim_b;
    std::unique_ptr<Quarvel_mdi> mdi;

private:
    std::array<TextTable, 2> saved_tables_;
};

TEST_F(LayoutPaths, AnAppliedMoveReachesItsOwnControllersFileOnEveryPathAndNoOtherFileChanges)
{
    for (const PathCase& c : kEveryPath) {
        SCOPED_TRACE(c.name);
        write_file(file_a(), layout(3000));
        write_file(file_b(), layout(1590));
        quint16 port_a = 0;
        ConnectWindow* connect = nullptr;
        Boiler* b = nullptr;
        open_on_b(port_a, connect, b);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(b->control(QStringLiteral("USR_Temp_Fumi"))->pos(), QPoint(106, 162)); // 1590, 2430

        // F9, a drag, Apply; no F10.
        QWidget* panel = b->control(QStringLiteral("Schema_caldaia_std"));
        key(panel, Qt::Key_F9);
        QWidget* moved = b->control(QStringLiteral("USR_TIntern"));
        const QPoint was = moved->pos();
        drag(moved, 40, 50);
        const QPoint placed = moved->pos();
        ASSERT_TRUE(b->modo_edit());
        ASSERT_NE(placed, was) << "the drag moved nothing";
        qobject_cast<QPushButton*>(b->control(QStringLiteral("BT_Apply")))->click();
        const Files before = schematic_files();

        take_off_screen(c.path, b, connect, port_a);
        ASSERT_FALSE(HasFatalFailure());

        const Files after = schematic_files();
        const QString name_b = QFileInfo(file_b()).fileName();
        EXPECT_TRUE(after.value(name_b).contains(
            QStringLiteral("\r\nTIntern=%1;%2;").arg(placed.x() * 15).arg(placed.y() * 15).toLatin1()))
            << after.value(name_b).toStdString();
        EXPECT_TRUE(after.value(name_b).contains("\r\nTemp_Fumi=1590;2430;")) << after.value(name_b).toStdString();
        EXPECT_EQ(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != name_b) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " changed";
            }
        }
        end_run();
    }
}

// Controller B's layout names a picture that is not in the folder (a network
// folder not mounted), and places elements beyond the 800 x 533 pixels of a
// panel without one. On every path off screen its file stays byte for byte
// when the user edited nothing, and after one element dragged and applied
// only that element's line changes, where the file had it.
TEST_F(LayoutPaths, ALayoutWithoutItsPictureIsWrittenOnlyWhereTheUserEdited)
{
    const QByteArray without_picture = "[GLOBAL]\r\n\r\n[panel0]\r\npicture=network_share.bmp\r\n\r\n"
                                       "STAT_Pompa1=15000;1500;1100;285;&h80000008;&h80000005;1;2;1\r\n"
                                       "Temp_Fumi=6000;9000;1200;300;&h80000008;&h80000005;1;2;1\r\n"
                                       "TIntern=1995;1200;1100;285;&h80000008;&h80000005;1;2;1\r\n"
                                       "Label_user5=16500;11250;1500;240;&h0;&hFFFFFF;0;0;0\r\n\r\n";
    const QString name_b = QFileInfo(file_b()).fileName();
    for (const bool edited : {false, true}) {
        for (const PathCase& c : kEveryPath) {
            SCOPED_TRACE(std::string(edited ? "one element applied, " : "no edit, ") + c.name);
            write_file(file_a(), layout(3000));
            write_file(file_b(), without_picture);
            quint16 port_a = 0;
            ConnectWindow* connect = nullptr;
            Boiler* b = nullptr;
            open_on_b(port_a, connect, b);
            ASSERT_FALSE(HasFatalFailure());
            // Where the file places them: 15 twips to a pixel.
            EXPECT_EQ(b->control(QStringLiteral("USR_STAT_Pompa1"))->pos(), QPoint(1000, 100));
            EXPECT_EQ(b->control(QStringLiteral("USR_Temp_Fumi"))->pos(), QPoint(400, 600));
            EXPECT_EQ(b->control(QStringLiteral("Label_user"), 5)->pos(), QPoint(1100, 750));
            QByteArray expected = without_picture;
            if (edited) {
                key(b->control(QStringLiteral("Schema_caldaia_std")), Qt::Key_F9);
                QWidget* moved = b->control(QStringLiteral("USR_TIntern"));
                const QPoint was = moved->pos();
                drag(moved, 40, 50);
                const QPoint by = moved->pos() - was;
                ASSERT_NE(by, QPoint()) << "the drag moved nothing";
                qobject_cast<QPushButton*>(b->control(QStringLiteral("BT_Apply")))->click();
                expected.replace("TIntern=1995;1200;",
                                 QStringLiteral("TIntern=%1;%2;").arg(1995 + by.x() * 15).arg(1200 + by.y() * 15).toLatin1());
            }
            take_off_screen(c.path, b, connect, port_a);
            ASSERT_FALSE(HasFatalFailure());
            const Files after = schematic_files();
            EXPECT_EQ(after.value(name_b), expected);
            EXPECT_EQ(after.value(QFileInfo(file_a()).fileName()), layout(3000));
            end_run();
        }
    }
}

// Controller B's own file is one the program cannot read whole. After an
// applied edit and every path off screen, its bytes are still in the folder,
// in place or kept aside under a name that says so, the user was told once
// by the file's name, and A's file is as it was.
TEST_F(LayoutPaths, AnUnreadableOwnFileIsNeverWrittenOverOnAnyPath)
{
    const QString text = QString::fromLatin1(layout(1590));
    QByteArray nul = text.toLatin1();
    nul.insert(nul.indexOf("TIntern"), QByteArray("\0\0", 2));
    QByteArray damaged = text.toLatin1();
    damaged.replace("[panel0]", "[panel0");
    const auto utf16 = [&text](QStringConverter::Encoding e) { return QByteArray(QStringEncoder(e)(text)); };
    const std::pair<const char*, QByteArray> files[] = {{"UTF-16LE without a mark", utf16(QStringConverter::Utf16LE)},
                                                        {"UTF-16BE without a mark", utf16(QStringConverter::Utf16BE)},
                                                        {"NUL bytes", nul},
                                                        {"a damaged [panel0]", damaged}};
    const QString name_b = QFileInfo(file_b()).fileName();
    for (const auto& [file_name, bytes] : files) {
        for (const PathCase& c : kEveryPath) {
            SCOPED_TRACE(std::string(file_name) + ", " + c.name);
            QDir(schematic_path()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(schematic_path()));
            write_file(file_a(), layout(3000));
            write_file(file_b(), bytes);
            notes.messages.clear();
            quint16 port_a = 0;
            ConnectWindow* connect = nullptr;
            Boiler* b = nullptr;
            open_on_b(port_a, connect, b);
            ASSERT_FALSE(HasFatalFailure());
            key(b->control(QStringLiteral("Schema_caldaia_std")), Qt::Key_F9);
            drag(b->control(QStringLiteral("USR_TIntern")), 40, 50);
            qobject_cast<QPushButton*>(b->control(QStringLiteral("BT_Apply")))->click();

            take_off_screen(c.path, b, connect, port_a);
            ASSERT_FALSE(HasFatalFailure());

            const Files after = schematic_files();
            QStringList holding;
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (it.value() == bytes)
                    holding << it.key();
            ASSERT_EQ(holding.size(), 1) << QStringList(after.keys()).join(", ").toStdString();
            if (holding[0] != name_b) {
                EXPECT_TRUE(holding[0].startsWith(name_b + ".unreadable-")) << holding[0].toStdString();
            }
            EXPECT_EQ(after.value(QFileInfo(file_a()).fileName()), layout(3000));
            EXPECT_EQ(notes.messages.filter(name_b).size(), 1) << notes.messages.join('\n').toStdString();
            end_run();
        }
    }
}

} // namespace
