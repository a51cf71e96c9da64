#pragma once
// The controller's exception answers, for whoever waits for its blocks: the
// link notes each one as it takes it, and the poll says which request-flag
// column it was reading for.

#include <QtGlobal>

#include <functional>

// The last exception answer: the request refused (function code, start
// address), the controller's exception code, and the column whose block the
// poll was reading then (-1 outside a poll method). Counted, so a watcher
// sees each refusal once.
struct RichiestaRifiutata {
    quint64 numero = 0; // refusals so far, 0 none
    int fc = 0;
    int indirizzo = 0;
    int eccezione = 0;
    int colonna = -1;
};
extern RichiestaRifiutata ultima_richiesta_rifiutata;

// The column whose poll method reads now; -1 when none does.
extern int colonna_in_lettura;

// The link took an exception answer to the request (fc, start address):
// noted, logged as a refusal, and told to whoever listens.
void annota_richiesta_rifiutata(int fc, int indirizzo, int eccezione);
// Called once for every refusal, right after it is noted.
extern std::function<void()> richiesta_rifiutata_ascolto;
// A read for the column was refused since the refusal numbered numero_prima.
bool lettura_rifiutata_dopo(quint64 numero_prima, int colonna);

// The block of the column was refused: the rows that asked for it no longer
// do (1 becomes 0), so it is not asked again until a window asks for it
// again; rows that hold an earlier read keep it.
void rinuncia_colonna(int colonna);
