/*
 * Checks the query behind the customer list by building it and then running it on the local
 * database. A test fills a RichiestaLista with sort order, checked filters and search text;
 * statement_lista() turns it into SQL plus the values to bind, and the fixture executes that pair
 * and returns codes or column names. Search texts travel as bound values and not inside the SQL,
 * so text and values have to be used together. Filters and sort options are tied to positions in
 * filtri_lista() and opzioni_ordine(), which the tests reach by control name or compare entry by
 * entry.
 */
#include "customers/listaclienti.h"

#include "clientifixture.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The pieces are joined before split(' '), so a piece that another one follows must end in a
// space; without it "Passwd_URO" and "Passwd_URW" would become one name.
const QStringList kStandard =
    QString("codice Qvserial Nome Cognome Citta QVIP Passwd_RO Passwd_RW Passwd_URO "
            "Passwd_URW FW_VER MB_VER DATA_Creazione DATA_LastConn DATA_Replica_WR "
            "DATA_Replica_RD DATA_Collaudo")
        .split(' ');
// Shares many names with the standard list but in other positions, with DATA_Creazione second, so
// comparing the two lists checks order as well as content.
const QStringList kProduzione =
    QString("codice DATA_Creazione Nome Cognome Citta CAP Boiler_Sernum Boiler_modello "
            "Boiler_potenza Boiler_versione Boiler_allestimento QVIP FW_VER Qvserial "
            "Passwd_RO Passwd_RW Passwd_URO Passwd_URW MB_VER")
        .split(' ');

// Finds a filter's position by its control name, so the tests keep working if the filters are
// reordered. An unknown name records a failure and returns 0, which lets the caller index on, with
// the first filter checked instead.
int filtro(const char* controllo)
{
    const auto f = filtri_lista();
    // Both sides are wrapped in QLatin1String to compare the characters; comparing the bare char
    // pointers would compare addresses.
    for (std::size_t i = 0; i < f.size(); ++i)
        if (QLatin1String(f[i].controllo) == QLatin1String(controllo))
            return static_cast<int>(i);
    ADD_FAILURE() << controllo;
    return 0;
}

// Sets one flag per named filter, so the order in which a test names them has no effect. The
// search text is stored exactly as given, spaces included.
RichiestaLista cerca(std::initializer_list<const char*> filtri, const QString& testo)
{
    RichiestaLista r;
    for (const char* f : filtri)
        r.filtri[static_cast<std::size_t>(filtro(f))] = true;
    r.ricerca = testo;
    return r;
}

class ListStatement : public ClientiFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first; the text comparison is then registered on the same
        // connection that run() uses for the statements.
        ClientiFixture::SetUp();
        registra_confronto_testo(conn_localdb());
    }

    // Runs the statement; a failing statement fails the test.
    static QSqlQuery run(const StatementLista& s)
    {
        // Values are bound by position, so s.valori must follow the order of the placeholders in
        // s.sql. The checks are EXPECT and not ASSERT because ASSERT cannot be used in a function
        // that returns a value. The query comes back before its first row.
        QSqlQuery q(conn_localdb());
        EXPECT_TRUE(q.prepare(s.sql)) << s.sql.toStdString();
        for (const QVariant& v : s.valori)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q;
    }

    // The codes the statement lists, in order.
    static QStringList codes(const StatementLista& s)
    {
        // Column 0 is codice in both column lists, so this works in either mode. No match gives an
        // empty list.
        QSqlQuery q = run(s);
        QStringList out;
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }

    // Takes the names from the query's record and not from a row, so it also works on an empty
    // table.
    static QStringList columns(const StatementLista& s)
    {
        const QSqlRecord r = run(s).record();
        QStringList names;
        for (int i = 0; i < r.count(); ++i)
            names.append(r.fieldName(i));
        return names;
    }

    // The column name is joined into the SQL because a placeholder can stand only for a value;
    // pass only column names written in the tests. A failed ASSERT leaves this function alone, and
    // the calling test goes on with the failure recorded.
    static void set(qint64 codice, const QString& column, const QString& value)
    {
        ASSERT_TRUE(
            LocalDb::exec("UPDATE customer SET " + column + " = ? WHERE codice = ?", {value, codice}));
    }
};

TEST_F(ListStatement, BothColumnListsInOrder)
{
    EXPECT_EQ(colonne_standard(), kStandard);
    EXPECT_EQ(colonne_produzione(), kProduzione);
    RichiestaLista r;
    EXPECT_EQ(columns(statement_lista(r)), kStandard);
    r.modo_R = true;
    EXPECT_EQ(columns(statement_lista(r)), kProduzione);
}

TEST_F(ListStatement, EverySortOptionOrdersByItsColumn)
{
    // The position in this table is also the number given to RichiestaLista::ordine, so the order
    // of the entries matters as much as the pairs.
    const std::pair<const char*, const char*> expected[] = {
        {"ORD_Indice", "codice"},
        {"ORD_data_creazione", "DATA_Creazione"},
        {"ORD_cognome", "Cognome"},
        {"ORD_nome", "Nome"},
        {"ORD_citta", "Citta"},
        {"ORD_Cap", "CAP"},
        {"ORD_QVserial", "Qvserial"},
        {"ORD_Matricola", "Boiler_Sernum"},
        {"ORD_modello", "Boiler_modello"},
        {"ORD_Potenza", "Boiler_potenza"},
        {"ORD_Versione", "Boiler_versione"},
        {"ORD_IP", "QVIP"},
    };
    const auto options = opzioni_ordine();
    // Stops the test on a mismatch, since the loop uses the index of one table to read the other.
    ASSERT_EQ(options.size(), std::size(expected));
    // Row 3 sorts first on every column but the code, then 1, then 2.
    add_row(1), add_row(2), add_row(3);
    for (std::size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i].controllo);
        EXPECT_STREQ(options[i].controllo, expected[i].first);
        EXPECT_STREQ(options[i].colonna, expected[i].second);
        const QString column = expected[i].second;
        // The same three texts go into whichever column is sorted: 2000, 2001, 2002 gives 3, 1, 2,
        // which is neither code order nor insertion order. codice is left alone because set()
        // finds the row by it.
        if (column != "codice")
            for (const auto& [code, value] :
                 {std::pair{1, "2001-01-01"}, std::pair{2, "2002-01-01"}, std::pair{3, "2000-01-01"}})
                set(code, column, value);
        RichiestaLista r;
        r.ordine = static_cast<int>(i);
        const StatementLista s = statement_lista(r);
        EXPECT_TRUE(s.sql.endsWith(" ORDER BY " + column)) << s.sql.toStdString();
        EXPECT_EQ(codes(s), column == "codice" ? QStringList({"1", "2", "3"}) : QStringList({"3", "1", "2"}));
        // Emptied again so that the next option meets only its own values; leftovers here would
        // let a sort by the previous column also give 3, 1, 2.
        if (column != "codice")
            set(1, column, ""), set(2, column, ""), set(3, column, "");
    }
}

TEST_F(ListStatement, NoFilterListsEveryone)
{
    // Inserted as 2 then 1, so the expected 1, 2 cannot come from the order of insertion.
    add_row(2, "Bruno");
    add_row(1, "Anna");
    const StatementLista s = statement_lista({});
    EXPECT_FALSE(s.sql.contains("WHERE"));
    EXPECT_TRUE(s.valori.isEmpty());
    EXPECT_EQ(codes(s), QStringList({"1", "2"}));
}

TEST_F(ListStatement, FirstCheckedFilterAloneDecides)
{
    add_row(1, "Anna", "Rossi", "Roma");
    add_row(2, "Bruno", "Bianchi", "Roma");
    // Nome comes before Citta: "Roma" is compared with the names only.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Citta", "Vista_Nome"}, "Roma"))), QStringList());
    // If the two filters were joined by OR, "Roma" above would list 1 and 2; joined by AND, "Anna"
    // here would list nobody.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Citta", "Vista_Nome"}, "Anna"))), QStringList({"1"}));
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Citta", "Vista_Matricola"}, "Roma"))),
              QStringList({"1", "2"}));
}

TEST_F(ListStatement, TextFiltersIgnoreCase)
{
    add_row(1, "Anna", "Rossi", "Città di Castello");
    add_row(2, "Bruno", "Bianchi", "Forlì");
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Nome"}, "ANNA"))), QStringList({"1"}));
    // Case must be ignored for accented letters too: À matches à here, and Ì matches ì below.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Citta"}, "CITTÀ DI CASTELLO"))), QStringList({"1"}));
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Citta"}, "forLÌ"))), QStringList({"2"}));
    // Equality, not containment.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Citta"}, "Città"))), QStringList());
}

TEST_F(ListStatement, EmptySearchTextMatchesEmptyColumn)
{
    add_row(1, "Anna");
    add_row(2, "");
    // A checked filter with an empty text still filters: it binds one empty value and finds only
    // the customer without a name, not everyone.
    const StatementLista s = statement_lista(cerca({"Vista_Nome"}, ""));
    EXPECT_EQ(s.valori, QVariantList({QString("")}));
    EXPECT_EQ(codes(s), QStringList({"2"}));
}

TEST_F(ListStatement, SearchTextIsNotTrimmed)
{
    add_row(1, "Anna");
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Nome"}, "Anna "))), QStringList());
}

TEST_F(ListStatement, PasswordFiltersTestBothColumns)
{
    add_row(1), add_row(2), add_row(3);
    set(1, "Passwd_RO", "AB12"), set(2, "Passwd_RW", "AB12"), set(3, "Passwd_URW", "AB12");
    // Row 1 matches through Passwd_RO and row 2 through Passwd_RW, whatever the case; the same
    // text in Passwd_URW does not bring in row 3.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Passwd_RORW"}, "ab12"))), QStringList({"1", "2"}));
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_Passwd_UROURW"}, "AB12"))), QStringList({"3"}));
}

TEST_F(ListStatement, FirmwareFilterLeavesProtocolVersionOut)
{
    add_row(1), add_row(2);
    set(1, "FW_VER", "2.74"), set(2, "MB_VER", "2.74");
    // The control's name mentions both versions, but only FW_VER is compared: row 2 holds 2.74 in
    // MB_VER and stays out.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_FW_VER_MB_VER"}, "2.74"))), QStringList({"1"}));
}

TEST_F(ListStatement, DateFilterReadsTypedShortDate)
{
    add_row(1), add_row(2);
    set(1, "DATA_Creazione", "2026-12-12 18:41:52");
    set(2, "DATA_LastConn", "2026-12-12 00:00:00");
    // The typed day/month/year text is turned into the stored form before comparing: 12/12/2026
    // 18:41:52 finds 2026-12-12 18:41:52.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_DATA_Creazione"}, "12/12/2026 18:41:52"))),
              QStringList({"1"}));
    // A date without a time stands for midnight, so it equals the stored 00:00:00. The stored form
    // itself is accepted as well, as the next check shows.
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_DATA_LastConn"}, "12/12/2026"))), QStringList({"2"}));
    EXPECT_EQ(codes(statement_lista(cerca({"Vista_DATA_LastConn"}, "2026-12-12 00:00:00"))),
              QStringList({"2"}));
}

TEST_F(ListStatement, DateFilterWithNoDateGivesNoStatement)
{
    // A text that cannot be read as a date yields no SQL at all, with the typed text quoted in
    // errore, so callers have to ask valido() before running the statement.
    const StatementLista s = statement_lista(cerca({"Vista_DATA_Creazione"}, "domani"));
    EXPECT_FALSE(s.valido());
    EXPECT_TRUE(s.sql.isEmpty());
    EXPECT_TRUE(s.errore.contains("domani"));
}

TEST_F(ListStatement, SqlShapedSearchTextListsNothingAndChangesNothing)
{
    add_row(1, "Anna"), add_row(2, "Bruno");
    for (const char* text : {"x' OR '1'='1", "' OR 1=1 --", "'; DELETE FROM customer; --", "Anna' --"}) {
        SCOPED_TRACE(text);
        for (const char* f : {"Vista_Nome", "Vista_Passwd_RORW", "Vista_Matricola"}) {
            const StatementLista s = statement_lista(cerca({f}, text));
            // The text may appear among the bound values only. There it is compared as a whole,
            // quotes and all, and since no row holds such a value the list is empty.
            EXPECT_FALSE(s.sql.contains(text));
            EXPECT_EQ(codes(s), QStringList());
        }
    }
    // Counted after the last of the 4 x 3 statements: both customers are still there, so the
    // DELETE inside one text was never executed.
    EXPECT_EQ(rows(), 2);
}

} // namespace
