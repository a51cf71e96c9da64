#include "setupfile/setupimport.h"

#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/valuedisplay.h"
#include "link/datamap_arrays.h"
#include "link/importedsetup.h"
#include "setupfile/header.h"
#include "setupfile/numberedsections.h"
#include "setupfile/numberlists.h"
#include "setupfile/paramsections.h"
#include "setupfile/setupbuffer.h"

#include <algorithm>

namespace {

EsitoImport rifiuto(int row, const SceltaImport& scelta)
{
    azzera_conteggi_import();
    notifier().message(messaggio(row));
    return {false, row, scelta.orologio, scelta.ricette, scelta.valvole, QString()};
}

// An array whose entries a setup file offers one by one: its header list,
// the numbers the import read, the last number the import takes, whether the
// loaded file holds an entry, and how its entries are named.
struct ArrayNumerato {
    QString* lista_header;
    QList<int>* importati;
    int ultimo;
    bool (*nel_file)(int);
    const NomiElementi* nomi;
};

const ArrayNumerato kRicette{&file_RICETTE_PRESENTI, &file_ricette_importate, kListaRicetteMax, ricetta_nel_file,
                             &kNomiRicette};
const ArrayNumerato kEventi{&file_RTC_PRESENTI, &file_eventi_importati, kListaOrologioMax, evento_rtc_nel_file,
                            &kNomiEventi};
// The imported copy holds fewer valves than a controller may have.
const ArrayNumerato kValvole{&file_VMISC_PRESENTI, &file_valvole_importate, kFileValvoleLast + 1, valvola_nel_file,
                             &kNomiValvole};

// What becomes of the numbers of a list: read when the file holds the entry
// and the import has room for it; else skipped, for the one reason or the
// other, each number said once in list order.
struct NumeriDellaLista {
    QList<int> prese;
    QList<int> assenti; // not in the file
    QList<int> oltre;   // in the file, past the last number the import takes
};

NumeriDellaLista numeri_della_lista(QString lista, const ArrayNumerato& array)
{
    NumeriLista numbers{};
    const int count = scan_parm(lista, numbers);
    NumeriDellaLista out;
    for (int i = 0; i < count; ++i) {
        const int n = numbers[static_cast<std::size_t>(i)];
        const bool nel_file = array.nel_file(n);
        if (nel_file && n <= array.ultimo) {
            out.prese.append(n);
            continue;
        }
        QList<int>& saltate = nel_file ? out.oltre : out.assenti;
        if (!saltate.contains(n))
            saltate.append(n);
    }
    return out;
}

// The numbers the import takes from the dialog's box, or from the header's
// list when the box is empty (the box then receives it). The header's list
// is kept to the entries the file gives either way.
NumeriDellaLista numeri_da_leggere(const ArrayNumerato& array, QString& box)
{
    const NumeriDellaLista header = numeri_della_lista(*array.lista_header, array);
    if (!header.assenti.isEmpty() || !header.oltre.isEmpty())
        *array.lista_header = testo_numeri(header.prese);
    if (!box.isEmpty())
        return numeri_della_lista(box, array);
    box = *array.lista_header;
    return header;
}

// What the import says of the numbers it skipped, each line also logged.
void di_saltati(const ArrayNumerato& array, const NumeriDellaLista& numeri, QStringList& avvisi)
{
    for (const QString& avviso : {avviso_saltati(*array.nomi, numeri.assenti, true),
                                  avviso_oltre(*array.nomi, numeri.oltre, array.ultimo)}) {
        if (avviso.isEmpty())
            continue;
        write_log_program(QStringLiteral("Import_ricette() ") + avviso);
        avvisi << avviso;
    }
}

// Notes number n as read from the file; the list stays ascending.
void nota_importato(const ArrayNumerato& array, int n)
{
    QList<int>& importati = *array.importati;
    if (!importati.contains(n))
        importati.insert(std::ranges::lower_bound(importati, n) - importati.begin(), n);
}

// No entry counts as read from a file.
void dimentica_importati()
{
    for (const ArrayNumerato* array : {&kRicette, &kEventi, &kValvole})
        array->importati->clear();
}

// Every imported recipe, clock event and valve goes: nothing of an earlier
// file stays behind, and a part the import does not read shows no data.
void azzera_importati()
{
    dimentica_importati();
    for (int n = 1; n <= kFileRicetteLast + 1; ++n)
        for (int code = 20; code <= 28; ++code)
            for (const SetupSection& section : sezione_ricetta(code, n))
                for (const SetupKey& key : section.keys)
                    if (key.file)
                        *key.file = kNoData;
    file_Evento_RTC.fill({kNoData, kNoData, kNoData, kNoData});
    file_RS485_Valvole_Miscelatrici.fill(
        {kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData});
}

void import_M2M3(EsitoImport& esito, const SceltaImport& scelta)
{
    IMPORT_parametri(11);
    const NumeriDellaLista valvole = numeri_da_leggere(kValvole, esito.valvole);
    const NumeriDellaLista ricette = numeri_da_leggere(kRicette, esito.ricette);
    const NumeriDellaLista eventi = numeri_da_leggere(kEventi, esito.orologio);
    for (std::size_t i = 0; i < kCodiciPargen.size(); ++i) {
        if (scelta.pargen[i])
            IMPORT_parametri(kCodiciPargen[i]);
    }
    QStringList avvisi;
    di_saltati(kRicette, ricette, avvisi);
    di_saltati(kEventi, eventi, avvisi);
    di_saltati(kValvole, valvole, avvisi);
    esito.avviso = avvisi.join(QStringLiteral("\r\n"));
    const bool parti = std::ranges::find(scelta.ricette_opz, true) != scelta.ricette_opz.end();
    for (int n : ricette.prese) {
        for (int k = 0; k < 9; ++k) {
            if (scelta.ricette_opz[static_cast<std::size_t>(k)])
                IMPORT_ricetta(static_cast<qint16>(n), static_cast<qint16>(20 + k));
        }
        if (parti)
            nota_importato(kRicette, n);
    }
    for (int n : eventi.prese) {
        IMPORT_rtc_event(static_cast<qint16>(n));
        nota_importato(kEventi, n);
    }
    if (scelta.zentacontrol)
        IMPORT_parametri(9);
    for (int n : valvole.prese) {
        IMPORT_miscelatrice(static_cast<qint16>(n));
        nota_importato(kValvole, n);
    }
}

void import_ML(const SceltaImport& scelta)
{
    constexpr std::array<std::pair<int, qint16>, 6> pargen{{{0, 1}, {1, 2}, {2, 4}, {3, 3}, {6, 5}, {7, 10}}};
    for (const auto& [box, code] : pargen) {
        if (scelta.pargen[static_cast<std::size_t>(box)])
            IMPORT_parametri_ML(code);
    }
    for (int box : {0, 2, 3, 4}) {
        if (scelta.ricette_opz[static_cast<std::size_t>(box)])
            IMPORT_ricetta_ML(static_cast<qint16>(20 + box));
    }
}

} // namespace

QString testo_import_riuscito()
{
    return QStringLiteral("Setup caricato correttamente\r\nconsultare i menu RICETTE, PARAMETRI\r\n"
                          "ZENTACONTROL e VALVOLE MISCELATRICI");
}

void azzera_conteggi_import()
{
    dimentica_importati();
    file_header_parm.MAX_RICETTE = 0;
    file_header_parm.MAX_RTC_PROG = 0;
    file_header_parm.MAX_VALV_MISCEL = 0;
}

EsitoImport esegui_import(const SceltaImport& scelta)
{
    file_setup_nome.clear();
    if (scelta.nome_file.isEmpty())
        return rifiuto(3, scelta);
    if (load_setup_file(scelta.nome_file) <= 0)
        return rifiuto(2, scelta);
    file_setup_caricato = false;
    if (IMPORT_header_parm() != -1)
        return rifiuto(2, scelta);
    EsitoImport esito{true, -1, scelta.orologio, scelta.ricette, scelta.valvole, QString()};
    azzera_importati();
    if (scelta.compatto)
        import_ML(scelta);
    else
        import_M2M3(esito, scelta);
    file_setup_caricato = true;
    file_setup_nome = scelta.nome_file;
    return esito;
}
