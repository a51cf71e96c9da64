/*
 * Checks the text file, on-screen text, progress counts and final state that init_MySql_DB
 * produces from a MariaDB peer. A test builds a request with richiesta(), passes it to
 * init_MySql_DB with a recording view, then reads back the file at the returned path. The first
 * tests cover golden output, header choice, date range and stop handling; the later ones make the
 * connection fail and look at the log and the user messages as well. Expected texts are mostly
 * compared character by character, so a changed space or line end in the report breaks them.
 */
#include "customers/reportserver.h"

#include "core/makers.h"
#include "core/valuedisplay.h"

#include "../reportfixture.h"
#include "mariadbpeer.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTcpServer>

namespace {

// Records what the report shows; a stop request typed at a given record
// count is handled when the report next lets events run, as a click is.
class VistaProva final : public VistaReport {
public:
    // Replaces the whole box, whereas accoda() adds to it; a test that compares box therefore also
    // checks which of the two the report used.
    void mostra(const QString& t) override { box = t; }
    void accoda(const QString& t) override { box += t; }
    void conteggio(const QString& t) override
    {
        conteggi.append(t);
        if (t == stop_a)
            stop_in_attesa = true;
    }
    StatoReport stato() const override { return s; }
    void imposta_stato(StatoReport n) override
    {
        // Only changes made by the report reach stati. A stop handled in lascia_eventi() sets s
        // directly, so an Ended at the end of stati shows that the report closed itself.
        s = n;
        stati.append(n);
    }
    void lascia_eventi() override
    {
        ++eventi;
        if (stop_in_attesa && s == StatoReport::Running)
            s = StatoReport::Ended;
        // Cleared even when the state is not Running, so a request that arrives outside a running
        // report is dropped and cannot end a later one.
        stop_in_attesa = false;
    }
    void apri_file(const QString& path) override { aperti.append(path); }

    QString box;
    QStringList conteggi;
    QList<StatoReport> stati;
    QStringList aperti;
    int eventi = 0;
    QString stop_a;
    bool stop_in_attesa = false;
    StatoReport s = StatoReport::Running;
};

class ReportServer : public WithMariadb<ReportFixture> {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the steps after it build on the fixture.
        WithMariadb<ReportFixture>::SetUp();
        carica_tabelle_costruttori();
        // The service-mode test turns this on, so it is reset here to keep the other tests
        // independent of run order.
        program_settings.modo_E = false;
    }

    // Defaults to a three-day range and local time, with the peer's reader account. modo_E is
    // copied when the request is built, so a test must change program_settings before calling
    // this.
    RichiestaReport richiesta(const QString& serial, bool utc = false, const QString& inizio = "05/03/2024",
                              const QString& fine = "07/03/2024") const
    {
        RichiestaReport r;
        r.serial_dotted = serial;
        r.inizio = inizio;
        r.fine = fine;
        r.utc = utc;
        r.server = peer.account("reader");
        r.modo_E = program_settings.modo_E;
        return r;
    }

    // The report file as text, line ends kept.
    static QString file_text(const QString& path)
    {
        // Opened without the Text flag, so "\r\n" is not turned into "\n". A file that cannot be
        // opened gives a null string, which fails the comparisons with expected text.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(f.readAll()); // Windows-1252: "°" is 0xB0 in both
    }

    VistaProva vista;
};

const QString kPrimo = "Connecting to Server data via <QMARIADB> ODBC driver..............\r\n\r\n"
                       "Connected to Server data OK\r\nRetriving data.................\r\n";
const QString kRecupero = "Retriving status_runtime.................\r\nRetriving log_events.................\r\n\r\n";
// Expected on the line directly before a flagged row. The word ERROR in a row's text does not
// bring it by itself: in the local-time golden, event 6 has no such line while events 106 and 7
// do.
const QString kAvviso = "************************ WARNING / ERROR on NEXT LINE ********************\r\n";

// Only the time text varies; firmware, serial, error status and IP are fixed to the connection
// record of the serial that the golden test uses.
QString intestazione(const QString& ora)
{
    return "Vormex FW Ver:3.9 serial no: 00.1A.2B.3C.4D.5E   Last connection: " + ora +
           "\r\nErrors bit status: 5\r\nConnected from IP: 192.0.2.7\r\n\r\n\r\n";
}


TEST_F(ReportServer, LocalTimeGolden)
{
    // Rows are expected newest first. Data words appear in hex and as signed 16-bit numbers:
    // 0x82FF is 33535, and 33535 - 65536 = -32001, a reserved value whose text is looked up in
    // STR_input_conversion.
    const QString path = init_MySql_DB(vista, richiesta("00.1A.2B.3C.4D.5E"));
    // Date and time parts carry no leading zeros: 2024_3_7_9_5_7, not 2024_03_07_09_05_07.
    EXPECT_EQ(QFileInfo(path).fileName(), "MySql_Log_00.1A.2B.3C.4D.5E_2024_3_7_9_5_7.txt");
    EXPECT_EQ(QFileInfo(path).dir().dirName(), "sondalog");
    const QString z = " (GMT+01:00)";
    // A status row and an event at the same time: the event first.
    EXPECT_EQ(file_text(path),
              kPrimo + intestazione("06/03/2024 09:00:00" + z) + kRecupero +
                  "07/03/2024 09:30:00" + z + " Event ID: (6) ERROR:EEprom IO\t  Data1: (0x1) 1\t  Data2: (0x2) 2\t  \r\n"
                  "07/03/2024 09:30:00" + z + " Status ID: Accensione Temp. Fumi: 180 °C  Temp.Boiler preset: 75 °C"
                  "  Temp.Boiler now: 72 °C Press.caldaia: 1,5 bar Temp.Outside: -5 °C Lambda O2: 7,5 %"
                  "  Chamber press. pa: -12 pa\r\n" +
                  kAvviso + "06/03/2024 13:00:00" + z +
                  " Event ID: (106) Errore: BUS RS485\t  Data1: (0xFFFF) -1\t  Data2: (0x82FF) -32001\t"
                  "  ID Modbus:-1 Error:" + STR_input_conversion.value(reserved_error_row(-32001)) + "\r\n"
                  "06/03/2024 11:00:00" + z + " Status ID: " + kStringNotFound + " Temp. Fumi: " +
                  STR_input_conversion.value(reserved_error_row(-32001)) +
                  "  Temp.Boiler preset: 80 °C  Temp.Boiler now: 4464 °C Press.caldaia: -3200 bar"
                  " Temp.Outside: 3 °C Lambda O2: 12,34 %  Chamber press. pa: 5 pa\r\n"
                  "05/03/2024 07:00:00" + z + " Event ID: (121) Signal 1\t  Data1: (0x0) 0\t  Data2: (0x0) 0\t  \r\n" +
                  kAvviso + "05/03/2024 01:00:00" + z +
                  " Event ID: (7) ERROR:Termostato sicurezza\t  Data1: (0xFF) 255\t  Data2: (0x0) 0\t  \r\n");
    // The box gets the progress texts and the header but no rows, and its line breaks differ from
    // the file's, so it needs its own expected text.
    EXPECT_EQ(vista.box, "Connecting to Server data via <QMARIADB> ODBC driver..............\r\n"
                         "Connected to Server data OK\r\nRetriving data.................\r\n" +
                             intestazione("06/03/2024 09:00:00" + z) +
                             "Retriving status_runtime.................Retriving log_events.................\r\n");
    // Four events and two status rows; the warning lines are not counted.
    EXPECT_EQ(vista.conteggi.last(), "Records: 6");
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
    EXPECT_EQ(vista.aperti, QStringList{path});
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
}

TEST_F(ReportServer, UtcGoldenShowsStoredTimes)
{
    const QString path = init_MySql_DB(vista, richiesta("00.1A.2B.3C.4D.5E", true));
    const QStringList righe = file_text(path).split("\r\n");
    EXPECT_TRUE(righe.contains("Vormex FW Ver:3.9 serial no: 00.1A.2B.3C.4D.5E   Last connection: "
                               "06/03/2024 08:00:00 (GMT UTC)"));
    // Keeps just the rows, since header and warning lines lack " ID: ", and cuts each at the zone
    // label to leave its time.
    QStringList ore;
    for (const QString& r : righe)
        if (r.contains(" ID: "))
            ore.append(r.section(" (GMT UTC) ", 0, 0));
    // Each time is one hour behind the local golden, 09:30 becoming 08:30. The last row, 01:00
    // local, falls on midnight UTC and is shown as a bare date.
    EXPECT_EQ(ore, QStringList({"07/03/2024 08:30:00", "07/03/2024 08:30:00", "06/03/2024 12:00:00",
                                "06/03/2024 10:00:00", "05/03/2024 06:00:00", "05/03/2024"}));
}

TEST_F(ReportServer, SerialWithoutConnectionRecord)
{
    const QString path = init_MySql_DB(vista, richiesta("AA.BB.CC.DD.EE.FF"));
    // The box holds this text alone, while the file keeps the earlier progress texts in front of
    // it.
    EXPECT_EQ(vista.box, "NO data avalable");
    EXPECT_EQ(file_text(path), kPrimo + "NO data avalable\r\n");
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
    EXPECT_EQ(vista.aperti, QStringList{path});
    EXPECT_TRUE(vista.conteggi.isEmpty());
}

TEST_F(ReportServer, ServiceModeHeaderNamesMakerAndDrive)
{
    // Must precede richiesta(), which copies the flag into the request.
    program_settings.modo_E = true;
    // The fifth byte of each serial is the maker number in hex: 0F gives 15. The expected names
    // come from the loaded maker tables, the drive texts are literal.
    const struct {
        const char* serial;
        int maker;
        int model;
        const char* drive;
    } casi[] = {
        {"00.00.00.00.08.00", 8, 2, "Inverter Altivar ATV12HU22"},
        {"00.00.00.00.0F.00", 15, 1, "Inverter Delta VFD022E"},
        {"00.00.00.00.03.00", 3, 1, "Not Present"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.serial);
        // A new view for each case, because the recorded lists only grow and the state is left at
        // Ended.
        VistaProva v;
        const QString testo = file_text(init_MySql_DB(v, richiesta(c.serial)));
        EXPECT_TRUE(testo.contains(QString("   Last connection (OLD DATA): 05/03/2024 10:00:00 (GMT+01:00)\r\n"
                                           "Customer: %1   Boiler model: %2\r\n"
                                           "Inverter type (default): %3\r\nErrors bit status: 0\r\n")
                                       .arg(nome_costruttore(c.maker), nome_modello(c.maker, c.model), c.drive)))
            << testo.toStdString();
    }
}

TEST_F(ReportServer, HeaderTakesTheNewestConnectionRecord)
{
    const QString path = init_MySql_DB(vista, richiesta("00.00.00.00.04.00"));
    // Time, error status and IP are matched as one string, so a header that mixed fields of two
    // records would fail.
    EXPECT_TRUE(file_text(path).contains("Vormex FW Ver:3.9 serial no: 00.00.00.00.04.00   "
                                         "Last connection: 06/03/2024 13:00:00 (GMT+01:00)\r\n"
                                         "Errors bit status: 4\r\nConnected from IP: 192.0.2.43\r\n"))
        << file_text(path).toStdString();
}

TEST_F(ReportServer, EndDateBeforeStartDateGivesHeaderOnly)
{
    const QString path = init_MySql_DB(vista, richiesta("00.1A.2B.3C.4D.5E", false, "07/03/2024", "05/03/2024"));
    // Nothing may follow the retrieval texts, neither a row nor a warning line.
    EXPECT_TRUE(file_text(path).endsWith(kRecupero));
    EXPECT_TRUE(file_text(path).contains("Connected from IP: 192.0.2.7"));
    EXPECT_TRUE(vista.conteggi.isEmpty());
}

TEST_F(ReportServer, StopRequestEndsTheMergeWithinTwentyLines)
{
    vista.stop_a = "Records: 5";
    const QString path = init_MySql_DB(vista, richiesta("00.00.00.00.02.00"));
    EXPECT_EQ(vista.conteggi.size(), 20);
    EXPECT_EQ(file_text(path).count("Status ID: "), 20);
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
    EXPECT_EQ(vista.aperti, QStringList{path});
}

TEST_F(ReportServer, WholeMergeLetsEventsRunEveryTwentyLines)
{
    init_MySql_DB(vista, richiesta("00.00.00.00.02.00"));
    EXPECT_EQ(vista.conteggi.size(), 200);
    EXPECT_EQ(vista.conteggi.last(), "Records: 200");
    EXPECT_EQ(vista.eventi, 5 + 200 / 20); // four progress texts and the header, then every 20 lines
}

// A failed connection: the step-4 report, the first progress text in the
// file, the end, and no password anywhere in the log.
class ReportConnessioneFallita : public ReportServer {
protected:
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and
    // the calling test carries on with its next line.
    void expect_passo_4(const RichiestaReport& r, const QString& frammento)
    {
        const QString path = init_MySql_DB(vista, r);
        ASSERT_FALSE(log_texts().isEmpty());
        EXPECT_TRUE(log_texts().at(1).startsWith("init_MySql_DB() ERROR passo 4 SQL() :")) << log_texts().join('\n').toStdString();
        ASSERT_GE(notes.messages.size(), 2);
        EXPECT_TRUE(notes.messages.first().startsWith("init_MySql_DB() ERROR passo 4\r\n"));
        EXPECT_TRUE(notes.messages.join('\n').contains(frammento)) << notes.messages.join('\n').toStdString();
        EXPECT_TRUE(log_texts().at(2).startsWith("init_MySql_DB() ERROR passo 4 Description: "));
        // The first progress text is in the file before the connection is tried, so even a failed
        // report leaves a file to open.
        EXPECT_EQ(file_text(path), "Connecting to Server data via <QMARIADB> ODBC driver..............\r\n\r\n");
        EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
        EXPECT_EQ(vista.aperti, QStringList{path});
        EXPECT_FALSE(log_texts().join('\n').contains(r.server.password));
    }
};

TEST_F(ReportConnessioneFallita, WrongPassword)
{
    RichiestaReport r = richiesta("00.1A.2B.3C.4D.5E");
    r.server.password = "not-the-password";
    // 1045 is the server's access-denied code, so the peer was reached and refused the log-in.
    expect_passo_4(r, "1045");
}

TEST_F(ReportConnessioneFallita, ClosedPort)
{
    QTcpServer s;
    ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
    // Listening without a port number lets the system pick a free one. It has to be read before
    // close(), after which serverPort() returns 0.
    const quint16 port = s.serverPort();
    s.close();
    RichiestaReport r = richiesta("00.1A.2B.3C.4D.5E");
    r.server.server = "127.0.0.1:" + QString::number(port);
    expect_passo_4(r, "2002");
}

TEST_F(ReportConnessioneFallita, DriverThatIsNoInstalledDriver)
{
    RichiestaReport r = richiesta("00.1A.2B.3C.4D.5E");
    r.server.driver = kStringNotFound;
    // Calls the report directly because expect_passo_4() expects QMARIADB in the progress text,
    // while here the text repeats the driver name from the request.
    const QString path = init_MySql_DB(vista, r);
    EXPECT_TRUE(notes.messages.first().startsWith("init_MySql_DB() ERROR passo 4\r\n"));
    EXPECT_EQ(file_text(path), "Connecting to Server data via <" + kStringNotFound + "> ODBC driver..............\r\n\r\n");
}

TEST_F(ReportConnessioneFallita, ListenerThatNeverGreetsTimesOutAtLogIn)
{
    // Must stay in scope until the report returns: the TCP connection then succeeds, and the
    // client is left waiting for a greeting.
    QTcpServer muto; // accepted by the kernel, never answered
    ASSERT_TRUE(muto.listen(QHostAddress::LocalHost));
    RichiestaReport r = richiesta("00.1A.2B.3C.4D.5E");
    r.server.server = "127.0.0.1:" + QString::number(muto.serverPort());
    QElapsedTimer t;
    t.start();
    expect_passo_4(r, "2013");
    // One second of slack below the log-in limit allows for coarse timer rounding.
    EXPECT_GE(t.elapsed(), (kLoginTimeoutS - 1) * 1000);
    EXPECT_LT(t.elapsed(), kReadTimeoutS * 1000) << "the log-in time-out, not the read time-out, ends the wait";
}

} // namespace
