#include "setupfile/setupimport.h"

#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/valuedisplay.h"
#include "link/importedsetup.h"
#include "setupfile/header.h"
#include "setupfile/numberedsections.h"
#include "setupfile/numberlists.h"
#include "setupfile/paramsections.h"
#include "setupfile/setupbuffer.h"

namespace {

EsitoImport rifiuto(int row, const SceltaImport& scelta)
{
    azzera_conteggi_import();
    notifier().message(messaggio(row));
    return {false, row, scelta.orologio, scelta.ricette, scelta.valvole, QString()};
}

// The numbers as the header's list holds them once read: blanks between.
QString testo_lista(const QList<int>& numbers)
{
    QStringList list;
    for (int n : numbers)
        list << QString::number(n);
    return list.join(QLatin1Char(' '));
}

// Exports have always written recipes 1 to 4 when listed; a file of an
// older export may list a fifth one it left out. Recipes 1 to 4 read as they
// always did (a missing section reads as no data); a later one reads only
// when the file holds it.
constexpr int kRicetteSempreScritte = 4;

bool ricetta_da_leggere(int number)
{
    return number <= kRicetteSempreScritte || ricetta_nel_file(number);
}

// The header's recipe list kept to the recipes the file can give. The
// numbers dropped.
QList<int> ricette_del_file()
{
    const RicetteScelte nel_file = ricette_scelte(file_RICETTE_PRESENTI, kListaRicetteMax, ricetta_da_leggere);
    if (!nel_file.saltate.isEmpty())
        file_RICETTE_PRESENTI = testo_lista(nel_file.prese);
    return nel_file.saltate;
}

void import_M2M3(EsitoImport& esito, const SceltaImport& scelta)
{
    IMPORT_parametri(11);
    if (esito.valvole.isEmpty())
        esito.valvole = file_VMISC_PRESENTI;
    QList<int> saltate = ricette_del_file();
    if (esito.ricette.isEmpty())
        esito.ricette = file_RICETTE_PRESENTI;
    else
        saltate.clear();
    if (esito.orologio.isEmpty())
        esito.orologio = file_RTC_PRESENTI;
    for (std::size_t i = 0; i < kCodiciPargen.size(); ++i) {
        if (scelta.pargen[i])
            IMPORT_parametri(kCodiciPargen[i]);
    }
    // Every recipe of the array the file gives; a number it cannot give keeps
    // its slot and is said.
    const RicetteScelte ricette = ricette_scelte(esito.ricette, kListaRicetteMax, ricetta_da_leggere);
    for (int n : ricette.saltate)
        if (!saltate.contains(n))
            saltate.append(n);
    esito.avviso = avviso_ricette_saltate(saltate, true);
    if (!esito.avviso.isEmpty())
        write_log_program(QStringLiteral("Import_ricette() ") + esito.avviso);
    for (int n : ricette.prese) {
        for (int k = 0; k < 9; ++k) {
            if (scelta.ricette_opz[static_cast<std::size_t>(k)])
                IMPORT_ricetta(static_cast<qint16>(n), static_cast<qint16>(20 + k));
        }
    }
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
    if (scelta.compatto)
        import_ML(scelta);
    else
        import_M2M3(esito, scelta);
    file_setup_caricato = true;
    file_setup_nome = scelta.nome_file;
    return esito;
}
