// "Apre connessione" in the customer window of the real main window reaches
// the controller of the customer the user picked, also when an older file
// gives two customers one code.

#include "customers/clienti.h"
#include "link/tcplink.h"
#include "mainwin/autoconnect.h"

#include "tests/mainwin/window/startedmainwindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

namespace {

// A TCP connection window with its boxes and an Open button that records the
// host and port boxes when pressed.
class ConnectRegistrato : public QWidget {
public:
    // Opening the window twice records into the same list, since the list is the caller's and is
    // held by reference; it must outlive the window.
    explicit ConnectRegistrato(QStringList& premuti)
    {
        for (const char* nome : {"Host_IP_Add", "Host_IP_Port", "Passwd_RO", "Passwd_RW", "Passwd_URO", "Passwd_URW"}) {
            auto* box = new QLineEdit(this);
            // The click handler finds the host and port boxes again by these object names, so the
            // two must stay spelled as they are there.
            box->setObjectName(QLatin1String(nome));
        }
        auto* open = new QPushButton(QStringLiteral("Open"), this);
        open->setObjectName(QStringLiteral("Command1"));
        QObject::connect(open, &QPushButton::clicked, this, [this, &premuti] {
            premuti.append(findChild<QLineEdit*>("Host_IP_Add")->text() + ':' +
                           findChild<QLineEdit*>("Host_IP_Port")->text());
        });
    }
};

class ConnessioneCliente : public StartedMainWindow {
protected:
    void TearDown() override
    {
        // Done first, while the main window still exists; the base TearDown destroys it.
        reset_tcp_link_state();
        StartedMainWindow::TearDown();
    }
    // The address goes into QVIP as one "host:port" text. A failed insert ends only this helper,
    // and the test runs on to its later checks.
    static void cliente(int codice, const QString& nome, const QString& indirizzo)
    {
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (codice,Nome,Cognome,Indir,CAP,Citta,Telf,Telc,Email,QVIP,"
                                  "QVSMS,QVEmail,Nota) VALUES (?,?,'','','','','','','',?,'','','')",
                                  {codice, nome, indirizzo}));
    }
    QStringList premuti;
};

TEST_F(ConnessioneCliente, ConnectReachesThePickedCustomerAlsoWhenTwoShareACode)
{
    start();
    ASSERT_TRUE(localdb_available());
    cliente(12, "Primo", "10.0.0.12:502");
    // Two rows with code 13 but different addresses: a lookup by code alone would give both the
    // same address, and one of the two cases below would fail.
    cliente(13, "IstanzaA", "10.0.0.1:16322");
    cliente(13, "IstanzaB", "10.0.0.2:16323");
    window->finestre().register_window("Connect", [this] { return new ConnectRegistrato(premuti); });
    window->menu("MNU_Clienti")->trigger();
    auto* clienti = dynamic_cast<Clienti*>(window->finestre().loaded(kClientiWindow));
    ASSERT_TRUE(clienti);

    const struct {
        const char* nome;
        const char* indirizzo;
    } casi[] = {{"IstanzaB", "10.0.0.2:16323"}, {"IstanzaA", "10.0.0.1:16322"}, {"Primo", "10.0.0.12:502"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Emptied for each customer, so the comparison below also fails on a missing or a second
        // press.
        premuti.clear();
        QTableView* griglia = clienti->DataGrid_clienti();
        // The row is found by name, so the order of the rows does not matter; -1 remains when no
        // row matches and stops the test before an index is made from it.
        int riga = -1;
        for (int r = 0; r < clienti->modello()->rowCount(); ++r)
            if (clienti->modello()->record(r).value("Nome").toString() == QLatin1String(c.nome))
                riga = r;
        ASSERT_GE(riga, 0);
        griglia->setCurrentIndex(clienti->modello()->index(riga, 1));
        clienti->findChild<QPushButton*>("Connessione_db")->click();
        EXPECT_EQ(premuti, QStringList{c.indirizzo});
    }
}

} // namespace
