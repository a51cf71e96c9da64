#include "customers/replica.h"

#include "core/localdb.h"

#include "../clientifixture.h"
#include "../datesalvate.h"
#include "../finestraclienti.h"
#include "customers/clientihooks.h"
#include "customers/editorcliente.h"
#include "customers/pannelloreplica.h"
#include "mariadbpeer.h"
#include "tests/core/localdbfaults.h"
#include "tests/support/helperprocess.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace {

class VistaProva final : public VistaReplica {
public:
    void mostra(const QString& t) override { testo = t; }
    void accoda(const QString& t) override { testo += t; }
    void imposta_stato(StatoReport s) override { stati.append(s); }
    QString testo;
    QList<StatoReport> stati;
};

// Each test works on a database of its own on the peer; the local table
// starts empty and the clock stands at 18:45:00 on 12 December 2026 (UTC+1).
class ReplicaServer : public WithMariadb<ClientiFixture> {
protected:
    void SetUp() override
    {
        WithMariadb<ClientiFixture>::SetUp();
        clock.set(QDateTime(QDate(2026, 12, 12), QTime(18, 45)));
        static int n = 0;
        db = QString("replica_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        program_settings.ODBC_MYSQL_CONNECTOR = "QMARIADB";
        const ParametriServer a = peer.account("replica");
        write_file(data_path("replica_mysql.cfg"),
                   QString("[My_SQL_Server]\r\nMysql_IP_server=%1\r\nMysql_User=%2\r\nMysql_Passwd=%3\r\n"
                           "Mysql_Databasename=%4\r\n")
                       .arg(a.server, a.user, a.password, db)
                       .toUtf8());
        ASSERT_FALSE(admin.apri(peer.account("replica")));
        server_exec("CREATE DATABASE " + db);
        crea_tabella("");
    }
    void TearDown() override
    {
        if (!modo_globale_.isNull())
            imposta_modo_globale(modo_globale_);
        server_exec("DROP DATABASE IF EXISTS " + db);
        admin.chiudi();
        WithMariadb<ClientiFixture>::TearDown();
    }

    // The server's own sql_mode for the connections opened after this; TearDown
    // gives back the mode the server had.
    void imposta_modo_globale(const QString& modo)
    {
        if (modo_globale_.isNull())
            modo_globale_ = come_root("SELECT @@GLOBAL.sql_mode");
        come_root("SET GLOBAL sql_mode = ?", {modo});
    }
    // A statement sent as the server's administrator on its socket, unprepared
    // when it has no values (a trigger's body cannot be prepared); the first
    // value of its first row.
    QString come_root(const QString& sql, const QVariantList& valori = {})
    {
        const QString nome = "quarvel_root_" + db;
        QString valore;
        {
            QSqlDatabase root = QSqlDatabase::addDatabase("QMARIADB", nome);
            root.setConnectOptions("UNIX_SOCKET=" + peer.values.value("socket"));
            root.setUserName("root");
            root.setPassword(peer.values.value("root_password"));
            root.setDatabaseName(db);
            EXPECT_TRUE(root.open()) << root.lastError().text().toStdString();
            QSqlQuery q(root);
            bool ok = false;
            if (valori.isEmpty()) {
                ok = q.exec(sql);
            } else {
                ok = q.prepare(sql);
                for (const QVariant& v : valori)
                    q.addBindValue(v);
                ok = ok && q.exec();
            }
            EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            if (q.next())
                valore = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(nome);
        return valore;
    }

    void crea_tabella(const QString& extra, const QString& tipo_codice = "INT")
    {
        server_exec("DROP TABLE IF EXISTS " + db + ".customer");
        server_exec("CREATE TABLE " + db + ".customer (codice " + tipo_codice +
                    ", Nome VARCHAR(40), Cognome VARCHAR(40), Indir VARCHAR(40), CAP VARCHAR(6), "
                    "Citta VARCHAR(40), Telf VARCHAR(40), Telc VARCHAR(40), Email VARCHAR(40), QVIP VARCHAR(40), "
                    "QVSMS VARCHAR(40), QVEmail VARCHAR(40), Qvserial VARCHAR(20), Passwd_RO VARCHAR(20), "
                    "Passwd_RW VARCHAR(20), Passwd_URO VARCHAR(20), Passwd_URW VARCHAR(20), Nota VARCHAR(200), "
                    "FW_VER VARCHAR(30), MB_VER VARCHAR(30), DATA_Creazione DATETIME, DATA_LastConn DATETIME, "
                    "DATA_Replica_WR DATETIME, DATA_Replica_RD DATETIME, DATA_Collaudo DATETIME, "
                    "Boiler_collaud VARCHAR(60), Boiler_Sernum VARCHAR(60), Boiler_modello VARCHAR(60), "
                    "Boiler_potenza VARCHAR(60), Boiler_versione VARCHAR(60), Boiler_allestimento VARCHAR(60), "
                    "Boiler_schemaELE VARCHAR(60), Boiler_CAT VARCHAR(60)" +
                    extra + ")");
    }
    void server_exec(const QString& sql, const QVariantList& v = {})
    {
        QSqlQuery q;
        const std::optional<ErroreServer> e = admin.esegui(q, sql, v);
        ASSERT_FALSE(e) << sql.toStdString() << ": " << (e ? e->testo.toStdString() : "");
    }
    // A server customer; Nome may be Null.
    void server_row(int codice, const QVariant& serial, const QVariant& nome = "S",
                    const QString& collaudo = "2025-05-05 10:00:00")
    {
        server_exec("INSERT INTO " + db +
                        ".customer VALUES (?, ?, 'Rossi', 'Via 1', '00100', 'Roma', '', '', '', '', '', '', ?, "
                        "'A1', 'B2', 'C3', 'D4', 'nota', '3.9', '1.5.3', '2025-01-02 03:04:05', "
                        "'2025-02-02 00:00:00', '2025-03-03 00:00:00', '1970-01-01 00:00:00', ?, "
                        "'t', 'sn', 'mod', '30', 'v', 'a', 'e', 'cat')",
                    {codice, nome, serial, collaudo});
    }
    using ClienteServer = QList<std::pair<QString, QVariant>>;
    // Server customer n with a value of its own in every column the program
    // knows: codice and Qvserial first.
    static ClienteServer cliente_server(int n, const QString& serial)
    {
        ClienteServer c{{"codice", n}, {"Qvserial", serial}};
        for (const char* t : {"Nome", "Cognome", "Indir", "CAP", "Citta", "Telf", "Telc", "Email", "QVIP", "QVSMS",
                              "QVEmail", "Passwd_RO", "Passwd_RW", "Passwd_URO", "Passwd_URW", "Nota", "FW_VER",
                              "MB_VER", "Boiler_collaud", "Boiler_Sernum", "Boiler_modello", "Boiler_potenza",
                              "Boiler_versione", "Boiler_allestimento", "Boiler_schemaELE", "Boiler_CAT"})
            c.append({t, QString(t) + QString::number(n)});
        const QString giorno = QString("%1").arg(n, 2, 10, QChar('0'));
        c.append({{"DATA_Creazione", "2025-01-" + giorno + " 03:04:05"},
                  {"DATA_LastConn", "2025-02-" + giorno + " 00:00:00"},
                  {"DATA_Replica_WR", "2025-03-" + giorno + " 00:00:00"},
                  {"DATA_Replica_RD", "2025-04-" + giorno + " 00:00:00"},
                  {"DATA_Collaudo", "2025-05-" + giorno + " 10:00:00"}});
        return c;
    }
    // A server customer given column by column, the columns named.
    void server_customer(const ClienteServer& cliente)
    {
        QStringList colonne;
        QStringList segni;
        QVariantList valori;
        for (const auto& [colonna, valore] : cliente) {
            colonne.append(colonna);
            segni.append("?");
            valori.append(valore);
        }
        server_exec("INSERT INTO " + db + ".customer (" + colonne.join(", ") + ") VALUES (" + segni.join(", ") + ")",
                    valori);
    }
    // The rows of the server as text; dates in the server's own text form.
    QStringList server_list(const QString& columns = "codice, Qvserial, Nome")
    {
        QStringList select;
        for (const QString& c : columns.split(", "))
            select.append(c.startsWith("DATA_") ? colonna_testo(c) : c);
        QStringList out;
        QSqlQuery q;
        EXPECT_FALSE(admin.esegui(q, "SELECT " + select.join(", ") + " FROM " + db +
                                         ".customer ORDER BY codice, Qvserial"));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r.append(q.value(i).toString());
            out.append(r.join('|'));
        }
        return out;
    }
    static void local_row(qint64 codice, const QString& serial, const QString& nome = "L")
    {
        ClientiFixture::add_row(codice, nome);
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = ?, DATA_Creazione = '2026-01-01 08:00:00', "
                                  "Passwd_RO = '', Passwd_RW = '', Passwd_URO = '', Passwd_URW = '' "
                                  "WHERE rowid = (SELECT MAX(rowid) FROM customer)",
                                  {serial}));
    }
    static QStringList local_list(const QString& columns = "codice, Qvserial, Nome") { return righe_locali(columns); }
    void run(bool write = true, bool read = true) { replica_local_server(vista, write, read); }
    QStringList righe() const { return vista.testo.split("\r\n"); }
    void expect_no_secret_in_log() const
    {
        const QString log = log_texts().join('\n');
        EXPECT_FALSE(log.contains(peer.account("replica").password));
        for (const char* pw : {"'A1'", "'B2'", "'C3'", "'D4'"})
            EXPECT_FALSE(log.contains(pw)) << pw;
    }

    QString db;
    ConnessioneServer admin;
    VistaProva vista;

private:
    QString modo_globale_; // the server's mode before imposta_modo_globale; Null: untouched
};

TEST_F(ReplicaServer, BothPassesOnDisjointSets)
{
    local_row(5, "001A2B3C4D01", "Anna");
    server_row(9, "001A2B3C4D02", "Bruno", "0000-00-00 00:00:00");
    run();
    EXPECT_EQ(righe(), QStringList({"replica_mysql.cfg read ok....", "Login server OK.....",
                                    "Update server from local DB.....", "Insert server 001A2B3C4D01",
                                    "Update server from local DONE!", "", "Update local DB from server.....",
                                    "Insert local 001A2B3C4D02", "Update local 001A2B3C4D01",
                                    "Update local DB from server DONE!", "", "Generate local INDEX DB.....", ""}));
    EXPECT_EQ(server_list(), QStringList({"5|001A2B3C4D01|Anna", "9|001A2B3C4D02|Bruno"}));
    EXPECT_EQ(server_list("DATA_Replica_WR, DATA_LastConn, DATA_Replica_RD, DATA_Creazione").first(),
              "2026-12-12 17:45:00|1970-01-01 00:00:00|1970-01-01 00:00:00|2026-01-01 08:00:00");
    EXPECT_EQ(local_list(), QStringList({"1|001A2B3C4D01|Anna", "2|001A2B3C4D02|Bruno"}));
    // A zero date reads as Null, then never.
    EXPECT_EQ(local_list("DATA_Creazione, DATA_Collaudo, DATA_LastConn, DATA_Replica_WR, DATA_Replica_RD, CAP").last(),
              "2025-01-02 03:04:05|1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|"
              "2026-12-12 17:45:00|00100");
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
}

TEST_F(ReplicaServer, SerialTheServerHasIsNotReplicated)
{
    local_row(1, "001A2B3C4D01", "Locale");
    server_row(4, "001A2B3C4D01", "Server");
    server_row(5, "001a2b3c4d02", "Minuscolo");
    local_row(2, "001A2B3C4D02", "Maiuscolo");
    run();
    EXPECT_TRUE(righe().contains("NON REPLICATO: 001A2B3C4D01 Codice già presente"));
    EXPECT_TRUE(righe().contains("Insert server 001A2B3C4D02")); // the write pass matches case exactly
    EXPECT_EQ(server_list(), QStringList({"2|001A2B3C4D02|Maiuscolo", "4|001A2B3C4D01|Server",
                                          "5|001a2b3c4d02|Minuscolo"}));
    // The read pass: the server wins, and its local lookup ignores case.
    EXPECT_TRUE(righe().contains("Update local 001a2b3c4d02"));
    EXPECT_TRUE(righe().contains("Update local 001A2B3C4D02"));
    EXPECT_EQ(local_list("codice, Qvserial").join(' '), "1|001A2B3C4D01 2|001A2B3C4D02");
    EXPECT_EQ(local_list("Nome").first(), "Server");
}

// A server table that lacks a column the read pass takes: the run stops
// before the pass touches a local row, naming the columns, and every local
// row stays byte for byte as it was (the renumbering does not run either).
TEST_F(ReplicaServer, ReadPassStopsOnAServerTableWithoutAColumnItReads)
{
    struct Caso {
        const char* nome;
        QStringList senza;
    };
    const Caso casi[] = {
        {"without Boiler_CAT", {"Boiler_CAT"}},
        {"without DATA_Collaudo", {"DATA_Collaudo"}},
        {"from before the version and production columns",
         {"FW_VER", "MB_VER", "DATA_Creazione", "DATA_LastConn", "DATA_Replica_WR", "DATA_Replica_RD",
          "DATA_Collaudo", "Boiler_collaud", "Boiler_Sernum", "Boiler_modello", "Boiler_potenza", "Boiler_versione",
          "Boiler_allestimento", "Boiler_schemaELE", "Boiler_CAT"}},
    };
    // The columns the read pass sets itself: their absence is no error.
    const QStringList non_letti{"DATA_LastConn", "DATA_Replica_WR", "DATA_Replica_RD"};
    QStringList quotate{"quote(rowid)"};
    for (const QString& c : customer_columns())
        quotate.append("quote(" + c + ")");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        crea_tabella("");
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        server_customer(cliente_server(1, "001122334401")); // a customer the local table lacks
        server_customer(cliente_server(2, "001122334402")); // one the local table has
        QStringList drop;
        for (const QString& colonna : c.senza)
            drop.append("DROP COLUMN " + colonna);
        server_exec("ALTER TABLE " + db + ".customer " + drop.join(", "));
        local_row(5, "001122334402", "Vecchio");
        local_row(7, "001122334403", "Anna");
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Boiler_CAT = 'CAT-A', DATA_Collaudo = '2024-06-07 08:09:10', "
                                  "FW_VER = '3.1'"));
        const QStringList prima = righe_locali(quotate.join(" || '|' || "));
        vista.testo.clear();
        run(false, true);
        EXPECT_EQ(righe_locali(quotate.join(" || '|' || ")), prima);
        const QStringList errori = righe().filter("ERRORE: ");
        ASSERT_EQ(errori.size(), 1) << vista.testo.toStdString();
        for (const QString& colonna : c.senza)
            EXPECT_EQ(errori[0].contains(colonna), !non_letti.contains(colonna)) << colonna.toStdString();
        for (const char* assente : {"Update local 00", "Insert local 00", "Update local DB from server DONE!",
                                    "Generate local INDEX DB....."})
            EXPECT_TRUE(righe().filter(assente).isEmpty()) << assente << "\n" << vista.testo.toStdString();
        EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
        EXPECT_TRUE(log_texts().join('\n').contains("replica_local_server() ERROR passo 20"))
            << log_texts().join('\n').toStdString();
    }
}

// A server column that cannot hold what the program stores in it (a date
// without its time, a number for a text with leading zeros, a fixed-width
// text that drops trailing blanks, and, on a server that is not strict, a
// shorter text or one in latin1): the run stops before it writes anything,
// naming the column, whether it would write the server or read from it. No
// local customer changes by a byte and none is added; the server gets none.
TEST_F(ReplicaServer, RunStopsOnAServerColumnThatCannotHoldTheValues)
{
    struct Caso {
        const char* nome;
        const char* colonna;
        const char* tipo;      // the column's type on the server
        bool rigoroso;         // the server's own mode is strict
        QVariant valore_server; // what the server's copy of a customer holds there
    };
    const Caso casi[] = {
        {"DATA_Collaudo as DATE", "DATA_Collaudo", "DATE", true, "2024-06-07"},
        {"CAP as INT", "CAP", "INT", true, 1234},
        {"Nota as CHAR", "Nota", "CHAR(200)", true, "nota uno"},
        {"a shorter Nome, not strict", "Nome", "VARCHAR(10)", false, "Bartolomeo"},
        {"Nome in latin1, not strict", "Nome", "VARCHAR(40) CHARACTER SET latin1", false, "Bartolomeo"},
        {"a shorter Qvserial, not strict", "Qvserial", "VARCHAR(8)", false, "H9SER000"},
    };
    // The technician's own customers.
    const QString nomi[] = {"Bartolomeo Maria Giuseppe", QString::fromUtf8("Ünï 🔥 \u202ex"), "Anna", "Bruno"};
    const QString cap[] = {"01234", "01234", "01234", "20100"};
    const QString note[] = {"nota uno ", "", "due", "tre  "};
    QStringList quotate{"quote(rowid)"};
    for (const QString& c : customer_columns())
        quotate.append("quote(" + c + ")");
    const QString tutte = quotate.join(" || '|' || ");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        imposta_modo_globale(c.rigoroso ? "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION" : "");
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        for (int i = 0; i < 4; ++i) {
            local_row(i + 1, QString("H9SER000%1").arg(i + 1), nomi[i]);
            ASSERT_TRUE(LocalDb::exec("UPDATE customer SET CAP = ?, Nota = ?, DATA_Collaudo = '2024-06-07 10:20:30', "
                                      "FW_VER = '3.1', MB_VER = '1.5' WHERE codice = ?",
                                      {cap[i], note[i], i + 1}));
        }
        const QStringList prima = righe_locali(tutte);
        for (const bool write : {true, false}) {
            SCOPED_TRACE(write ? "both passes" : "read pass alone");
            crea_tabella("");
            server_exec("ALTER TABLE " + db + ".customer MODIFY " + c.colonna + " " + c.tipo);
            if (!write) {
                // The server's copy of the first customer, as that column holds it.
                auto copia = cliente_server(1, "H9SER0001");
                for (auto& [colonna, valore] : copia)
                    if (colonna == c.colonna)
                        valore = c.valore_server;
                server_customer(copia);
            }
            vista.testo.clear();
            run(write, true);
            EXPECT_EQ(righe_locali(tutte), prima) << vista.testo.toStdString();
            EXPECT_EQ(server_list().size(), write ? 0 : 1) << vista.testo.toStdString();
            const QStringList errori = righe().filter("ERRORE: ");
            EXPECT_EQ(errori.size(), 1) << vista.testo.toStdString();
            EXPECT_TRUE(errori.value(0).contains(c.colonna)) << errori.value(0).toStdString();
            for (const char* assente : {"Insert server H9", "Update local H9", "Insert local H9", "Generate local INDEX DB"})
                EXPECT_TRUE(righe().filter(assente).isEmpty()) << assente << "\n" << vista.testo.toStdString();
        }
    }
}

// Server columns that hold the values whole, if not as the local table
// declares them: the run goes both ways, each value on the server as sent.
TEST_F(ReplicaServer, RunTakesServerColumnsThatHoldTheValues)
{
    const char* casi[] = {"MODIFY Nota TEXT", "MODIFY DATA_Creazione DATETIME(3), MODIFY DATA_Collaudo DATETIME(6)",
                          "MODIFY codice BIGINT UNSIGNED", "MODIFY Nome VARCHAR(100), MODIFY CAP MEDIUMTEXT"};
    for (const char* alter : casi) {
        SCOPED_TRACE(alter);
        crea_tabella("");
        server_exec("ALTER TABLE " + db + ".customer " + alter);
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        local_row(1, "001A2B3C4D01", QString::fromUtf8("Ünï 🔥"));
        ASSERT_TRUE(LocalDb::exec("UPDATE customer SET CAP = '01234', Nota = 'nota uno ', "
                                  "DATA_Collaudo = '2024-06-07 10:20:30'"));
        vista.testo.clear();
        run();
        EXPECT_FALSE(vista.testo.contains("ERRORE")) << vista.testo.toStdString();
        EXPECT_FALSE(vista.testo.contains("NON REPLICATO")) << vista.testo.toStdString();
        // Dates with fractions of a second, in whole seconds.
        const QString server = server_list("codice, Nome, CAP, Nota, DATA_Creazione, DATA_Collaudo").value(0);
        EXPECT_EQ(QString(server).remove(QRegularExpression("\\.0+(?=\\||$)")),
                  QString::fromUtf8("1|Ünï 🔥|01234|nota uno |2026-01-01 08:00:00|2024-06-07 10:20:30"));
        EXPECT_EQ(local_list("Nome, CAP, Nota, DATA_Creazione, DATA_Collaudo"),
                  QStringList{QString::fromUtf8("Ünï 🔥|01234|nota uno |2026-01-01 08:00:00|2024-06-07 10:20:30")});
    }
}

// A server that keeps a customer otherwise than it was sent (a trigger of its
// own here): the customer is named as not replicated and the read pass of the
// same run leaves its local row byte for byte; the other customer goes both ways.
TEST_F(ReplicaServer, ReadPassLeavesACustomerTheServerStoredOtherwise)
{
    come_root("CREATE TRIGGER prova BEFORE INSERT ON customer FOR EACH ROW "
              "IF NEW.Nome = 'Bruno' THEN SET NEW.Nota = UPPER(NEW.Nota); END IF");
    local_row(1, "001A2B3C4D01", "Anna");
    local_row(2, "001A2B3C4D02", "Bruno");
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Nota = 'nota propria'"));
    QStringList quotate{"quote(rowid)"};
    for (const QString& c : customer_columns())
        quotate.append("quote(" + c + ")");
    const QString tutte = quotate.join(" || '|' || ");
    const QString bruno = righe_locali(tutte).value(1);
    run();
    EXPECT_EQ(righe_locali(tutte).value(1), bruno) << vista.testo.toStdString();
    EXPECT_EQ(server_list("Qvserial, Nome, Nota"),
              QStringList({"001A2B3C4D01|Anna|nota propria", "001A2B3C4D02|Bruno|NOTA PROPRIA"}));
    const QStringList lasciato = righe().filter("NON REPLICATO: ").filter("001A2B3C4D02");
    ASSERT_EQ(lasciato.size(), 1) << vista.testo.toStdString();
    EXPECT_TRUE(lasciato[0].endsWith(": Nota")) << lasciato[0].toStdString();
    for (const char* linea : {"Insert server 001A2B3C4D01", "Insert server 001A2B3C4D02", "Update local 001A2B3C4D01",
                              "Generate local INDEX DB....."})
        EXPECT_TRUE(righe().contains(linea)) << linea << "\n" << vista.testo.toStdString();
    EXPECT_TRUE(righe().filter("Update local 001A2B3C4D02").isEmpty()) << vista.testo.toStdString();
    EXPECT_EQ(local_list("Qvserial, Nome"), QStringList({"001A2B3C4D01|Anna", "001A2B3C4D02|Bruno"}));
}

TEST_F(ReplicaServer, ShortAndEmptySerialsSkippedBothWays)
{
    local_row(1, "ABC", "Corto");
    local_row(2, "", "Vuoto");
    server_row(7, "XYZ12", "ServerCorto");
    server_row(8, "", "ServerVuoto");
    run();
    EXPECT_EQ(righe().mid(3, 2), QStringList({"Qvserial void: Skipped!", "NON REPLICATO:  Codice già presente"}));
    EXPECT_EQ(righe().mid(8, 2), QStringList({"Qvserial void: Skipped!", "Qvserial void: Skipped!"}));
    EXPECT_EQ(server_list(), QStringList({"7|XYZ12|ServerCorto", "8||ServerVuoto"}));
    EXPECT_EQ(local_list(), QStringList({"1|ABC|Corto", "2||Vuoto"}));
}

// A read pass that fails after adding a customer: the customer added carries
// the server's code, which a local customer already has; every local
// customer keeps a code of its own all the same.
TEST_F(ReplicaServer, HalfFailedReadPassLeavesNoTwoCustomersWithOneCode)
{
    local_row(1, "001A2B3C4D01", "Anna");
    server_row(1, "001A2B3C4D02", "Server Uno");
    server_row(2, "001A2B3C4D03", QVariant());
    run(false, true);
    EXPECT_TRUE(righe().contains("Insert local 001A2B3C4D02")) << vista.testo.toStdString();
    EXPECT_EQ(righe().filter("NON REPLICATO: 2 Qvserial 001A2B3C4D03").size(), 1) << vista.testo.toStdString();
    const QStringList locali = local_list("codice, Qvserial, Nome");
    ASSERT_EQ(locali.size(), 2);
    EXPECT_EQ(locali[0], "1|001A2B3C4D01|Anna");
    EXPECT_TRUE(locali[1].endsWith("|001A2B3C4D02|Server Uno"));
    EXPECT_EQ(LocalDb::count("SELECT codice FROM customer GROUP BY codice HAVING COUNT(*) > 1"), 0)
        << locali.join(' ').toStdString();
}

// Local customers the write pass cannot send, a Null serial and a Null
// password among them: each is named with its code and the reason, in the
// report and the log, and every customer after it is sent.
TEST_F(ReplicaServer, WritePassSkipsACustomerItCannotSendAndGoesOn)
{
    struct Caso {
        const char* nome;
        const char* colonna; // set to Null; nullptr: a customer that can be sent
    };
    const Caso casi[] = {{"Anna", nullptr},        {"Bruno", "Qvserial"}, {"Carla", nullptr},
                         {"Dario", "Passwd_URW"}, {"Elena", "Passwd_RO"}, {"Franco", nullptr}};
    QStringList attesi;
    int codice = 0;
    for (const Caso& c : casi) {
        ++codice;
        const QString serial = QString("001A2B3C4D%1").arg(codice, 2, 10, QChar('0'));
        local_row(codice, serial, c.nome);
        if (c.colonna) {
            ASSERT_TRUE(
                LocalDb::exec(QString("UPDATE customer SET %1 = NULL WHERE codice = ?").arg(c.colonna), {codice}));
        } else {
            attesi.append(QString("%1|%2|%3").arg(codice).arg(serial, c.nome));
        }
    }
    run(true, false);
    EXPECT_EQ(server_list(), attesi) << vista.testo.toStdString();
    EXPECT_TRUE(righe().contains("Update server from local DONE!")) << vista.testo.toStdString();
    EXPECT_FALSE(vista.testo.contains("ERRORE")) << vista.testo.toStdString();
    codice = 0;
    for (const Caso& c : casi) {
        ++codice;
        if (!c.colonna)
            continue;
        const QString inizio = QString("NON REPLICATO: %1 ").arg(codice);
        const QStringList trovate = righe().filter(QRegularExpression("^" + QRegularExpression::escape(inizio)));
        ASSERT_EQ(trovate.size(), 1) << inizio.toStdString() << "\n" << vista.testo.toStdString();
        EXPECT_TRUE(trovate[0].contains(c.nome)) << trovate[0].toStdString();
        EXPECT_TRUE(trovate[0].contains(QString(": ")) && trovate[0].endsWith(c.colonna)) << trovate[0].toStdString();
        EXPECT_TRUE(log_texts().contains(trovate[0])) << log_texts().join('\n').toStdString();
    }
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
}

// A server table with a column of its own, before the program's columns,
// between them or after them, Null or with a default: the write pass sends
// every new local customer (the server's column takes its default), and the
// read pass brings every server customer into the local table column by
// column as the server holds it, leaving the server's column as it was. A
// Null in a column of the program's own still keeps its customer on the server.
TEST_F(ReplicaServer, BothPassesTakeAServerTableWithColumnsOfItsOwn)
{
    struct Caso {
        const char* nome;
        const char* alter;
        const char* regione; // what the column holds where no row sets it; nullptr: Null
    };
    const Caso casi[] = {
        {"Null column first", "ADD COLUMN Regione VARCHAR(20) FIRST", nullptr},
        {"Null column between", "ADD COLUMN Regione VARCHAR(20) AFTER Nome", nullptr},
        {"Null column last", "ADD COLUMN Regione VARCHAR(20)", nullptr},
        {"column with a default first", "ADD COLUMN Regione VARCHAR(20) DEFAULT 'nord' FIRST", "nord"},
        {"column with a default between", "ADD COLUMN Regione VARCHAR(20) DEFAULT 'nord' AFTER Qvserial", "nord"},
        {"column with a default last", "ADD COLUMN Regione VARCHAR(20) DEFAULT 'nord'", "nord"},
    };
    // Columns the read pass sets itself rather than taking them from the server.
    const QStringList non_presi{"codice", "DATA_LastConn", "DATA_Replica_WR", "DATA_Replica_RD"};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        crea_tabella("");
        ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
        const auto solo_server = cliente_server(1, "001122334401");
        const auto anche_locale = cliente_server(2, "001122334402");
        auto senza_versione = cliente_server(4, "001122334404");
        for (auto& [colonna, valore] : senza_versione)
            if (colonna == "MB_VER")
                valore = QVariant();
        for (const auto& s : {solo_server, anche_locale, senza_versione})
            server_customer(s);
        server_exec("ALTER TABLE " + db + ".customer " + c.alter);
        server_exec("UPDATE " + db + ".customer SET Regione = 'sud' WHERE Qvserial = '001122334402'");
        local_row(5, "001122334402", "Vecchio");
        local_row(7, "001122334403", "Anna");
        local_row(8, "001122334405", "Bruno");
        vista.testo.clear();
        run();
        EXPECT_FALSE(vista.testo.contains("ERRORE")) << vista.testo.toStdString();
        for (const char* linea : {"Insert server 001122334403", "Insert server 001122334405",
                                  "Insert local 001122334401", "Update local 001122334402",
                                  "Update local 001122334403", "Update local 001122334405",
                                  "Update local DB from server DONE!"})
            EXPECT_TRUE(righe().contains(linea)) << linea << "\n" << vista.testo.toStdString();
        // The write pass: the new local customers are on the server; the
        // server's own column holds what it held, or its default.
        const QString regione = c.regione ? QString("0|") + c.regione : QString("1|");
        EXPECT_EQ(server_list("codice, Qvserial, Nome, MB_VER IS NULL, Regione IS NULL, Regione"),
                  QStringList({"1|001122334401|Nome1|0|" + regione, "2|001122334402|Nome2|0|0|sud",
                               "4|001122334404|Nome4|1|" + regione, "7|001122334403|Anna|0|" + regione,
                               "8|001122334405|Bruno|0|" + regione}))
            << vista.testo.toStdString();
        // The read pass: each server customer locally as the server holds it.
        for (const auto& s : {solo_server, anche_locale}) {
            const QString serial = s[1].second.toString();
            SCOPED_TRACE(serial.toStdString());
            const LocalDb::Result locale = LocalDb::query("SELECT * FROM customer WHERE Qvserial = ?", {serial});
            EXPECT_EQ(locale.rows.size(), 1);
            if (locale.rows.size() != 1)
                continue;
            for (const auto& [colonna, valore] : s)
                if (!non_presi.contains(colonna)) {
                    EXPECT_EQ(locale.rows[0].value(colonna).toString(), valore.toString()) << colonna.toStdString();
                }
        }
        EXPECT_EQ(local_list("Qvserial, Nome"),
                  QStringList({"001122334402|Nome2", "001122334403|Anna", "001122334405|Bruno", "001122334401|Nome1"}));
        // A Null in the program's own column is still judged, and only that column is named.
        const QStringList lasciato = righe().filter("NON REPLICATO: 4 Qvserial 001122334404");
        EXPECT_EQ(lasciato.value(0).section(": ", 2), QString("Invalid use of Null: MB_VER"))
            << vista.testo.toStdString();
    }
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
}

// Server customers the read pass cannot take, a Null in each kind of column
// up to MB_VER and a code that is no number: each is named with its code,
// serial, name and columns, in the report and the log, and left as it is; every
// other server customer is read and the local codes become 1 to n.
TEST_F(ReplicaServer, ReadPassNamesAndSkipsServerRowsItCannotTake)
{
    crea_tabella("", "VARCHAR(20)");
    struct Caso {
        const char* nome;
        const char* colonna; // set to Null; nullptr: a customer that can be read
        const char* codice = nullptr; // the code in place of the row's number
    };
    const Caso casi[] = {
        {"Anna", nullptr},     {"Bruno", "codice"},   {"Carla", "Nome"},       {"Dario", "Cognome"},
        {"Elena", "CAP"},      {"Franco", nullptr},   {"Gina", "Passwd_URW"},  {"Ivo", "Nota"},
        {"Luca", "FW_VER"},    {"Marta", "MB_VER"},   {"Nino", nullptr, "1 OR 1=1"}, {"Olga", nullptr},
    };
    local_row(40, "001A2B3C4D99", "Locale");
    QStringList letti{"001A2B3C4D99|Locale"};
    int n = 0;
    for (const Caso& c : casi) {
        ++n;
        const QString serial = QString("001A2B3C4D%1").arg(n, 2, 10, QChar('0'));
        server_row(n + 10, serial, c.nome);
        if (c.colonna)
            server_exec(QString("UPDATE %1.customer SET %2 = NULL WHERE Qvserial = ?").arg(db, c.colonna), {serial});
        else if (c.codice)
            server_exec(QString("UPDATE %1.customer SET codice = ? WHERE Qvserial = ?").arg(db), {c.codice, serial});
        else
            letti.append(serial + "|" + c.nome);
    }
    run(false, true);
    EXPECT_FALSE(vista.testo.contains("ERRORE")) << vista.testo.toStdString();
    EXPECT_TRUE(righe().contains("Update local DB from server DONE!")) << vista.testo.toStdString();
    EXPECT_TRUE(righe().contains("Generate local INDEX DB.....")) << vista.testo.toStdString();
    QStringList codici;
    for (int i = 1; i <= letti.size(); ++i)
        codici.append(QString::number(i));
    EXPECT_EQ(local_list("Qvserial, Nome"), letti);
    EXPECT_EQ(local_list("codice"), codici);
    n = 0;
    for (const Caso& c : casi) {
        ++n;
        const QString serial = QString("001A2B3C4D%1").arg(n, 2, 10, QChar('0'));
        if (!c.colonna && !c.codice)
            continue;
        SCOPED_TRACE(c.nome);
        const QStringList trovate = righe().filter("NON REPLICATO: ").filter(serial);
        ASSERT_EQ(trovate.size(), 1) << vista.testo.toStdString();
        const QString codice = c.codice ? QString(c.codice) : QString(c.colonna) == "codice" ? "Null" : QString::number(n + 10);
        EXPECT_TRUE(trovate[0].startsWith("NON REPLICATO: " + codice + " ")) << trovate[0].toStdString();
        if (QString(c.colonna) != "Nome") {
            EXPECT_TRUE(trovate[0].contains(c.nome)) << trovate[0].toStdString();
        }
        EXPECT_TRUE(trovate[0].endsWith(c.colonna ? c.colonna : "codice")) << trovate[0].toStdString();
        EXPECT_TRUE(log_texts().contains(trovate[0])) << log_texts().join('\n').toStdString();
    }
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
}

// Local customers the server refuses, texts longer than its columns and a
// serial its unique key already holds: each is named with its code, serial,
// name and the server's own text, in the report and the log; every other
// customer is sent and the local codes become 1 to n.
TEST_F(ReplicaServer, WritePassNamesAndSkipsRowsTheServerRefuses)
{
    crea_tabella(", UNIQUE KEY (Qvserial)");
    struct Caso {
        const char* nome;
        const char* serial;
        const char* colonna; // given value; nullptr: sent
        QString valore;
        const char* motivo;
    };
    const Caso casi[] = {
        {"Anna", "001A2B3C4D01", nullptr, {}, nullptr},
        {"Bruno", "001A2B3C4D02", "Nome", QString(45, QChar('b')), "Data too long for column 'Nome'"},
        {"Carla", "001A2B3C4D03", nullptr, {}, nullptr},
        {"Dario", "001A2B3C4D04", "CAP", "1234567890", "Data too long for column 'CAP'"},
        {"Elena", "001A2B3C4D01", nullptr, {}, "Duplicate entry"},
        {"Franco", "001A2B3C4D06", "Nota", QString(250, QChar('n')), "Data too long for column 'Nota'"},
        {"Gina", "001A2B3C4D07", nullptr, {}, nullptr},
    };
    QStringList inviati;
    int codice = 10;
    for (const Caso& c : casi) {
        local_row(codice, c.serial, c.nome);
        if (c.colonna) {
            ASSERT_TRUE(LocalDb::exec(QString("UPDATE customer SET %1 = ? WHERE codice = ?").arg(c.colonna),
                                      {c.valore, codice}));
        }
        if (!c.motivo)
            inviati.append(QString("%1|%2|%3").arg(codice).arg(c.serial, c.nome));
        codice += 10;
    }
    run(true, false);
    EXPECT_EQ(server_list(), inviati) << vista.testo.toStdString();
    EXPECT_FALSE(vista.testo.contains("ERRORE")) << vista.testo.toStdString();
    EXPECT_TRUE(righe().contains("Update server from local DONE!")) << vista.testo.toStdString();
    EXPECT_EQ(local_list("codice").join(' '), "1 2 3 4 5 6 7");
    codice = 10;
    for (const Caso& c : casi) {
        const int questo = codice;
        codice += 10;
        if (!c.motivo)
            continue;
        SCOPED_TRACE(c.nome);
        const QStringList trovate = righe().filter(QString("NON REPLICATO: %1 ").arg(questo));
        ASSERT_EQ(trovate.size(), 1) << vista.testo.toStdString();
        for (const QString& parte : {QString(c.serial), QString(c.colonna) == "Nome" ? c.valore : QString(c.nome),
                                     QString(c.motivo)})
            EXPECT_TRUE(trovate[0].contains(parte)) << parte.toStdString() << ": " << trovate[0].toStdString();
        EXPECT_TRUE(log_texts().contains(trovate[0])) << log_texts().join('\n').toStdString();
    }
    EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('|').toStdString();
    EXPECT_EQ(vista.stati.last(), StatoReport::Ended);
    expect_no_secret_in_log();
}

TEST_F(ReplicaServer, BothBoxesClearedConnectsAndRenumbers)
{
    local_row(7, "001A2B3C4D01");
    local_row(7, "001A2B3C4D01");
    local_row(3, "");
    run(false, false);
    EXPECT_EQ(righe(), QStringList({"replica_mysql.cfg read ok....", "Login server OK.....",
                                    "Generate local INDEX DB.....", ""}));
    // Each row its own code, 1 to n in table order, shared serial or not.
    EXPECT_EQ(local_list("codice"), QStringList({"1", "2", "3"}));
}

TEST_F(ReplicaServer, EmptyTablesEndAtTheRenumbering)
{
    run();
    EXPECT_EQ(righe().mid(2), QStringList({"Update server from local DB.....", "Update server from local DONE!", "",
                                           "Update local DB from server.....", "Update local DB from server DONE!", "",
                                           "Generate local INDEX DB.....", "", "ERRORE: No current record. numero:3021",
                                           ""}));
    EXPECT_EQ(log_texts().value(0),
              "replica_local_server() ERROR passo 32 SQL(replica_mysql.cfg) :3021 No current record.");
}

TEST_F(ReplicaServer, WrongPasswordGivesTheConnectionReport)
{
    write_file(data_path("replica_mysql.cfg"),
               QString("[My_SQL_Server]\r\nMysql_IP_server=%1\r\nMysql_User=%2\r\nMysql_Passwd=bad-secret\r\n"
                       "Mysql_Databasename=%3\r\n")
                   .arg(peer.server(), peer.account("replica").user, db)
                   .toUtf8());
    local_row(1, "001A2B3C4D01");
    run();
    EXPECT_TRUE(righe().value(2).startsWith("ERRORE: ")) << vista.testo.toStdString();
    EXPECT_TRUE(notes.messages.value(0).startsWith("replica_local_server() ERROR passo 4\r\n1045 "));
    EXPECT_TRUE(log_texts().value(1).startsWith("replica_local_server() ERROR passo 4 Description: "));
    EXPECT_FALSE(log_texts().join('\n').contains("bad-secret"));
    EXPECT_EQ(local_list("codice"), QStringList{"1"});
}

// The local database held by another program, from before the start: the run
// says so at its first local statement and changes nothing; once the lock
// has gone the next run works, without a restart.
TEST_F(ReplicaServer, LockedLocalDatabaseIsSaidAndTheNextRunWorks)
{
    local_row(1, "001A2B3C4D01", "Anna");
    server_row(9, "001A2B3C4D02", "Bruno");
    chiudi_db();
    {
        LocalDbHold hold(localdb_path(), "BEGIN EXCLUSIVE");
        init_localdb();
        notes.messages.clear();
        run();
        const QStringList errori = righe().filter("ERRORE: ");
        ASSERT_EQ(errori.size(), 1) << vista.testo.toStdString();
        EXPECT_TRUE(errori[0].contains("locked by another program")) << vista.testo.toStdString();
        EXPECT_FALSE(vista.testo.contains("Driver not loaded"));
    }
    EXPECT_EQ(server_list(), QStringList({"9|001A2B3C4D02|Bruno"}));
    // The lock gone, a run soon goes through.
    EXPECT_TRUE(succeeds_soon(
        [&] {
            vista.testo.clear();
            run();
            return !vista.testo.contains("ERRORE");
        },
        5000))
        << vista.testo.toStdString();
    EXPECT_EQ(local_list(), QStringList({"1|001A2B3C4D01|Anna", "2|001A2B3C4D02|Bruno"}));
}

// A server value longer than its local column is refused for that customer
// alone, with a line that names it, rather than stored for the editor to cut.
TEST_F(ReplicaServer, ReadPassRefusesServerValuesLongerThanTheLocalColumns)
{
    server_exec("ALTER TABLE " + db + ".customer MODIFY CAP VARCHAR(20), MODIFY Nota VARCHAR(400)");
    server_row(1, "001A2B3C4D01", "Lungo");
    server_row(2, "001A2B3C4D02", "Giusto");
    server_row(3, "001A2B3C4D03", "NotaLunga");
    server_exec("UPDATE " + db + ".customer SET CAP = '1234567890' WHERE codice = 1");
    server_exec("UPDATE " + db + ".customer SET Nota = ? WHERE codice = 3", {QString(250, QChar('n'))});
    local_row(1, "001A2B3C4D01", "Locale");
    run(false, true);
    EXPECT_EQ(local_list("codice, Qvserial, Nome, CAP, Nota"),
              QStringList({"1|001A2B3C4D01|Locale||", "2|001A2B3C4D02|Giusto|00100|nota"}));
    EXPECT_TRUE(righe().contains("NON REPLICATO: 001A2B3C4D01 CAP: testo troppo lungo (10 caratteri, al massimo 6)"))
        << vista.testo.toStdString();
    EXPECT_TRUE(righe().contains("NON REPLICATO: 001A2B3C4D03 Nota: testo troppo lungo (250 caratteri, al massimo 200)"))
        << vista.testo.toStdString();
    EXPECT_TRUE(righe().contains("Update local DB from server DONE!"));
}

// The update of one customer from the editor's fields.
class UpdateServer : public ReplicaServer {
protected:
    SchedaCliente scheda(const QString& serial) const
    {
        SchedaCliente s;
        s.codice = "3";
        s.Nome = "Anna";
        s.Cognome = "D'Amico";
        s.CAP = "20100";
        s.Qvserial = serial;
        s.Passwd_RO = "A1";
        s.Passwd_RW = "B2";
        s.Passwd_URO = "C3";
        s.Passwd_URW = "D4";
        s.DATA_Creazione = "12/12/2026 18:41:52";
        s.DATA_Collaudo = "";
        s.Boiler_CAT = "Centro";
        return s;
    }
};

TEST_F(UpdateServer, MatchingRowsTakeTheEditorsValues)
{
    server_row(1, "001A2B3C4D01", "Vecchio");
    server_row(2, "001A2B3C4D01", "Vecchio2");
    server_row(3, "001A2B3C4D09", "Altro");
    Aggiorna_dati_clienti(vista, scheda("001A2B3C4D01"));
    EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
    EXPECT_EQ(vista.testo, "replica_mysql.cfg read ok....\r\n");
    EXPECT_EQ(server_list("codice, Nome, Cognome, CAP, Passwd_URW, FW_VER, DATA_Creazione, DATA_Replica_WR, "
                          "DATA_Collaudo, DATA_LastConn, Boiler_CAT"),
              QStringList({"1|Anna|D'Amico|20100|D4||2026-12-12 17:41:52|2026-12-12 17:45:00|"
                           "1969-12-31 23:00:00|2025-02-02 00:00:00|Centro",
                           "2|Anna|D'Amico|20100|D4||2026-12-12 17:41:52|2026-12-12 17:45:00|"
                           "1969-12-31 23:00:00|2025-02-02 00:00:00|Centro",
                           "3|Altro|Rossi|00100|D4|3.9|2025-01-02 03:04:05|2025-03-03 00:00:00|"
                           "2025-05-05 10:00:00|2025-02-02 00:00:00|cat"}));
}

// A server table that lacks a column the update writes, or has one that
// cannot hold its value: "Update MySQL" names each such field and never says
// "OK!". A field the table lacks is left out and the others are stored; a
// column that would cut or convert its value keeps the update from being sent.
TEST_F(UpdateServer, FieldsTheServerCannotTakeAreNamedAndNeverOk)
{
    struct Caso {
        const char* nome;
        const char* alter;
        QStringList nominati;
        bool inviato; // the fields the server can take are stored
    };
    const Caso casi[] = {
        {"without Nota", "DROP COLUMN Nota", {"Nota"}, true},
        {"from before the production columns",
         "DROP COLUMN Boiler_collaud, DROP COLUMN Boiler_Sernum, DROP COLUMN Boiler_modello, "
         "DROP COLUMN Boiler_potenza, DROP COLUMN Boiler_versione, DROP COLUMN Boiler_allestimento, "
         "DROP COLUMN Boiler_schemaELE, DROP COLUMN Boiler_CAT",
         {"Boiler_collaud", "Boiler_Sernum", "Boiler_modello", "Boiler_potenza", "Boiler_versione",
          "Boiler_allestimento", "Boiler_schemaELE", "Boiler_CAT"},
         true},
        {"CAP as INT", "MODIFY CAP INT", {"CAP"}, false},
        {"DATA_Collaudo as DATE", "MODIFY DATA_Collaudo DATE", {"DATA_Collaudo"}, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        crea_tabella("");
        server_row(1, "001A2B3C4D01", "Vecchio");
        server_exec("ALTER TABLE " + db + ".customer " + c.alter);
        const QStringList prima = server_list("codice, Nome, Cognome, DATA_Replica_WR");
        notes.messages.clear();
        SchedaCliente s = scheda("001A2B3C4D01");
        s.Nota = "nota nuova";
        Aggiorna_dati_clienti(vista, s);
        ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
        EXPECT_FALSE(notes.messages[0].contains("OK!")) << notes.messages[0].toStdString();
        for (const QString& campo : c.nominati)
            EXPECT_TRUE(notes.messages[0].contains(campo)) << campo.toStdString() << ": "
                                                           << notes.messages[0].toStdString();
        EXPECT_EQ(server_list("codice, Nome, Cognome, DATA_Replica_WR"),
                  c.inviato ? QStringList{"1|Anna|D'Amico|2026-12-12 17:45:00"} : prima);
    }
}

// On a server whose own mode is not strict, a text longer than its column
// is refused rather than cut, by the replica and by "Update MySQL" alike: the
// local customer keeps every byte and the server row keeps its name.
TEST_F(UpdateServer, ServerNotStrictCutsNoText)
{
    imposta_modo_globale("");
    const QString lungo(45, QChar('b'));
    local_row(1, "001A2B3C4D01", lungo);
    QStringList quotate{"quote(rowid)"};
    for (const QString& c : customer_columns())
        quotate.append("quote(" + c + ")");
    const QStringList prima = righe_locali(quotate.join(" || '|' || "));
    run();
    EXPECT_EQ(righe_locali(quotate.join(" || '|' || ")), prima) << vista.testo.toStdString();
    EXPECT_EQ(righe().filter("NON REPLICATO: 1 Qvserial 001A2B3C4D01").size(), 1) << vista.testo.toStdString();
    EXPECT_TRUE(server_list().isEmpty()) << server_list().join('\n').toStdString();

    server_row(2, "001A2B3C4D02", "Vecchio");
    notes.messages.clear();
    SchedaCliente s = scheda("001A2B3C4D02");
    s.Nome = lungo;
    Aggiorna_dati_clienti(vista, s);
    ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
    EXPECT_TRUE(notes.messages[0].contains("Data too long for column 'Nome'")) << notes.messages[0].toStdString();
    EXPECT_EQ(server_list(), QStringList{"2|001A2B3C4D02|Vecchio"});
}

TEST_F(UpdateServer, NoMatchingRowSaysNothingWasWritten)
{
    server_row(1, "001A2B3C4D09", "Altro");
    Aggiorna_dati_clienti(vista, scheda("001A2B3C4D01"));
    EXPECT_EQ(notes.messages,
              QStringList{"Aggiorna_dati_clienti(): no server row has serial 001A2B3C4D01, nothing written"});
    EXPECT_EQ(server_list(), QStringList{"1|001A2B3C4D09|Altro"});
}

TEST_F(UpdateServer, EmptySerialIsRefusedAndNothingSent)
{
    server_row(1, "", "SenzaSeriale");
    Aggiorna_dati_clienti(vista, scheda(""));
    EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti(): Qvserial void, nothing sent"});
    EXPECT_EQ(server_list(), QStringList{"1||SenzaSeriale"});
}

TEST_F(UpdateServer, UnreachableServerGivesTheStepFourLine)
{
    write_file(data_path("replica_mysql.cfg"), "[My_SQL_Server]\r\nMysql_IP_server=127.0.0.1:1\r\nMysql_User=u\r\n"
                                               "Mysql_Passwd=hidden-pw\r\nMysql_Databasename=x\r\n");
    Aggiorna_dati_clienti(vista, scheda("001A2B3C4D01"));
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("Aggiorna_dati_clienti() ERROR passo 4 SQL(replica_mysql.cfg) :2002 "))
        << notes.messages[0].toStdString();
    EXPECT_EQ(log_texts().value(0), notes.messages[0]);
    EXPECT_EQ(vista.testo, "replica_mysql.cfg read ok....\r\n");
    EXPECT_FALSE(log_texts().join('\n').contains("hidden-pw"));
    expect_no_secret_in_log();
}

TEST_F(UpdateServer, RefusedStatementLogsPlaceholdersNotValues)
{
    server_exec("ALTER TABLE " + db + ".customer ADD CONSTRAINT nome_corto CHECK (CHAR_LENGTH(Nome) <= 2)");
    server_row(1, "001A2B3C4D01", "Ve");
    Aggiorna_dati_clienti(vista, scheda("001A2B3C4D01"));
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("Aggiorna_dati_clienti() ERROR passo 5 SQL(update customer SET Nome = ?, "))
        << notes.messages[0].toStdString();
    expect_no_secret_in_log();
}

// The server applies the update and its answer is lost on the way back (a
// proxy cuts the connection before the answer passes): the message says the
// change may already be on the server and that pressing again is safe; a
// press again, with the answer getting through, ends OK with the same row.
TEST_F(UpdateServer, LostAnswerSaysTheChangeMayBeOnTheServer)
{
    server_row(1, "001A2B3C4D01", "Vecchio");
    QProcess proxy;
    own_helper(proxy);
    proxy.start(QStringLiteral("python3"), {QStringLiteral(QUARVEL_CUT_PROXY), peer.values.value("host"),
                                            peer.values.value("port"), QStringLiteral("update customer")});
    const QString port = helper_line(proxy, "PORT ").mid(5);
    ASSERT_FALSE(port.isEmpty()) << proxy.readAllStandardError().toStdString();
    const ParametriServer a = peer.account("replica");
    const auto cfg = [&](const QString& server) {
        write_file(data_path("replica_mysql.cfg"),
                   QString("[My_SQL_Server]\r\nMysql_IP_server=%1\r\nMysql_User=%2\r\nMysql_Passwd=%3\r\n"
                           "Mysql_Databasename=%4\r\n")
                       .arg(server, a.user, a.password, db)
                       .toUtf8());
    };
    cfg(peer.values.value("host") + ":" + port);
    Aggiorna_dati_clienti(vista, scheda("001A2B3C4D01"));
    EXPECT_EQ(helper_line(proxy, "CUT"), "CUT") << "the answer was not cut";
    end_helper(proxy);
    // The server holds the change.
    EXPECT_EQ(server_list("codice, Nome, Cognome"), QStringList{"1|Anna|D'Amico"});
    ASSERT_EQ(notes.messages.size(), 1) << notes.messages.join('\n').toStdString();
    const QString& m = notes.messages[0];
    EXPECT_TRUE(m.startsWith("Aggiorna_dati_clienti() ERROR passo 5 SQL(update customer SET ")) << m.toStdString();
    EXPECT_TRUE(m.contains("the change may have reached the server")) << m.toStdString();
    EXPECT_TRUE(m.contains("pressing \"Update MySQL\" again is safe")) << m.toStdString();
    EXPECT_TRUE(log_texts().contains(m)) << log_texts().join('\n').toStdString();
    expect_no_secret_in_log();

    notes.messages.clear();
    cfg(a.server);
    Aggiorna_dati_clienti(vista, scheda("001A2B3C4D01"));
    EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
    EXPECT_EQ(server_list("codice, Nome, Cognome"), QStringList{"1|Anna|D'Amico"});
}

// The replica run from its panel in the customer window, as the user runs it.
class ReplicaFinestra : public ReplicaServer {
protected:
    void SetUp() override
    {
        ReplicaServer::SetUp();
        saved_hooks_ = clienti_hooks;
        clienti_hooks = ClientiHooks{};
        clienti_hooks.modo_R = [] { return true; };
    }
    void TearDown() override
    {
        window.reset();
        clienti_hooks = saved_hooks_;
        ReplicaServer::TearDown();
    }
    void apri()
    {
        window = std::make_unique<Clienti>();
        window->show();
        // On screen before the user clicks, as the user sees it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->findChild<QPushButton*>("Replica_Mysql")->click();
        ASSERT_FALSE(window->Frame_cli(3)->isHidden());
    }
    QTextEdit* report() const { return window->findChild<QTextEdit*>("MSQ_MY_replica"); }
    QStringList righe_report() const { return report()->toPlainText().split('\n'); }
    // The lines after the heading of the customers left out, which ends the report.
    QStringList lasciati() const
    {
        const QStringList r = righe_report();
        const qsizetype inizio = r.indexOf(QRegularExpression("^Clienti saltati o rifiutati: \\d+$"));
        QStringList fine = inizio < 0 ? QStringList{} : r.mid(inizio);
        fine.removeAll(QString());
        return fine;
    }
    // Every column but the code (renumbered) and the time of the last read, by row.
    static QStringList locali_senza_codice()
    {
        QStringList colonne = customer_columns();
        colonne.removeAll("codice");
        colonne.removeAll("DATA_Replica_RD");
        return righe_locali("rowid, " + colonne.join(", "));
    }

    std::unique_ptr<Clienti> window;

private:
    ClientiHooks saved_hooks_;
};

// A local customer whose serial the server holds in another letter case for
// another customer: the server refuses it (its unique key ignores case), and
// the read pass of the same run leaves it as it is rather than putting the
// server's customer in its place. It is named among the customers left out,
// which end the report; the other customers go both ways.
TEST_F(ReplicaFinestra, LocalCustomerTheServerRefusedKeepsItsOwnData)
{
    crea_tabella(", UNIQUE KEY (Qvserial)");
    server_row(2, "001A2B3C4D02", "Cliente2");
    server_row(9, "001A2B3C4D09", "SrvNove");
    local_row(3, "001A2B3C4D03", "Cliente3");
    local_row(4, "001a2b3c4d02", "Cliente4");
    local_row(5, "001A2B3C4D09", "Cliente5");
    ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Cognome = 'dk', Nota = 'propria' WHERE codice IN (4, 5)"));
    const QStringList prima = locali_senza_codice();
    apri();
    window->findChild<QPushButton*>("BT_replica")->click();
    const std::string testo = report()->toPlainText().toStdString();

    const QStringList dopo = locali_senza_codice();
    ASSERT_EQ(dopo.size(), 3) << testo;
    EXPECT_EQ(dopo[1], prima[1]) << testo;
    // The customer the server has takes the server's values: the server wins.
    EXPECT_TRUE(dopo[2].contains("|SrvNove|")) << dopo[2].toStdString();
    EXPECT_EQ(server_list(), QStringList({"2|001A2B3C4D02|Cliente2", "3|001A2B3C4D03|Cliente3", "9|001A2B3C4D09|SrvNove"}));
    const QStringList fine = lasciati();
    ASSERT_FALSE(fine.isEmpty()) << testo;
    EXPECT_EQ(fine.filter("Cliente4").size(), fine.size() - 1) << testo;
    EXPECT_TRUE(fine.filter("Cliente4").filter("001a2b3c4d02").size() >= 1) << testo;
    EXPECT_TRUE(righe_report().contains("Generate local INDEX DB.....")) << testo;
}

// Paints of the report box while a run goes: the number of lines the report
// held at each, and whether it was scrolled to its end.
class PitturaReport final : public QObject {
public:
    PitturaReport(QTextEdit* box, const PannelloReplica& pannello) : box_(box), pannello_(pannello)
    {
        box->viewport()->installEventFilter(this);
    }
    QList<int> righe;
    bool sempre_in_fondo = true;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && pannello_.stato() == StatoReport::Running) {
            righe.append(box_->document()->blockCount());
            sempre_in_fondo = sempre_in_fondo && box_->verticalScrollBar()->value() == box_->verticalScrollBar()->maximum();
        }
        return false;
    }

private:
    QTextEdit* box_;
    const PannelloReplica& pannello_;
};

// A run of 4,000 customers both ways: the panel is painted while it goes,
// each time showing the report's last lines, and the report ends with the
// customers left out listed together.
TEST_F(ReplicaFinestra, LongRunIsPaintedAsItGoesAndEndsWithTheCustomersLeftOut)
{
    constexpr int kClienti = 4000;
    ASSERT_TRUE(LocalDb::exec("BEGIN"));
    for (int i = 1; i <= kClienti; ++i) {
        // Two customers without a serial among them.
        const QString serial = i == 1000 || i == 3000 ? QString("S%1").arg(i) : QString("00AA%1").arg(i, 8, 10, QChar('0'));
        local_row(i, serial, QString("Cliente%1").arg(i));
    }
    ASSERT_TRUE(LocalDb::exec("COMMIT"));
    apri();
    PitturaReport pitture(report(), *window->replica());
    window->findChild<QPushButton*>("BT_replica")->click();
    EXPECT_EQ(window->replica()->stato(), StatoReport::Ended);
    QList<int> diverse = pitture.righe;
    diverse.erase(std::unique(diverse.begin(), diverse.end()), diverse.end());
    EXPECT_GE(diverse.size(), 3) << "lines at each paint during the run: " << pitture.righe.size();
    EXPECT_TRUE(pitture.sempre_in_fondo);
    EXPECT_TRUE(righe_report().contains("Generate local INDEX DB....."));
    EXPECT_EQ(lasciati().mid(0, 3), QStringList({"Clienti saltati o rifiutati: 2",
                                                 "1000 Qvserial S1000 (Cliente1000): Qvserial void: Skipped!",
                                                 "3000 Qvserial S3000 (Cliente3000): Qvserial void: Skipped!"}));
    EXPECT_EQ(LocalDb::count("SELECT * FROM customer"), kClienti);
}

} // namespace

// "Update MySQL" on a customer opened without an edit, under each locale the
// program runs with: the server row keeps every value but the time of the
// update, the dates above all.
TEST_F(UpdateServer, OpenAndUpdateWithoutEditKeepsTheServerRow)
{
    ClientiHooks saved = clienti_hooks;
    clienti_hooks = ClientiHooks{};
    clienti_hooks.modo_R = [] { return true; };
    QStringList colonne = customer_columns();
    colonne.removeAll("DATA_Replica_WR");
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy),
                                  QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const DataSalvata& d : kDateSalvate) {
            SCOPED_TRACE(locale.name().toStdString() + " " + d.utc);
            ASSERT_TRUE(LocalDb::exec("DELETE FROM customer"));
            server_exec("DELETE FROM " + db + ".customer");
            add_full_row(1, d.utc);
            ASSERT_TRUE(LocalDb::exec("UPDATE customer SET Qvserial = '001A2B3C4D01'"));
            const QSqlRecord locale_row = row(1);
            QVariantList valori;
            for (const QString& c : customer_columns())
                valori.append(locale_row.value(c));
            QStringList q;
            q.fill("?", valori.size());
            server_exec("INSERT INTO " + db + ".customer (" + customer_columns().join(',') + ") VALUES (" +
                            q.join(',') + ")",
                        valori);
            const QStringList prima = server_list(colonne.join(", "));
            notes.messages.clear();

            Clienti window;
            window.show();
            double_click_row(window, 0);
            ASSERT_FALSE(window.Frame_cli(1)->isHidden());
            window.editor()->BT_update_Mysql()->click();
            EXPECT_EQ(notes.messages, QStringList{"Aggiorna_dati_clienti() OK!"});
            EXPECT_EQ(server_list(colonne.join(", ")), prima);
            EXPECT_EQ(server_list("DATA_Replica_WR"), QStringList{"2026-12-12 17:45:00"});
        }
    }
    clienti_hooks = saved;
}
