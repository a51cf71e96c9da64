// The firmware window against python3's http.server on a fixture tree: the
// index, the notes and the image of one maker's models.

#include "notices/upgradebiosos.h"

#include "customers/manutenzione.h"

#include "core/makers.h"
#include "core/textfile.h"
#include "link/identity.h"
#include "link/tcplink.h"

#include "core/wait.h"
#include "tests/notices/pythonhttp.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include <sys/resource.h>

namespace {

// A data record of 16 bytes and the end record. The first checksum follows from the count 10 plus
// the data sum 78, both hex: 88, whose two's complement is 78. The CR LF ends matter for the
// byte-for-byte comparisons.
const QByteArray kImage = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";

// Simulates a connected controller with firmware 2.50 and a web folder that offers 2.60. A test
// arranges the served files with index() and serve(), then calls open() and check(), and reads the
// window's widgets by their object names.
class UpgradeHttp : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // Loaded before the maker's name is asked for. The name is passed through
        // nome_file_valido() because it serves as a section name in the index.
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
        // The hooks are global and this one captures the fixture, so TearDown() has to replace
        // them before the fixture goes.
        upgrade_hooks.BIOS_OS_path = [this] { return data_path("BIOS_OS/"); };
        upgrade_hooks.timeout_ms = 10000;
        serve("FW_BIOS_OS/bug.txt", "first fix\nsecond fix\nthird fix\n");
        serve("FW_BIOS_OS/feat.txt", "new feature\n");
        serve("FW_BIOS_OS/2.60/Vormex_M3_2_60_model_one.hex", kImage);
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the link state it may still use are in place.
        window.reset();
        connesso_TCP = false;
        scheda_connessa = info_scheda{};
        upgrade_hooks = UpgradeHooks{};
        ServicesFixture::TearDown();
    }

    void serve(const QString& path, const QByteArray& bytes) { write_file(data_path("www/" + path), bytes); }
    // An index with model 1 as given and nothing for the other models.
    void index(const QString& fw, const QString& hex, const QString& features = "feat.txt",
               const QString& date_line = "DateVer=2024/01/01\r\n")
    {
        // The keys carry the model number, so a controller of another model finds none of them.
        // date_line is inserted whole, with its line end, so an empty string removes the key
        // rather than leaving it blank.
        serve("FW_BIOS_OS/FW_Update.txt", ("[Global]\r\nLastVer=2.60\r\n" + date_line + "\r\n[" + maker +
                                           "]\r\nModel_1_desc=One\r\nModel_1_FW=" + fw + "\r\nModel_1_HEX=" + hex +
                                           "\r\nModel_1_BugFix=bug.txt\r\nModel_1_Features=" + features + "\r\n")
                                              .toLatin1());
    }
    // Starts the server and opens the window, as the menu does with a TCP link.
    void open(std::unique_ptr<PythonHttp> server = nullptr)
    {
        // A server passed in replaces the plain one on the www folder; the oversized-image test
        // uses this for its streaming script.
        http = server ? std::move(server) : std::make_unique<PythonHttp>(data_path("www"));
        ASSERT_TRUE(http->ok());
        // Copied into the hook by value, so the address stays usable after the server object has
        // been destroyed.
        const QString url = http->url();
        upgrade_hooks.URL_web = [url] { return url; };
        // If a window is already open, the new one is built before the old one is destroyed. A
        // test that needs the old one gone first resets it itself.
        window = std::make_unique<Upgrade_bios_os>();
        // Called by hand, so the controller's data and the frames are filled in without waiting
        // for the timer.
        window->Timer_bios_os_Timer();
    }
    // The whole check runs inside click(), so the tests read the widgets right after it.
    void check() { child<QPushButton>("Bios_chk_upg")->click(); }
    template <typename W> W* child(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    QString line(const char* name) { return child<QLineEdit>(name)->text(); }
    QString box(const char* name) { return child<QPlainTextEdit>(name)->toPlainText(); }
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for all of
    // them as long as the window is not on the screen.
    bool shown(const char* name) { return !child<QWidget>(name)->isHidden(); }
    QByteArray saved_image(const QString& hex)
    {
        QFile f(data_path("BIOS_OS/" + hex + ".hex"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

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
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "Ver.2.60 date 2024/01/01");
    EXPECT_TRUE(shown("Frame3"));
    EXPECT_EQ(box("BIOS_FW_bugfix"), "first fix\nsecond fix\nthird fix\n");
    EXPECT_EQ(box("BIOS_FW_features"), "new feature\n");
    // An image that passes adds nothing after its name; a failed one gets a second line, as the
    // test with the empty line shows.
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
    // The versions are compared as text: "2.14" is below "2.50" because "1" sorts before "5" at
    // the third character. The last two rows have a newer version, so something other than the
    // number must refuse them.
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
    // Covers all four rows at once, as the folder is not emptied between them.
    EXPECT_EQ(QDir(data_path("BIOS_OS")).entryList(QDir::Files), QStringList{});
    // The place where "../x_escaped_name" would land when joined to the BIOS_OS folder, one level
    // up.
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
    // The notes are information only: a missing one does not stand in the way of the upgrade.
    EXPECT_TRUE(shown("BIOS_Run_Upgrade"));
}

TEST_F(UpgradeHttp, AMissingImageShowsTheServersAnswer)
{
    // The index names an image that was never put in the served folder, so the failure comes at
    // the last download, after the version has already been accepted.
    index("2.60", "Vormex_M3_2_60_model_two");
    open();
    check();
    EXPECT_TRUE(line("txtStato").startsWith("404:")) << line("txtStato").toStdString();
    EXPECT_EQ(box("BIOS_FW_nota"), "Vormex_M3_2_60_model_two\n") << "no verdict after an error answer";
    EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
    EXPECT_FALSE(QFile::exists(data_path("BIOS_OS/Vormex_M3_2_60_model_two.hex")));
}

TEST_F(UpgradeHttp, AnIndexWithoutDateShowsNone)
{
    index("2.60", "Vormex_M3_2_60_model_one", "feat.txt", "");
    open();
    check();
    // The label keeps its wording and ends in a blank when there is no date.
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "Ver.2.60 date ");
}

// The image is checked before it is saved: one that fails the check leaves
// the file of an earlier check as it was.
TEST_F(UpgradeHttp, AnEmptyLineInTheImageFailsItAndKeepsThePreviousFile)
{
    index("2.60", "Vormex_M3_2_60_model_one");
    serve("FW_BIOS_OS/2.60/Vormex_M3_2_60_model_one.hex", ":10000000\r\n\r\n:00000001FF\r\n");
    // Stands for the image of an earlier, good check under the same name, so an overwrite would
    // show.
    write_file(data_path("BIOS_OS/Vormex_M3_2_60_model_one.hex"), kImage);
    open();
    check();
    EXPECT_EQ(box("BIOS_FW_nota"), "Vormex_M3_2_60_model_one\n" + kNonDisponibile);
    EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(saved_image("Vormex_M3_2_60_model_one") == kImage) << "the earlier file stays as it was";
    // The exact listing also excludes a partial or temporary file left next to the old one.
    EXPECT_EQ(QDir(data_path("BIOS_OS")).entryList(QDir::Files), QStringList{"Vormex_M3_2_60_model_one.hex"});
}

// The largest image the check can take: its 20000-line buffer full of Intel
// HEX records of the largest kind (255 data bytes: ":", count, address, type,
// 510 data digits, checksum, CR LF).
constexpr qint64 kLargestRecord = 1 + 2 + 4 + 2 + 255 * 2 + 2 + 2;
// One record is 1 + 2 + 4 + 2 + 510 + 2 + 2 = 523 bytes, so the limit is 10460000 bytes. The tests
// look for this number in the window's error text.
constexpr qint64 kLargestImage = 20000 * kLargestRecord;

QByteArray largest_image()
{
    // The count FF is the only byte that is not zero, so the checksum is its two's complement, 01.
    // All the records share address 0, and with 20000 of them there is no room for an end record.
    const QByteArray record = ":FF000000" + QByteArray(510, '0') + "01\r\n";
    // Ties the computed constant to the text really built, so the size limit in the test cannot
    // drift from the data.
    EXPECT_EQ(record.size(), kLargestRecord);
    return record.repeated(20000);
}

qint64 peak_memory_kb()
{
    // ru_maxrss is a high-water mark, in kilobytes on Linux, and never falls. A difference of two
    // readings therefore shows growth beyond the earlier peak, not the memory in use.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An image of the largest size passes; one byte more, or an image streamed
// without a length far past it, stops the download: nothing is saved, the
// earlier file stays, and the program never holds the whole stream.
TEST_F(UpgradeHttp, AnOversizedImageIsRefusedAndNothingIsSaved)
{
    const QString hex = "Vormex_M3_2_60_model_one";
    index("2.60", hex);
    // Exactly 10460000 bytes, the last size that must still pass.
    serve("FW_BIOS_OS/2.60/" + hex + ".hex", largest_image());
    open();
    check();
    EXPECT_TRUE(shown("BIOS_Run_Upgrade")) << line("txtStato").toStdString();
    EXPECT_EQ(saved_image(hex).size(), kLargestImage);

    // The large file just saved is replaced by the small image, so that an unwanted overwrite by
    // the next checks can be told apart.
    write_file(data_path("BIOS_OS/" + hex + ".hex"), kImage);
    // One byte over the limit, which must be refused as a whole rather than cut to size.
    serve("FW_BIOS_OS/2.60/" + hex + ".hex", largest_image() + ":");
    window.reset();
    open();
    check();
    EXPECT_TRUE(line("txtStato").contains(QString::number(kLargestImage))) << line("txtStato").toStdString();
    EXPECT_EQ(box("BIOS_FW_nota"), hex + "\n");
    EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(saved_image(hex) == kImage);

    // 209715200 bytes, about twenty times the limit, so a client that kept reading would stand out
    // in both the memory and the byte count below.
    constexpr qint64 kStream = 200ll * 1024 * 1024;
    const QString sent_log = data_path("sent.log");
    window.reset();
    http.reset();
    open(std::make_unique<PythonHttp>(data_path("www"),
                                      QStringList{QStringLiteral(QUARVEL_STREAMING_HTTP)},
                                      QStringList{"--size", QString::number(kStream), "--log", sent_log}));
    // Read after the earlier parts of the test, whose own large images already count in the peak.
    const qint64 before = peak_memory_kb();
    check();
    const qint64 grown_mb = (peak_memory_kb() - before) / 1024;
    EXPECT_TRUE(line("txtStato").contains(QString::number(kLargestImage))) << line("txtStato").toStdString();
    EXPECT_FALSE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(saved_image(hex) == kImage);
    // Leaves room for the roughly 10 MB an image may reach, but not for the 200 MB of the stream.
    EXPECT_LT(grown_mb, 64) << "the stream was held in memory";
    QFileSystemWatcher folder({dir.path()}); // wakes the wait when the log appears
    // The server is another process and writes its log in its own time, so the file may not be
    // there yet when check() returns.
    ASSERT_TRUE(wait_until([&] { return QFile::exists(sent_log); }, 10000));
    QFile sent(sent_log);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // Fewer bytes sent than the full stream means that the client broke off the transfer instead
    // of reading it to the end and throwing it away.
    EXPECT_LT(sent.readAll().trimmed().toLongLong(), kStream) << "the server was stopped";
}

TEST_F(UpgradeHttp, AClosedPortIsAConnectionError)
{
    index("2.60", "Vormex_M3_2_60_model_one");
    open();
    const QString url = http->url();
    // The window is already open at this point, so the index, the first thing the check fetches,
    // is what fails; the version field keeps its "--" and no notes appear.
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
    // Ownership leaves the unique_ptr because the timer below deletes the window; TearDown() would
    // otherwise delete it a second time. The QPointer becomes null with the deletion.
    QPointer<Upgrade_bios_os> w = window.release();
    // The link closes while the index is on its way: the window is destroyed
    // from inside the check.
    QObject context;
    // A zero timer cannot fire before events are processed, which first happens while the check
    // waits for the server. The context is a separate object, so the call does not depend on the
    // window being destroyed.
    QTimer::singleShot(0, &context, [w] { delete w.data(); });
    w->findChild<QPushButton*>("Bios_chk_upg")->click();
    // click() returns although its window is gone, and w may only be tested for null from here on.
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(log_texts().join('\n').contains("USER_desc")) << "the check went no further";
    EXPECT_EQ(QDir(data_path("BIOS_OS")).entryList(QDir::Files), QStringList{});
}

TEST_F(UpgradeHttp, TheIndexOfTheServiceModeIsFoundByTheCheck)
{
    // The export writes its index straight into the served folder, so the check reads what the
    // service mode really produces instead of the text made by index().
    manutenzione_hooks.BIOS_OS_path = [this] { return data_path("www/FW_BIOS_OS/"); };
    manutenzione::export_FW_update();
    manutenzione_hooks = ManutenzioneHooks{};
    // A different maker and model from the fixture's, to show that the check picks the right
    // section of an index that lists more than one.
    scheda_connessa.costruttore = 2;
    scheda_connessa.modello = 3;
    const QString m = nome_file_valido(nome_costruttore(2));
    const QString d = nome_file_valido(nome_modello(2, 3));
    // The names are put together from the maker and model as the exported index spells them, with
    // the version written 2_58 in the folder as well as in the file name.
    const QString hex = "Vormex_M3_2_58_" + m + "_" + d;
    serve("FW_BIOS_OS/2_58/" + hex + ".hex", kImage);
    serve("FW_BIOS_OS/Bugfix_" + m + "_" + d, "fix\n");
    serve("FW_BIOS_OS/Feature_" + m + "_" + d, "feature\n");
    open();
    check();
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "Ver.2_58 date 2013/09/21");
    EXPECT_EQ(box("BIOS_FW_bugfix"), "fix\n");
    EXPECT_EQ(box("BIOS_FW_features"), "feature\n");
    EXPECT_TRUE(shown("BIOS_Run_Upgrade"));
    EXPECT_TRUE(QFile::exists(data_path("BIOS_OS/" + hex + ".hex")));
}

TEST_F(UpgradeHttp, WithoutATcpLinkTheCheckFrameHides)
{
    open();
    connesso_TCP = false;
    // The loss of the link takes effect on the next tick: the frames hide, the serial number is
    // emptied and the version returns to "--".
    window->Timer_bios_os_Timer();
    EXPECT_FALSE(shown("Frame2"));
    EXPECT_FALSE(shown("Frame3"));
    EXPECT_TRUE(line("BIOS_Numero_serie").isEmpty());
    EXPECT_EQ(line("BIOS_Revisione_NewFW"), "--");
}

} // namespace
