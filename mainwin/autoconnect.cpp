/*
 * Finds a customer in the local database, copies the row into global current-customer fields and
 * starts a connection to the address stored there. autoconnect_on_load drives it all: it refuses
 * while a TCP link is open, reads the row, has leggi_indirizzo sort the address into RS485, TCP or
 * none, and passes the result to the matching connect function. That function fills the registered
 * window, logs the attempt and presses Open. One table of fields, columns and widths serves both
 * loading and resetting.
 */
#include "mainwin/autoconnect.h"

#include "core/localdb.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/cliente.h"
#include "link/tcplink.h"
#include "mainwin/settingsfile.h"

#include <QVariant>

namespace {
QString blanks(int width) { return QString(width, QLatin1Char(' ')); }
} // namespace

// These start widths must agree with those in kTextFields and kComWidth, which are used for every
// later reset or load.
QString cliente_Nome = blanks(41);
QString cliente_Cognome = blanks(41);
QString cliente_Indir = blanks(41);
QString cliente_Cap = blanks(6);
QString cliente_Citta = blanks(41);
QString cliente_Telf = blanks(41);
QString cliente_Telc = blanks(41);
QString cliente_Email = blanks(41);
QString cliente_QVSMS = blanks(41);
QString cliente_QVEmail = blanks(41);
QString cliente_Qvserial = blanks(21);
QString cliente_COM = blanks(10);

// Both pointers start null, and nothing here deletes the windows they are set to.
ConnectTargets connect_targets;

namespace {

const QString kDefaultTcpPort = QStringLiteral("501");
const QString kLogPrefix = QStringLiteral("autoconnect_on_load(): ");
constexpr int kComWidth = 10;

// A text field of the current customer and the customer column it takes.
struct TextField {
    // Points at the global itself, so writing through it changes the current customer.
    QString* field;
    const char* column;
    int width;
};

// In the order the row is copied.
const TextField kTextFields[] = {
    {&cliente_Nome, "Nome", 41},
    {&cliente_Cognome, "Cognome", 41},
    {&cliente_Indir, "Indir", 41},
    {&cliente_Cap, "Cap", 6},
    {&cliente_Citta, "Citta", 41},
    {&cliente_Telf, "Telf", 41},
    {&cliente_Telc, "Telc", 41},
    {&cliente_Email, "Email", 41},
    {&cliente_QVIP, "QVIP", kClienteQvipWidth},
    {&cliente_QVSMS, "QVSMS", 41},
    {&cliente_QVEmail, "QVEmail", 41},
    {&cliente_Qvserial, "Qvserial", 21},
    {&cliente_Passwd_RO, "Passwd_RO", kClientePasswdWidth},
    {&cliente_Passwd_RW, "Passwd_RW", kClientePasswdWidth},
    {&cliente_Passwd_URO, "Passwd_URO", kClientePasswdWidth},
    {&cliente_Passwd_URW, "Passwd_URW", kClientePasswdWidth},
};

// Accepts ASCII digits only; QChar::isDigit would also take digits of other scripts.
bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// "COM3 7" and "com12 5" qualify. "COM0" doesn't, since the first digit must be 1 to 9, and is
// then read as a TCP host name.
bool is_rs485_address(const QString& a)
{
    return a.size() >= 4 && a.left(3).toUpper() == QLatin1String("COM") && a[3] >= QLatin1Char('1') &&
           a[3] <= QLatin1Char('9');
}

// For "COM12 7" the digit scan stops at position 5, giving com "12", resto " 7" and slave_id 7.
// Without a blank, as in "COM3", slave_id stays 0, which is below kSlaveIdMin, so the address is
// marked Rs485IdErrato.
void leggi_rs485(IndirizzoControllore& r)
{
    const QString& a = r.indirizzo;
    qsizetype end = 3;
    while (end < a.size() && is_digit(a[end]))
        ++end;
    r.com = a.mid(3, end - 3);
    const qsizetype blank = a.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        r.resto = a.mid(blank);
        r.slave_id = round_to_int16(leading_number(r.resto));
    }
    const bool id_ok = r.slave_id >= kSlaveIdMin && r.slave_id <= kSlaveIdMax;
    r.tipo = id_ok ? IndirizzoControllore::Tipo::Rs485 : IndirizzoControllore::Tipo::Rs485IdErrato;
}

// Splits at the first colon: "boiler:502" gives host "boiler" and port "502", while plain "boiler"
// gets the default port.
void leggi_tcp(IndirizzoControllore& r)
{
    r.tipo = IndirizzoControllore::Tipo::Tcp;
    const qsizetype colon = r.indirizzo.indexOf(QLatin1Char(':'));
    r.host = colon < 0 ? r.indirizzo : r.indirizzo.left(colon);
    r.port = colon < 0 ? kDefaultTcpPort : r.indirizzo.mid(colon + 1);
}

QString non_trovato(const QString& codice)
{
    return codice + QStringLiteral("  Non trovato, argomento -C ") + codice + QStringLiteral("  Errato");
}

void premi_open(ConnectWindowTarget* target)
{
    if (!target)
        return;
    // press_open() returns when the attempt is over, so the window comes to the front afterwards.
    target->press_open();
    target->bring_to_front();
}

// cliente_COM is set even when the id is rejected, but RS485_slave_id changes only for a valid
// one. The window must be filled before Open is pressed, because the press uses what its boxes
// hold.
void connetti_rs485(const IndirizzoControllore& a)
{
    cliente_COM = fixed_width(a.com, kComWidth);
    if (a.tipo == IndirizzoControllore::Tipo::Rs485IdErrato) {
        notifier().message(QStringLiteral("Indirizzo RS485 errato: ") + a.indirizzo +
                           QStringLiteral("  (ID slave da %1 a %2)").arg(kSlaveIdMin).arg(kSlaveIdMax));
        return;
    }
    RS485_slave_id = a.slave_id;
    Rs485ConnectTarget* target = connect_targets.Connect_RS485;
    if (target)
        target->fill(a.com, QString::number(a.slave_id));
    write_log_program(kLogPrefix + QStringLiteral("By COM: ") + a.com + QStringLiteral(" ID: ") + a.resto);
    premi_open(target);
}

// The passwords come from the current-customer globals, so carica_cliente() must have run for this
// customer first.
void connetti_tcp(const IndirizzoControllore& a)
{
    TcpConnectTarget* target = connect_targets.Connect;
    if (target)
        target->fill({a.host, a.port, cliente_Passwd_RO, cliente_Passwd_RW, cliente_Passwd_URO, cliente_Passwd_URW});
    write_log_program(kLogPrefix + QStringLiteral("By TCP/IP ") + a.indirizzo);
    premi_open(target);
}

} // namespace

void reset_cliente_corrente()
{
    reset_cliente();
    cliente_codice = 0;
    RS485_slave_id = 0;
    for (const TextField& f : kTextFields)
        *f.field = fixed_width(QString(), f.width);
    // Reset separately because it comes from no customer column and so isn't in kTextFields.
    cliente_COM = fixed_width(QString(), kComWidth);
}

// Leaves cliente_COM and RS485_slave_id alone; connetti_rs485() sets those from the address.
void carica_cliente(const QSqlRecord& row)
{
    cliente_codice = static_cast<qint16>(row.value(QStringLiteral("codice")).toInt());
    for (const TextField& f : kTextFields)
        *f.field = fixed_width(row.value(QLatin1String(f.column)).toString(), f.width);
}

IndirizzoControllore leggi_indirizzo(const QString& qvip)
{
    IndirizzoControllore r;
    r.indirizzo = qvip.trimmed();
    // A blank address returns with the default type Nessuno, which means no connection is tried.
    if (r.indirizzo.isEmpty())
        return r;
    if (is_rs485_address(r.indirizzo))
        leggi_rs485(r);
    else
        leggi_tcp(r);
    return r;
}

void autoconnect_on_load(const QString& codice, std::optional<qint64> riga)
{
    // Checked before anything is loaded, so the current-customer fields aren't overwritten while a
    // link is open.
    if (connesso_TCP) {
        notifier().message(QStringLiteral("Connessione aperta"));
        return;
    }
    if (codice.isEmpty())
        return;

    // The code is a number: anything else matches no customer.
    bool numero = false;
    // toShort also fails outside the 16-bit range: "40000" leaves numero false, so no query by
    // code is run and the customer is reported as not found.
    const qint16 code = codice.trimmed().toShort(&numero);
    LocalDb::Result r;
    // The row identity takes precedence; the code then serves only for messages and needn't be a
    // number.
    if (riga) {
        r = LocalDb::query(QStringLiteral("select * from customer where rowid = ?"), {*riga});
        // A failed query is only logged, whereas a query without rows also notifies the user.
        if (!r) {
            write_log_program(kLogPrefix + QStringLiteral("customer ") + codice + QStringLiteral(" not read: ") +
                              r.error_text);
            return;
        }
    } else if (numero) {
        r = LocalDb::query(QStringLiteral("select * from customer where codice = ?"), {code});
        if (!r) {
            write_log_program(kLogPrefix + QStringLiteral("customer ") + codice + QStringLiteral(" not read: ") +
                              r.error_text);
            return;
        }
    }
    if (r.rows.isEmpty()) {
        notifier().message(QStringLiteral("Codice cliente:") + non_trovato(codice));
        write_log_program(kLogPrefix + QStringLiteral("customer not found ") + non_trovato(codice));
        return;
    }

    // The fields are loaded before the address is examined, so a customer with a blank address
    // still becomes the current one. If several rows share the code, the first is taken.
    carica_cliente(r.rows.first());
    const IndirizzoControllore a = leggi_indirizzo(cliente_QVIP);
    switch (a.tipo) {
    case IndirizzoControllore::Tipo::Nessuno:
        return;
    case IndirizzoControllore::Tipo::Rs485:
    case IndirizzoControllore::Tipo::Rs485IdErrato:
        connetti_rs485(a);
        return;
    case IndirizzoControllore::Tipo::Tcp:
        connetti_tcp(a);
        return;
    }
}
