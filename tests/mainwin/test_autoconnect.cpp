/*
 * Runs autoconnect_on_load on customer rows in a local database and checks its effects: the steps
 * taken on two recording windows, the current-customer globals, the notes shown and the log lines.
 * The fixture registers its recorders in connect_targets, so a test sees the order of fill, open
 * and front without real windows. The last test feeds address texts straight to leggi_indirizzo,
 * which tells COM addresses from TCP ones. The state is global, so SetUp resets it before a test
 * and TearDown after it.
 */
#include "mainwin/autoconnect.h"

#include "core/localdb.h"
#include "link/cliente.h"
#include "link/tcplink.h"

#include "tests/support/testsupport.h"

#include <QSqlField>

namespace {

// Records what the automatic connection does to the connection windows.
template <class Target>
struct Recording : Target {
    void press_open() override { steps.append("open"); }
    void bring_to_front() override { steps.append("front"); }
    QStringList steps;
};

// The two windows take different arguments in fill, so each recorder has its own; the other two
// steps come from the shared base and go to the same list, which lets one comparison check the
// whole order.
struct RecordingTcp final : Recording<TcpConnectTarget> {
    void fill(const TcpConnectFields& f) override
    {
        fields = f;
        steps.append("fill");
    }
    TcpConnectFields fields;
};

struct RecordingRs485 final : Recording<Rs485ConnectTarget> {
    void fill(const QString& port, const QString& id) override
    {
        comport = port;
        RS485_ID = id;
        steps.append("fill");
    }
    QString comport;
    QString RS485_ID;
};

class Autoconnect : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        reset_cliente_corrente();
        reset_tcp_link_state();
        init_localdb();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(localdb_available());
        connect_targets = {&tcp, &rs485};
    }
    void TearDown() override
    {
        // The global holds pointers to members of this fixture, so it must be emptied before the
        // fixture is destroyed.
        connect_targets = {};
        reset_cliente_corrente();
        reset_tcp_link_state();
        chiudi_db();
        ServicesFixture::TearDown();
    }
    // A customer row with the given code and address; the other texts name their column.
    static void add_customer(int codice, const QString& qvip)
    {
        // Values are bound by position: a column added here needs its placeholder and its value at
        // the same place in the list.
        const auto r = LocalDb::exec(
            "INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,QVSMS,QVEmail,"
            "Qvserial,Passwd_RO,Passwd_RW,Passwd_URO,Passwd_URW,Nota) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {codice, "Mario", "Rossi", "Via dei Mille 12", "20100", "Milano", "02 1234", "347 1234", "m@r.it", qvip,
             "+39347", "q@v.it", "#00A1B2C3D4E5", "1A2B", "FFFF", "0", "12", "nota"});
        // The assertion leaves only this helper: the calling test is marked as failed but goes on.
        ASSERT_TRUE(r) << r.error_text.toStdString();
    }
    // Keeps only the lines that carry the function's name, so entries from other services don't
    // disturb the exact comparisons.
    QStringList own_log() const { return log_texts().filter("autoconnect_on_load()"); }

    RecordingTcp tcp;
    RecordingRs485 rs485;
};

TEST_F(Autoconnect, TcpCustomerFillsTheConnectWindowAndOpensIt)
{
    add_customer(12, "caldaia1:502");
    autoconnect_on_load("12");
    EXPECT_EQ(tcp.steps, (QStringList{"fill", "open", "front"}));
    EXPECT_EQ(tcp.fields.host, "caldaia1");
    EXPECT_EQ(tcp.fields.port, "502");
    // Text is padded with blanks to a fixed width: "1A2B" becomes 4 characters and 17 blanks.
    EXPECT_EQ(tcp.fields.Passwd_RO, QString("1A2B").leftJustified(21));
    EXPECT_EQ(tcp.fields.Passwd_URW, QString("12").leftJustified(21));
    EXPECT_EQ(own_log(), QStringList{"autoconnect_on_load(): By TCP/IP caldaia1:502"});
    EXPECT_EQ(notes.messages, QStringList{});
    EXPECT_EQ(rs485.steps, QStringList{});
    // The current customer, fixed-width.
    EXPECT_EQ(cliente_codice, 12);
    EXPECT_EQ(cliente_Nome, QString("Mario").leftJustified(41));
    EXPECT_EQ(cliente_Cap, "20100 ");
    EXPECT_EQ(cliente_QVIP, QString("caldaia1:502").leftJustified(41));
    EXPECT_EQ(cliente_Qvserial, QString("#00A1B2C3D4E5").leftJustified(21));
    EXPECT_EQ(cliente_QVEmail.size(), 41);
}

TEST_F(Autoconnect, Rs485CustomerFillsTheRs485Window)
{
    add_customer(3, "COM3 7");
    autoconnect_on_load("3");
    EXPECT_EQ(rs485.steps, (QStringList{"fill", "open", "front"}));
    EXPECT_EQ(rs485.comport, "3");
    EXPECT_EQ(rs485.RS485_ID, "7");
    EXPECT_EQ(RS485_slave_id, 7);
    EXPECT_EQ(cliente_COM, "3         ");
    // The log shows two blanks before the 7; resto of the same address also keeps its leading
    // blank.
    EXPECT_EQ(own_log(), QStringList{"autoconnect_on_load(): By COM: 3 ID:  7"});
    EXPECT_EQ(tcp.steps, QStringList{});
}

TEST_F(Autoconnect, LongFieldsAreCut)
{
    // Inserts its own row because the serial and password columns must stay without a value, while
    // add_customer fills them.
    const auto r = LocalDb::exec(
        "INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,QVSMS,QVEmail,Nota) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {5, QString(50, 'N'), "", "", "1234567", "", "", "", "", "", "", "", ""});
    ASSERT_TRUE(r);
    autoconnect_on_load("5");
    // Too long a text loses its end: 50 letters become 41, and the 7 digits of CAP become 6.
    EXPECT_EQ(cliente_Nome, QString(41, 'N'));
    EXPECT_EQ(cliente_Cap, "123456");
    EXPECT_EQ(cliente_Passwd_RO, QString(21, ' ')) << "a column without a value gives blanks";
    EXPECT_EQ(tcp.steps, QStringList{}) << "no address: loaded, no connection";
    EXPECT_EQ(own_log(), QStringList{});
    EXPECT_EQ(notes.messages, QStringList{});
}

TEST_F(Autoconnect, CustomerNotFound)
{
    add_customer(12, "caldaia1");
    autoconnect_on_load("12");
    // Drops the steps of the successful first call, so the empty list checked below speaks for the
    // second call alone.
    tcp.steps.clear();
    autoconnect_on_load("999");
    EXPECT_EQ(notes.messages, QStringList{"Codice cliente:999  Non trovato, argomento -C 999  Errato"});
    EXPECT_EQ(own_log().last(), "autoconnect_on_load(): customer not found 999  Non trovato, argomento -C 999  Errato");
    EXPECT_EQ(cliente_codice, 12) << "the fields keep their former values";
    EXPECT_EQ(tcp.steps, QStringList{});
}

// The code is bound as a number: text that is not one finds no customer and
// reaches no statement.
// The customer window names the row it picked: that row is the customer,
// whichever other customer has its code; a row deleted meanwhile is not found.
TEST_F(Autoconnect, RowPickedInTheCustomerWindowIsTheCustomer)
{
    add_customer(13, "caldaia-a:501");
    add_customer(13, "caldaia-b:502");
    // Both rows have code 13; the second insert has the highest rowid, so this picks "caldaia-b".
    const qint64 seconda = LocalDb::query("SELECT MAX(rowid) FROM customer").rows.value(0).value(0).toLongLong();
    autoconnect_on_load("13", seconda);
    EXPECT_EQ(tcp.fields.host, "caldaia-b");
    EXPECT_EQ(tcp.fields.port, "502");
    EXPECT_TRUE(notes.messages.isEmpty());
    // No row has this rowid, though two customers still have code 13: a row that is gone must not
    // fall back to a search by code.
    autoconnect_on_load("13", seconda + 1);
    EXPECT_EQ(notes.messages, QStringList{"Codice cliente:13  Non trovato, argomento -C 13  Errato"});
    EXPECT_EQ(tcp.fields.host, "caldaia-b");
}

TEST_F(Autoconnect, CodeThatIsNotANumberIsNotFound)
{
    add_customer(12, "caldaia1");
    // "12 or 1=1" begins with the code of the stored customer, so reading just its leading digits,
    // or pasting it into the SQL, would wrongly find a row. A single blank counts as a wrong code
    // and is reported, unlike the empty text, which does nothing.
    for (const QString& codice : {QString("12 or 1=1"), QString("abc"), QString("70000"), QString(" ")}) {
        notes.messages.clear();
        autoconnect_on_load(codice);
        EXPECT_EQ(notes.messages, QStringList{"Codice cliente:" + codice + "  Non trovato, argomento -C " + codice +
                                              "  Errato"})
            << codice.toStdString();
        EXPECT_EQ(own_log().last(), "autoconnect_on_load(): customer not found " + codice +
                                        "  Non trovato, argomento -C " + codice + "  Errato");
    }
    EXPECT_EQ(tcp.steps, QStringList{});
    EXPECT_EQ(cliente_codice, 0);
}

TEST_F(Autoconnect, EmptyCodeDoesNothing)
{
    add_customer(12, "caldaia1");
    autoconnect_on_load("");
    EXPECT_EQ(own_log(), QStringList{});
    EXPECT_EQ(notes.messages, QStringList{});
    EXPECT_EQ(tcp.steps, QStringList{});
}

TEST_F(Autoconnect, TcpLinkUpStopsTheCall)
{
    add_customer(12, "caldaia1");
    // The customer exists, so the open link alone stops the call, before any field is loaded:
    // cliente_codice stays 0.
    connesso_TCP = true;
    autoconnect_on_load("12");
    EXPECT_EQ(notes.messages, QStringList{"Connessione aperta"});
    EXPECT_EQ(cliente_codice, 0);
    EXPECT_EQ(tcp.steps, QStringList{});
}

TEST_F(Autoconnect, FailedReadIsLogged)
{
    // With the database closed the read itself fails. That is logged but not shown, unlike a
    // customer who is not found, which is both.
    chiudi_db();
    autoconnect_on_load("12");
    // Must be fatal: first() below needs a list that is not empty.
    ASSERT_EQ(own_log().size(), 1);
    EXPECT_TRUE(own_log().first().startsWith("autoconnect_on_load(): customer 12 not read: "))
        << own_log().first().toStdString();
    EXPECT_EQ(notes.messages, QStringList{});
    EXPECT_EQ(tcp.steps, QStringList{});
}

TEST_F(Autoconnect, SlaveIdOutsideTheBusIsRefused)
{
    // The values just outside 1 to 100, a missing ID and a negative one; each must leave
    // RS485_slave_id at 0 and the window untouched.
    for (const char* qvip : {"COM2 0", "COM2 101", "COM2", "COM2 -3"}) {
        // Leaves one row with code 4 for each pass, so the lookup can't return the address of an
        // earlier one.
        LocalDb::exec("DELETE FROM customer");
        add_customer(4, qvip);
        notes.messages.clear();
        autoconnect_on_load("4");
        EXPECT_EQ(notes.messages,
                  QStringList{"Indirizzo RS485 errato: " + QString(qvip) + "  (ID slave da 1 a 100)"})
            << qvip;
    }
    EXPECT_EQ(rs485.steps, QStringList{});
    EXPECT_EQ(RS485_slave_id, 0);
    EXPECT_EQ(own_log(), QStringList{});
}

TEST_F(Autoconnect, MissingWindowsAreSkipped)
{
    connect_targets = {};
    add_customer(12, "10.0.0.7");
    autoconnect_on_load("12");
    // The connection is still logged without a window to fill, and the address appears as stored,
    // without the default port 501.
    EXPECT_EQ(own_log(), QStringList{"autoconnect_on_load(): By TCP/IP 10.0.0.7"});
}

// One address text and the parts expected from it; parts that don't apply to its kind are empty or
// 0.
struct AddressCase {
    const char* qvip;
    IndirizzoControllore::Tipo tipo;
    const char* host;
    const char* port;
    const char* com;
    int slave_id;
};

TEST(ControllerAddress, Forms)
{
    using T = IndirizzoControllore::Tipo;
    // A COM number must be above 0: "COM0 5" and "COMx 5" become TCP host names, taken whole with
    // port 501. A fractional ID is rounded, 7.6 to 8. An ID out of range gets its own kind but
    // keeps its value, 200, and blank text gives Nessuno.
    const AddressCase cases[] = {
        {"COM3 7", T::Rs485, "", "", "3", 7},
        {"com2 15", T::Rs485, "", "", "2", 15},
        {"COM12 4", T::Rs485, "", "", "12", 4},
        {"COM1 100", T::Rs485, "", "", "1", 100},
        {"COM3 7.6", T::Rs485, "", "", "3", 8},
        {"  COM5   9  ", T::Rs485, "", "", "5", 9},
        {"COM0 5", T::Tcp, "COM0 5", "501", "", 0},
        {"caldaia1:502", T::Tcp, "caldaia1", "502", "", 0},
        {"caldaia1", T::Tcp, "caldaia1", "501", "", 0},
        {"192.168.1.20:8502", T::Tcp, "192.168.1.20", "8502", "", 0},
        {"COMx 5", T::Tcp, "COMx 5", "501", "", 0},
        {"COM3 200", T::Rs485IdErrato, "", "", "3", 200},
        {"   ", T::Nessuno, "", "", "", 0},
    };
    for (const AddressCase& c : cases) {
        const IndirizzoControllore a = leggi_indirizzo(QString::fromLatin1(c.qvip));
        EXPECT_EQ(a.tipo, c.tipo) << c.qvip;
        EXPECT_EQ(a.host, c.host) << c.qvip;
        EXPECT_EQ(a.port, c.port) << c.qvip;
        EXPECT_EQ(a.com, c.com) << c.qvip;
        EXPECT_EQ(a.slave_id, c.slave_id) << c.qvip;
    }
    // resto is what follows the COM number: blanks before the ID stay, those at the end of the
    // address go.
    EXPECT_EQ(leggi_indirizzo("COM3 7").resto, " 7");
    EXPECT_EQ(leggi_indirizzo("  COM5   9  ").resto, "   9");
}

} // namespace
