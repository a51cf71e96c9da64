// "Customer database and server replica" as a newcomer follows it: the
// MariaDB server started by hand with the README's commands, its database,
// account and table made with them, and the README's "replica_mysql.cfg" in
// the data folder let the customer replica send a local customer, whose
// serial is typed in the form the README gives, to the server with each
// driver the README offers; the README's last command stops the server.

#include "core/localdb.h"
#include "core/programsettings.h"
#include "customers/replica.h"
#include "tests/guide/readme.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString kSection = QStringLiteral("Customer database and server replica");

class Report final : public VistaReplica {
public:
    void mostra(const QString& t) override { text = t; }
    void accoda(const QString& t) override { text += t; }
    void imposta_stato(StatoReport) override {}
    QString text;
};

class ReadmeReplica : public ServicesFixture {
protected:
    void TearDown() override
    {
        chiudi_db();
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("readme_server"), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("readme_server"));
        ServicesFixture::TearDown();
    }

    // The server's customer table, reached with the account of the settings
    // block; a closed connection when that fails.
    QSqlDatabase server(const QMap<QString, QString>& cfg)
    {
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("readme_server"))
                              ? QSqlDatabase::database(QStringLiteral("readme_server"), false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), QStringLiteral("readme_server"));
        const QStringList host = cfg.value(QStringLiteral("Mysql_IP_server")).split(QLatin1Char(':'));
        db.setHostName(host.value(0));
        db.setPort(host.value(1, QStringLiteral("3306")).toInt());
        db.setUserName(cfg.value(QStringLiteral("Mysql_User")));
        db.setPassword(cfg.value(QStringLiteral("Mysql_Passwd")));
        db.setDatabaseName(cfg.value(QStringLiteral("Mysql_Databasename")));
        db.open();
        return db;
    }

    // The rows of the server's customer table with the serial.
    int server_rows(const QMap<QString, QString>& cfg, const QString& serial)
    {
        QSqlDatabase db = server(cfg);
        if (!db.isOpen())
            return -1;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM customer WHERE Qvserial = ?"));
        q.addBindValue(serial);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    ReadmeRunner runner;
};

TEST_F(ReadmeReplica, TheServerStartedByHandTakesTheLocalCustomersAndStops)
{
    const QString text = readme_text();
    QList<ReadmeBlock> blocks = readme_blocks(text, kSection);
    QList<ReadmeBlock> settings;
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks.at(i).is_ini())
            settings.prepend(blocks.takeAt(i));
    ASSERT_EQ(settings.size(), 1);
    ASSERT_GE(blocks.size(), 2);
    const ReadmeBlock stop = blocks.takeLast();

    // The settings file, in the data folder.
    QMap<QString, QString> cfg;
    QByteArray file;
    for (const QString& line : settings.first().lines) {
        const QString local = runner.localised(line);
        file += local.toUtf8() + "\r\n";
        if (const qsizetype eq = local.indexOf(QLatin1Char('=')); eq > 0)
            cfg.insert(local.left(eq), local.mid(eq + 1));
    }
    EXPECT_EQ(settings.first().lines.first(), QStringLiteral("[My_SQL_Server]"));
    write_file(data_path(QStringLiteral("replica_mysql.cfg")), file);

    // A customer whose serial is typed as the README says.
    const QRegularExpressionMatch typed =
        QRegularExpression(QStringLiteral("type `([0-9A-Fa-f]+)`")).match(readme_section(text, kSection).join(' '));
    ASSERT_TRUE(typed.hasMatch());
    const QString serial = typed.captured(1);
    init_localdb();
    ASSERT_TRUE(localdb_available());
    ASSERT_TRUE(LocalDb::exec(QStringLiteral("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, "
                                             "Telc, Email, QVIP, QVSMS, QVEmail, Nota, Passwd_RO, Passwd_RW, "
                                             "Passwd_URO, Passwd_URW, Qvserial) VALUES (1,'Anna','Rossi','','',"
                                             "'Udine','','','','','','','','','','','',?)"),
                              {serial}));

    ASSERT_TRUE(runner.run(blocks));
    for (const char* driver : {"QMARIADB", "QMYSQL"}) {
        SCOPED_TRACE(driver);
        ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QLatin1String(driver)));
        program_settings.ODBC_MYSQL_CONNECTOR = QLatin1String(driver);
        // Each driver sends the customer itself.
        ASSERT_TRUE(QSqlQuery(server(cfg)).exec(QStringLiteral("DELETE FROM customer")));
        Report report;
        replica_local_server(report, true, true);
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        EXPECT_EQ(server_rows(cfg, serial), 1) << report.text.toStdString();
    }

    ASSERT_TRUE(runner.run({stop}));
    EXPECT_TRUE(runner.peers_ended(60000));
}

} // namespace
