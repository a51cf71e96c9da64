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

// What becomes of the recipe numbers of a list: read when the file holds
// the recipe and the controller's array has room for it; else skipped, for
// the one reason or the other, each number said once in list order.
struct RicetteDellaLista {
    QList<int> prese;
    QList<int> assenti; // not in the file
    QList<int> oltre;   // in the file, beyond the controller's recipes
};

RicetteDellaLista ricette_della_lista(QString lista)
{
    NumeriLista numbers{};
    const int count = scan_parm(lista, numbers);
    RicetteDellaLista out;
    for (int i = 0; i < count; ++i) {
        const int n = numbers[static_cast<std::size_t>(i)];
        const bool nel_file = ricetta_nel_file(n);
        if (nel_file && n <= kListaRicetteMax) {
            out.prese.append(n);
            continue;
        }
        QList<int>& saltate = nel_file ? out.oltre : out.assenti;
        if (!saltate.contains(n))
            saltate.append(n);
    }
    return out;
}

// The header's recipe list kept to the recipes the file gives; what it
// skipped.
RicetteDellaLista ricette_dell_header()
{
    RicetteDellaLista header = ricette_della_lista(file_RICETTE_PRESENTI);
    if (!header.assenti.isEmpty() || !header.oltre.isEmpty())
        file_RICETTE_PRESENTI = testo_numeri(header.prese);
    return header;
}

// Every imported recipe goes: nothing of an earlier file stays behind, and
// a part the import does not read shows no data.
void azzera_ricette_importate()
{
    file_ricette_importate.clear();
    for (int n = 1; n <= kFileRicetteLast + 1; ++n)
        for (int code = 20; code <= 28; ++code)
            for (const SetupSection& section : sezione_ricetta(code, n))
                for (const SetupKey& key : section.keys)
                    if (key.file)
                        *key.file = kNoData;
}

void import_M2M3(EsitoImport& esito, const SceltaImport& scelta)
{
    IMPORT_parametri(11);
    if (esito.valvole.isEmpty())
        esito.valvole = file_VMISC_PRESENTI;
    RicetteDellaLista ricette = ricette_dell_header();
    if (esito.ricette.isEmpty())
        esito.ricette = file_RICETTE_PRESENTI;
    else
        ricette = ricette_della_lista(esito.ricette);
    if (esito.orologio.isEmpty())
        esito.orologio = file_RTC_PRESENTI;
    for (std::size_t i = 0; i < kCodiciPargen.size(); ++i) {
        if (scelta.pargen[i])
            IMPORT_parametri(kCodiciPargen[i]);
    }
    QStringList avvisi{avviso_ricette_saltate(ricette.assenti, true), avviso_ricette_oltre(ricette.oltre)};
    avvisi.removeAll(QString());
    esito.avviso = avvisi.join(QStringLiteral("\r\n"));
    for (const QString& avviso : avvisi)
        write_log_program(QStringLiteral("Import_ricette() ") + avviso);
    const bool parti = std::ranges::find(scelta.ricette_opz, true) != scelta.ricette_opz.end();
    for (int n : ricette.prese) {
        for (int k = 0; k < 9; ++k) {
            if (scelta.ricette_opz[static_cast<std::size_t>(k)])
                IMPORT_ricetta(static_cast<qint16>(n), static_cast<qint16>(20 + k));
        }
        if (parti && !file_ricette_importate.contains(n))
            file_ricette_importate.append(n);
    }
    std::sort(file_ricette_importate.begin(), file_ricette_importate.end());
    for (int n : numeri_in_lista(esito.orologio, kListaOrologioMax))
        IMPORT_rtc_event(static_cast<qint16>(n));
    if (scelta.zentacontrol)
        IMPORT_parametri(9);
    for (int n : numeri_in_lista(esito.valvole, kListaValvoleMax))
        IMPORT_miscelatrice(static_cast<qint16>(n));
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
    file_ricette_importate.clear();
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
    azzera_ricette_importate();
    if (scelta.compatto)
        import_ML(scelta);
    else
        import_M2M3(esito, scelta);
    file_setup_caricato = true;
    file_setup_nome = scelta.nome_file;
    return esito;
}
