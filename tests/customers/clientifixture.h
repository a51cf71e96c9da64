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
        if (fuso_fisso_) {
            ASSERT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 3600) << "TZ must be Etc/GMT-1";
        }
        init_localdb();
        ASSERT_TRUE(localdb_available());
    }

    // The local table in rowid order, one "a|b|c" line of the columns a row.
    static QStringList righe_locali(const QString& columns)
    {
        QStringList out;
        for (const QSqlRecord& r : LocalDb::query("SELECT " + columns + " FROM customer ORDER BY rowid").rows) {
            QStringList c;
            for (int i = 0; i < r.count(); ++i)
                c.append(r.value(i).toString());
            out.append(c.join('|'));
        }
        return out;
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

    // Every column of the row, its type and bytes, as SQL reads them.
    static QString stored(qint64 codice)
    {
        QStringList parti;
        for (const QString& c : customer_columns())
            parti.append(QStringLiteral("typeof(%1) || ':' || COALESCE(hex(%1), '')").arg(c));
        const LocalDb::Result r =
            LocalDb::query("SELECT " + parti.join(" || '|' || ") + " FROM customer WHERE codice = ?", {codice});
        return r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
    }

    // A customer with every column set, as an older program or the server left it.
    static void add_full_row(qint64 codice, const QString& data, const QString& cap = "20100",
                             const QString& nota = "nota")
    {
        QStringList colonne;
        QVariantList valori;
        for (const QString& c : customer_columns()) {
            colonne.append(c);
            if (c == "codice")
                valori.append(codice);
            else if (c.startsWith("DATA_"))
                valori.append(data);
            else if (c == "CAP")
                valori.append(cap);
            else if (c == "Nota")
                valori.append(nota);
            else if (c.startsWith("Passwd_"))
                valori.append("A1B2");
            else
                valori.append(c + "_v");
        }
        QStringList q;
        q.fill("?", valori.size());
        ASSERT_TRUE(LocalDb::exec("INSERT INTO customer (" + colonne.join(',') + ") VALUES (" + q.join(',') + ")",
                                  valori));
    }

    // False for a test that runs in a zone of its own (one with daylight saving).
    bool fuso_fisso_ = true;

private:
    QLocale saved_locale_;
};
