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
// usage: istanza_clienti <data folder> <name> <controller address> [--a-comando]

#include "core/localdb.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "customers/clienti.h"
#include "customers/editorcliente.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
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
        return false;
    }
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
