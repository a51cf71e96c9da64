#include "link/refusedrequest.h"

RichiestaRifiutata ultima_richiesta_rifiutata;
int colonna_in_lettura = -1;
std::function<void()> richiesta_rifiutata_ascolto;

void annota_richiesta_rifiutata(int fc, int indirizzo, int eccezione)
{
    const quint64 numero = ultima_richiesta_rifiutata.numero + 1;
    ultima_richiesta_rifiutata = {numero, fc, indirizzo, eccezione, colonna_in_lettura};
    if (richiesta_rifiutata_ascolto)
        richiesta_rifiutata_ascolto();
}
