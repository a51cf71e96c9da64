#include "customers/clienti.h"
#include "mainwin/autoconnect.h"
#include "mainwin/quarvel_mdi.h"

#include "core/localdb.h"
#include "link/cliente.h"
#include "link/identity.h"

#include "tests/mainwin/mainwinfixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

#include <memory>

namespace {

class ClientiWiring : public MainwinFixture {
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(data_path("cwd")));
        window = std::make_unique<Quarvel_mdi>();
    }
    void TearDown() override
    {
        window.reset();
        chiudi_db();
        reset_identity_state();
        reset_cliente_corrente();
        MainwinFixture::TearDown();
    }

    // The program started with "-R" and a local customer, Anna Rossi, code 12.
    void avvia_con_anna()
    {
        window->Inet1().timeout_ms = 2000; // the maker's site is out of reach here
        window->MDIForm_Load({data_path("prog"), data_path("cwd"), "-R"});
        window->show();
        window->Timer_intro_Timer();
        ASSERT_TRUE(localdb_available());
        ASSERT_TRUE(LocalDb::exec(
            "INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, Email, "
            "QVIP, QVSMS, QVEmail, Nota) VALUES (12,'Anna','Rossi','','','','','','','','','','')"));
    }

    std::unique_ptr<Quarvel_mdi> window;
};

TEST_F(ClientiWiring, MenuOpensTheWindowJoinedToTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(avvia_con_anna());
    dati_programma.COL_Width_CLI[0] = 3000;

    window->esegui_menu("MNU_Clienti");
    auto* clienti = dynamic_cast<Clienti*>(window->finestre().loaded(kClientiWindow));
    ASSERT_NE(clienti, nullptr);
    EXPECT_EQ(clienti->modello()->columnCount(), 19);
    EXPECT_FALSE(clienti->findChild<QPushButton*>("Replica_Mysql")->isHidden());
    QTableView* grid = clienti->DataGrid_clienti();
    EXPECT_EQ(grid->columnWidth(0), 200);
    grid->horizontalHeader()->resizeSection(1, 130);
    EXPECT_EQ(dati_programma.COL_Width_CLI[1], 1950);

    // Connecting to a customer without an address loads it as the current customer.
    grid->setCurrentIndex(clienti->modello()->index(0, 3));
    clienti->findChild<QPushButton*>("Connessione_db")->click();
    EXPECT_EQ(clienti->modello()->rowCount(), 1);
    EXPECT_EQ(notes.messages, QStringList());
    EXPECT_EQ(cliente_Nome.trimmed(), "Anna");
    EXPECT_EQ(cliente_Cognome.trimmed(), "Rossi");
}

// "Apre connessione" on a row another instance has deleted since the list was
// drawn: the message tells of the customer the user picked in the list, not
// of a command-line argument, and the list then shows what is left.
TEST_F(ClientiWiring, ConnectingToADeletedRowSaysSoInTheListsWords)
{
    ASSERT_NO_FATAL_FAILURE(avvia_con_anna());
    window->esegui_menu("MNU_Clienti");
    auto* clienti = dynamic_cast<Clienti*>(window->finestre().loaded(kClientiWindow));
    ASSERT_NE(clienti, nullptr);
    clienti->DataGrid_clienti()->setCurrentIndex(clienti->modello()->index(0, 3));
    ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
    notes.messages.clear();

    clienti->findChild<QPushButton*>("Connessione_db")->click();
    ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
    EXPECT_FALSE(notes.messages[0].contains("-C")) << notes.messages[0].toStdString();
    EXPECT_TRUE(notes.messages[0].contains("12")) << notes.messages[0].toStdString();
    EXPECT_EQ(clienti->modello()->rowCount(), 0);
}

} // namespace
