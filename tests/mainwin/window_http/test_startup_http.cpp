/*
 * Runs the main window's start-up against a local HTTP responder and checks how it handles the
 * maker's mail and server files. A test first prepares the responses and, where needed, the
 * settings file, because both downloads take place inside MDIForm_Load. That call asks for the
 * mail file, then the server file, and leaves its results in shared settings, the log, panel 8 and
 * the recorded messages. The tests cover a newer version, the same version, two failed downloads
 * and a close in the middle of a wait.
 */
#include "core/localdb.h"
#include "mainwin/quarvel_mdi.h"

#include "tests/mainwin/httpresponder.h"
#include "tests/mainwin/makerfilesfixture.h"

#include <QFile>
#include <QLabel>

#include <memory>

namespace {

class StartupHttp : public MakerFilesFixture {
protected:
    void SetUp() override
    {
        MakerFilesFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(data_path("cwd")));
        // The window is only built here, not loaded, so each test can still write its settings and
        // responses before the start-up reads them.
        window = std::make_unique<Quarvel_mdi>();
    }
    void TearDown() override
    {
        // The window is destroyed before the database closes, so it never outlives the connection
        // it may use.
        window.reset();
        chiudi_db();
        MakerFilesFixture::TearDown();
    }
    void start(const QString& url)
    {
        // The -W argument points the downloads at the local responder. The result of the load is
        // dropped here; the test that closes the window calls MDIForm_Load itself because it needs
        // that result.
        window->MDIForm_Load({data_path("prog"), data_path("cwd"), "-W " + url});
    }
    QStringList fetch_lines() const
    {
        QStringList out;
        for (const QString& l : log_texts()) {
            if (l.startsWith("Retrive_stelmar_"))
                out.append(l);
        }
        return out;
    }

    HttpResponder http;
    std::unique_ptr<Quarvel_mdi> window;
};

TEST_F(StartupHttp, NewerVersionOnTheServerIsReported)
{
    write_ini("[ON_LOAD]\r\nQUARVEL_CHK_NEWVER=1\r\n");
    http.set(kServerSetupPath, kServerFile);
    http.set(kEmailSetupPath, kEmailFile);
    start(http.url());
    EXPECT_EQ(http.requested, (QStringList{kEmailSetupPath, kServerSetupPath})) << "mail file first";
    EXPECT_EQ(fetch_lines(), (QStringList{"Retrive_stelmar_email_setup()....... starting",
                                          "Retrive_stelmar_email_setup() = OK",
                                          "Retrive_stelmar_server_setup()....... starting",
                                          "Retrive_stelmar_server_setup() = OK"}));
    EXPECT_TRUE(maker_server_settings.fetched_and_parsed);
    EXPECT_EQ(email_server_system.SMTPHost, "smtp.example");
    // Version parts compare as numbers: 3.10.2 beats the running 3.9.66 because 10 is greater than
    // 9, although as text it would sort first. The panel names the server's version, while the
    // message names the running one.
    EXPECT_EQ(window->pannello(8), "NEW VERSION:3.10.2");
    EXPECT_EQ(window->pannello_label(8)->frameShadow(), QFrame::Raised);
    EXPECT_EQ(notes.messages, QStringList{"Nuova versione Quarvel disponibile: \r\nQuarvel - 3.9.66\r\n" +
                                          kURL_web_default});
    EXPECT_EQ(notes.titles, QStringList{"Quarvel"});
}

TEST_F(StartupHttp, SameVersionWithoutMessageBox)
{
    QByteArray file = kServerFile;
    // Turns the served 3.10.2 into 3.9.66, the running version. The mail file is not served in
    // this test, so the verdict depends on the server file alone.
    file.replace("Quarvel_Minor=10", "Quarvel_Minor=9").replace("Quarvel_Release=2", "Quarvel_Release=66");
    http.set(kServerSetupPath, file);
    start(http.url());
    EXPECT_EQ(window->pannello(8), "VERSION: OK");
    EXPECT_EQ(window->pannello_label(8)->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST_F(StartupHttp, BothFetchesFailingLeavePanel8WithoutAVerdict)
{
    write_ini("[ON_LOAD]\r\nQUARVEL_CHK_NEWVER=1\r\n");
    start(http.url()); // the server knows neither file
    EXPECT_EQ(fetch_lines(), (QStringList{"Retrive_stelmar_email_setup()....... starting",
                                          "Retrive_stelmar_email_setup() = FAILURE",
                                          "Retrive_stelmar_server_setup()....... starting",
                                          "Retrive_stelmar_server_setup() = FAILURE"}));
    // The panel keeps its ordinary text, so a failed download cannot be mistaken for "VERSION:
    // OK".
    EXPECT_EQ(window->pannello(8), "Drag&drop boiler") << "no version was read: no verdict";
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_FALSE(maker_server_settings.fetched_and_parsed);
    EXPECT_FALSE(demo_settings_available());
    EXPECT_EQ(stelmar_server_setup.srv_version, "");
}

// A close while the start-up waits for the maker's mail file ends the wait,
// runs the shut-down once and stops the start-up there; the window does not
// come up.
TEST_F(StartupHttp, CloseWhileAServerFileIsAwaitedStopsTheStartUp)
{
    http.silent = true;
    // Closing from the request callback places the close inside the wait every time, with no
    // timing to tune. The silent responder sends no answer, so nothing else can end the wait
    // early.
    http.on_request = [this](const QString&) { window->close(); };
    EXPECT_FALSE(window->MDIForm_Load({data_path("prog"), data_path("cwd"), "-W " + http.url()}));
    // The server file was never asked for, which shows that the start-up stopped at the first
    // wait.
    EXPECT_EQ(http.requested, QStringList{kEmailSetupPath});
    const QStringList log = log_texts();
    // On a string list, count() matches whole entries, so 1 means the shut-down ran exactly once;
    // filter() below also finds the text inside longer lines.
    EXPECT_EQ(log.count("chiusura() Program ending...."), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.count("Program terminated correct"), 1);
    EXPECT_EQ(log.filter("Request timed out").size(), 0) << "the close ended the wait";
    EXPECT_EQ(fetch_lines(), (QStringList{"Retrive_stelmar_email_setup()....... starting",
                                          "Retrive_stelmar_email_setup() = FAILURE"}));
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(window->Timer_intro().isActive()) << "no splash end follows";
    EXPECT_TRUE(QFile::exists(data_path("prog/quarvel.ini")));
}

} // namespace
