#pragma once
// One customer as the record editor holds it: every field as text, dates in
// local time in the regional general form. The field table ties each field to
// its column of the customer table and to its control in the editor.

#include <QString>

#include <span>

struct SchedaCliente {
    QString codice;
    QString Nome;
    QString Cognome;
    QString Indir;
    QString CAP;
    QString Citta;
    QString Telf;
    QString Telc;
    QString Email;
    QString QVIP;
    QString QVSMS;
    QString QVEmail;
    QString Qvserial;
    QString Passwd_RO;
    QString Passwd_RW;
    QString Passwd_URO;
    QString Passwd_URW;
    QString Nota;
    QString FW_VER;
    QString MB_VER;
    QString DATA_Creazione;
    QString DATA_Collaudo;
    QString Boiler_collaud;
    QString Boiler_Sernum;
    QString Boiler_modello;
    QString Boiler_potenza;
    QString Boiler_versione;
    QString Boiler_allestimento;
    QString Boiler_schemaELE;
    QString Boiler_CAT;
    bool operator==(const SchedaCliente&) const = default;
};

// Where a field stands in the editor and how it is typed into.
enum class PostoCampo { Pannello, Principali, Produzione };
enum class TipoCampo {
    Codice,   // shown, never typed
    Testo,    // free text
    Password, // upper-case hexadecimal
    Data,     // local date and time
    Versione, // shown, written only by the controller connection
    Scelta,   // combo: a choice of its option list or typed text
};

struct CampoCliente {
    const char* colonna;
    QString SchedaCliente::*valore;
    const char* controllo;
    PostoCampo posto;
    TipoCampo tipo;
    bool aggiornato; // written by an update
    int etichetta;   // its label, Label1_<etichetta>
    int lunghezza;   // characters its column holds, here and on the server; 0: no text column
};

// The editor's fields in the column order of the customer table.
std::span<const CampoCliente> campi_cliente();
