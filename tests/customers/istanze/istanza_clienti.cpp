// A program instance adding one customer, as the user does it in the customer
// window: "Crea nuovo cliente", the name, the controller address and the
// read-only password 1234 typed, then, on a line from standard input, the
// save. It prints what the form showed, every message the user is shown and
// the code the row was saved with.
//
// With --a-comando the form is prepared too only on a line from standard
// input, so the caller picks the moment the code is proposed. "READY" tells
// that the database is open, "BUSY" the first time a statement of this
// instance waits for another connection's write lock.
//
// With --modifica, --cancella, --connetti or --report in place of the controller address
// the instance works on the customer of that name instead: it picks the
// customer's row of the list (opening it in the editor for --modifica),
// prints "OPENED" and its code, and on a line from standard input types a
// note and saves, deletes the row (answering Yes), presses "Apre
// connessione" or, with --report, "MySQL server data". A connection prints
// the code and row it was asked for and the name of the customer that row
// holds then ("none" when it holds none); the report prints the serial its
// panel shows, "hidden" when the panel stays closed.
//
// usage: istanza_clienti <data folder> <name> <controller address> [--a-comando]
//        istanza_clienti <data folder> <name> --modifica|--cancella|--connetti|--report

#include "core/localdb.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "customers/clienti.h"
#include "customers/clientihooks.h"
#include "customers/editorcliente.h"
#include "customers/pannelloreport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void riga(const QString& testo)
{
    std::fputs((testo + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class NotifierStampa final : public Notifier {
public:
    void message(const QString& text, const QString&) override { riga(QStringLiteral("MESSAGE ") + text); }
    bool ask_yes_no(const QString& text, const QString&) override
    {
        riga(QStringLiteral("QUESTION ") + text);
        return risposta;
    }
    bool risposta = false;
};

// Waits for another connection's lock as the default wait does, saying so
// the first time.
int attendi_blocco(void*, int volte)
{
    if (volte == 0)
        riga(QStringLiteral("BUSY"));
    constexpr int kPasso = 10; // ms
    constexpr int kVolte = 30000 / kPasso;
    if (volte >= kVolte)
        return 0;
    sqlite3_sleep(kPasso);
    return 1;
}

void annuncia_attese()
{
    const QVariant handle = conn_localdb().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite3_busy_handler(*static_cast<sqlite3* const*>(handle.data()), attendi_blocco, nullptr);
}

void digita(Clienti& finestra, const char* nome, const QString& testo)
{
    QLineEdit* box = finestra.findChild<QLineEdit*>(QLatin1String(nome));
    box->setFocus();
    QTest::keyClicks(box, testo);
}

// The list row of the customer of this name; -1 when the list has none.
int riga_di(Clienti& finestra, const QString& nome)
{
    for (int r = 0; r < finestra.modello()->rowCount(); ++r)
        if (finestra.modello()->record(r).value(QStringLiteral("Nome")).toString() == nome)
            return r;
    return -1;
}

// Works on the customer of this name as the user does, at the caller's word.
int agisci(const QString& nome, const QString& modo, NotifierStampa& stampa)
{
    clienti_hooks.autoconnect_on_load = [](const QString& codice, std::optional<qint64> r) {
        const LocalDb::Result chi =
            LocalDb::query(QStringLiteral("SELECT Nome FROM customer WHERE rowid = ?"), {r.value_or(-1)});
        riga(QStringLiteral("CONNECT ") + codice + QLatin1Char(' ') +
             (r ? QString::number(*r) : QStringLiteral("-")) + QLatin1Char(' ') +
             (chi.rows.isEmpty() ? QStringLiteral("none") : chi.rows.first().value(0).toString()));
    };
    Clienti finestra;
    finestra.show();
    const int r = riga_di(finestra, nome);
    if (r < 0)
        return 3;
    QTableView* griglia = finestra.DataGrid_clienti();
    const QPoint centro = griglia->visualRect(finestra.modello()->index(r, 1)).center();
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, centro);
    if (modo == QLatin1String("--modifica"))
        QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, centro);
    riga(QStringLiteral("OPENED ") + finestra.modello()->record(r).value(0).toString());
    std::string via;
    std::getline(std::cin, via);
    if (modo == QLatin1String("--modifica")) {
        digita(finestra, "customer_nota", QStringLiteral("Nota di ") + nome);
        finestra.editor()->BT_Conferma()->click();
        riga(QStringLiteral("EDITOR ") + (finestra.Frame_cli(1)->isHidden() ? QStringLiteral("closed")
                                                                           : QStringLiteral("open")));
    } else if (modo == QLatin1String("--cancella")) {
        stampa.risposta = true;
        finestra.findChild<QPushButton*>(QStringLiteral("Del_cliente"))->click();
    } else if (modo == QLatin1String("--report")) {
        finestra.findChild<QPushButton*>(QStringLiteral("My_SQL_info"))->click();
        riga(QStringLiteral("REPORT ") + (finestra.Frame_cli(2)->isHidden() ? QStringLiteral("hidden") : serial_MySql));
    } else {
        finestra.findChild<QPushButton*>(QStringLiteral("Connessione_db"))->click();
    }
    riga(QStringLiteral("DONE"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool a_comando = argc == 5 && qstrcmp(argv[4], "--a-comando") == 0;
    if (argc != 4 && !a_comando) {
        riga(QStringLiteral("usage: istanza_clienti <data folder> <name> <controller address> [--a-comando]"));
        return 2;
    }
    NotifierStampa stampa;
    set_notifier(&stampa);
    program_settings.app_path = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString nome = QString::fromLocal8Bit(argv[2]);
    init_localdb();
    if (!localdb_available())
        return 1;
    annuncia_attese();
    riga(QStringLiteral("READY"));
    const QString modo = QString::fromLocal8Bit(argv[3]);
    if (argc == 4 && modo.startsWith(QLatin1String("--"))) {
        const int esito = agisci(nome, modo, stampa);
        chiudi_db();
        set_notifier(nullptr);
        return esito;
    }
    {
        Clienti finestra;
        finestra.show();
        std::string via;
        if (a_comando)
            std::getline(std::cin, via);
        finestra.findChild<QPushButton*>(QStringLiteral("Add_cliente"))->click();
        digita(finestra, "Customer_nome", nome);
        digita(finestra, "customer_qvIP", QString::fromLocal8Bit(argv[3]));
        digita(finestra, "customer_Passwd_RO", QStringLiteral("1234"));
        riga(QStringLiteral("SHOWN ") + finestra.editor()->Customer_codice()->text());
        std::getline(std::cin, via);
        finestra.editor()->BT_Conferma()->click();
        riga(QStringLiteral("EDITOR ") + (finestra.Frame_cli(1)->isHidden() ? QStringLiteral("closed")
                                                                           : QStringLiteral("open")));
    }
    const LocalDb::Result r = LocalDb::query(QStringLiteral("SELECT codice FROM customer WHERE Nome = ?"), {nome});
    for (const QSqlRecord& row : r.rows)
        riga(QStringLiteral("SAVED ") + row.value(0).toString());
    chiudi_db();
    set_notifier(nullptr);
    return 0;
}
