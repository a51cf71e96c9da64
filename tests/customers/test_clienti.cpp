/*
 * Drives the customer window as a user would, with clicks, keys, pastes and drops, and checks the
 * panels, the messages and the local customer table that result. The fixture builds the window on
 * demand and points its hooks at the fixture's own fields, so a test sets modo_R or widths before
 * open() and reads connected afterwards. Messages and questions collect in notes, whose answer_yes
 * decides the reply to a question. Rows are often changed by SQL behind the window, and the list
 * keeps its old content until it is refreshed.
 */
#include "customers/clienti.h"

#include "customers/clientihooks.h"
#include "customers/editorcliente.h"
#include "customers/pannelloreport.h"
#include "customers/replica.h"
#include "customers/testiclienti.h"
#include "link/tcplink.h"

#include "clientifixture.h"
#include "tests/core/localdbfaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Frames are told apart by number: 0 is the list, 1 the editor, 2 the server report, 3 the replica
// and 4 the search panel.
class ClientiWindow : public ClientiFixture {
protected:
    void SetUp() override
    {
        ClientiFixture::SetUp();
        // The hooks are global, so they are saved here and put back in TearDown(). The new ones
        // capture this and must not outlive the fixture.
        saved_hooks_ = clienti_hooks;
        clienti_hooks.modo_R = [this] { return modo_R; };
        clienti_hooks.autoconnect_on_load = [this](const QString& code, std::optional<qint64> riga) {
            connected.append(code);
            // A missing rowid is recorded as 0.
            connected_rows.append(riga.value_or(0));
        };
        // The window writes its column widths back through this hook, so the widths array shows
        // what was saved.
        clienti_hooks.COL_Width_CLI = widths;
        connesso_TCP = false;
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the database it uses are still in place.
        window.reset();
        clienti_hooks = saved_hooks_;
        connesso_TCP = false;
        ClientiFixture::TearDown();
    }

    // On a second call the new window is built before the old one is destroyed, because the
    // assignment comes last. A test that needs the old one gone first calls window.reset() itself.
    Clienti& open()
    {
        window = std::make_unique<Clienti>();
        window->show();
        return *window;
    }

    // A widget that is missing or of another type records a failure with its name and gives null.
    template <typename T> T* child(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    void click(const char* name) const { child<QPushButton>(name)->click(); }
    // isHidden() tells whether the frame itself was hidden, whatever the state of the widgets
    // around it.
    bool shown(int panel) const { return !window->Frame_cli(panel)->isHidden(); }
    int listed() const { return window->modello()->rowCount(); }
    // The column is found by name, because its position changes with modo_R. An unknown name gives
    // an invalid index and so an empty text.
    QString cell(int row, const QString& column) const
    {
        const QSqlQueryModel* m = window->modello();
        return m->data(m->index(row, m->record().indexOf(column))).toString();
    }
    // The text goes in key by key, so the box's filters and length limit apply as they do for a
    // user. setText() would skip the key handling.
    void type(const char* name, const QString& text) const
    {
        box(name)->clear();
        QTest::keyClicks(box(name), text);
    }
    // A plain click comes before the double click, as with a real mouse, and makes the row
    // current. With no rows the index is invalid and no row is hit.
    void double_click_row(int row) const
    {
        QTableView* grid = window->DataGrid_clienti();
        const QRect r = grid->visualRect(window->modello()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Column 2 is chosen on purpose away from column 0, to which connecting moves the current
    // cell.
    void select_row(int row) const
    {
        window->DataGrid_clienti()->setCurrentIndex(window->modello()->index(row, 2));
    }

    bool modo_R = false;
    QStringList connected;
    QList<qint64> connected_rows;
    // One stored width per column, with 0 for a column that has none. There are more entries than
    // the list has columns.
    std::array<qint32, 31> widths{};
    std::unique_ptr<Clienti> window;

private:
    ClientiHooks saved_hooks_;
};

// With no rows, a double click, a delete and a connect all do nothing, without a question or a
// message.
TEST_F(ClientiWindow, OpensOnTheEmptyList)
{
    open();
    EXPECT_TRUE(shown(0));
    for (int i = 1; i < Clienti::kPannelli; ++i)
        EXPECT_FALSE(shown(i)) << i;
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(window->modo_cliente(), 0);
    EXPECT_TRUE(child<QCheckBox>("Ordine")->isChecked());
    EXPECT_EQ(child<QLabel>("DataGrid_clienti_caption")->text(), "Seriali Quarvel ");
    double_click_row(0);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    click("Del_cliente");
    click("Connessione_db");
    EXPECT_TRUE(notes.questions.isEmpty());
    EXPECT_TRUE(notes.messages.isEmpty());
    EXPECT_TRUE(connected.isEmpty());
}

// The local database held by another program, from before the start or from
// while the window is open, or damaged: the list says so in those words
// (never that a driver is missing) and fills again without a restart once
// the lock has gone; a damaged file is left as it is.
TEST_F(ClientiWindow, LockedOrDamagedDatabaseIsSaidAndTheListComesBack)
{
    add_row(1, "Anna");
    add_row(2, "Bruno");
    const auto said = [&] { return notes.messages.join('|'); };
    const auto said_locked = [&] {
        EXPECT_EQ(listed(), 0);
        EXPECT_TRUE(said().contains("locked by another program")) << said().toStdString();
        EXPECT_FALSE(said().contains("Driver not loaded")) << said().toStdString();
    };
    // The lock gone, a refresh soon fills the list and says nothing.
    const auto filled_again = [&] {
        // Another connection may not get the file at the very moment the lock goes, so the refresh
        // is retried for up to 5000 ms. Messages are cleared on each try, so that only those of
        // the successful one count.
        EXPECT_TRUE(succeeds_soon(
            [&] {
                notes.messages.clear();
                window->aggiorna_griglia();
                return listed() == 2;
            },
            5000))
            << said().toStdString();
        EXPECT_TRUE(notes.messages.isEmpty()) << said().toStdString();
    };
    open();
    ASSERT_EQ(listed(), 2);
    {
        // The exclusive transaction lasts until the end of this block, and filled_again() must run
        // after it.
        LocalDbHold hold(localdb_path(), "BEGIN EXCLUSIVE");
        notes.messages.clear();
        window->aggiorna_griglia();
        said_locked();
    }
    filled_again();

    // The window is dropped before the database is closed, so that its model no longer uses the
    // connection.
    window.reset();
    chiudi_db();
    {
        // Here the lock is taken before init_localdb(), so that the program meets it at the start
        // and not in mid-run.
        LocalDbHold hold(localdb_path(), "BEGIN EXCLUSIVE");
        init_localdb();
        notes.messages.clear();
        open();
        said_locked();
    }
    filled_again();

    window.reset();
    chiudi_db();
    // The file is read while the database is closed, then cut to half its bytes. That makes it
    // damaged rather than missing.
    const QByteArray sound = read_file(localdb_path());
    const QByteArray broken = sound.left(sound.size() / 2);
    write_file(localdb_path(), broken);
    init_localdb();
    notes.messages.clear();
    open();
    window->aggiorna_griglia();
    EXPECT_EQ(listed(), 0);
    // The two sizes are equal when every message contains "damaged: ". They would also be equal
    // with no messages at all, hence the next check.
    EXPECT_EQ(notes.messages.filter("damaged: ").size(), notes.messages.size()) << said().toStdString();
    EXPECT_FALSE(notes.messages.isEmpty());
    window.reset();
    chiudi_db();
    // Byte for byte the same: neither opening nor closing may repair, replace or empty a damaged
    // file.
    EXPECT_EQ(read_file(localdb_path()), broken);
    // The sound file goes back so that the test ends with a database that can be opened.
    write_file(localdb_path(), sound);
    init_localdb();
}

// Every act of the window that reads or writes the local database, done
// while another program holds the file: each says it is locked (never that a
// driver is missing) and changes nothing; once the lock has gone the same act
// works, without a restart.
TEST_F(ClientiWindow, EveryActOnTheDatabaseSaysTheLockAndWorksOnceItHasGone)
{
    // One act of the user: prepara brings the window to the starting point, fai does the act, and
    // fatto tells whether it took effect.
    struct Atto {
        const char* nome;
        std::function<void()> prepara; // done before the lock, and again from the list after it
        std::function<void()> fai;
        std::function<bool()> fatto;
        bool dalla_lista; // the act starts from the list (not from an open editor)
    };
    const auto nome_riga = [](qint64 codice) { return row(codice).value("Nome").toString(); };
    // The lambdas reach the window through the fixture and not through a captured pointer, because
    // each round of the loop below opens a new one.
    const std::vector<Atto> atti = {
        {"refresh the list", [] {}, [&] { window->aggiorna_griglia(); }, [&] { return listed() == 2; }, true},
        {"open a customer", [] {}, [&] { double_click_row(0); },
         [&] { return shown(1) && box("Customer_nome")->text() == "Anna"; }, true},
        {"save an edited customer",
         [&] {
             double_click_row(0);
             type("Customer_nome", "Zeno");
         },
         [&] { click("BT_Conferma"); }, [&] { return nome_riga(1) == "Zeno"; }, false},
        {"add a customer",
         [&] {
             click("Add_cliente");
             type("Customer_nome", "Carla");
         },
         [&] { click("BT_Conferma"); }, [&] { return rows() == 3; }, false},
        {"delete a customer",
         [&] {
             select_row(0);
             notes.answer_yes = true;
         },
         [&] { click("Del_cliente"); }, [&] { return rows() == 1; }, true},
        {"connect to a customer", [&] { select_row(0); }, [&] { click("Connessione_db"); },
         [&] { return connected.size() == 1; }, true},
        {"open the server report", [&] { select_row(0); }, [&] { click("My_SQL_info"); },
         [&] { return shown(2); }, true},
    };
    const auto said = [&] { return notes.messages.join('|'); };
    for (const Atto& a : atti) {
        SCOPED_TRACE(a.nome);
        window.reset();
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        add_row(1, "Anna");
        add_row(2, "Bruno");
        // Codes 1 and 2 give serials 001A2B3C4D01 and 001A2B3C4D02. The report panel opens only
        // for twelve hexadecimal digits, so without them the last act could not succeed.
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = '001A2B3C4D0' || codice"));
        const QStringList prima = righe_locali("rowid, codice, Nome, Qvserial");
        connected.clear();
        open();
        ASSERT_EQ(listed(), 2);
        a.prepara();
        {
            LocalDbHold hold(localdb_path(), "BEGIN EXCLUSIVE");
            // Cleared once the lock is held, so that the texts checked below come from the act
            // alone.
            notes.messages.clear();
            a.fai();
            EXPECT_TRUE(said().contains("locked by another program")) << said().toStdString();
            EXPECT_FALSE(said().contains("Driver not loaded")) << said().toStdString();
            EXPECT_FALSE(a.fatto());
        }
        // The rows are compared after the lock has gone, because they cannot be read while it is
        // held. The rowid is included, so a row deleted and inserted again would show as a change.
        EXPECT_EQ(righe_locali("rowid, codice, Nome, Qvserial"), prima);
        notes.messages.clear();
        // The failed act may have left the list empty, so it is refreshed and the row chosen
        // again. A failed save leaves the editor open with the typed text, and the same click must
        // work without typing it again.
        if (a.dalla_lista) {
            window->aggiorna_griglia();
            a.prepara();
        }
        a.fai();
        EXPECT_TRUE(a.fatto()) << said().toStdString();
        EXPECT_FALSE(said().contains("locked")) << said().toStdString();
    }
}

// Follows one customer through its whole life. modo_cliente() is 2 while adding and 1 while
// editing, and it chooses the title of the editor and the text of its button.
TEST_F(ClientiWindow, AddSaveListEditDelete)
{
    open();
    click("Add_cliente");
    EXPECT_EQ(window->modo_cliente(), 2);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
    EXPECT_EQ(window->Frame_cli(1)->title(), "Aggiunge Cliente");
    EXPECT_EQ(child<QPushButton>("BT_Conferma")->text(), "Aggiunge");
    EXPECT_EQ(box("Customer_codice")->text(), "1");
    EXPECT_EQ(box("customer_Data_creazione")->text(), "07/03/2025 09:05:00");
    type("Customer_nome", "Anna");
    type("Customer_cognome", "D'Amico");
    // The password box keeps hexadecimal digits only and turns them to capitals: "a1g" becomes
    // "A1".
    type("customer_Passwd_RO", "a1g");
    EXPECT_EQ(box("customer_Passwd_RO")->text(), "A1");
    click("BT_Conferma");

    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join("|").toStdString();
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    ASSERT_EQ(listed(), 1);
    EXPECT_EQ(cell(0, "codice"), "1");
    EXPECT_EQ(cell(0, "Cognome"), "D'Amico");
    EXPECT_EQ(cell(0, "Passwd_RO"), "A1");
    // The list shows the stored value, which is UTC: 09:05 in the editor is 08:05 here.
    EXPECT_EQ(cell(0, "DATA_Creazione"), "2025-03-07 08:05:00");

    double_click_row(0);
    EXPECT_EQ(window->modo_cliente(), 1);
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(window->Frame_cli(1)->title(), "Clienti");
    EXPECT_EQ(child<QPushButton>("BT_Conferma")->text(), "Crea/modifica");
    EXPECT_EQ(box("Customer_cognome")->text(), "D'Amico");
    EXPECT_EQ(box("customer_Data_creazione")->text(), "07/03/2025 09:05:00");
    type("Customer_nome", "Anna Maria");
    click("BT_Conferma");
    ASSERT_EQ(listed(), 1);
    EXPECT_EQ(cell(0, "Nome"), "Anna Maria");

    select_row(0);
    // Answering no leaves both the table and the list as they were.
    notes.answer_yes = false;
    click("Del_cliente");
    EXPECT_EQ(notes.questions, QStringList({"Delete user ?"}));
    EXPECT_EQ(notes.titles.last(), "Delete");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(listed(), 1);
    select_row(0);
    notes.answer_yes = true;
    click("Del_cliente");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(listed(), 0);
}

// After 1, 2 and 7 the form offers 8. The code box takes no typing, and leaving the form with
// BT_annulla writes nothing.
TEST_F(ClientiWindow, NextCodeSkipsGaps)
{
    add_row(1), add_row(2), add_row(7);
    open();
    click("Add_cliente");
    EXPECT_EQ(box("Customer_codice")->text(), "8");
    QTest::keyClicks(box("Customer_codice"), "5");
    EXPECT_EQ(box("Customer_codice")->text(), "8");
    click("BT_annulla");
    EXPECT_TRUE(shown(0));
    EXPECT_EQ(rows(), 3);
}

// Another instance on the same data folder saved the code the form shows:
// the new customer takes the next free one and the user is told which.
TEST_F(ClientiWindow, CodeTakenMeanwhileSavesWithTheNextFree)
{
    add_row(1), add_row(2);
    open();
    click("Add_cliente");
    EXPECT_EQ(box("Customer_codice")->text(), "3");
    // The row is written straight to the table after the form has shown 3, so the clash appears
    // only on saving.
    add_row(3, "Altra istanza");
    type("Customer_nome", "Anna");
    click("BT_Conferma");
    ASSERT_EQ(notes.messages.size(), 1);
    // The message must name both the code that was taken and the one used instead.
    EXPECT_TRUE(notes.messages[0].contains(" 3 ") && notes.messages[0].contains(" 4"))
        << notes.messages[0].toStdString();
    EXPECT_TRUE(shown(0));
    // A count of 1 shows that the new customer was not stored under the taken code as well.
    EXPECT_EQ(LocalDb::count("SELECT * FROM customer WHERE codice = 3"), 1);
    EXPECT_EQ(row(3).value("Nome").toString(), "Altra istanza");
    EXPECT_EQ(row(4).value("Nome").toString(), "Anna");
}

// A refused insert must not cost the user the typed data: the form stays open with its values, the
// wrong date included. Correcting that one field and confirming again is enough.
TEST_F(ClientiWindow, FailedInsertKeepsTheEditorWithItsValues)
{
    open();
    click("Add_cliente");
    type("Customer_nome", "Anna");
    window->editor()->scambia_dati();
    type("customer_Data_collaudo", "99/99/9999");
    click("BT_Conferma");
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().contains("99/99/9999"));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
    EXPECT_EQ(box("Customer_nome")->text(), "Anna");
    EXPECT_EQ(box("customer_Data_collaudo")->text(), "99/99/9999");
    EXPECT_EQ(rows(), 0);

    type("customer_Data_collaudo", "01/07/2026");
    click("BT_Conferma");
    EXPECT_TRUE(shown(0));
    EXPECT_EQ(rows(), 1);
    // A date without a time is local midnight, so 01/07/2026 is stored as 23:00 UTC of 30 June.
    EXPECT_EQ(row(1).value("DATA_Collaudo").toString(), "2026-06-30 23:00:00");
}

// The list still shows the deleted row when it is double-clicked. The window names the code in a
// message, stays on the list and refreshes it, leaving one row.
TEST_F(ClientiWindow, RowGoneSinceListedGivesMessageAndList)
{
    add_row(1, "Anna"), add_row(2, "Bruno");
    open();
    ASSERT_TRUE(LocalDb::exec("DELETE FROM customer WHERE codice = 1"));
    double_click_row(0);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().contains("1"));
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(listed(), 1);
}

// Three cases in turn: no current row does nothing, an open connection gives only a message, and
// otherwise the hook receives the code and the rowid. The rowid matters because a code may be
// shared.
TEST_F(ClientiWindow, ConnectGoesThroughTheAutomaticConnection)
{
    add_row(3, "Anna");
    open();
    click("Connessione_db");
    EXPECT_TRUE(connected.isEmpty()); // no current row

    select_row(0);
    connesso_TCP = true;
    click("Connessione_db");
    EXPECT_EQ(notes.messages, QStringList({"Connessione aperta"}));
    EXPECT_TRUE(connected.isEmpty());

    connesso_TCP = false;
    click("Connessione_db");
    EXPECT_EQ(connected, QStringList({"3"}));
    EXPECT_EQ(connected_rows, QList<qint64>{rowid_of(3)});
    EXPECT_EQ(window->DataGrid_clienti()->currentIndex().column(), 0);
}

// modo_R adds two columns, 19 instead of 17, and shows three more buttons. It also changes the
// column order, so the second heading is DATA_Creazione with it and Qvserial without.
TEST_F(ClientiWindow, ProductionListWithR)
{
    add_row(1, "Anna");
    for (const bool r : {false, true}) {
        SCOPED_TRACE(r);
        modo_R = r;
        open();
        const QSqlQueryModel* m = window->modello();
        ASSERT_EQ(m->columnCount(), r ? 19 : 17);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "codice");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), r ? "DATA_Creazione" : "Qvserial");
        EXPECT_EQ(m->headerData(m->columnCount() - 1, Qt::Horizontal).toString(),
                  r ? "MB_VER" : "DATA_Collaudo");
        for (const char* name : {"Replica_Mysql", "Screen_dati", "BT_update_Mysql"})
            EXPECT_EQ(child<QPushButton>(name)->isHidden(), !r) << name;
        EXPECT_EQ(child<QPushButton>("Replica_Mysql")->text(), "Replica clienti");
        EXPECT_EQ(child<QPushButton>("Screen_dati")->text(), "<< >>");
        EXPECT_EQ(child<QPushButton>("BT_update_Mysql")->text(), "Update MySQL");
    }
}

// The main and the production data share the editor, one visible at a time. The editor starts on
// the main data, and each click swaps the two.
TEST_F(ClientiWindow, ScreenDatiSwitchesTheFrames)
{
    modo_R = true;
    add_row(1);
    open();
    double_click_row(0);
    QGroupBox* main = child<QGroupBox>("Dati_pricipali");
    QGroupBox* production = child<QGroupBox>("Dati_produzione");
    EXPECT_FALSE(main->isHidden());
    EXPECT_TRUE(production->isHidden());
    click("Screen_dati");
    EXPECT_TRUE(main->isHidden());
    EXPECT_FALSE(production->isHidden());
    click("Screen_dati");
    EXPECT_FALSE(main->isHidden());
}

// The file sets only some of the texts. A key it lacks falls back to a built-in text and is logged
// by name.
TEST_F(ClientiWindow, LanguageFileSetsTheTexts)
{
    write_file(program_settings.language_path + "clienti.ITA",
               "[FORM]\r\nform_caption=Customers\r\n[Clienti]\r\nFrame_CLI=Customer register\r\n"
               "Add_cliente=New customer\r\n[EDIT]\r\nNome=First name\r\nBT_Conferma=Save\r\n");
    open();
    EXPECT_EQ(window->windowTitle(), "Customers");
    // The single key Frame_CLI gives its title to all the panels.
    for (int i = 0; i < Clienti::kPannelli; ++i)
        EXPECT_EQ(window->Frame_cli(i)->title(), "Customer register") << i;
    EXPECT_EQ(child<QPushButton>("Add_cliente")->text(), "New customer");
    EXPECT_EQ(child<QPushButton>("Del_cliente")->text(), "Cancella cliente");
    // This fallback differs from the text shown when there is no language file at all, which the
    // next test checks.
    EXPECT_EQ(child<QCheckBox>("Ordine")->text(), "Ordina per codice o Cognome");
    EXPECT_EQ(child<QLabel>("Label1_1")->text(), "First name");
    EXPECT_EQ(child<QLabel>("Label1_4")->text(), "Città");
    EXPECT_EQ(child<QLabel>("Label1_31")->text(), "Ordinamento");
    EXPECT_EQ(child<QPushButton>("BT_Conferma")->text(), "Save");
    EXPECT_FALSE(log_texts().filter("Varname: DEL_CLIENTE not found").isEmpty());

    // Adding and editing each set the editor's title and button text. Going through both shows
    // that the texts from the file are not replaced by the built-in ones.
    click("Add_cliente");
    click("BT_annulla");
    add_row(1);
    window->aggiorna_griglia();
    double_click_row(0);
    EXPECT_EQ(window->Frame_cli(1)->title(), "Customer register");
    EXPECT_EQ(child<QPushButton>("BT_Conferma")->text(), "Save");
}

TEST_F(ClientiWindow, NoLanguageFileKeepsDesignTexts)
{
    open();
    // An empty list means that no text in testi_clienti() lacks its widget in the window, so a
    // renamed widget is caught here.
    EXPECT_EQ(missing_text_targets(window.get(), testi_clienti()), QStringList());
    EXPECT_EQ(window->windowTitle(), "Elenco clienti");
    EXPECT_EQ(window->Frame_cli(4)->title(), "Ordinamento e ricerca");
    EXPECT_EQ(child<QCheckBox>("Ordine")->text(), "Ordina per Data o Nome+Cognome");
}

TEST_F(ClientiWindow, HeaderClickOpensSearchAndOkFilters)
{
    add_row(1, "Anna"), add_row(2, "Bruno");
    open();
    QHeaderView* header = window->DataGrid_clienti()->horizontalHeader();
    // Five pixels into the section puts the click on the heading and not on the border that
    // resizes it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_TRUE(shown(4));
    child<QCheckBox>("Vista_Nome")->setChecked(true);
    child<QCheckBox>("Vista_Cognome")->setChecked(true);
    // The search ignores case: "BRUNO" finds "Bruno".
    QTest::keyClicks(box("TXT_Ricerca"), "BRUNO");
    click("BT_Ordinamento");
    EXPECT_FALSE(shown(4));
    ASSERT_EQ(listed(), 1);
    EXPECT_EQ(cell(0, "codice"), "2");
    // Qt shows a doubled ampersand as a single one, while text() returns it as written.
    EXPECT_EQ(child<QCheckBox>("Vista_Passwd_RORW")->text(), "RO && RW");
}

// The panel opened over a full list covers it: where the panel has no
// control, the window shows the panel's own background alone, and its two
// headings are shown whole in the fonts the settings name.
TEST_F(ClientiWindow, SearchPanelCoversTheListAndShowsItsHeadingsWhole)
{
    // Forty rows of sixty wide letters fill the list behind the panel, so any part showing through
    // would change some pixels.
    const QString pieno(60, QChar('W'));
    for (int i = 1; i <= 40; ++i)
        add_row(i, pieno, pieno, pieno);
    // The font is set before open(), so that the window is built with it.
    program_settings.font_text_label = "DejaVu Serif";
    open();
    window->resize(1114, 604);
    QHeaderView* header = window->DataGrid_clienti()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    ASSERT_TRUE(shown(4));
    for (const char* nome : {"Label1_31", "Label1_30"}) {
        auto* l = child<QLabel>(nome);
        SCOPED_TRACE(l->text().toStdString());
        // A label smaller than its size hint would cut its text.
        EXPECT_GE(l->width(), l->sizeHint().width());
        EXPECT_GE(l->height(), l->sizeHint().height());
        EXPECT_TRUE(window->Frame_cli(4)->rect().contains(l->geometry()));
    }
    // The free strip right of the last column of options, above the OK button.
    QGroupBox* pannello = window->Frame_cli(4);
    // A rectangle of 150 by 200 pixels that starts 180 pixels from the panel's right edge, and so
    // ends 30 pixels short of it.
    const QRect libero(pannello->mapTo(window.get(), QPoint(pannello->width() - 180, 60)), QSize(150, 200));
    // Stops the test if a visible control reaches into the strip, since its pixels would then
    // differ for a good reason.
    for (QWidget* w : pannello->findChildren<QWidget*>())
        ASSERT_FALSE(w->isVisibleTo(pannello) && QRect(w->mapTo(window.get(), QPoint()), w->size()).intersects(libero))
            << w->objectName().toStdString();
    const QImage immagine = window->grab().toImage();
    // One pixel of the strip serves as the reference and the loops count those that differ. Window
    // coordinates are used as image coordinates, which holds at a device pixel ratio of 1.
    const QRgb sfondo = immagine.pixel(libero.topLeft());
    int diversi = 0;
    for (int y = libero.top(); y <= libero.bottom(); ++y)
        for (int x = libero.left(); x <= libero.right(); ++x)
            diversi += immagine.pixel(x, y) != sfondo;
    EXPECT_EQ(diversi, 0);
    // The colour the panel paints when drawn on its own.
    EXPECT_EQ(sfondo, pannello->grab().toImage().pixel(pannello->mapFrom(window.get(), libero.topLeft())));
}

// Text that is no date must not fall back to the full list: the list empties and the message
// quotes what was typed.
TEST_F(ClientiWindow, DateFilterWithNoDateListsNothingWithMessage)
{
    add_row(1, "Anna");
    open();
    child<QCheckBox>("Vista_DATA_LastConn")->setChecked(true);
    QTest::keyClicks(box("TXT_Ricerca"), "ieri");
    click("BT_Ordinamento");
    EXPECT_EQ(listed(), 0);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages.first().contains("ieri"));
}

// Stored widths count 15 units to a pixel: 1800 gives 120 pixels, and 500 gives 33, the fraction
// dropped.
TEST_F(ClientiWindow, ColumnWidthsAppliedAndSaved)
{
    add_row(1);
    widths[0] = 1800;
    widths[2] = 500;
    widths[25] = 4321;
    open();
    QTableView* grid = window->DataGrid_clienti();
    EXPECT_EQ(grid->columnWidth(0), 120);
    EXPECT_EQ(grid->columnWidth(2), 33);
    // Column 3 has no stored width. Fitting it to its contents again must change nothing, and so
    // save nothing.
    const int untouched = grid->columnWidth(3);
    grid->resizeColumnToContents(3);
    EXPECT_EQ(grid->columnWidth(3), untouched) << "a column without a stored width fits its contents";
    EXPECT_EQ(widths[3], 0);
    // Resizing one column saves the others shown as well: 200 pixels become 3000, and column 3
    // gets its first stored width.
    grid->horizontalHeader()->resizeSection(1, 200);
    EXPECT_EQ(widths[0], 1800);
    EXPECT_EQ(widths[1], 3000);
    // Stays 500 and is not rewritten as 33 * 15 = 495. Otherwise saving would shrink a width the
    // user never touched.
    EXPECT_EQ(widths[2], 500);
    EXPECT_EQ(widths[3], untouched * 15);
    // The list has 17 columns here, numbered 0 to 16, so the entries from 17 on must keep their
    // values.
    EXPECT_EQ(widths[25], 4321);
    EXPECT_EQ(widths[17], 0);
}

TEST_F(ClientiWindow, OptionListsFillTheCombos)
{
    // STR_2 is missing, and reading stops at the gap: "Nessuno" under STR_3 never reaches the
    // list. A section absent from the file leaves its list empty.
    write_file(data_path("UserData_customer.txt"), "[COLLAUDATORE]\r\nSTR_0=Mario\r\nSTR_1=Lucia\r\nSTR_3="
                                                   "Nessuno\r\n[MODELLO_CALDAIA]\r\nSTR_0=BX 30\r\n");
    open();
    QComboBox* testers = child<QComboBox>("customer_LB_collaudatore");
    ASSERT_EQ(testers->count(), 2);
    EXPECT_EQ(testers->currentText(), "Mario");
    EXPECT_EQ(child<QComboBox>("customer_LB_Boiler_potenza")->count(), 0);
    click("Add_cliente");
    // A new customer starts with no choice made, although the entries stay in the list.
    EXPECT_EQ(testers->currentText(), "");
    EXPECT_EQ(testers->count(), 2);
    testers->setCurrentIndex(1);
    // The lists accept a text that is not among their entries, and it is saved as typed.
    child<QComboBox>("customer_LB_Boiler_modello")->setEditText("Typed model");
    click("BT_Conferma");
    EXPECT_EQ(row(1).value("Boiler_collaud").toString(), "Lucia");
    EXPECT_EQ(row(1).value("Boiler_modello").toString(), "Typed model");
}

TEST_F(ClientiWindow, PasteAndEnterPassTheFilters)
{
    open();
    click("Add_cliente");
    QLineEdit* password = box("customer_Passwd_RW");
    QApplication::clipboard()->setText("ab-cd g9");
    password->paste();
    // The pasted text is filtered character by character: the dash, the space and the g go, and
    // the rest turns to capitals.
    EXPECT_EQ(password->text(), "ABCD9");
    // Return adds no character, so the Backspace after it removes the 9.
    QTest::keyClick(password, Qt::Key_Return);
    QTest::keyClick(password, Qt::Key_Backspace);
    EXPECT_EQ(password->text(), "ABCD");
    QLineEdit* date = box("customer_Data_creazione");
    date->clear();
    QApplication::clipboard()->setText("1.2.2026 x");
    date->paste();
    // In the locale set here a date takes digits, slashes and spaces. The dots and the x are
    // dropped and the space stays.
    EXPECT_EQ(date->text(), "122026 ");
}

TEST_F(ClientiWindow, DropsPassTheFilters)
{
    open();
    click("Add_cliente");
    // The events are sent straight to the box, the enter before the drop, as in a real drag.
    const auto drop = [](QLineEdit* target, const QString& text) {
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    drop(box("customer_Passwd_URO"), "ab-x1");
    EXPECT_EQ(box("customer_Passwd_URO")->text(), "AB1");
    drop(box("Customer_codice"), "99");
    // The code box refuses a drop just as it refuses typing.
    EXPECT_EQ(box("Customer_codice")->text(), "1");
    drop(box("Customer_nome"), "D'Amico");
    EXPECT_EQ(box("Customer_nome")->text(), "D'Amico");
}

TEST_F(ClientiWindow, ReportPanelOpensOnlyForTwelveHexadecimalDigits)
{
    open();
    click("My_SQL_info");
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("3021 ")); // an empty list has no current row
    // In turn: eleven digits, no text, twelve characters of which one is a G, and text with
    // quotes. Each must be refused before the panel opens.
    for (const char* serial : {"001A2B3C4D5", "", "001A2B3C4D5G", "00'OR'1=1--"}) {
        SCOPED_TRACE(serial);
        notes.messages.clear();
        add_row(1);
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = ?", {QString(serial)}));
        window->aggiorna_griglia();
        select_row(0);
        click("My_SQL_info");
        EXPECT_EQ(notes.messages, QStringList{"Invalid serial data"});
        EXPECT_TRUE(shown(0));
        EXPECT_FALSE(shown(2));
        // The next round adds code 1 again, so the table is emptied to keep a single row.
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
    }
}

// The serial is stored with spaces around it and in small letters. The panel trims it and shows it
// in pairs, with the case kept.
TEST_F(ClientiWindow, ReportPanelOpensIdleAndKeepsABadDateFromStarting)
{
    add_row(4, "Anna");
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = ' 001a2b3c4d5e '"));
    open();
    select_row(0);
    click("My_SQL_info");
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(0));
    EXPECT_EQ(box("Serial_no")->text(), "00.1a.2b.3c.4d.5e");
    EXPECT_EQ(child<QTextEdit>("MSQ_MY_Sql")->toPlainText(), "Select data and press OK");
    EXPECT_EQ(box("TXT_recordcount")->text(), "");
    EXPECT_TRUE(box("TXT_recordcount")->styleSheet().contains("#80ff80"));
    // The period offered ends on the fixture's current day, 7 March, and starts four days earlier.
    EXPECT_EQ(box("Data_inizio")->text(), "03/03/2025");
    EXPECT_EQ(box("Data_fine")->text(), "07/03/2025");
    EXPECT_TRUE(child<QRadioButton>("DT_LocalTime")->isChecked());

    type("Data_inizio", "3a1/x02/2025");
    EXPECT_EQ(box("Data_inizio")->text(), "31/02/2025"); // only digits and "/" reach the box
    click("BT_OK");
    // 31/02/2025 has the right form but is no date. The box keeps the idle colour and the log has
    // no line about opening the server connection, so nothing was started.
    EXPECT_TRUE(box("TXT_recordcount")->styleSheet().contains("#80ff80"));
    EXPECT_FALSE(log_texts().contains("init_MySql_DB(): init Vormex MySqlconn"));
    EXPECT_TRUE(shown(2));
}

// The colour of TXT_replicacount shows the state. After the missing file has been reported, the
// second click takes it from running to stopped and the third goes back to the list.
TEST_F(ClientiWindow, ReplicaWithoutSettingsFileStaysRunningUntilTwoMoreClicks)
{
    modo_R = true;
    open();
    click("Replica_Mysql");
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(0));
    EXPECT_EQ(child<QTextEdit>("MSQ_MY_replica")->toPlainText(), "Select data and press OK");
    click("BT_replica");
    EXPECT_EQ(notes.messages, QStringList{"Error: Replica setup file not found replica_mysql.cfg"});
    EXPECT_EQ(child<QTextEdit>("MSQ_MY_replica")->toPlainText(), "Select data and press OK");
    EXPECT_TRUE(box("TXT_replicacount")->styleSheet().contains("#ffc0c0")); // still running
    click("BT_replica");
    EXPECT_TRUE(box("TXT_replicacount")->styleSheet().contains("#ffff80"));
    EXPECT_TRUE(shown(3));
    click("BT_replica");
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(shown(0));
}

TEST_F(ClientiWindow, ReplicaSettingsTakeTheirDefaultsForMissingKeys)
{
    // Spaces around a value are trimmed. Each of the three absent keys gets its own default, and
    // the log names the key and the section in capitals.
    write_file(data_path("replica_mysql.cfg"), "[My_SQL_Server]\r\nMysql_User = tecnico \r\n");
    ASSERT_TRUE(leggi_replica_cfg());
    EXPECT_EQ(cfg_Mysql_IP_server, "NoServer");
    EXPECT_EQ(cfg_Mysql_User, "tecnico");
    EXPECT_EQ(cfg_Mysql_Passwd, "AbsentCode");
    EXPECT_EQ(cfg_Mysql_Databasename, "NoName");
    EXPECT_TRUE(log_texts().contains("ERROR (get_field): Varname: MYSQL_PASSWD not found (Section=[MY_SQL_SERVER])"))
        << log_texts().join('\n').toStdString();
}

// A value that holds a comma (a password, a server written by hand) is read
// whole, with CR LF or LF line ends.
TEST_F(ClientiWindow, ReplicaSettingsWithACommaAreReadWhole)
{
    for (const char* eol : {"\r\n", "\n"}) {
        write_file(data_path("replica_mysql.cfg"), QByteArray("[My_SQL_Server]") + eol + "Mysql_Passwd=pw,12;x" + eol +
                                                       "Mysql_Databasename=clienti, 2024" + eol);
        ASSERT_TRUE(leggi_replica_cfg());
        EXPECT_EQ(cfg_Mysql_Passwd, "pw,12;x") << eol;
        EXPECT_EQ(cfg_Mysql_Databasename, "clienti, 2024") << eol;
    }
}

// Two customers that share a code (a replica run that ended half-way, an
// older file): each is opened, saved and deleted as the row it is.
TEST_F(ClientiWindow, CustomersSharingACodeAreOpenedSavedAndDeletedOneByOne)
{
    add_row(1, "Anna");
    add_row(1, "Server Uno");
    // The serials are assigned by name, because the shared code cannot tell the two rows apart.
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = CASE Nome WHEN 'Anna' THEN '001A2B3C4D01' "
                              "ELSE '001A2B3C4D02' END"));
    open();
    ASSERT_EQ(listed(), 2);
    // Nothing fixes the order of two rows with the same code, so the row is found by its name.
    const int server = cell(0, "Nome") == "Server Uno" ? 0 : 1;
    double_click_row(server);
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(box("Customer_nome")->text(), "Server Uno");
    EXPECT_EQ(box("customer_qvSERIALE")->text(), "001A2B3C4D02");
    type("Customer_nome", "Server Due");
    click("BT_Conferma");
    // Saving under a code that another row also has is no clash when the customer is edited rather
    // than added.
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    const auto nomi = [] {
        QStringList out;
        for (const QSqlRecord& r : LocalDb::query("SELECT Nome, Qvserial FROM customer ORDER BY Nome").rows)
            out.append(r.value(0).toString() + "|" + r.value(1).toString());
        return out;
    };
    EXPECT_EQ(nomi(), QStringList({"Anna|001A2B3C4D01", "Server Due|001A2B3C4D02"}));

    // Looked up again, because saving refreshes the list and the order may have changed.
    select_row(cell(0, "Nome") == "Server Due" ? 0 : 1);
    notes.answer_yes = true;
    click("Del_cliente");
    EXPECT_EQ(nomi(), QStringList{"Anna|001A2B3C4D01"});
    EXPECT_EQ(listed(), 1);
}

// One date, 1 July 2026 at 10:00 local time (09:00 UTC), typed in each
// locale's own form and in ISO form, into the editor's test date and the
// report's start date.
TEST_F(ClientiWindow, DatesAreTypedInTheLocaleFormAndInIsoForm)
{
    // The refused characters are typed after each date and must leave no trace in the box. A J is
    // not among them in the C locale, whose months are written as names such as Jul.
    const struct {
        QLocale locale;
        const char* editor;    // the locale's date and time
        const char* report;    // the locale's date
        const char* rifiutati; // characters outside the locale's form
    } casi[] = {
        {QLocale::c(), "1 Jul 2026 10:00:00", "1 Jul 2026", "x/."},
        {QLocale(QLocale::Italian, QLocale::Italy), "01/07/2026 10:00:00", "01/07/2026", "x.J"},
        {QLocale(QLocale::German, QLocale::Germany), "01.07.2026 10:00:00", "01.07.2026", "x/J"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "7/1/2026 10:00:00 AM", "7/1/2026", "x.J"},
    };
    add_row(1, "Anna");
    // Twelve hexadecimal digits, without which the report panel would not open.
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = '001A2B3C4D5E'"));
    for (const auto& c : casi) {
        // Set before open(), so that each window is built under the locale being tried.
        QLocale::setDefault(c.locale);
        for (const char* scritto : {c.editor, "2026-07-01 10:00"}) {
            SCOPED_TRACE(c.locale.name().toStdString() + " " + scritto);
            notes.messages.clear();
            open();
            select_row(0);
            double_click_row(0);
            window->editor()->scambia_dati();
            type("customer_Data_collaudo", QString(scritto) + c.rifiutati);
            EXPECT_EQ(box("customer_Data_collaudo")->text(), scritto);
            click("BT_Conferma");
            EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
            // All four locale forms and the ISO one must give the same instant, 10:00 local and
            // 09:00 UTC. Reading 7/1/2026 as 7 January would show here.
            EXPECT_EQ(row(1).value("DATA_Collaudo").toString(), "2026-07-01 09:00:00");
        }
        for (const char* scritto : {c.report, "2026-07-01"}) {
            SCOPED_TRACE(c.locale.name().toStdString() + " " + scritto);
            select_row(0);
            click("My_SQL_info");
            ASSERT_TRUE(shown(2));
            type("Data_inizio", QString(scritto) + c.rifiutati);
            EXPECT_EQ(box("Data_inizio")->text(), scritto);
            EXPECT_EQ(data_report(box("Data_inizio")->text()), QDate(2026, 7, 1));
            // The frames are switched back by hand, so that the next round can choose the row in
            // the list and open the report again.
            window->report()->apri();
            window->Frame_cli(2)->hide();
            window->Frame_cli(0)->show();
        }
    }
}

// Each field of the editor holds what the server's column holds.
TEST_F(ClientiWindow, EditorHoldsEachFieldToItsColumnLength)
{
    const std::pair<const char*, int> campi[] = {
        {"Customer_nome", 40},      {"Customer_cap", 6},         {"customer_qvIP", 40},
        {"customer_qvSERIALE", 20}, {"customer_Passwd_RO", 20},  {"customer_nota", 200},
        {"customer_Boiler_Sernum", 60}, {"customer_LB_Boiler_modello", 60}, {"customer_LB_Boiler_CAT", 60},
    };
    open();
    click("Add_cliente");
    // The letter A is a hexadecimal digit as well, so the filters of the serial and password boxes
    // let it through and only the length limit cuts the text.
    const QString lungo(250, QChar('A'));
    for (const auto& [nome, lunghezza] : campi) {
        SCOPED_TRACE(nome);
        // Lists are typed into, with five characters more than fit, and plain boxes get all 250
        // characters by paste. Both ways in must stop at the limit.
        if (auto* combo = window->findChild<QComboBox*>(nome)) {
            combo->lineEdit()->clear();
            QTest::keyClicks(combo->lineEdit(), lungo.left(lunghezza + 5));
            EXPECT_EQ(combo->currentText().size(), lunghezza);
            continue;
        }
        QLineEdit* b = box(nome);
        b->clear();
        QApplication::clipboard()->setText(lungo);
        b->paste();
        EXPECT_EQ(b->text().size(), lunghezza);
    }
    type("Customer_cap", "1234567890");
    EXPECT_EQ(box("Customer_cap")->text(), "123456");
    // Every field tried above is still full to its limit, so this save also shows that the store
    // accepts those lengths.
    click("BT_Conferma");
    EXPECT_EQ(row(1).value("CAP").toString(), "123456");
}

// The production frame's lists show whole both their longest entry and the
// text the customer's row holds (the option file may lack it, or be missing).
TEST_F(ClientiWindow, ProductionListsAreWideEnoughForTheirTexts)
{
    const QString voce = "Caldaia BX 30 kW";
    // Longer than any entry of the file and not among them, so it can reach the lists only through
    // the customer's row.
    const QString testo = "Schema elettrico SE-2024 rev. B, trifase 400 V, 50 Hz";
    QByteArray file;
    for (const char* s : {"COLLAUDATORE", "MODELLO_CALDAIA", "POTENZA_CALDAIA", "VERSIONE_CALDAIA",
                          "ALLESTIMENTO_CALDAIA", "SCHEMA_CALDAIA", "CENTRO_ASSISTENZA"})
        file += QByteArray("[") + s + "]\r\nSTR_0=Corto\r\nSTR_1=" + voce.toLatin1() + "\r\n";
    write_file(data_path("UserData_customer.txt"), file);
    add_row(1);
    // Builds one "column = ?" for each of the seven lists, which must match the seven values bound
    // below.
    QStringList colonne;
    for (const char* c : {"Boiler_collaud", "Boiler_modello", "Boiler_potenza", "Boiler_versione",
                          "Boiler_allestimento", "Boiler_schemaELE", "Boiler_CAT"})
        colonne.append(QString(c) + " = ?");
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET " + colonne.join(", "),
                              {testo, testo, testo, testo, testo, testo, testo}));
    modo_R = true;
    open();
    double_click_row(0);
    click("Screen_dati");
    // The layouts settle as the event loop would settle them, outer ones first.
    QApplication::processEvents();
    // Layouts may still hold sizes from while the frame was hidden, and widths measured then would
    // say nothing about what the user sees.
    for (QLayout* l : window->findChildren<QLayout*>())
        l->activate();
    const auto combos = child<QGroupBox>("Dati_produzione")->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 7);
    for (QComboBox* combo : combos) {
        SCOPED_TRACE(combo->objectName().toStdString());
        // The text from the row is shown although the option file lacks it.
        ASSERT_EQ(combo->currentText(), testo);
        // The option is filled by hand, because QComboBox keeps its own initStyleOption()
        // protected. Without editable set, the style could give the field of a list that takes no
        // typing.
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = true;
        // Measures the text field alone, without the frame and the arrow, since that is the space
        // the text really has.
        const int campo =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width();
        for (const QString& t : {voce, testo})
            EXPECT_GE(campo, combo->fontMetrics().horizontalAdvance(t))
                << t.toStdString() << " in " << combo->width() << " of " << combo->parentWidget()->width();
    }
}

} // namespace
