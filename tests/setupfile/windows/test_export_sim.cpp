// The export window against the controller simulator: the real log-in, the
// real poll tick on its timer and the real decoders fill the data map while
// the export waits; the file must be what the section writers make of that
// data map.

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/programsettings.h"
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
#include "core/wait.h"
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

namespace {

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
        richieste_query = {};
        program_settings.app_path = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        QObject::connect(&poll_timer_, &QTimer::timeout, &poll_timer_, &Timer1_Timer);
    }
    void TearDown() override
    {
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
        log_in(sim.start_file(poll_sim_seed(QLatin1String(seed)), options));
        ASSERT_TRUE(connesso_TCP);
        link_ports.Timer1 = &poll_link_timer_;
        poll_timer_.start(100);
    }
    ExportRicetteWindow& window()
    {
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

SceltaExport window_choice(QWidget& w)
{
    SceltaExport s;
    s.orologio = w.findChild<QLineEdit*>(QStringLiteral("Export_orologio"))->text();
    s.ricette = w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->text();
    s.valvole = w.findChild<QLineEdit*>(QStringLiteral("Export_valvole"))->text();
    return s;
}

TEST_F(ExportWindowSim, FileIsWhatTheWritersMakeOfTheFreshlyReadDataMap)
{
    connect_sim("m3_pid_solar.txt");
    ExportRicetteWindow& w = window();
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->text(), QStringLiteral("1 2 3 4 5 "));
    w.findChild<QLineEdit*>(QStringLiteral("Export_ricette"))->setText(QStringLiteral("3 1 3"));
    // Stale values of an earlier controller in blocks the export must read again.
    config_server.IP_SQL_SRV = {9, 9, 9, 9};
    config_LAN_config.IP_ADDRESS = {8, 8, 8, 8};
    for (int row = 0; row < kRichiesteRows; ++row)
        richieste_query[row][25] = richieste_query[row][26] = 2;

    w.Export_file_Click();

    ASSERT_EQ(files().size(), 1) << analysis().toStdString();
    const QString name = files().first();
    EXPECT_TRUE(name.endsWith(QStringLiteral("_#0011223344AA_2024_3_5_9_7_3.txt"))) << name.toStdString();
    const QByteArray text = read(QDir(out()).filePath(name));
    EXPECT_EQ(text, expected_file(window_choice(w)));
    EXPECT_LT(text.indexOf("[Parametri_Network]"), text.indexOf("[Parametri_Impostazioni]"));
    EXPECT_TRUE(text.contains("IP_SQL_SRV=10.1.2.3")) << "server block read again";
    EXPECT_FALSE(text.contains("8.8.8.8")) << "LAN block read again";
    EXPECT_EQ(text.count("[RICETTE_COMBURENTE%3]"), 2);
    EXPECT_EQ(text.count("[RICETTE_COMBURENTE%1]"), 1);
    EXPECT_TRUE(analysis().endsWith(QStringLiteral("write OK")));
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("Export_file"))->isEnabled());
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("Wait_msg"))->isHidden());
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join(QLatin1Char('|')).toStdString();

    // A second export asks for the link's own columns again.
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)));
    config_server.IP_SQL_SRV = {9, 9, 9, 9};
    w.Export_file_Click();
    ASSERT_EQ(files().size(), 2);
    EXPECT_TRUE(read(QDir(out()).filePath(files().last())).contains("IP_SQL_SRV=10.1.2.3"));
}

TEST_F(ExportWindowSim, ControllerThatNeverAnswersGivesMessageZeroAndNoFile)
{
    connect_sim("m3_pid_solar.txt", {QStringLiteral("--strict")});
    window().Export_file_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(notes.messages, QStringList{messaggio(0)});
    EXPECT_EQ(analysis(), messaggio(0));
    EXPECT_EQ(window().stato().conta_tick(), 4);
}

TEST_F(ExportWindowSim, ClosingDuringTheWaitGivesUpBeforeTheWindowGoes)
{
    connect_sim("m3_pid_solar.txt", {QStringLiteral("--strict")});
    ExportRicetteWindow& w = window();
    w.show();
    QTimer::singleShot(200, &w, [&w] { w.close(); });
    w.Export_file_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_FALSE(w.isHidden()); // still there when the handler ends
    wait_until([&w] { return w.isHidden(); }, 2000);
    EXPECT_TRUE(w.isHidden());
}

TEST_F(ExportWindowSim, MakerCodeZeroGivesMessageNineteenAndNoFile)
{
    connect_sim("m3_pid_solar.txt");
    scheda_connessa.costruttore = 0;
    window().Export_file_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(notes.messages, QStringList{messaggio(19)});
}

} // namespace
