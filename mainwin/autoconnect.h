#pragma once
// The automatic connection: loads one customer of the local database into the
// current-customer fields and opens the link to its controller by filling the
// TCP or the RS485 connection window and pressing its Open button.
//
// The current customer's code, address and passwords are the link's
// (link/cliente.h); the other fields are here. Texts are fixed-width: cut to
// the width or blank-padded on the right.

#include <QSqlRecord>
#include <QString>
#include <QtGlobal>

#include <optional>

extern QString cliente_Nome;     // 41
extern QString cliente_Cognome;  // 41
extern QString cliente_Indir;    // 41
extern QString cliente_Cap;      // 6
extern QString cliente_Citta;    // 41
extern QString cliente_Telf;     // 41
extern QString cliente_Telc;     // 41
extern QString cliente_Email;    // 41
extern QString cliente_QVSMS;    // 41
extern QString cliente_QVEmail;  // 41
extern QString cliente_Qvserial; // 21
extern QString cliente_COM;      // 10: the port of an RS485 address

// Every current-customer field back to its start value (code 0, blank texts).
void reset_cliente_corrente();

// Copies a customer row into the current-customer fields; a column without a
// value gives blanks.
void carica_cliente(const QSqlRecord& row);

// What the TCP connection window receives.
struct TcpConnectFields {
    QString host;
    QString port;
    QString Passwd_RO;
    QString Passwd_RW;
    QString Passwd_URO;
    QString Passwd_URW;
    bool operator==(const TcpConnectFields&) const = default;
};

// A connection window as the automatic connection uses it: its Open button
// pressed (returns when the attempt is over), the window brought to the front.
class ConnectWindowTarget {
public:
    virtual ~ConnectWindowTarget() = default;
    virtual void press_open() = 0;
    virtual void bring_to_front() = 0;
};

// The TCP connection window: host, port and password boxes.
class TcpConnectTarget : public ConnectWindowTarget {
public:
    virtual void fill(const TcpConnectFields& fields) = 0;
};

// The RS485 connection window: port and slave-id boxes.
class Rs485ConnectTarget : public ConnectWindowTarget {
public:
    virtual void fill(const QString& comport, const QString& slave_id) = 0;
};

// The two connection windows; a missing one is skipped.
struct ConnectTargets {
    TcpConnectTarget* Connect = nullptr;
    Rs485ConnectTarget* Connect_RS485 = nullptr;
};
extern ConnectTargets connect_targets;

// The controller address of a customer (column QVIP).
struct IndirizzoControllore {
    enum class Tipo {
        Nessuno,       // blank: no connection
        Tcp,           // host[:port]
        Rs485,         // "COMn id"
        Rs485IdErrato, // "COMn id" with an id outside 1 to 100
    };
    Tipo tipo = Tipo::Nessuno;
    QString indirizzo; // the address, blanks trimmed
    QString host;      // TCP
    QString port;      // TCP, "501" when the address gives none
    QString com;       // RS485: the port number after "COM"
    qint16 slave_id = 0;
    QString resto; // RS485: the address from its first blank on
};

constexpr int kSlaveIdMin = 1;
constexpr int kSlaveIdMax = 100;

IndirizzoControllore leggi_indirizzo(const QString& qvip);

// Loads the customer with the given code and connects to its controller.
// Given the row identity as well (the customer window's pick), that row is
// the customer: codes from an older file or a half-done replica may repeat.
void autoconnect_on_load(const QString& codice, std::optional<qint64> riga = std::nullopt);
