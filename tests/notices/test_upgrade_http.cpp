// The firmware window against python3's http.server on a fixture tree: the
// index, the notes and the image of one maker's models.

#include "notices/upgradebiosos.h"

#include "customers/manutenzione.h"

#include "core/makers.h"
#include "core/textfile.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "tests/notices/pythonhttp.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

const QByteArray kImage = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";

class UpgradeHttp : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        carica_tabelle_costruttori();
        maker = nome_file_valido(nome_costruttore(1));
        scheda_connessa = info_scheda{};
        scheda_connessa.serial = "#00A1B2C3D4E5";
        scheda_connessa.Firmware_ver = "2.50";
        scheda_connessa.Modbus_protocol_ver = "1.5.3";
        scheda_connessa.tipo_scheda = 15;
        scheda_connessa.costruttore = 1;
        scheda_connessa.modello = 1;
        connesso_TCP = true;
        QDir().mkpath(data_path("BIOS_OS"));
        upgrade_hooks.BIOS_OS_path = [this] { return data_path("BIOS_OS/"); };
        upgrade_hooks.timeout_ms = 10000;
        serve("FW_BIOS_OS/bug.txt", "first fix\nsecond fix\nthird fix\n");
        serve("FW_BIOS_OS/feat.txt", "new feature\n");
        serve("FW_BIOS_OS/2.60/Vormex_M3_2_60_model_one.hex", kImage);
    }
    void TearDown() override
    {
        window.reset();
        connesso_TCP = false;
        scheda_connessa = info_scheda{};
        upgrade_hooks = UpgradeHooks{};
        ServicesFixture::TearDown();
    }

    void serve(const QString& path, const QByteArray& bytes) { write_file(data_path("www/" + path), bytes); }
    // An index with model 1 as given and nothing for the other models.
    void index(const QString& fw, const QString& hex, const QString& features = "feat.txt")
    {
        serve("FW_BIOS_OS/FW_Update.txt", ("[Global]\r\nLastVer=2.60\r\nDateVer=2024/01/01\r\n\r\n[" + maker +
                                           "]\r\nModel_1_desc=One\r\nModel_1_FW=" + fw + "\r\nModel_1_HEX=" + hex +
                                           "\r\nModel_1_BugFix=bug.txt\r\nModel_1_Features=" + features + "\r\n")
                                              .toLatin1());
    }
    // Starts the server and opens the window, as the menu does with a TCP link.
    void open()
    {
        http = std::make_unique<PythonHttp>(data_path("www"));
        ASSERT_TRUE(http->ok());
        const QString url = http->url();
        upgrade_hooks.URL_web = [url] { return url; };
        window = std::make_unique<Upgrade_bios_os>();
        window->Timer_bios_os_Timer();
    }
    void check() { child<QPushButton>("Bios_chk_upg")->click(); }
    template <typename W> W* child(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    QString line(const char* name) { return child<QLineEdit>(name)->text(); }
    QString box(const char* name) { return child<QPlainTextEdit>(name)->toPlainText(); }
    bool shown(const char* name) { return !child<QWidget>(name)->isHidden(); }

    QString maker;
    std::unique_ptr<PythonHttp> http;
    std::unique_ptr<Upgrade_bios_os> window;
};

TEST_F(UpgradeHttp, ANewerFirmwareShowsItsVersionNotesAndRunButton)
{
    index("2.60", "Vormex_M3_2_60_model_one");
    open();
    EXPECT_EQ(line("BIOS_Numero_serie"), "#00A1B2C3D4E5");
    EXPECT_EQ(line("BIOS_Customer"), nome_costruttore(1));
    ASSERT_TRUE(shown("Frame2"));
    check();
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "Ver.2.60 date ");
    EXPECT_TRUE(shown("Frame3"));
    EXPECT_EQ(box("BIOS_FW_bugfix"), "first fix\nsecond fix\nthird fix\n");
    EXPECT_EQ(box("BIOS_FW_features"), "new feature\n");
    EXPECT_EQ(box("BIOS_FW_nota"), "Vormex_M3_2_60_model_one\n");
    EXPECT_TRUE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(child<QPushButton>("Bios_chk_upg")->isEnabled());
    EXPECT_EQ(line("txtStato"), "Response Received!");
    QFile saved(data_path("BIOS_OS/Vormex_M3_2_60_model_one.hex"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), kImage) << "saved byte for byte";
    EXPECT_TRUE(log_texts().contains("Bios_chk_upg_Click() USER_BIOS_file=Vormex_M3_2_60_model_one"));
}

TEST_F(UpgradeHttp, NoUpdateWithoutANewerEntry)
{
    struct Case {
        const char* fw;
        const char* hex;
        qint16 model;
    };
    const Case cases[] = {
        {"2.50", "Vormex_M3_2_60_model_one", 1}, // equal to the controller's
        {"2.14", "Vormex_M3_2_60_model_one", 1}, // older as text
        {"2.60", "Vormex_M3_2_60_model_one", 2}, // no keys for the model: "NF"
        {"2.60", "../x_escaped_name", 1},         // a name that leaves the folder
    };
    for (const Case& c : cases) {
        index(c.fw, c.hex);
        scheda_connessa.modello = c.model;
        open();
        check();
        EXPECT_EQ(line("BIOS_Revisione_NewFW"), kNonDisponibile) << c.fw << ' ' << c.model;
        EXPECT_FALSE(shown("Frame3"));
        EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
        EXPECT_TRUE(box("BIOS_FW_nota").isEmpty());
    }
    EXPECT_EQ(QDir(data_path("BIOS_OS")).entryList(QDir::Files), QStringList{});
    EXPECT_FALSE(QFile::exists(data_path("x_escaped_name.hex")));
    EXPECT_TRUE(log_texts().contains("Bios_chk_upg_Click() USER_BIOS_file=NF"));
}

TEST_F(UpgradeHttp, AMissingNotesFileFillsOnlyItsOwnBox)
{
    index("2.60", "Vormex_M3_2_60_model_one", "missing.txt");
    open();
    check();
    EXPECT_EQ(box("BIOS_FW_bugfix"), "first fix\nsecond fix\nthird fix\n");
    EXPECT_EQ(box("BIOS_FW_features"), kNonDisponibile);
    EXPECT_TRUE(shown("BIOS_Run_Upgrade"));
}

TEST_F(UpgradeHttp, AMissingImageShowsTheServersAnswer)
{
    index("2.60", "Vormex_M3_2_60_model_two");
    open();
    check();
    EXPECT_TRUE(line("txtStato").startsWith("404:")) << line("txtStato").toStdString();
    EXPECT_EQ(box("BIOS_FW_nota"), "Vormex_M3_2_60_model_two\n") << "no verdict after an error answer";
    EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
    EXPECT_FALSE(QFile::exists(data_path("BIOS_OS/Vormex_M3_2_60_model_two.hex")));
}

TEST_F(UpgradeHttp, AnEmptyLineInTheImageFailsIt)
{
    index("2.60", "Vormex_M3_2_60_model_one");
    serve("FW_BIOS_OS/2.60/Vormex_M3_2_60_model_one.hex", ":10000000\r\n\r\n:00000001FF\r\n");
    open();
    check();
    EXPECT_EQ(box("BIOS_FW_nota"), "Vormex_M3_2_60_model_one\n" + kNonDisponibile);
    EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(QFile::exists(data_path("BIOS_OS/Vormex_M3_2_60_model_one.hex"))) << "the saved file stays";
}

TEST_F(UpgradeHttp, AClosedPortIsAConnectionError)
{
    index("2.60", "Vormex_M3_2_60_model_one");
    open();
    const QString url = http->url();
    http.reset(); // the port closes
    upgrade_hooks.URL_web = [url] { return url; };
    check();
    EXPECT_EQ(line("txtStato"), "connection error");
    EXPECT_EQ(window->controllo().codice_trasferimento(), 10);
    EXPECT_FALSE(shown("Frame3"));
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "--");
}

TEST_F(UpgradeHttp, UnloadingTheWindowMidCheckEndsTheCheck)
{
    index("2.60", "Vormex_M3_2_60_model_one");
    open();
    QPointer<Upgrade_bios_os> w = window.release();
    // The link closes while the index is on its way: the window is destroyed
    // from inside the check.
    QObject context;
    QTimer::singleShot(0, &context, [w] { delete w.data(); });
    w->findChild<QPushButton*>("Bios_chk_upg")->click();
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(log_texts().join('\n').contains("USER_desc")) << "the check went no further";
    EXPECT_EQ(QDir(data_path("BIOS_OS")).entryList(QDir::Files), QStringList{});
}

TEST_F(UpgradeHttp, TheIndexOfTheServiceModeIsFoundByTheCheck)
{
    manutenzione_hooks.BIOS_OS_path = [this] { return data_path("www/FW_BIOS_OS/"); };
    manutenzione::export_FW_update();
    manutenzione_hooks = ManutenzioneHooks{};
    scheda_connessa.costruttore = 2;
    scheda_connessa.modello = 3;
    const QString m = nome_file_valido(nome_costruttore(2));
    const QString d = nome_file_valido(nome_modello(2, 3));
    const QString hex = "Vormex_M3_2_58_" + m + "_" + d;
    serve("FW_BIOS_OS/2_58/" + hex + ".hex", kImage);
    serve("FW_BIOS_OS/Bugfix_" + m + "_" + d, "fix\n");
    serve("FW_BIOS_OS/Feature_" + m + "_" + d, "feature\n");
    open();
    check();
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "Ver.2_58 date ");
    EXPECT_EQ(box("BIOS_FW_bugfix"), "fix\n");
    EXPECT_EQ(box("BIOS_FW_features"), "feature\n");
    EXPECT_TRUE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(QFile::exists(data_path("BIOS_OS/" + hex + ".hex")));
}

TEST_F(UpgradeHttp, WithoutATcpLinkTheCheckFrameHides)
{
    open();
    connesso_TCP = false;
    window->Timer_bios_os_Timer();
    EXPECT_FALSE(shown("Frame2"));
    EXPECT_FALSE(shown("Frame3"));
    EXPECT_TRUE(line("BIOS_Numero_serie").isEmpty());
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "--");
}

} // namespace
