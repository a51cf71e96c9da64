// The main window opens the boiler window from its menu while a TCP link to
// the controller simulator is up: the window shows the simulator's values,
// and empties itself once the simulator goes away.

#include "coreui/windowframe.h"
#include "mainwin/quarvel_mdi.h"
#include "mainwin/logointro.h"

#include "core/vocabulary.h"
#include "core/wait.h"
#include "link/boilerlayout.h"
#include "link/connection.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "linkui/connectwindow.h"
#include "synoptic/boilerwindow.h"
#include "synoptic/layoutfile.h"
#include "tests/mainwin/mainwinfixture.h"
#include "tests/support/controllersim.h"
#include "tests/synoptic/layoutfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Maker 4 model 1, state 6, flue gas 140, boiler 72; solar circuit on with 80,
// 62 and 55 degrees.
const QString kSeed = QStringLiteral(
    "login firmware=2.74 protocol=1.5.3 type=15 serial=0011223344AA maker=4 model=1\n"
    "login recipes=5 rtc=31 events=0 datalog=0 ain=12 aout=2 features=0x03\n"
    "hr 0 = 6 140 620 72 60 0 8 21 35 0 25 50 100 850 -20 120 7 75 15 0 0\n"
    "hr 50 = 1 80 62 55\n"
    "hr 100 * 35 = 0\n"
    "hr 100 = 45\n"
    "hr 150 * 9 = 0\n"
    "hr 200 * 162 = 0\n"
    "hr 600 * 427 = 0\n"
    "hr 20000 * 405 = 0\n"
    "coil 0 * 32 = 0\n"
    "coil 0 = 1\n"
    "di 0 * 32 = 0\n"
    "flag 0 * 32 = 0\n");

class BoilerSim : public MainwinFixture {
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
    }
    void TearDown() override
    {
        if (connesso_TCP)
            closed_connection();
        mdi.reset();
        sim.stop();
        richieste_query = {};
        reset_runtime_data();
        reset_identity_state();
        STR_2_stato = saved_tables_[0];
        STR_modo_BIOMASSA = saved_tables_[1];
        MainwinFixture::TearDown();
    }

    QString text(const QString& array) const
    {
        auto* box = qobject_cast<QLineEdit*>(boiler->control(array));
        return box ? box->text() : QString();
    }

    // The simulator started with the seed, the link opened from the connection
    // window and the boiler window from the menu.
    void connect_and_open(const QString& seed)
    {
        const quint16 port = sim.start(seed);
        ASSERT_NE(port, 0);
        if (!mdi)
            mdi = std::make_unique<Quarvel_mdi>();
        auto* connect = dynamic_cast<ConnectWindow*>(mdi->finestre().show(QStringLiteral("Connect")));
        ASSERT_NE(connect, nullptr);
        connect->set_fields({QStringLiteral("127.0.0.1"), QString::number(port), QString(), QString(), QString(), QString()});
        connect->press_Command1();
        ASSERT_TRUE(connesso_TCP) << sim.lines().join('\n').toStdString();
        mdi->esegui_menu(QStringLiteral("MNU_stato"));
        boiler = dynamic_cast<Boiler*>(mdi->finestre().loaded(QStringLiteral("Boiler")));
        ASSERT_NE(boiler, nullptr);
    }

    // The program's window for the notes: set SYNOPTIC_SCREENSHOTS to a folder (run under Xvfb).
    void save_screenshot() const
    {
        const QString folder = qEnvironmentVariable("SYNOPTIC_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        mdi->resize(1280, 900);
        mdi->Logo_intro()->hide();
        mdi->setEnabled(true);
        mdi->show();
        process_pending_events();
        mdi->grab().save(QDir(folder).filePath(QStringLiteral("synoptic1-program.png")));
    }

    ControllerSimProcess sim;
    std::unique_ptr<Quarvel_mdi> mdi;
    Boiler* boiler = nullptr;

private:
    std::array<TextTable, 2> saved_tables_;
};

TEST_F(BoilerSim, OpensFromTheMenuShowsTheValuesAndEmptiesWhenTheLinkGoes)
{
    connect_and_open(kSeed);
    if (HasFatalFailure())
        return;
    int ticks = 0;
    QObject::connect(&boiler->Timer_boiler(), &QTimer::timeout, [&ticks] { ++ticks; });

    const auto values_shown = [this] { return text("Temp_Fumi") == "140 °C" && text("TSolare") == "80 °C"; };
    wait_until([&] { return values_shown() || ticks >= 2; }, 15000);
    save_screenshot();
    EXPECT_TRUE(values_shown()) << "after " << ticks << " ticks: " << text("Temp_Fumi").toStdString();
    EXPECT_LE(ticks, 2);
    EXPECT_EQ(text("Stato_Caldaia"), "Normale");
    EXPECT_EQ(text("Temp_H2O_OUT"), "72 °C");
    EXPECT_EQ(text("TAccumulo"), "55 °C");
    EXPECT_FALSE(boiler->findChild<QGroupBox*>("Frame_main")->isHidden());
    EXPECT_FALSE(boiler->control("Schema_Borna_Ridazivav", 0)->isHidden());
    EXPECT_EQ(schema_caldaia[1], 4);

    sim.stop();
    ASSERT_TRUE(wait_until([] { return !connesso_TCP; }, 15000));
    const int closed_at = ticks;
    const auto cleared = [this] {
        return boiler->findChild<QGroupBox*>("Frame_main")->isHidden() && text("Temp_Fumi").isEmpty();
    };
    wait_until([&] { return cleared() || ticks > closed_at + 1; }, 15000);
    EXPECT_TRUE(cleared());
    EXPECT_LE(ticks - closed_at, 1) << "cleared by the first tick after the link closed";
    EXPECT_EQ(schema_caldaia, (std::array<qint16, 2>{0, 1}));
}

// A layout as a new user makes it, without a background picture and with
// one: the window opened from the menu, an element dragged, Apply (and the
// picture chosen), F10; the window closed, the link dropped, a new connection
// and the window opened again. The element stands where the user put it over
// the drawing or the picture, and the link drop leaves the file as saved.
// A point of the panel that no element on show covers (the elements brought
// inside a small picture stand along its edges).
QPoint uncovered_point(QWidget* panel)
{
    QRegion covered;
    for (const QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden())
            covered += c->geometry();
    for (int y = 2; y < panel->height() - 2; y += 3)
        for (int x = 2; x < panel->width() - 2; x += 3)
            if (!covered.contains(QPoint(x, y)))
                return {x, y};
    return {};
}

TEST_F(BoilerSim, LayoutSurvivesCloseAndReconnect)
{
    // Maker 1, model 1: no built-in picture set, so the layout picture is on show.
    const QString seed = QString(kSeed).replace("maker=4 model=1", "maker=1 model=1");
    const auto open_shown = [&] {
        connect_and_open(seed);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(wait_until([this] { return boiler->layout_loaded() && text("USR_Temp_Fumi") == "140 °C"; }, 15000));
    };
    const auto drop_link = [&] {
        sim.stop();
        ASSERT_TRUE(wait_until([] { return !connesso_TCP; }, 15000));
    };
    const auto close_boiler = [&] {
        QPointer<Boiler> closed = boiler;
        window_frame(boiler)->close();
        ASSERT_TRUE(wait_until([&closed] { return closed.isNull(); }, 5000));
    };
    // The data sub-folder the start-up makes, and a picture in it.
    ASSERT_TRUE(QDir().mkpath(schematic_path()));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 220, 255));
    ASSERT_TRUE(picture.save(schematic_path() + "boiler.bmp"));
    const QString file = schematic_path() + own_layout_name(1, 1, QStringLiteral("#0011223344AA"));
    AnsweringPictureDialog dialog;
    set_picture_dialog(&dialog);

    for (const QString& picture_name : {QString(), QStringLiteral("boiler.bmp")}) {
        SCOPED_TRACE(picture_name.isEmpty() ? "no picture" : "a picture");
        QFile::remove(file);
        open_shown();
        if (HasFatalFailure())
            break;
        QWidget* panel = boiler->control(QStringLiteral("Schema_caldaia_std"));
        ASSERT_FALSE(panel->isHidden());
        key(panel, Qt::Key_F9);
        if (!picture_name.isEmpty()) {
            dialog.answer = schematic_path() + picture_name;
            double_click(panel);
            // The smaller picture brought the elements beyond it inside, and said how many.
            EXPECT_EQ(notes.messages.filter("were moved inside it").size(), 1) << notes.messages.join('\n').toStdString();
            notes.messages.clear();
        }
        QWidget* fumi = boiler->control(QStringLiteral("USR_Temp_Fumi"));
        drag(fumi, 40, 50);
        const QPoint placed = fumi->pos();
        qobject_cast<QPushButton*>(boiler->control(QStringLiteral("BT_Apply")))->click();
        key(panel, Qt::Key_F10);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();
        EXPECT_TRUE(saved.contains("\r\npicture=" + picture_name.toLatin1() + "\r\n"));
        EXPECT_TRUE(saved.contains(QStringLiteral("\r\nTemp_Fumi=%1;%2;").arg(placed.x() * 15).arg(placed.y() * 15).toLatin1()));

        // The window closed by the user, then the link drops with no window open.
        close_boiler();
        drop_link();
        open_shown();
        if (HasFatalFailure())
            break;
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        panel = boiler->control(QStringLiteral("Schema_caldaia_std"));
        fumi = boiler->control(QStringLiteral("USR_Temp_Fumi"));
        EXPECT_FALSE(panel->isHidden());
        EXPECT_EQ(fumi->pos(), placed);
        EXPECT_FALSE(fumi->isHidden());
        if (picture_name.isEmpty())
            EXPECT_GT(drawing_shown(panel), 0.9);
        else
            EXPECT_EQ(panel->grab().toImage().pixelColor(uncovered_point(panel)), QColor(200, 220, 255));
        drop_link();
        ASSERT_TRUE(wait_until([this] { return !boiler->layout_loaded(); }, 15000)); // the tick that saves
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), saved);
        close_boiler();
    }
    set_picture_dialog(nullptr);
}

// The boiler window is open from an earlier link (its identity cleared) when
// the next controller answers its log-in slowly, or not at all the first
// time. The window's ticks go on during the log-in; the layout is still the
// controller's own, its elements where the user put them, the panels those
// of the full-size controller, and an edit reaches the controller's file.
TEST_F(BoilerSim, SlowOrSilentLogInWithTheWindowOpenLoadsTheControllersLayout)
{
    const QString seed = QString(kSeed).replace("maker=4 model=1", "maker=1 model=1");
    const QString file = schematic_path() + own_layout_name(1, 1, QStringLiteral("#0011223344AA"));
    const QByteArray layout = "[panel0]\r\npicture=\r\n"
                              "Temp_Fumi=1590;2430;1100;285;&h80000008;&h80000005;1;2;1\r\n";
    ASSERT_TRUE(QDir().mkpath(schematic_path()));
    mdi = std::make_unique<Quarvel_mdi>();
    closed_connection(); // what the end of an earlier link leaves
    mdi->esegui_menu(QStringLiteral("MNU_stato"));
    boiler = dynamic_cast<Boiler*>(mdi->finestre().loaded(QStringLiteral("Boiler")));
    ASSERT_NE(boiler, nullptr);
    // A tick at every turn of the event loop, so ticks surely run inside the log-in's wait.
    boiler->Timer_boiler().setInterval(1);
    bool logging_in = false;
    int ticks_in_log_in = 0;
    QObject::connect(&boiler->Timer_boiler(), &QTimer::timeout, [&] { ticks_in_log_in += logging_in; });
    for (const WaitingLogIn& c : waiting_log_ins()) {
        SCOPED_TRACE(c.what);
        write_file(file, layout);
        const int log_before = static_cast<int>(log_texts().size());
        const quint16 port = sim.start(seed, c.options);
        ASSERT_NE(port, 0);
        auto* connect = dynamic_cast<ConnectWindow*>(mdi->finestre().show(QStringLiteral("Connect")));
        ASSERT_NE(connect, nullptr);
        connect->set_fields({QStringLiteral("127.0.0.1"), QString::number(port), QString(), QString(), QString(), QString()});
        ticks_in_log_in = 0;
        logging_in = true;
        connect->press_Command1();
        logging_in = false;
        ASSERT_TRUE(connesso_TCP) << sim.lines().join('\n').toStdString();
        EXPECT_GT(ticks_in_log_in, 0);
        ASSERT_TRUE(wait_until([this] { return boiler->layout_loaded() && text("USR_Temp_Fumi") == "140 °C"; }, 15000));
        const QStringList log = log_texts().mid(log_before);
        EXPECT_TRUE(log.filter(".cfg").filter("_.cfg").isEmpty()) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter("***NONE***").isEmpty()) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter(file).isEmpty()) << "the own file was read: " << log.join('\n').toStdString();
        QWidget* fumi = boiler->control(QStringLiteral("USR_Temp_Fumi"));
        EXPECT_EQ(fumi->pos(), QPoint(106, 162)); // 1590 and 2430 twips
        EXPECT_FALSE(boiler->control(QStringLiteral("Frame_comandi"), 0)->isHidden());
        EXPECT_FALSE(boiler->control(QStringLiteral("Frame_IO"), 0)->isHidden());
        EXPECT_TRUE(boiler->control(QStringLiteral("Frame_comandi"), 1)->isHidden());
        EXPECT_TRUE(boiler->control(QStringLiteral("Frame_IO"), 1)->isHidden());

        QWidget* panel = boiler->control(QStringLiteral("Schema_caldaia_std"));
        key(panel, Qt::Key_F9);
        QWidget* moved = boiler->control(QStringLiteral("USR_TIntern"));
        drag(moved, 40, 50);
        const QPoint placed = moved->pos();
        qobject_cast<QPushButton*>(boiler->control(QStringLiteral("BT_Apply")))->click();
        key(panel, Qt::Key_F10);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        EXPECT_TRUE(saved.contains(QStringLiteral("\r\nTIntern=%1;%2;").arg(placed.x() * 15).arg(placed.y() * 15).toLatin1()));
        EXPECT_TRUE(saved.contains("\r\nTemp_Fumi=1590;2430;")) << saved.toStdString();
        EXPECT_EQ(QDir(schematic_path()).entryList({"*.cfg"}, QDir::Files), QStringList{QFileInfo(file).fileName()});

        sim.stop();
        ASSERT_TRUE(wait_until([] { return !connesso_TCP; }, 15000));
        ASSERT_TRUE(wait_until([this] { return !boiler->layout_loaded(); }, 15000));
    }
}

TEST_F(BoilerSim, UnloadedWindowComesBackFromTheMenuAndTheRs485Connection)
{
    mdi = std::make_unique<Quarvel_mdi>();
    mdi->esegui_menu(QStringLiteral("MNU_stato"));
    const QPointer<QWidget> first = mdi->finestre().loaded(QStringLiteral("Boiler"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(richieste_query[1][0], 1);
    // The setup export and the printed setup unload it.
    mdi->finestre().unload(QStringLiteral("Boiler"));
    EXPECT_EQ(mdi->finestre().loaded(QStringLiteral("Boiler")), nullptr);
    EXPECT_EQ(richieste_query[1][0], 0);
    // Shown again before the old window is gone: the new one keeps its request.
    ASSERT_TRUE(rs485_hooks.show_Boiler);
    rs485_hooks.show_Boiler();
    ASSERT_NE(mdi->finestre().loaded(QStringLiteral("Boiler")), nullptr);
    ASSERT_TRUE(wait_until([&first] { return first.isNull(); }, 5000));
    EXPECT_EQ(richieste_query[1][0], 1);
}

} // namespace
