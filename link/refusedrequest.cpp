#include "link/refusedrequest.h"

#include "core/programlog.h"
#include "link/richieste.h"

#include <QString>

RichiestaRifiutata ultima_richiesta_rifiutata;
int colonna_in_lettura = -1;
std::function<void()> richiesta_rifiutata_ascolto;

void annota_richiesta_rifiutata(int fc, int indirizzo, int eccezione)
{
    const quint64 numero = ultima_richiesta_rifiutata.numero + 1;
    ultima_richiesta_rifiutata = {numero, fc, indirizzo, eccezione, colonna_in_lettura};
    // The controller answered: the request is refused, not lost. Its block
    // is not asked again until a window asks for it, so this line comes once
    // per ask.
    write_log_program(QStringLiteral("ERROR: request refused by the controller fc=%1 addr=%2 exception=%3")
                          .arg(fc)
                          .arg(indirizzo)
                          .arg(eccezione, 2, 10, QLatin1Char('0')));
    if (richiesta_rifiutata_ascolto)
        richiesta_rifiutata_ascolto();
}

bool lettura_rifiutata_dopo(quint64 numero_prima, int colonna)
{
    return ultima_richiesta_rifiutata.numero != numero_prima && ultima_richiesta_rifiutata.colonna == colonna &&
           ultima_richiesta_rifiutata.fc != 5 && ultima_richiesta_rifiutata.fc != 6;
}

void rinuncia_colonna(int colonna)
{
    if (colonna < 0 || colonna >= kRichiesteColumns)
        return;
    constexpr int kServedRows = 23; // rows 0 to 22; row 23 is never served
    for (int row = 0; row < kServedRows; ++row)
        if (richieste_query[static_cast<size_t>(row)][static_cast<size_t>(colonna)] == 1)
            richieste_query[static_cast<size_t>(row)][static_cast<size_t>(colonna)] = 0;
}
