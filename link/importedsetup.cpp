/*
 * Keeps the header of the last imported setup file and answers whether a given part was read from
 * it. The query functions look only at file_parti_importate, never at the imported values.
 */
#include "link/importedsetup.h"

#include <algorithm>

T_header_parm file_header_parm;
QString file_RICETTE_PRESENTI;
QString file_RTC_PRESENTI;
QString file_VMISC_PRESENTI;
QString file_setup_nome;
T_parti_importate file_parti_importate;

bool parametri_importati(std::initializer_list<int> codes)
{
    // A code outside 0 to 11 counts as not read, and an empty list gives false.
    for (int code : codes)
        if (code >= 0 && code < static_cast<int>(file_parti_importate.parametri.size()) &&
            file_parti_importate.parametri[static_cast<std::size_t>(code)])
            return true;
    return false;
}

bool parametri_ML_importati()
{
    const auto& p = file_parti_importate;
    return p.ricetta_ML || std::ranges::find(p.parametri_ML, true) != p.parametri_ML.end();
}

bool ricetta_importata(int number)
{
    return file_parti_importate.ricette.contains(number);
}

bool parte_ricetta_importata(int number, int code)
{
    // Code 20 maps to element 0 and 28 to element 8; 19 gives -1 and is refused.
    const int k = code - 20;
    return k >= 0 && k < static_cast<int>(file_parti_importate.parti_ricette.size()) &&
           file_parti_importate.parti_ricette[static_cast<std::size_t>(k)].contains(number);
}

void reset_imported_header()
{
    file_header_parm = {};
    file_RICETTE_PRESENTI.clear();
    file_RTC_PRESENTI.clear();
    file_VMISC_PRESENTI.clear();
    file_setup_nome.clear();
    file_parti_importate = {};
}
