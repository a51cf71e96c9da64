/*
 * Holds the link's identity record, RS485 device list and capacities as plain globals, and one
 * function that empties or zeroes them all.
 */
#include "link/identity.h"

info_scheda scheda_connessa;
std::array<info_scheda, kSchedeRS485Last + 1> schede_RS485;
std::array<qint16, 6> serial_bytes{};
qint16 num_ingressi_analogici = 0;
qint16 num_uscite_DAC = 0;
qint16 num_dispositivi_RS485 = 0;
std::array<qint16, 2> registri_dispositivo_RS485{};
qint16 dim_ricetta = 0;
qint16 dim_MB_IO = 0;
qint16 dim_MB_IO_LOW_ERR = 0;

void reset_identity_state()
{
    scheda_connessa = {};
    // Every element is overwritten, the unused index 0 included.
    schede_RS485.fill({});
    serial_bytes.fill(0);
    num_ingressi_analogici = 0;
    num_uscite_DAC = 0;
    num_dispositivi_RS485 = 0;
    registri_dispositivo_RS485.fill(0);
    dim_ricetta = 0;
    dim_MB_IO = 0;
    dim_MB_IO_LOW_ERR = 0;
}
