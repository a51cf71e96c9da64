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

// The outcome of an import, its lists as the dialog handed them over.
EsitoImport esito_con_liste(const SceltaImport& scelta)
{
    EsitoImport esito;
    esito.orologio = scelta.orologio;
    esito.ricette = scelta.ricette;
    esito.valvole = scelta.valvole;
    return esito;
}

// A refusal; one of a file that was read (and not taken) leaves nothing
// imported, one without a file read leaves the last import in force.
EsitoImport rifiuto(int row, const SceltaImport& scelta, bool file_letto)
{
    if (file_letto)
        azzera_conteggi_import();
    notifier().message(messaggio(row));
    EsitoImport esito = esito_con_liste(scelta);
    esito.messaggio = row;
    return esito;
}

// An array whose entries a setup file offers one by one: its header list,
// the numbers the import read, the last number the import takes, whether the
// loaded file holds an entry, and how its entries are named.
struct ArrayNumerato {
    QString* lista_header;
    QList<int> T_parti_importate::*importati;
    int ultimo;
    bool (*nel_file)(int);
    const NomiElementi* nomi;
};

const ArrayNumerato kRicette{&file_RICETTE_PRESENTI, &T_parti_importate::ricette, kListaRicetteMax,
                             ricetta_nel_file, &kNomiRicette};
const ArrayNumerato kEventi{&file_RTC_PRESENTI, &T_parti_importate::eventi, kListaOrologioMax,
                            evento_rtc_nel_file, &kNomiEventi};
// The imported copy holds fewer valves than a controller may have.
const ArrayNumerato kValvole{&file_VMISC_PRESENTI, &T_parti_importate::valvole, kFileValvoleLast + 1,
                             valvola_nel_file, &kNomiValvole};

// What becomes of the numbers of a list: read when the file holds the entry
// and the import has room for it; else skipped, for the one reason or the
// other, each number said once in list order.
struct NumeriDellaLista {
    QList<int> prese;
    QList<int> assenti; // not in the file
    QList<int> oltre;   // in the file, past the last number the import takes
    bool dal_file = false; // the list came from the file's header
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
// list, kept to the entries the file gives, when the box is empty (the box
// then receives it).
NumeriDellaLista numeri_da_leggere(const ArrayNumerato& array, QString& box)
{
    if (!box.isEmpty())
        return numeri_della_lista(box, array);
    NumeriDellaLista header = numeri_della_lista(*array.lista_header, array);
    box = testo_numeri(header.prese);
    header.dal_file = true;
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

// The same for the clock events: those the file holds past the ones below
// the clock's registers, and those of a file whose controller reported more,
// are said as left out, in one line.
void di_eventi_saltati(const NumeriDellaLista& numeri, QStringList& avvisi)
{
    const NumeriScelti scelti{numeri.prese, numeri.assenti};
    for (const QString& avviso : avvisi_eventi(scelti, file_header_parm.MAX_RTC_PROG, true, numeri.oltre)) {
        write_log_program(QStringLiteral("Import_ricette() ") + avviso);
        avvisi << avviso;
    }
}

// Notes number n as read from the file; the list stays ascending.
void nota_importato(const ArrayNumerato& array, int n)
{
    QList<int>& importati = file_parti_importate.*array.importati;
    if (!importati.contains(n))
        importati.insert(std::ranges::lower_bound(importati, n) - importati.begin(), n);
}

// Every key of the sections back to no data in the imported copies.
void svuota(const QList<SetupSection>& sections)
{
    for (const SetupSection& section : sections)
        for (const SetupKey& key : section.keys) {
            if (key.file)
                *key.file = kNoData;
            if (key.file_address)
                *key.file_address = {};
        }
}

// Whether the loaded file holds any of the sections.
bool nel_file(const QList<SetupSection>& sections)
{
    return std::ranges::any_of(sections, [](const SetupSection& s) { return sezione_presente(s.name); });
}

// The device types whose inputs sections a full-size file may hold.
constexpr std::array<int, 2> kTipiGrandi{14, 15};
constexpr std::array<qint16, 6> kCodiciML{1, 2, 3, 4, 5, 10};
constexpr std::array<qint16, 4> kRicetteML{20, 22, 23, 24};

// Every imported copy goes to no data and no part counts as read: nothing
// of an earlier file stays behind, and a part the import does not read
// shows no data.
void azzera_importati()
{
    file_parti_importate = {};
    for (qint16 code = 1; code <= 11; ++code)
        for (int type : kTipiGrandi)
            svuota(sezioni_parametri(code, type));
    for (qint16 code : kCodiciML)
        svuota(sezioni_parametri_ML(code));
    for (qint16 code : kRicetteML)
        svuota(sezione_ricetta_ML(code));
    for (int n = 1; n <= kFileRicetteLast + 1; ++n)
        for (int code = 20; code <= 28; ++code)
            svuota(sezione_ricetta(code, n));
    file_Evento_RTC.fill({kNoData, kNoData, kNoData, kNoData});
    file_RS485_Valvole_Miscelatrici.fill(
        {kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData, kNoData});
}

// Reads a full-size parameter code, noting it when the file holds it.
void leggi_parametri(qint16 code)
{
    IMPORT_parametri(code);
    file_parti_importate.parametri[static_cast<std::size_t>(code)] =
        nel_file(sezioni_parametri(code, file_header_parm.HW_REW));
}

// What a list took, said in the analysis: the numbers read, and whether
// the file's header gave the list or the user typed it.
QString detto_della_lista(const ArrayNumerato& array, const NumeriDellaLista& numeri)
{
    const QList<int>& lette = file_parti_importate.*array.importati;
    return array.nomi->plurale + QLatin1Char(' ') + array.nomi->importati +
           (numeri.dal_file ? QStringLiteral(", elenco del file: ") : QStringLiteral(", elenco digitato: ")) +
           (lette.isEmpty() ? array.nomi->nessuno : testo_numeri(lette));
}

void import_M2M3(EsitoImport& esito, const SceltaImport& scelta)
{
    leggi_parametri(11);
    const NumeriDellaLista valvole = numeri_da_leggere(kValvole, esito.valvole);
    const NumeriDellaLista ricette = numeri_da_leggere(kRicette, esito.ricette);
    const NumeriDellaLista eventi = numeri_da_leggere(kEventi, esito.orologio);
    esito.liste_dal_file = {eventi.dal_file, ricette.dal_file, valvole.dal_file};
    for (std::size_t i = 0; i < kCodiciPargen.size(); ++i) {
        if (scelta.pargen[i])
            leggi_parametri(kCodiciPargen[i]);
    }
    QStringList avvisi;
    di_saltati(kRicette, ricette, avvisi);
    di_eventi_saltati(eventi, avvisi);
    di_saltati(kValvole, valvole, avvisi);
    esito.avviso = avvisi.join(QStringLiteral("\r\n"));
    // A recipe counts as read when the file holds one of its ticked parts;
    // each part read is noted on its own.
    for (int n : ricette.prese) {
        for (int k = 0; k < 9; ++k) {
            if (!scelta.ricette_opz[static_cast<std::size_t>(k)])
                continue;
            IMPORT_ricetta(static_cast<qint16>(n), static_cast<qint16>(20 + k));
            if (!nel_file(sezione_ricetta(20 + k, n)))
                continue;
            QList<int>& lette = file_parti_importate.parti_ricette[static_cast<std::size_t>(k)];
            if (!lette.contains(n))
                lette.append(n);
            nota_importato(kRicette, n);
        }
    }
    for (int n : eventi.prese) {
        IMPORT_rtc_event(static_cast<qint16>(n));
        nota_importato(kEventi, n);
    }
    if (scelta.zentacontrol)
        leggi_parametri(9);
    for (int n : valvole.prese) {
        IMPORT_miscelatrice(static_cast<qint16>(n));
        nota_importato(kValvole, n);
    }
    esito.liste = QStringList{detto_della_lista(kRicette, ricette), detto_della_lista(kEventi, eventi),
                              detto_della_lista(kValvole, valvole)}
                      .join(QStringLiteral("\r\n"));
}

void import_ML(const SceltaImport& scelta)
{
    constexpr std::array<std::pair<int, qint16>, 6> pargen{{{0, 1}, {1, 2}, {2, 4}, {3, 3}, {6, 5}, {7, 10}}};
    for (const auto& [box, code] : pargen) {
        if (!scelta.pargen[static_cast<std::size_t>(box)])
            continue;
        IMPORT_parametri_ML(code);
        file_parti_importate.parametri_ML[static_cast<std::size_t>(code)] =
            nel_file(sezioni_parametri_ML(code));
    }
    for (qint16 code : kRicetteML) {
        if (!scelta.ricette_opz[static_cast<std::size_t>(code - 20)])
            continue;
        IMPORT_ricetta_ML(code);
        file_parti_importate.ricetta_ML =
            file_parti_importate.ricetta_ML || nel_file(sezione_ricetta_ML(code));
    }
}

// The header's lists become the entries the import read, so that the file
// is never said, or printed, to hold one it did not give.
void liste_lette()
{
    const T_parti_importate& p = file_parti_importate;
    file_RICETTE_PRESENTI = testo_numeri(p.ricetta_ML ? QList<int>{1} : p.ricette);
    file_RTC_PRESENTI = testo_numeri(p.eventi);
    file_VMISC_PRESENTI = testo_numeri(p.valvole);
}

} // namespace

QString testo_import_riuscito()
{
    return QStringLiteral("Setup caricato correttamente\r\nconsultare i menu RICETTE, PARAMETRI\r\n"
                          "ZENTACONTROL e VALVOLE MISCELATRICI");
}

void azzera_conteggi_import()
{
    file_parti_importate = {};
    file_header_parm.MAX_RICETTE = 0;
    file_header_parm.MAX_RTC_PROG = 0;
    file_header_parm.MAX_VALV_MISCEL = 0;
}

EsitoImport esegui_import(const SceltaImport& scelta)
{
    // Until a file has been read, the last import stays in force.
    if (scelta.nome_file.isEmpty())
        return rifiuto(3, scelta, false);
    if (load_setup_file(scelta.nome_file) <= 0)
        return rifiuto(2, scelta, false);
    file_setup_nome.clear();
    file_setup_caricato = false;
    if (IMPORT_header_parm() != -1)
        return rifiuto(2, scelta, true);
    EsitoImport esito = esito_con_liste(scelta);
    esito.riuscito = true;
    azzera_importati();
    if (scelta.compatto)
        import_ML(scelta);
    else
        import_M2M3(esito, scelta);
    liste_lette();
    file_setup_caricato = true;
    file_setup_nome = scelta.nome_file;
    return esito;
}
