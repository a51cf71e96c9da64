// "Update MySQL" on a customer opened without an edit, under the locale the
// process was started with and in a zone with daylight saving: every column
// of the server row stays byte for byte what it was (Nulls, the autumn's
// repeated hour, the spring's gap, the edges of the date range, values longer
// than the editor's columns), and so does the local row. Only the time of the
// update is written.

#include "customers/archivioclienti.h"
#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "customers/editorcliente.h"
#include "customers/replica.h"

#include "../clientifixture.h"
#include "../finestraclienti.h"
#include "../mariadb/mariadbpeer.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimeZone>

#include <map>
#include <vector>

namespace {

const QString kSerial = QStringLiteral("001A2B3C4D01");

// One customer row as both tables hold it; the columns not named keep the
// base row's values. A Null QVariant is a Null column.
struct RigaProva {
    const char* nome;
    std::map<QString, QVariant> valori;
};

QVariant null() { return QVariant(); }

const RigaProva kRighe[] = {
    {"nulls",
     {{"Passwd_URW", null()}, {"FW_VER", null()}, {"MB_VER", null()}, {"Boiler_modello", null()},
      {"Boiler_CAT", null()}, {"Passwd_RO", null()}, {"DATA_Collaudo", null()}, {"DATA_LastConn", null()}}},
    {"empty texts", {{"Telf", ""}, {"Boiler_CAT", ""}, {"Nota", ""}}},
    // 2026-10-25: at 01:00 UTC the clocks go from 03:00 back to 02:00, so
    // 00:30 and 01:30 UTC both read 02:30.
    {"autumn hour", {{"DATA_Creazione", "2026-10-25 01:30:00"}, {"DATA_Collaudo", "2026-10-25 00:30:00"}}},
    {"autumn hour edges", {{"DATA_Creazione", "2026-10-25 00:59:59"}, {"DATA_Collaudo", "2026-10-25 01:00:00"}}},
    // 2026-03-29: at 01:00 UTC the clocks go from 02:00 to 03:00.
    {"spring gap", {{"DATA_Creazione", "2026-03-29 01:00:00"}, {"DATA_Collaudo", "2026-03-29 00:59:59"}}},
    {"range edges", {{"DATA_Creazione", "9999-12-31 23:59:59"}, {"DATA_Collaudo", "1000-01-01 00:00:00"}}},
    {"midnight and never", {{"DATA_Creazione", "2025-12-31 23:00:00"}, {"DATA_Collaudo", "1970-01-01 00:00:00"}}},
    {"over-long texts",
     {{"CAP", "1234567890"}, {"Nota", QString(250, QChar('n'))}, {"Nome", QString(45, QChar('a'))}}},
};

// The base row: every column set.
std::map<QString, QVariant> riga_base()
{
    std::map<QString, QVariant> r;
    for (const QString& c : customer_columns()) {
        if (c == "codice")
            r[c] = 1;
        else if (c == "Qvserial")
            r[c] = kSerial;
        else if (c.startsWith("DATA_"))
            r[c] = QString("2026-07-09 16:04:05");
        else if (c == "CAP")
            r[c] = QString("20100");
        else if (c.startsWith("Passwd_"))
            r[c] = QString("A1B2");
        else
            r[c] = QString(c + "_v");
    }
    return r;
}

// The base row with these columns changed, in the table's column order.
QVariantList valori_riga(const std::map<QString, QVariant>& cambiate)
{
    std::map<QString, QVariant> valori = riga_base();
    for (const auto& [c, v] : cambiate)
        valori[c] = v;
    QVariantList lista;
    for (const QString& c : customer_columns())
        lista.append(valori.at(c));
    return lista;
}

class VistaProva final : public VistaReplica {
public:
    void mostra(const QString& t) override { testo = t; }
    void accoda(const QString& t) override { testo += t; }
    void imposta_stato(StatoReport) override {}
    QString testo;
};

class AggiornaServer : public WithMariadb<ClientiFixture> {
protected:
    AggiornaServer() { fuso_fisso_ = false; }
    void SetUp() override
    {
        WithMariadb<ClientiFixture>::SetUp();
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Rome")) << "TZ must be Europe/Rome";
        // The regional settings of the process, as the program takes them.
        QLocale::setDefault(QLocale::system());
        saved_hooks_ = clienti_hooks;
        clienti_hooks = ClientiHooks{};
        clienti_hooks.modo_R = [] { return true; };
        clock.set(QDateTime(QDate(2026, 12, 12), QTime(18, 45)));
        // The replica account may create the databases named replica_...
        db = QString("replica_aggiorna_%1").arg(QCoreApplication::applicationPid());
        program_settings.ODBC_MYSQL_CONNECTOR = "QMARIADB";
        const ParametriServer a = peer.account("replica");
        write_file(data_path("replica_mysql.cfg"),
                   QString("[My_SQL_Server]\r\nMysql_IP_server=%1\r\nMysql_User=%2\r\nMysql_Passwd=%3\r\n"
                           "Mysql_Databasename=%4\r\n")
                       .arg(a.server, a.user, a.password, db)
                       .toUtf8());
        ASSERT_FALSE(admin.apri(a));
        server_exec("DROP DATABASE IF EXISTS " + db);
        server_exec("CREATE DATABASE " + db);
        // Wider than the editor's columns, as an older table may be.
        server_exec("CREATE TABLE " + db + ".customer (codice INT, Nome VARCHAR(60), Cognome VARCHAR(40), "
                    "Indir VARCHAR(40), CAP VARCHAR(20), Citta VARCHAR(40), Telf VARCHAR(40), Telc VARCHAR(40), "
                    "Email VARCHAR(40), QVIP VARCHAR(40), QVSMS VARCHAR(40), QVEmail VARCHAR(40), "
                    "Qvserial VARCHAR(20), Passwd_RO VARCHAR(20), Passwd_RW VARCHAR(20), Passwd_URO VARCHAR(20), "
                    "Passwd_URW VARCHAR(20), Nota VARCHAR(400), FW_VER VARCHAR(30), MB_VER VARCHAR(30), "
                    "DATA_Creazione DATETIME, DATA_LastConn DATETIME, DATA_Replica_WR DATETIME, "
                    "DATA_Replica_RD DATETIME, DATA_Collaudo DATETIME, Boiler_collaud VARCHAR(60), "
                    "Boiler_Sernum VARCHAR(60), Boiler_modello VARCHAR(60), Boiler_potenza VARCHAR(60), "
                    "Boiler_versione VARCHAR(60), Boiler_allestimento VARCHAR(60), Boiler_schemaELE VARCHAR(60), "
                    "Boiler_CAT VARCHAR(60))");
    }
    void TearDown() override
    {
        server_exec("DROP DATABASE IF EXISTS " + db);
        admin.chiudi();
        clienti_hooks = saved_hooks_;
        WithMariadb<ClientiFixture>::TearDown();
    }
    void server_exec(const QString& sql, const QVariantList& v = {})
    {
        QSqlQuery q;
        const std::optional<ErroreServer> e = admin.esegui(q, sql, v);
        ASSERT_FALSE(e) << sql.toStdString() << ": " << (e ? e->testo.toStdString() : "");
    }
    // The same row in both tables, and another server row of another serial.
    void metti_riga(const RigaProva& riga)
    {
        QStringList q;
        q.fill("?", customer_columns().size());
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (" + customer_columns().join(',') + ") VALUES (" +
                                      q.join(',') + ")",
                                  valori_riga(riga.valori)));
        riga_server(riga.valori);
        std::map<QString, QVariant> altra = riga.valori;
        altra["codice"] = 2;
        altra["Qvserial"] = "001A2B3C4D02";
        riga_server(altra);
    }
    // Each server row as its columns' bytes, Null told apart; in serial order.
    QStringList server_hex(const QStringList& colonne)
    {
        QStringList parti;
        for (const QString& c : colonne)
            parti.append(QString("IF(%1 IS NULL, 'null', CONCAT('v:', HEX(%1)))").arg(c));
        QStringList out;
        QSqlQuery q;
        EXPECT_FALSE(admin.esegui(q, "SELECT CONCAT_WS('|', " + parti.join(", ") + ") FROM " + db +
                                         ".customer ORDER BY Qvserial"));
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
    QStringList server_testo(const QString& colonna)
    {
        QStringList out;
        QSqlQuery q;
        EXPECT_FALSE(
            admin.esegui(q, "SELECT CAST(" + colonna + " AS CHAR) FROM " + db + ".customer ORDER BY Qvserial"));
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }

    // One row on the server, every column of it; the columns not named keep
    // the base row's values.
    void riga_server(const std::map<QString, QVariant>& cambiate)
    {
        QStringList q;
        q.fill("?", customer_columns().size());
        server_exec("INSERT INTO " + db + ".customer (" + customer_columns().join(',') + ") VALUES (" + q.join(',') +
                        ")",
                    valori_riga(cambiate));
    }
    // The local database replaced by a file as an older program left it: the
    // table customer of its first 18 columns, holding these customers (the
    // base row's values, code, serial and name given), then upgraded in place
    // as the program does at start-up, so the later columns hold Null.
    void file_vecchio(const std::vector<std::map<QString, QVariant>>& clienti)
    {
        chiudi_db();
        ASSERT_TRUE(QFile::remove(localdb_path()));
        const QStringList colonne = customer_columns().mid(0, 18);
        {
            QSqlDatabase vecchio = QSqlDatabase::addDatabase("QSQLITE", "vecchio");
            vecchio.setDatabaseName(localdb_path());
            ASSERT_TRUE(vecchio.open());
            QSqlQuery q(vecchio);
            ASSERT_TRUE(q.exec("CREATE TABLE customer(codice INTEGER NOT NULL, " +
                               colonne.mid(1).join(" VARCHAR(200), ") + " VARCHAR(200))"));
            for (const std::map<QString, QVariant>& cliente : clienti) {
                QStringList segni;
                segni.fill("?", colonne.size());
                ASSERT_TRUE(q.prepare("INSERT INTO customer VALUES (" + segni.join(',') + ")"));
                for (const QVariant& v : valori_riga(cliente).mid(0, colonne.size()))
                    q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            vecchio.close();
        }
        QSqlDatabase::removeDatabase("vecchio");
        init_localdb();
        ASSERT_TRUE(localdb_available());
        ASSERT_EQ(LocalDb::count("SELECT * FROM customer WHERE FW_VER IS NULL AND DATA_Collaudo IS NULL AND "
                                 "Boiler_CAT IS NULL"),
                  static_cast<qint64>(clienti.size()));
    }
    // Types text into a box of the editor over what it holds.
    static void scrivi(Clienti& window, const char* box, const QString& testo)
    {
        QLineEdit* e = window.findChild<QLineEdit*>(box);
        ASSERT_TRUE(e) << box;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, testo);
        ASSERT_EQ(e->text(), testo);
    }

    QString db;
    ConnessioneServer admin;

private:
    ClientiHooks saved_hooks_;
};

TEST_F(AggiornaServer, UpdateWithoutEditLeavesEveryServerColumnAsItWas)
{
    QStringList colonne = customer_columns();
    colonne.removeAll("DATA_Replica_WR");
    for (const RigaProva& riga : kRighe) {
        SCOPED_TRACE(QLocale().name().toStdString() + " " + riga.nome);
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        server_exec("DELETE FROM " + db + ".customer");
        metti_riga(riga);
        const QStringList prima = server_hex(colonne);
        const QStringList wr_prima = server_testo("DATA_Replica_WR");
        const QString locale_prima = stored(1);
        notes.messages.clear();

        Clienti window;
        window.show();
        double_click_row(window, 0);
        ASSERT_FALSE(window.Frame_cli(1)->isHidden());
        for (const char* box : {"customer_Data_creazione", "customer_Data_collaudo"}) {
            const QString shown = window.findChild<QLineEdit*>(box)->text();
            EXPECT_FALSE(shown.contains("10000")) << box << ": " << shown.toStdString();
        }
        window.editor()->BT_update_Mysql()->click();
        EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
        EXPECT_EQ(server_hex(colonne), prima);
        // The time of the update reaches the customer's row alone.
        EXPECT_EQ(server_testo("DATA_Replica_WR"), (QStringList{"2026-12-12 17:45:00", wr_prima.value(1)}));
        EXPECT_EQ(stored(1), locale_prima);
    }
}

// An edit of one field sends that field; the other columns stay as they were.
TEST_F(AggiornaServer, UpdateAfterAnEditSendsThatFieldAlone)
{
    QStringList colonne = customer_columns();
    colonne.removeAll("DATA_Replica_WR");
    colonne.removeAll("Cognome");
    for (const RigaProva& riga : kRighe) {
        SCOPED_TRACE(QLocale().name().toStdString() + " " + riga.nome);
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        server_exec("DELETE FROM " + db + ".customer");
        metti_riga(riga);
        const QStringList prima = server_hex(colonne);
        notes.messages.clear();

        Clienti window;
        window.show();
        double_click_row(window, 0);
        QLineEdit* cognome = window.findChild<QLineEdit*>("Customer_cognome");
        ASSERT_TRUE(cognome);
        cognome->setFocus();
        cognome->selectAll();
        QTest::keyClicks(cognome, "D'Amico");
        window.editor()->BT_update_Mysql()->click();
        EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
        EXPECT_EQ(server_hex(colonne), prima);
        EXPECT_EQ(server_testo("Cognome"), (QStringList{"D'Amico", "Cognome_v"}));
    }
}

// The customer's Telf changed to "0541 999", saved first or not: "Update
// MySQL" sends it, whatever the editor showed when it was opened; every other
// server column stays as it was, its Nulls included. A replica after the
// saved edit keeps it in the local row.
TEST_F(AggiornaServer, EditReachesTheServerAndTheReplicaKeepsIt)
{
    QStringList colonne = customer_columns();
    colonne.removeAll("DATA_Replica_WR");
    colonne.removeAll("Telf");
    for (const RigaProva& riga : {RigaProva{"every column set", {}}, kRighe[0], kRighe[2]}) {
        for (const bool salvato : {true, false}) {
            SCOPED_TRACE(QLocale().name().toStdString() + " " + riga.nome + (salvato ? " saved" : " not saved"));
            ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
            server_exec("DELETE FROM " + db + ".customer");
            metti_riga(riga);
            const QStringList prima = server_hex(colonne);
            const QString telf_prima = server_testo("Telf").value(0);
            notes.messages.clear();

            Clienti window;
            window.show();
            double_click_row(window, 0);
            ASSERT_FALSE(window.Frame_cli(1)->isHidden());
            QLineEdit* telf = window.findChild<QLineEdit*>("customer_tef");
            telf->setFocus();
            telf->selectAll();
            QTest::keyClicks(telf, "0541 999");
            if (salvato) {
                window.editor()->BT_Conferma()->click();
                ASSERT_TRUE(window.Frame_cli(1)->isHidden()) << notes.messages.join('|').toStdString();
                EXPECT_EQ(row(1).value("Telf").toString(), "0541 999");
                double_click_row(window, 0);
                ASSERT_FALSE(window.Frame_cli(1)->isHidden());
            }
            window.editor()->BT_update_Mysql()->click();
            EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
            EXPECT_EQ(server_testo("Telf"), (QStringList{"0541 999", telf_prima}));
            EXPECT_EQ(server_hex(colonne), prima);
            EXPECT_EQ(row(1).value("Telf").toString(), salvato ? "0541 999" : telf_prima);
            if (!salvato)
                continue;

            window.editor()->BT_annulla()->click();
            window.findChild<QPushButton*>("Replica_Mysql")->click();
            window.findChild<QPushButton*>("BT_replica")->click();
            const QString report = window.findChild<QTextEdit*>("MSQ_MY_replica")->toPlainText();
            EXPECT_TRUE(report.contains("Generate local INDEX DB.....")) << report.toStdString();
            EXPECT_EQ(LocalDb::query("SELECT Telf FROM customer WHERE Qvserial = ?", {kSerial})
                          .rows.value(0)
                          .value(0)
                          .toString(),
                      "0541 999")
                << report.toStdString();
            EXPECT_EQ(server_testo("Telf").value(0), "0541 999");
            EXPECT_EQ(server_hex(colonne), prima);
        }
    }
}

// "Crea nuovo cliente" with a serial the server already holds: "Update MySQL"
// sends nothing and names the server's customer of that serial.
TEST_F(AggiornaServer, NewFormWithAServerSerialSendsNothingAndNamesItsCustomer)
{
    metti_riga(kRighe[0]);
    const QStringList prima = server_hex(customer_columns());
    notes.messages.clear();

    Clienti window;
    window.show();
    window.findChild<QPushButton*>("Add_cliente")->click();
    ASSERT_FALSE(window.Frame_cli(1)->isHidden());
    for (const auto& [box, testo] : {std::pair{"Customer_nome", "Nuovo"}, std::pair{"customer_qvSERIALE", "001A2B3C4D01"}}) {
        QLineEdit* e = window.findChild<QLineEdit*>(box);
        e->setFocus();
        QTest::keyClicks(e, testo);
    }
    window.editor()->BT_update_Mysql()->click();
    ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
    for (const char* parte : {"001A2B3C4D01", "Nome_v", "1"})
        EXPECT_TRUE(notes.messages[0].contains(parte)) << parte << ": " << notes.messages[0].toStdString();
    EXPECT_FALSE(notes.messages[0].contains("OK!")) << notes.messages[0].toStdString();
    EXPECT_EQ(server_hex(customer_columns()), prima);
}

// A typed date that local time does not have (the spring's gap) or that lies
// outside the server's range is refused with a word, by the save and by
// "Update MySQL", and nothing is written; the autumn's repeated hour exists
// and is taken.
TEST_F(AggiornaServer, TypedDateThatDoesNotExistOrIsOutOfRangeIsRefused)
{
    struct Caso {
        const char* nome;
        QDate giorno;
        QTime ora; // invalid: the date alone
        bool preso;
    };
    const Caso casi[] = {
        {"spring gap", QDate(2026, 3, 29), QTime(2, 30), false},
        {"spring gap start", QDate(2026, 3, 29), QTime(2, 0), false},
        {"year 1", QDate(1, 1, 1), QTime(), false},
        {"year 999", QDate(999, 12, 31), QTime(12, 0), false},
        {"autumn hour", QDate(2026, 10, 25), QTime(2, 30), true},
        {"just before the gap", QDate(2026, 3, 29), QTime(1, 59, 59), true},
    };
    QStringList colonne = customer_columns();
    colonne.removeAll("DATA_Replica_WR");
    for (const Caso& c : casi) {
        for (const char* box : {"customer_Data_creazione", "customer_Data_collaudo"}) {
            const QLocale locale;
            QString testo = locale.toString(c.giorno, formato_data_breve());
            if (c.ora.isValid())
                testo += ' ' + locale.toString(c.ora, formato_ora_lunga());
            SCOPED_TRACE(locale.name().toStdString() + " " + c.nome + " " + box + " " + testo.toStdString());
            ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
            server_exec("DELETE FROM " + db + ".customer");
            metti_riga({"every column set", {}});
            const QStringList server_prima = server_hex(colonne);
            const QString locale_prima = stored(1);
            notes.messages.clear();

            Clienti window;
            window.show();
            double_click_row(window, 0);
            QLineEdit* data = window.findChild<QLineEdit*>(box);
            data->setFocus();
            data->selectAll();
            QTest::keyClick(data, Qt::Key_Delete);
            QTest::keyClicks(data, testo);
            ASSERT_EQ(data->text(), testo);
            window.editor()->BT_update_Mysql()->click();
            if (c.preso) {
                EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
                notes.messages.clear();
                window.editor()->BT_Conferma()->click();
                EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
                EXPECT_TRUE(window.Frame_cli(1)->isHidden());
                continue;
            }
            ASSERT_EQ(notes.messages.size(), 1);
            EXPECT_TRUE(notes.messages[0].contains(testo)) << notes.messages[0].toStdString();
            EXPECT_FALSE(notes.messages[0].contains("OK!")) << notes.messages[0].toStdString();
            EXPECT_EQ(server_hex(colonne), server_prima);
            notes.messages.clear();
            window.editor()->BT_Conferma()->click();
            ASSERT_EQ(notes.messages.size(), 1);
            EXPECT_TRUE(notes.messages[0].contains(testo)) << notes.messages[0].toStdString();
            EXPECT_FALSE(window.Frame_cli(1)->isHidden());
            EXPECT_EQ(stored(1), locale_prima);
        }
    }
}

// A customer of an older file (18 columns, upgraded in place: the versions,
// the dates and the production data hold Null locally) whose telephone is
// edited: "Update MySQL" sends the telephone and the time of the update; every
// other server column keeps what the server held, byte for byte.
TEST_F(AggiornaServer, UpgradedOlderFileSendsOnlyTheEditedField)
{
    for (const bool salvato : {false, true}) {
        SCOPED_TRACE(QLocale().name().toStdString() + (salvato ? " saved" : " not saved"));
        file_vecchio({{{"codice", 1}, {"Qvserial", kSerial}}});
        server_exec("DELETE FROM " + db + ".customer");
        riga_server({{"codice", 1}, {"Qvserial", kSerial}, {"DATA_Collaudo", "2026-03-05 00:00:00"}});
        riga_server({{"codice", 2}, {"Qvserial", "001A2B3C4D02"}});
        QStringList colonne = customer_columns();
        colonne.removeAll("DATA_Replica_WR");
        colonne.removeAll("Telf");
        const QStringList prima = server_hex(colonne);
        const QStringList telf_prima = server_testo("Telf");
        notes.messages.clear();

        Clienti window;
        window.show();
        double_click_row(window, 0);
        ASSERT_FALSE(window.Frame_cli(1)->isHidden());
        scrivi(window, "customer_tef", "0541 999");
        if (salvato) {
            window.editor()->BT_Conferma()->click();
            ASSERT_TRUE(window.Frame_cli(1)->isHidden()) << notes.messages.join('|').toStdString();
            double_click_row(window, 0);
        }
        window.editor()->BT_update_Mysql()->click();
        EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
        EXPECT_EQ(server_hex(colonne), prima);
        EXPECT_EQ(server_testo("Telf"), (QStringList{"0541 999", telf_prima.value(1)}));
        EXPECT_EQ(server_testo("DATA_Replica_WR").value(0), "2026-12-12 17:45:00");
    }
}

// A form that would reach another customer's server row sends nothing and
// names that customer: an opened customer whose serial is changed to one the
// server holds for another, and a serial the server holds in another letter
// case. Every server column stays as it was, the time of the update included.
TEST_F(AggiornaServer, FormReachingAnotherCustomersRowSendsNothingAndNamesIt)
{
    struct Caso {
        const char* nome;
        const char* locale;  // the opened customer's serial
        const char* digitato; // typed into the serial box; nullptr: left as it is
    };
    const Caso casi[] = {
        {"serial changed to another customer's", "001A2B3C4D03", "001A2B3C4D04"},
        {"serial held in another letter case", "001a2b3c4d04", nullptr},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(QLocale().name().toStdString() + " " + c.nome);
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        server_exec("DELETE FROM " + db + ".customer");
        add_full_row(3, "2026-07-09 16:04:05");
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Nome = 'Cliente3', Qvserial = ?", {c.locale}));
        riga_server({{"codice", 3}, {"Qvserial", "001A2B3C4D03"}, {"Nome", "Cliente3"}});
        riga_server({{"codice", 4}, {"Qvserial", "001A2B3C4D04"}, {"Nome", "Cliente4"}, {"Nota", "nota di 4"}});
        const QStringList prima = server_hex(customer_columns());
        notes.messages.clear();

        Clienti window;
        window.show();
        double_click_row(window, 0);
        ASSERT_FALSE(window.Frame_cli(1)->isHidden());
        if (c.digitato)
            scrivi(window, "customer_qvSERIALE", c.digitato);
        window.editor()->BT_update_Mysql()->click();
        ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('|').toStdString();
        for (const char* parte : {"001A2B3C4D04", "Cliente4", "nothing sent"})
            EXPECT_TRUE(notes.messages[0].contains(parte)) << parte << ": " << notes.messages[0].toStdString();
        EXPECT_EQ(server_hex(customer_columns()), prima);
    }
}

} // namespace
