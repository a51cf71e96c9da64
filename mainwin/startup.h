#pragma once
// The pieces of the start-up and shut-down that need no window: the folders,
// the texts of the background panel and of the clock, the rules of the end of
// the splash and the bounded close of the controller socket.

#include <QDateTime>
#include <QString>
#include <QStringList>

class QAbstractSocket;

// What the start-up takes from the process.
struct StartupEnvironment {
    QString program_folder; // folder of the program's own file
    QString current_folder; // the current directory: the data folder unless told otherwise
    QString command_line;   // the text after the program's name
    // Nobody sees the screen (no display, or the virtual one a script made):
    // what the start-up finds is told in the log, not in a box.
    bool unattended = false;
};

// The data sub-folders, in the order they are created.
const QStringList& cartelle_dati();

// Program folder, language folder, maker's address and data folder at the
// start; service mode off; the settings the file fills start empty.
void imposta_cartelle_iniziali(const StartupEnvironment& env);

// Every folder ends with "/"; the schematic and firmware folders follow the data folder.
void completa_cartelle();

// Creates the data folder and its sub-folders, one level each, ignoring failures.
void crea_cartelle_dati();

// Texts of the background panel.
QString testo_About_REV(const QStringList& versioni);
QString testo_Path_dbase();
QString testo_comandi();
QString testo_avvio_connessione(const QString& cliente);

// Panel 1 of the status bar for a local time.
QString testo_orologio(const QDateTime& local);

// What the end of the splash does, from the link state and the settings.
struct StatoFineSplash {
    bool connesso_TCP = false;
    bool connesso_RS485 = false;
    bool porta_RS485_aperta = false; // MSComm1 open
    bool Enable_sondalog = false;
    int sondalog_interval = 0;
    bool SMS_SERVER_ACTIVE = false;
    int SMS_SERVER_COM = 0;
    bool EMAIL_server_open = false;
};

struct AzioniFineSplash {
    bool minimizza_Connect = false;
    bool mostra_Boiler = false;
    bool minimizza_Connect_RS485 = false;
    bool apri_Sondalog = false;
    bool apri_SMS_server = false;
    bool apri_Email_setup = false;
    bool operator==(const AzioniFineSplash&) const = default;
};

AzioniFineSplash fine_splash(const StatoFineSplash& stato);

// Closes the socket when it is not closed and waits, events running, until it
// reports closed; past timeout_ms it is aborted. True when it closed in time.
bool chiudi_socket(QAbstractSocket& socket, int timeout_ms = 2000);
