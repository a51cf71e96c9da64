/*
 * Holds the message table and supplies the built-in Italian rows for it. messaggi_predefiniti
 * returns a new table and leaves STR_quarvel_trap_error untouched; messaggio reads whatever rows
 * that table holds at the time of the call.
 */
#include "core/messages.h"

TextTable STR_quarvel_trap_error;

TextTable messaggi_predefiniti()
{
    // Numbers count from 0: with these rows messaggio(6) gives "Connesso". A row inserted before
    // the end would renumber the ones after it, so new messages go last.
    return {
        QStringLiteral("ERRORE: Ripetere l'operazione"),
        QStringLiteral("Aprire la connessione con Vormex per salvare i dati"),
        QStringLiteral("Errore file: NON è un file Vormex ricette"),
        QStringLiteral("Selezionare il file da importare"),
        QStringLiteral("ERRORE:Funzione scan MODBUS non associata"),
        QStringLiteral("Chiudere la connessione prima di uscire"),
        QStringLiteral("Connesso"),
        QStringLiteral("Impossibile connetersi"),
        QStringLiteral("Connessione Chiusa"),
        QStringLiteral("Spazio stringe esaurito"),
        QStringLiteral("ERRORE:Nome del file non valido"),
        QStringLiteral("Inserire la password per modifica parametri e ricette"),
        QStringLiteral("Password non corretta"),
        QStringLiteral("Collegamento al server non riuscito"),
        QStringLiteral("Collegamento al server OK"),
        QStringLiteral("Windows cannot determine DST"),
        QStringLiteral("Ora solare"),
        QStringLiteral("Ora legale"),
        QStringLiteral("Nuova versione Quarvel disponibile: "),
        QStringLiteral("Costruttore o caldaia non codificate"),
    };
}

QString messaggio(int n)
{
    return get_enum_string(n, STR_quarvel_trap_error);
}
