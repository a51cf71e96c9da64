// A setup file exported from a rich controller (protocol 1.5.3, PID loops,
// solar circuit, climate control, six clock events, four recipes, four
// valves) and imported, then dropped field by field onto poorer controllers
// of the simulator: every window of the main window's registry that has a
// drop target, every file record its selector offers, every field it binds.
// The simulator's write log may hold only registers the poorer controller
// has (its seed's own holding registers), each with a value of the file (the
// rich seed gives every register its own address as its value).

#include "tests/mainwin/window/startedmainwindow.h"
#include "tests/support/controllersim.h"

#include "core/conversions.h"
#include "core/wait.h"
#include "datawindow/datawindow.h"
#include "link/connection.h"
#include "link/linkports.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "setupfile/setupimport.h"
#include "tests/support/tasks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

// The holding registers a seed of tools/controller_sim/seeds gives.
QMap<int, qint16> seed_registers(const QString& name)
{
    return ControllerSimProcess::seed_holding_registers(ControllerSimProcess::seed_path(name));
}

struct Write {
    int reg;
    int value;
};

Write parse_write(const QString& line)
{
    const auto field = [&](const char* key) {
        return line.section(QLatin1String(key), 1).section(QLatin1Char(' '), 0, 0).toInt();
    };
    return {field("addr="), field("value=")};
}

const char* const kRichSeed = "drop_rich.txt";

struct Poorer {
    const char* seed;
    const char* what;
};

const Poorer kPoorer[] = {
    {"drop_152_nopid.txt", "protocol 1.5.2 without PID loops"},
    {"drop_153_noclimate.txt", "protocol 1.5.3 without climate control, 3 events, 2 recipes"},
    {"drop_m2.txt", "second-generation board"},
};

class DropSweep : public StartedMainWindow {
protected:
    void TearDown() override
    {
        if (connesso_TCP)
            closed_connection();
        sim_.reset();
        StartedMainWindow::TearDown();
    }

    // Ends any link, starts the simulator on the seed and logs in through
    // the main window's own link.
    void connect_to(const char* seed)
    {
        if (connesso_TCP)
            closed_connection();
        sim_ = std::make_unique<ControllerSimProcess>();
        const quint16 port = sim_->start_file(ControllerSimProcess::seed_path(QLatin1String(seed)));
        ASSERT_NE(port, 0) << seed;
        connetti_TCP(QString::number(port), QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(wait_until([] { return connesso_TCP; }, 15000)) << seed;
    }

    // Exports the rich controller through the export window and imports the
    // file with every record it holds.
    void export_and_import_rich()
    {
        connect_to(kRichSeed);
        const QString out = data_path("out");
        ASSERT_TRUE(QDir().mkpath(out));
        QWidget* w = window->finestre().show(QStringLiteral("Export_ricette"));
        ASSERT_NE(w, nullptr);
        w->findChild<QLineEdit*>(QStringLiteral("Dir1"))->setText(out);
        w->findChild<QLineEdit*>(QStringLiteral("Export_orologio"))->setText(QStringLiteral("1 2 3 4 5 6"));
        w->findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("1 2 3 4"));
        w->findChild<QLineEdit*>(QStringLiteral("Export_valvole"))->setText(QStringLiteral("1 2 3 4"));
        w->findChild<QPushButton*>(QStringLiteral("Export_file"))->click();
        const QStringList files = QDir(out).entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << "the export wrote no file";
        window->finestre().unload(QStringLiteral("Export_ricette"));
        SceltaImport scelta;
        scelta.nome_file = QDir(out).filePath(files.first());
        scelta.orologio = QStringLiteral("1 2 3 4 5 6");
        scelta.ricette = QStringLiteral("1 2 3 4");
        scelta.valvole = QStringLiteral("1 2 3 4");
        ASSERT_TRUE(esegui_import(scelta).riuscito);
    }

    // Shows item i of the window's selector and lets the display tick draw it.
    static bool show_item(DataWindow* w, int i)
    {
        w->sel_ricetta()->setCurrentIndex(i);
        w->selector_clicked();
        return wait_until(
            [w] {
                w->display_tick();
                return w->last_view() == DataSource::File;
            },
            5000);
    }

    // Shows the window's first controller item until the display tick draws
    // it: the window then holds what the controller sent.
    static void read_controller(DataWindow* w)
    {
        for (int i = 0; i < w->sel_ricetta()->count(); ++i) {
            w->sel_ricetta()->setCurrentIndex(i);
            if (w->selected_item().source != DataSource::Controller)
                continue;
            w->selector_clicked();
            wait_until(
                [w] {
                    w->display_tick();
                    return w->last_view() == DataSource::Controller;
                },
                15000);
            return;
        }
    }

    // Every bound field of every file record of the window dropped in turn;
    // the number of drops tried. The poll tick is held meanwhile and each
    // accepted drop sent at once, so the queue never fills and drops no write
    // unseen.
    int drop_every_field(DataWindow* w)
    {
        read_controller(w);
        link_ports.Timer1->set_enabled(false);
        int tried = 0;
        for (int i = 0; i < w->sel_ricetta()->count(); ++i) {
            w->sel_ricetta()->setCurrentIndex(i);
            if (w->selected_item().source != DataSource::File || !show_item(w, i))
                continue;
            for (const FieldBinding& b : w->bindings()) {
                QWidget* field = w->control(b.control);
                if (!field)
                    continue;
                ++tried;
                if (w->drop_from(field)) {
                    finish(invia_coda_comandi());
                    // A drop that wrote ends what an earlier refusal of the
                    // same field told; another field's refusal stays.
                    const QString own = QStringLiteral("register %1").arg(field->property("Tag").toString());
                    if (refusal_shown_) {
                        EXPECT_TRUE(wait_until([&] { return !panel()->text().contains(own); }, 5000))
                            << w->objectName().toStdString() << ", " << field->objectName().toStdString()
                            << " wrote; the panel still shows \"" << panel()->text().toStdString() << "\"";
                    }
                    refusal_shown_ = false;
                    ++wrote_;
                } else if (!w->drop_refused().isEmpty() && window->pannello(kDropStatusPanel) == w->drop_refused()) {
                    // The reason is read whole on the status bar, however
                    // narrow the panel: under the mouse pointer.
                    const QString refusal = w->drop_refused();
                    EXPECT_TRUE(wait_until([&] { return panel()->toolTip() == refusal; }, 5000))
                        << "\"" << refusal.toStdString() << "\" reads \"" << panel()->text().toStdString()
                        << "\", tooltip \"" << panel()->toolTip().toStdString() << "\"";
                    ++refused_;
                    refusal_shown_ = true;
                }
            }
        }
        link_ports.Timer1->set_enabled(true);
        return tried;
    }

    QLabel* panel() const { return window->pannello_label(kDropStatusPanel); }

    std::unique_ptr<ControllerSimProcess> sim_;
    int wrote_ = 0;
    int refused_ = 0;
    bool refusal_shown_ = false;
};

TEST_F(DropSweep, EveryDropWritesOnlyRegistersThePoorerControllerHasWithTheFilesValue)
{
    start();
    export_and_import_rich();
    const QMap<int, qint16> rich = seed_registers(QLatin1String(kRichSeed));
    ASSERT_FALSE(rich.isEmpty());
    QSet<int> file_values;
    for (const qint16 v : rich)
        file_values.insert(v);

    WindowRegistry& registry = window->finestre();
    for (const Poorer& p : kPoorer) {
        connect_to(p.seed);
        const QMap<int, qint16> has = seed_registers(QLatin1String(p.seed));
        ASSERT_FALSE(has.isEmpty()) << p.seed;
        // What the controller holds as the drops go on.
        QMap<int, qint16> holds = has;
        // A value of the file; or, for a register two fields share, one
        // byte of the file beside the other byte the controller holds.
        const auto of_the_file = [&](const Write& wr) {
            if (file_values.contains(wr.value))
                return true;
            const qint16 held = holds.value(wr.reg);
            for (const int byte : {0, 1}) {
                if (get_byte(wr.value, 1 - byte) != get_byte(held, 1 - byte))
                    continue;
                for (const qint16 f : file_values)
                    if (get_byte(f, byte) == get_byte(wr.value, byte))
                        return true;
            }
            return false;
        };
        QStringList windows_with_drops;
        int written = 0;
        int refused_windows = 0;
        for (const QString& name : registry.names()) {
            auto* w = qobject_cast<DataWindow*>(registry.show(name));
            if (!w || !w->Drag_vormex()) {
                registry.unload(name);
                continue;
            }
            windows_with_drops << name;
            const int before = sim_->writes().size();
            const int refused_before = refused_;
            const int tried = drop_every_field(w);
            EXPECT_GT(tried, 0) << name.toStdString() << " offers no file record to drop (" << p.what << ")";
            if (refused_ > refused_before)
                ++refused_windows;
            EXPECT_TRUE(wait_until([] { return coda_pendenti == 0; }, 10000));
            registry.unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QStringList writes = sim_->writes().mid(before);
            written += static_cast<int>(writes.size());
            for (const QString& line : writes) {
                const Write wr = parse_write(line);
                EXPECT_TRUE(has.contains(wr.reg))
                    << name.toStdString() << " wrote " << line.toStdString() << " onto a controller of "
                    << p.what << " that has no register " << wr.reg;
                EXPECT_TRUE(of_the_file(wr))
                    << name.toStdString() << " wrote " << line.toStdString() << ", no value of the file";
                holds[wr.reg] = static_cast<qint16>(wr.value);
            }
        }
        EXPECT_FALSE(windows_with_drops.isEmpty());
        EXPECT_GT(written, 0) << "nothing at all was dropped onto the controller of " << p.what;
        EXPECT_GT(refused_windows, 0) << "no drop refused on the controller of " << p.what;
    }
    EXPECT_GT(wrote_, 0);
    EXPECT_GT(refused_, 0);
}

// An export killed mid-write leaves its hidden temporary; export names carry
// a time stamp, so the next export (another name) into the folder takes it
// away. Another file's write still running keeps its temporary.
TEST_F(DropSweep, AKilledExportsLeftoverGoesAtTheNextExport)
{
    start();
    connect_to(kRichSeed);
    const QString out = data_path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString leftover = QDir(out).filePath(QStringLiteral(".Setup_000000_20261214_101500.txt.part-Qk3ZrT"));
    write_file(leftover, "[HEADER]\r\nVersion=");
    QWidget* w = window->finestre().show(QStringLiteral("Export_ricette"));
    ASSERT_NE(w, nullptr);
    w->findChild<QLineEdit*>(QStringLiteral("Dir1"))->setText(out);
    w->findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("1"));
    w->findChild<QPushButton*>(QStringLiteral("Export_file"))->click();
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(files.first().startsWith(QLatin1Char('.'))) << files.first().toStdString();
    EXPECT_FALSE(QFile::exists(leftover));
    window->finestre().unload(QStringLiteral("Export_ricette"));
}

} // namespace
