// A program instance adding one customer, as the user does it in the customer
// window: "Crea nuovo cliente", the name, the controller address and the
// read-only password 1234 typed, then, on a line from standard input, the
// save. It prints what the form showed, every message the user is shown and
// the code the row was saved with.
//
// usage: istanza_clienti <data folder> <name> <controller address>

#include "core/localdb.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "customers/clienti.h"
#include "customers/editorcliente.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
    if (argc != 4) {
        riga(QStringLiteral("usage: istanza_clienti <data folder> <name> <controller address>"));
        return 2;
    }
    NotifierStampa stampa;
    set_notifier(&stampa);
    program_settings.app_path = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString nome = QString::fromLocal8Bit(argv[2]);
    init_localdb();
    if (!localdb_available())
        return 1;
    {
        Clienti finestra;
        finestra.show();
        finestra.findChild<QPushButton*>(QStringLiteral("Add_cliente"))->click();
        digita(finestra, "Customer_nome", nome);
        digita(finestra, "customer_qvIP", QString::fromLocal8Bit(argv[3]));
        digita(finestra, "customer_Passwd_RO", QStringLiteral("1234"));
        riga(QStringLiteral("SHOWN ") + finestra.editor()->Customer_codice()->text());
        std::string via;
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
