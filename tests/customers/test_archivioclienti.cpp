/*
 * Checks how customer records are written to and read back from the local customer table. The
 * tests put rows in through inserisci_cliente() or the fixture's add_row(), act on them with
 * leggi_cliente(), modifica_cliente() or cancella_cliente(), then look at the stored columns or
 * the record read back. Dates are typed and shown in local time but stored in UTC, and the
 * expected values rest on a local time one hour ahead in winter and summer alike. Rows are
 * addressed by rowid, because two rows can share a code.
 */
#include "customers/archivioclienti.h"

#include "clientifixture.h"

namespace {

class CustomerStore : public ClientiFixture {
protected:
    // The quotes, the accent and the semicolon must come back unchanged, which SQL built by
    // joining strings would not manage. One test compares the whole record with ==, so a field
    // added here must survive a write and a read.
    static SchedaCliente sample(const QString& codice = "5")
    {
        SchedaCliente s;
        s.codice = codice;
        s.Nome = "Anna";
        s.Cognome = "D'Amico";
        s.Indir = "Via dell'Orto 3";
        s.CAP = "47121";
        s.Citta = "Forlì";
        s.QVIP = "10.0.0.7:502";
        s.Qvserial = "0011AABBCCDD";
        s.Passwd_RO = "12AB";
        s.Nota = "l'acqua; DROP TABLE customer; --";
        s.DATA_Creazione = "12/12/2026 18:41:52";
        s.DATA_Collaudo = "01/07/2026 09:30:00";
        s.Boiler_collaud = "Mario";
        s.Boiler_modello = "BX 30";
        return s;
    }
};

// The next code is the highest plus one: codes 1, 2 and 7 give 8, and the gap from 3 to 6 is not
// filled. An empty table gives 1.
TEST_F(CustomerStore, NextCodeFollowsTheHighest)
{
    EXPECT_EQ(prossimo_codice(), "1");
    add_row(1), add_row(2), add_row(7);
    EXPECT_EQ(prossimo_codice(), "8");
}

// 18:41:52 in December and 09:30:00 in July both lose one hour on the way in, and reading adds it
// back.
TEST_F(CustomerStore, InsertHoldsUtcAndReopensInLocalTime)
{
    ASSERT_TRUE(inserisci_cliente(sample()));
    const QSqlRecord r = row(5);
    EXPECT_EQ(r.value("DATA_Creazione").toString(), "2026-12-12 17:41:52");
    EXPECT_EQ(r.value("DATA_Collaudo").toString(), "2026-07-01 08:30:00");
    const LetturaCliente l = leggi_cliente(rowid_of(5));
    ASSERT_EQ(l.esito, EsitoLettura::Trovato);
    EXPECT_EQ(l.scheda, sample());
}

// Only an empty box means never; a short date is the date it shows.
TEST_F(CustomerStore, EmptyDateSavesNeverInLocalTimeAndShortDateItsDate)
{
    // A blank box, spaces included, is stored as local midnight of 1 January 1970, which is 23:00
    // UTC of the day before. A midnight time is left out of the text shown.
    const struct {
        const char* codice;
        const char* typed;
        const char* stored;
        const char* shown;
    } casi[] = {
        {"1", "", "1969-12-31 23:00:00", "01/01/1970"},
        {"2", "  ", "1969-12-31 23:00:00", "01/01/1970"},
        {"3", "1/1/2026", "2025-12-31 23:00:00", "01/01/2026"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.typed);
        SchedaCliente s = sample(c.codice);
        s.DATA_Collaudo = c.typed;
        ASSERT_TRUE(inserisci_cliente(s));
        EXPECT_EQ(row(s.codice.toLongLong()).value("DATA_Collaudo").toString(), c.stored);
        EXPECT_EQ(leggi_cliente(rowid_of(s.codice.toLongLong())).scheda.DATA_Collaudo, c.shown);
    }
}

// These three dates start at the epoch in UTC, an hour later than an empty test date is stored. A
// field left empty is stored as empty text, not NULL.
TEST_F(CustomerStore, InsertMarksConnectionAndReplicaNever)
{
    ASSERT_TRUE(inserisci_cliente(sample()));
    const QSqlRecord r = row(5);
    for (const char* column : {"DATA_LastConn", "DATA_Replica_WR", "DATA_Replica_RD"})
        EXPECT_EQ(r.value(column).toString(), "1970-01-01 00:00:00") << column;
    EXPECT_EQ(r.value("Cognome").toString(), "D'Amico");
    EXPECT_EQ(r.value("Nota").toString(), sample().Nota);
    EXPECT_EQ(r.value("Telf").toString(), "");
    EXPECT_FALSE(r.value("Telf").isNull());
    EXPECT_EQ(rows(), 1);
}

TEST_F(CustomerStore, UpdateKeepsWhatTheConnectionWrites)
{
    ASSERT_TRUE(inserisci_cliente(sample()));
    ASSERT_TRUE(LocalDb::exec(
        "UPDATE customer SET FW_VER='2.74', MB_VER='1.5.3', DATA_LastConn='2026-12-01 10:00:00', "
        "DATA_Replica_WR='2026-12-02 10:00:00', DATA_Replica_RD='2026-12-03 10:00:00'"));
    add_row(6, "Other");
    SchedaCliente s = leggi_cliente(rowid_of(5)).scheda;
    s.Nome = "Anna Maria";
    s.Cognome = "O'Neill";
    s.FW_VER = "9.99";
    s.MB_VER = "9.9.9";
    s.DATA_Creazione = "13/12/2026 08:00:00";
    ASSERT_TRUE(modifica_cliente(s, rowid_of(5)));
    const QSqlRecord r = row(5);
    EXPECT_EQ(r.value("Nome").toString(), "Anna Maria");
    EXPECT_EQ(r.value("Cognome").toString(), "O'Neill");
    EXPECT_EQ(r.value("DATA_Creazione").toString(), "2026-12-13 07:00:00");
    EXPECT_EQ(r.value("FW_VER").toString(), "2.74");
    EXPECT_EQ(r.value("MB_VER").toString(), "1.5.3");
    EXPECT_EQ(r.value("DATA_LastConn").toString(), "2026-12-01 10:00:00");
    EXPECT_EQ(r.value("DATA_Replica_WR").toString(), "2026-12-02 10:00:00");
    EXPECT_EQ(r.value("DATA_Replica_RD").toString(), "2026-12-03 10:00:00");
    EXPECT_EQ(row(6).value("Nome").toString(), "Other");
}

// A NULL column reads as empty text. A NULL date must not turn into 01/01/1970.
TEST_F(CustomerStore, NullColumnsShowEmpty)
{
    add_row(3, "Anna");
    const LetturaCliente l = leggi_cliente(rowid_of(3));
    ASSERT_EQ(l.esito, EsitoLettura::Trovato);
    EXPECT_EQ(l.scheda.Nome, "Anna");
    for (const QString& field : {l.scheda.Qvserial, l.scheda.Passwd_URW, l.scheda.FW_VER,
                                 l.scheda.DATA_Creazione, l.scheda.DATA_Collaudo, l.scheda.Boiler_CAT})
        EXPECT_EQ(field, "");
}

TEST_F(CustomerStore, DateThatIsNoDateRefusesTheWrite)
{
    SchedaCliente s = sample();
    s.DATA_Collaudo = "99/99/9999";
    const EsitoArchivio e = inserisci_cliente(s);
    EXPECT_FALSE(e);
    EXPECT_TRUE(e.errore.contains("99/99/9999"));
    EXPECT_EQ(rows(), 0);

    // The update is refused as a whole: the valid new name in the same record is not stored
    // either.
    ASSERT_TRUE(inserisci_cliente(sample()));
    s.Nome = "Changed";
    EXPECT_FALSE(modifica_cliente(s, rowid_of(5)));
    EXPECT_EQ(row(5).value("Nome").toString(), "Anna");
}

TEST_F(CustomerStore, MissingRowIsReportedNotInvented)
{
    add_row(1, "Anna");
    // With a single row in the table, its rowid plus 41 belongs to no row. The update must fail
    // rather than insert.
    EXPECT_EQ(leggi_cliente(rowid_of(1) + 41).esito, EsitoLettura::Assente);
    EXPECT_FALSE(modifica_cliente(sample("42"), rowid_of(1) + 41));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(row(1).value("Nome").toString(), "Anna");
}

TEST_F(CustomerStore, EachRowIsReadUpdatedAndDeletedAlone)
{
    add_row(1, "Anna"), add_row(1, "Bruno"), add_row(2, "Carla");
    // Anna and Bruno share code 1 and were inserted one after the other, so Bruno's rowid follows
    // Anna's.
    const qint64 bruno = rowid_of(1) + 1;
    const LetturaCliente l = leggi_cliente(bruno);
    ASSERT_EQ(l.esito, EsitoLettura::Trovato);
    EXPECT_EQ(l.scheda.Nome, "Bruno");
    EXPECT_EQ(l.scheda.codice, "1");
    SchedaCliente s = l.scheda;
    s.Nome = "Bruno Maria";
    ASSERT_TRUE(modifica_cliente(s, bruno));
    const auto nomi = [] {
        QStringList out;
        for (const QSqlRecord& r : LocalDb::query("SELECT Nome FROM customer ORDER BY rowid").rows)
            out.append(r.value(0).toString());
        return out;
    };
    EXPECT_EQ(nomi(), QStringList({"Anna", "Bruno Maria", "Carla"}));
    EXPECT_TRUE(cancella_cliente(bruno, "1"));
    EXPECT_EQ(nomi(), QStringList({"Anna", "Carla"}));
    // The row has gone: deleting or saving it again reaches no other row and says so.
    add_row(1, "Dario");
    // Carla still holds the highest rowid, so SQLite numbers Dario after her and Bruno's old rowid
    // stays free. Dario has code 1 too, and must not be deleted in Bruno's place.
    const EsitoArchivio di_nuovo = cancella_cliente(bruno, "1");
    EXPECT_FALSE(di_nuovo);
    EXPECT_TRUE(di_nuovo.errore.contains("non trovato")) << di_nuovo.errore.toStdString();
    EXPECT_FALSE(modifica_cliente(s, bruno));
    EXPECT_FALSE(modifica_cliente(s, bruno, s));
    EXPECT_EQ(nomi(), QStringList({"Anna", "Carla", "Dario"}));
}

// A text longer than its column (6 characters for CAP, as on the server) is
// refused with the column named; nothing is written.
TEST_F(CustomerStore, TextLongerThanItsColumnIsRefused)
{
    SchedaCliente s = sample();
    s.CAP = "1234567";
    const EsitoArchivio e = inserisci_cliente(s);
    EXPECT_FALSE(e);
    EXPECT_TRUE(e.errore.contains("CAP")) << e.errore.toStdString();
    EXPECT_EQ(rows(), 0);
    // Text that exactly fills its column passes: 6 characters for CAP and 200 for Nota. The 201st
    // makes the update fail.
    s.CAP = "123456";
    s.Nota = QString(200, QChar('n'));
    ASSERT_TRUE(inserisci_cliente(s));
    s.Nota += "n";
    EXPECT_FALSE(modifica_cliente(s, rowid_of(5)));
    EXPECT_EQ(row(5).value("Nota").toString().size(), 200);
}

// The time is left out at midnight and comes back one second later. Reading accepts days, months
// and hours of one digit, and gives nullopt for text that is no date.
TEST_F(CustomerStore, GeneralDateForm)
{
    EXPECT_EQ(data_generale(QDateTime(QDate(2026, 12, 12), QTime(18, 41, 52))), "12/12/2026 18:41:52");
    EXPECT_EQ(data_generale(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), "02/01/2026");
    EXPECT_EQ(data_generale(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1))), "02/01/2026 00:00:01");
    EXPECT_EQ(leggi_data_campo("02/01/2026"), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_EQ(leggi_data_campo("2/1/2026 7:05:00"), QDateTime(QDate(2026, 1, 2), QTime(7, 5)));
    EXPECT_EQ(leggi_data_campo("99/99/9999"), std::nullopt);
}

} // namespace
