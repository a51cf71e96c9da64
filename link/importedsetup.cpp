#include "link/importedsetup.h"

T_header_parm file_header_parm;
QString file_RICETTE_PRESENTI;
QString file_RTC_PRESENTI;
QString file_VMISC_PRESENTI;
QString file_setup_nome;
QList<int> file_ricette_importate;
QList<int> file_eventi_importati;
QList<int> file_valvole_importate;

bool ricetta_importata(int number)
{
    return file_ricette_importate.contains(number);
}

void reset_imported_header()
{
    file_header_parm = {};
    file_RICETTE_PRESENTI.clear();
    file_RTC_PRESENTI.clear();
    file_VMISC_PRESENTI.clear();
    file_setup_nome.clear();
    file_ricette_importate.clear();
    file_eventi_importati.clear();
    file_valvole_importate.clear();
}
