/*
 * Runs the export window on values that reach it through the link, and lets tests judge the file
 * it writes. SetUp clears the global data map and installs the decoders; a connect call then logs
 * in and starts a 100 ms tick that refills the map while the event loop runs. Exports land in the
 * out folder, and expected_file() builds the text to compare from the same globals.
 */
#pragma once
// The export window against the controller simulator: the real log-in, the
// real poll tick on its timer and the real decoders, a fixed clock and an
// output folder in a temporary folder.

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/programsettings.h"
#include "core/wait.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/decoders_arrays.h"
#include "link/decoders_params.h"
#include "link/decoders_runtime.h"
#include "link/identity.h"
#include "link/pollcycle.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "setupfile/exportwindow.h"
#include "setupfile/header.h"
#include "tests/link/poll_sim/simlink.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

class ExportWindowSim : public SimLinkFixture {
protected:
    void SetUp() override
    {
        SimLinkFixture::SetUp();
        init_enum_names();
        carica_tabelle_costruttori();
        STR_quarvel_trap_error = messaggi_predefiniti();
        reset_params_data();
        reset_arrays_data();
        install_runtime_decoders();
        install_parameter_decoders();
        install_array_decoders();
        // Clears the request states too: a block still marked as read from an earlier test would
        // end a wait for the poll at once.
        richieste_query = {};
        program_settings.app_path = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        // File names carry this time without leading zeros, here 2024_3_5_9_7_3, so a test can
        // predict them.
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        QObject::connect(&poll_timer_, &QTimer::timeout, &poll_timer_, &Timer1_Timer);
    }
    void TearDown() override
    {
        // The tick stops first, so that none can run against a window or data map already taken
        // down.
        poll_timer_.stop();
        window_.reset();
        richieste_query = {};
        reset_params_data();
        reset_arrays_data();
        SimLinkFixture::TearDown();
    }

    // Logs in to the simulator and starts the poll tick.
    void connect_sim(const char* seed, QStringList options = {})
    {
        connect_sim_file(poll_sim_seed(QLatin1String(seed)), options);
    }
    void connect_sim_file(const QString& seed_path, QStringList options = {})
    {
        log_in(sim.start_file(seed_path, options));
        // A failed log-in leaves only this function, with the timer still stopped; the test body
        // goes on.
        ASSERT_TRUE(connesso_TCP);
        link_ports.Timer1 = &poll_link_timer_;
        poll_timer_.start(100);
    }
    ExportRicetteWindow& window()
    {
        // The folder is set at creation alone, so lists a test types into the window survive later
        // calls.
        if (!window_) {
            window_ = std::make_unique<ExportRicetteWindow>();
            window_->findChild<QLineEdit*>(QStringLiteral("Dir1"))->setText(out());
        }
        return *window_;
    }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QStringList files() const { return QDir(out()).entryList({QStringLiteral("*.txt")}, QDir::Files); }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString analysis() { return window().findChild<QPlainTextEdit*>(QStringLiteral("Import_analisi"))->toPlainText(); }
    // What the writers make of the data map as it stands, with the window's choices.
    QByteArray expected_file(const SceltaExport& s)
    {
        // Beside the out folder, not in it, so files() does not count this one.
        const QString path = dir.filePath(QStringLiteral("expected.txt"));
        EXPORT_header_parm(path, s.valvole, s.ricette, s.orologio);
        export_M2M3(path, s);
        return read(path);
    }

private:
    QTimer poll_timer_;
    QtLinkTimer poll_link_timer_{&poll_timer_};
    std::unique_ptr<ExportRicetteWindow> window_;
};

// Takes the lists as typed, without checking their numbers against the controller's counts.
inline SceltaExport window_choice(QWidget& w)
{
    SceltaExport s;
    s.orologio = w.findChild<QLineEdit*>(QStringLiteral("Export_orologio"))->text();
    s.ricette = w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->text();
    s.valvole = w.findChild<QLineEdit*>(QStringLiteral("Export_valvole"))->text();
    return s;
}
