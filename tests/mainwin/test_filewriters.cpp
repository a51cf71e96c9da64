// Every writer that replaces a whole file, run once to see what it writes and
// once more on a disk that is full one byte before the new file's end (a
// file-size limit): the earlier file must stay byte for byte, no temporary
// may stay beside it, and the failure must be told with the file and the
// system's reason.

#include "core/boileroptions.h"
#include "core/localdb.h"
#include "core/makers.h"
#include "core/messages.h"
#include "core/texttable.h"
#include "customers/manutenzione.h"
#include "customers/reportserver.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "link/tcplink.h"
#include "mainwin/settingsfile.h"
#include "monitor/charts.h"
#include "monitor/eventlog.h"
#include "notices/aggiornamentofw.h"
#include "setupfile/setupexport.h"
#include "tests/setupfile/servedexport.h"
#include "tests/support/filesizecap.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>

namespace {

// Every entry of a folder, hidden ones included.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class NoView final : public VistaExport {
public:
    void set_occupato(bool) override {}
    void set_nome_file(const QString&) override {}
    void set_analisi(const QString& t) override { analysis = t; }
    void set_pulsante_visibile(bool) override {}
    void set_liste(const QString&, const QString&, const QString&) override {}
    void cancella_campi() override {}
    QString analysis;
};

class ReportView final : public VistaReport {
public:
    void mostra(const QString&) override {}
    void accoda(const QString&) override {}
    void conteggio(const QString&) override {}
    StatoReport stato() const override { return s; }
    void imposta_stato(StatoReport n) override { s = n; }
    void lascia_eventi() override {}
    void apri_file(const QString&) override {}
    StatoReport s = StatoReport::Idle;
};

class UpgradeView final : public VistaAggiornamento {
public:
    void testo_stato(const QString&) override {}
    void nuova_revisione(const QString&) override {}
    void nota(const QString&) override {}
    void bugfix(const QString&) override {}
    void features(const QString&) override {}
    void mostra_note(bool) override {}
    void mostra_aggiorna(bool) override {}
    void abilita_controllo(bool) override {}
};

// The maker's web server: the index, the two notes and the image, each
// fetch connected and answered.
class FirmwareServer final : public ClienteFirmware {
public:
    explicit FirmwareServer(std::deque<QByteArray> answers) : answers_(std::move(answers)) {}
    QByteArray OpenURL(const QString&, const Notifica& notifica) override
    {
        notifica(3, 200, QStringLiteral("OK"));
        notifica(4, 200, QStringLiteral("OK"));
        const QByteArray a = answers_.empty() ? QByteArray() : answers_.front();
        if (!answers_.empty())
            answers_.pop_front();
        return a;
    }

private:
    std::deque<QByteArray> answers_;
};

// A full-size controller of maker 1, model 1 (the writers may change it).
void connect_board()
{
    reset_identity_state();
    scheda_connessa.serial = QStringLiteral("#0011223344AA");
    scheda_connessa.costruttore = 1;
    scheda_connessa.modello = 1;
    scheda_connessa.tipo_scheda = 15;
    scheda_connessa.Firmware_ver = QStringLiteral("2.50");
}

void store_event_and_sample()
{
    for (int id = 1; id <= 40; ++id)
        ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO logeventi (Qvserial,data,IDevento,Evento,dato1,dato2,descr) "
                                                 "VALUES (?,?,?,?,?,?,?)"),
                                  {scheda_connessa.serial, QStringLiteral("2024-03-05 14:03:07"), id,
                                   QStringLiteral("Accensione"), QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral("info")}));
    for (int idx = 1; idx <= 20; ++idx)
        ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO logdati (Qvserial,idx,data,TempFumi,TempFiamma,TempOUT,"
                                                 "TempIN,TExter,Lambda,TSolare,TBoiler,Camera_Pa,Press_vapore) "
                                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                  {scheda_connessa.serial, idx, QStringLiteral("2024-03-05 14:00:00"), idx, 2, 3, 4, 5,
                                   6, 7, 8, 9, 10}));
}

class FileWriters;

struct Writer {
    const char* name;
    const char* folder;                      // where the file goes, under the data folder
    std::function<void(FileWriters&)> run;   // one whole write, as the program makes it
    bool shown;                              // the failure is shown, not only logged
    // The program log has room for the failure's line under the cap. The
    // report without a server is one line, shorter than any log line about
    // it: the full disk takes the log too (its file failure is logged in
    // the report's own tests).
    bool log_fits = true;
};

void PrintTo(const Writer& w, std::ostream* os)
{
    *os << w.name;
}

class FileWriters : public ServicesFixture, public ::testing::WithParamInterface<Writer> {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        program_settings.program_path = data_path(QStringLiteral("prog/"));
        program_settings.language_path = data_path(QStringLiteral("lang/"));
        for (const char* f : {"prog", "lang", "bios", "opt", "Setups", "Log_dati", "Graphics_data", "sondalog"})
            QDir(dir.path()).mkpath(QString::fromLatin1(f));
        carica_tabelle_costruttori();
        STR_quarvel_trap_error = messaggi_predefiniti();
        connect_board();
        richieste_query = {};
        init_localdb();
        ASSERT_TRUE(localdb_available());
        store_event_and_sample();
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    }
    void TearDown() override
    {
        chiudi_db();
        connesso_TCP = false;
        richieste_query = {};
        reset_identity_state();
        STR_quarvel_trap_error = {};
        upgrade_hooks = UpgradeHooks{};
        manutenzione_hooks = ManutenzioneHooks{};
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }

    void remove_logs() const
    {
        QDir logs(data_path(QStringLiteral("Log_program")));
        for (const QString& n : logs.entryList(QDir::Files))
            logs.remove(n);
    }

    QLocale saved_locale_;

public:
    QString folder_path(const char* folder) const { return data_path(QString::fromLatin1(folder)); }
};

void run_setup_export(FileWriters& f)
{
    connesso_TCP = true;
    NoView view;
    SetupExport exporter(view);
    QTimer ticker;
    serve_export_reads(ticker, exporter);
    SceltaExport scelta;
    scelta.cartella = f.folder_path("Setups");
    scelta.ricette = QStringLiteral("1 2");
    scelta.orologio = QStringLiteral("1 2 3");
    exporter.esegui(scelta);
}

void run_report(FileWriters&)
{
    ReportView view;
    RichiestaReport r;
    r.serial_dotted = QStringLiteral("0.17.34.51.68.170");
    r.inizio = QStringLiteral("01/03/2024");
    r.fine = QStringLiteral("05/03/2024");
    // A driver that does not exist: the report ends at its opening, after
    // a first line long enough to be cut by the full disk.
    r.server = {QStringLiteral("ro"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"),
                QStringLiteral("QNOSUCHDRIVER").repeated(60), QString()};
    init_MySql_DB(view, r);
}

void run_firmware_check(FileWriters& f)
{
    upgrade_hooks.URL_web = [] { return QStringLiteral("http://server"); };
    upgrade_hooks.BIOS_OS_path = [&f] { return f.folder_path("bios") + QLatin1Char('/'); };
    const QString m = nome_file_valido(nome_costruttore(1));
    const QByteArray index = ("[Global]\nLastVer=2.60\n[" + m +
                              "]\nModel_1_desc=x\nModel_1_FW=2.60\nModel_1_HEX=Vormex_M3_2_60_x\n"
                              "Model_1_BugFix=b.txt\nModel_1_Features=f.txt\n")
                                 .toLatin1();
    const QByteArray image = QByteArray(":10000000000102030405060708090A0B0C0D0E0F78\r\n").repeated(40) +
                             ":00000001FF\r\n";
    UpgradeView view;
    auto check = std::make_shared<ControlloAggiornamento>(
        &view, std::make_unique<FirmwareServer>(std::deque<QByteArray>{index, "b\n", "f\n", image}));
    check->Bios_chk_upg_Click();
}

const Writer kWriters[] = {
    {"SettingsFile", "prog", [](FileWriters&) { salva_dati_programma(WindowPlace{1, 2, 3000, 2000, 0}); }, true},
    {"BoilerOptions", "opt",
     [](FileWriters& f) { salva_opzioni_caldaia(f.folder_path("opt") + QStringLiteral("/mnu_setup_1_1.ini")); }, true},
    {"SetupExport", "Setups", run_setup_export, true},
    {"MaintenanceExport", "lang", [](FileWriters&) { manutenzione::export_mysql_boiler_ID(); }, false},
    {"FirmwareIndexExport", "bios",
     [](FileWriters& f) {
         manutenzione_hooks.BIOS_OS_path = [&f] { return f.folder_path("bios") + QLatin1Char('/'); };
         manutenzione::export_FW_update();
     },
     false},
    {"EventLogExport", "Log_dati", [](FileWriters&) { esporta_eventi_SDF(true); }, true},
    {"ChartExport", "Graphics_data", [](FileWriters&) { esporta_grafico(); }, true},
    {"ServerReport", "sondalog", run_report, true, false},
    {"FirmwareImage", "bios", run_firmware_check, true},
};

TEST_P(FileWriters, AFullDiskLeavesTheEarlierFileWholeAndIsTold)
{
    const Writer& w = GetParam();
    const QString folder = folder_path(w.folder);

    // The writer's file, as a whole write makes it.
    const QStringList before = listing(folder);
    w.run(*this);
    QStringList made = listing(folder);
    for (const QString& n : before)
        made.removeOne(n);
    ASSERT_EQ(made.size(), 1) << "the writer made no file, or more than one: " << made.join(' ').toStdString()
                              << "\n" << log_texts().join('\n').toStdString();
    const QString target = QDir(folder).filePath(made.first());
    const QByteArray whole = read_file(target);
    ASSERT_GT(whole.size(), 16);

    // An earlier file of that name, a disk full one byte before the end.
    const QByteArray earlier = QByteArrayLiteral("earlier file\r\nkept byte for byte\r\n");
    write_file(target, earlier);
    const QStringList files = listing(folder);
    remove_logs();
    notes.messages.clear();
    connect_board();
    {
        FileSizeCap cap(static_cast<rlim_t>(whole.size() - 1));
        ASSERT_TRUE(cap.ok());
        w.run(*this);
    }

    const QByteArray now = read_file(target);
    EXPECT_TRUE(now == earlier) << "the earlier file became " << now.size() << " bytes: "
                                << now.left(60).toPercentEncoding(" ").toStdString();
    EXPECT_EQ(listing(folder), files) << "a temporary stayed beside the file";
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString name = QFileInfo(target).fileName();
    const auto tells = [&](const QStringList& texts) {
        for (const QString& t : texts)
            if (t.contains(reason) && t.contains(name))
                return true;
        return false;
    };
    if (w.log_fits) {
        EXPECT_TRUE(tells(log_texts())) << "log:\n" << log_texts().join('\n').toStdString();
    }
    if (w.shown) {
        EXPECT_TRUE(tells(notes.messages)) << "shown:\n" << notes.messages.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWholeFileWriter, FileWriters, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& i) { return std::string(i.param.name); });

} // namespace
