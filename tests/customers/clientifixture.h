#pragma once
// A temporary data folder with a fresh local database, the Italian locale and
// a check that the process runs one hour east of UTC.

#include "core/localdb.h"
#include "tests/support/testsupport.h"

#include <QLocale>
#include <QSqlRecord>

class ClientiFixture : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        ASSERT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 3600) << "TZ must be Etc/GMT-1";
        init_localdb();
        ASSERT_TRUE(localdb_available());
    }
    void TearDown() override
    {
        chiudi_db();
        QLocale::setDefault(saved_locale_);
        ServicesFixture::TearDown();
    }

    // Adds a customer row with only the columns that may not be Null.
    static void add_row(qint64 codice, const QString& nome = "", const QString& cognome = "",
                        const QString& citta = "")
    {
        ASSERT_TRUE(
            LocalDb::exec("INSERT INTO customer (codice, Nome, Cognome, Indir, CAP, Citta, Telf, Telc, "
                          "Email, QVIP, QVSMS, QVEmail, Nota) VALUES (?,?,?,'','',?,'','','','','','','')",
                          {codice, nome, cognome, citta}));
    }

    static QSqlRecord row(qint64 codice)
    {
        const LocalDb::Result r = LocalDb::query("SELECT * FROM customer WHERE codice = ?", {codice});
        return r.rows.isEmpty() ? QSqlRecord() : r.rows.first();
    }

    // The row identity of the first row with this code; 0 when there is none.
    static qint64 rowid_of(qint64 codice)
    {
        const LocalDb::Result r =
            LocalDb::query("SELECT rowid FROM customer WHERE codice = ? ORDER BY rowid", {codice});
        return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toLongLong();
    }

    static qint64 rows() { return LocalDb::count("SELECT * FROM customer"); }

private:
    QLocale saved_locale_;
};
