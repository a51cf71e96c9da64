/*
 * Runs one printout of the setup, taken from the connected controller or from the imported file,
 * and keeps the window's lists in step with that source. The job checks the source, opens a
 * document, draws the banner and board page, waits for the controller's data (a file needs no
 * wait) and prints the chosen pages. leggi_sorgente copies the source's header, number lists and
 * label variant into members that the later steps read, so it must run before them. A failure or
 * an abandoned wait drops the whole document, and notices about skipped entries are shown only
 * once the document has ended.
 */
#include "setupfile/printjob.h"

#include "core/makers.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/valuedisplay.h"
#include "link/connection.h"
#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/identity.h"
#include "link/registermap.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"
#include "setupfile/header.h"
#include "setupfile/numberlists.h"
#include "setupfile/printerdialog.h"
#include "setupfile/printframe.h"
#include "setupfile/printpages.h"
#include "setupfile/printparams.h"
#include "setupfile/printrecipes.h"
#include "setupfile/setupbuffer.h"
#include "setupfile/setupexport.h"

#include <QLocale>

#include <array>
#include <span>

namespace {

// The same 110 characters at 12 points to which documento_su fits its drawing; a change here needs
// the same change there, or the banner no longer matches the fitted width.
constexpr qint16 kLarghezzaBanner = 110;
constexpr int kPuntiStampa = 12;

// 13 is still compact and 14 is full size. esegui calls print_M2M3 only for full-size hardware.
bool full_size(qint16 tipo)
{
    return tipo >= 14;
}

// The form in which tick remembers a link's state between calls.
qint16 stato(bool connesso)
{
    return connesso ? -1 : 0;
}

// The recipe tables the job prints: codes 20 to 27 (the general-PID box
// selects none).
constexpr int kTabelleRicetta = 8;

// Codes 23, 26 and 27 have a page function of their own; the other five share PRINT_ricetta. The
// index is zero-based, and a false result makes the caller give up the document.
bool stampa_tabella_ricetta(LinePrinter& printer, int index, int code, const RecipeSource& source,
                            const QString& variant)
{
    if (code == 23 || code == 26 || code == 27)
        return PRINT_ricetta_tempi_pid(printer, index, code, source, variant);
    return PRINT_ricetta(printer, index, code, source, variant);
}

// Returns a reference to one of its arguments and copies nothing, so the result must not be kept
// longer than they live.
template <class T> const T& scegli(bool file, const T& controller, const T& imported)
{
    return file ? imported : controller;
}

// What a source without the solar circuit or without PID loops prints for
// them: no data, whatever the records hold.
constexpr qint16 kND = kNoData;
// Every member needs its own kND: one left off the list would take its default value and print as
// a reading instead of no data.
constexpr T_config_Solare kSolareNoData{kND, kND, kND, kND, kND, kND, kND, kND, kND, kND, kND, kND};
constexpr T_Ricetta_PID kPidNoData{kND, kND, kND, kND, kND, kND};
constexpr T_Ricetta_PID_gen kPidGenNoData{kND, kND, kND, kND, kND};

template <class T, std::size_t N> std::array<T, N> filled(const T& record)
{
    std::array<T, N> out;
    out.fill(record);
    return out;
}

// The source's recipes, their PID parts as no data when it has no PID loops.
RecipeSource ricette_sorgente(bool file, bool pid)
{
    RecipeSource recipes = file ? file_recipes() : controller_recipes();
    if (pid)
        return recipes;
    // Static because the returned spans point into these arrays after the function has ended;
    // local arrays would leave them dangling.
    static const auto pid_none = filled<T_Ricetta_PID, kFileRicetteLast + 1>(kPidNoData);
    static const auto gen_none = filled<T_Ricetta_PID_gen, kFileRicetteLast + 1>(kPidGenNoData);
    // The spans are cut to the recipe source's own lengths, with pid_coclee taking that of
    // pid_vent, so index limits do not grow. first() requires that length to be no more than
    // kFileRicetteLast + 1.
    recipes.pid_vent = recipes.pid_coclee = std::span<const T_Ricetta_PID>(pid_none).first(recipes.pid_vent.size());
    recipes.pid_gen = std::span<const T_Ricetta_PID_gen>(gen_none).first(recipes.pid_gen.size());
    return recipes;
}

} // namespace

// The loaded flag alone is not enough, since the banner prints the file's name.
bool file_stampabile()
{
    return file_setup_caricato && !file_setup_nome.isEmpty();
}

// A null file means the controller is the source and leaves the name line out: four lines for a
// controller, five for a file.
QStringList righe_banner(const T_header_parm& header, const QString* file, const QDateTime& now)
{
    const QString stelle = centra_testo(QString(), QStringLiteral("*"), kLarghezzaBanner);
    QStringList lines{stelle};
    lines << centra_testo(QStringLiteral("Customer: ") + nome_costruttore(header.CUST_ID) + QStringLiteral(" boiler:") +
                              nome_modello(header.CUST_ID, header.BOIL_ID),
                          QString(), kLarghezzaBanner);
    if (file)
        lines << centra_testo(*file, QString(), kLarghezzaBanner);
    lines << centra_testo(QStringLiteral("Printed: ") + QLocale().toString(now.date(), QLocale::ShortFormat) +
                              QLatin1Char(' ') + long_time(now.time()),
                          QString(), kLarghezzaBanner);
    lines << stelle;
    return lines;
}

StampaSetup::StampaSetup(VistaStampa& vista) : vista_(vista)
{
    // The callback holds this object's address and works on the window by reference, so the window
    // must outlive the job.
    attesa_.su_blocchi = [this](const BlocchiRicevuti& blocchi) { vista_.set_blocchi(blocchi); };
}

// The controller's counts come from header_sorgente_, so leggi_sorgente has to run first, as tick
// does.
void StampaSetup::cancella_campi()
{
    // The file's lists are the entries its import read, those the printout
    // prints; the controller's, every entry it holds.
    if (vista_.sorgente() == SorgenteStampa::File)
        vista_.set_liste(file_RTC_PRESENTI, file_RICETTE_PRESENTI, file_VMISC_PRESENTI);
    else
        vista_.set_liste(lista_predefinita(clock_events_taken(header_sorgente_.MAX_RTC_PROG)),
                         lista_predefinita(header_sorgente_.MAX_RICETTE),
                         lista_predefinita(header_sorgente_.MAX_VALV_MISCEL));
    vista_.set_analisi(QString());
}

// An unloaded file gives an empty name, so unloading shows as a change too. Importing the same
// name with the same three lists compares equal and leaves the window's fields alone.
QStringList StampaSetup::firma_file()
{
    return {file_setup_caricato ? file_setup_nome : QString(), file_RTC_PRESENTI, file_RICETTE_PRESENTI,
            file_VMISC_PRESENTI};
}

// The header, the three lists and the variant are set together from one source. For the controller
// the lists are what the window's boxes hold; for a file they are what its import read.
void StampaSetup::leggi_sorgente(SorgenteStampa sorgente)
{
    if (sorgente == SorgenteStampa::Vormex) {
        header_sorgente_ = print_identity(scheda_connessa);
        const SceltaStampa scelta = vista_.scelta();
        lista_ricette_ = scelta.ricette;
        lista_orologio_ = scelta.orologio;
        lista_valvole_ = scelta.valvole;
        variante_etichette_ = nome_costruttore(scheda_connessa.costruttore) + QLatin1Char('_') +
                              nome_modello(scheda_connessa.costruttore, scheda_connessa.modello);
    } else {
        header_sorgente_ = file_header_parm;
        lista_ricette_ = file_RICETTE_PRESENTI;
        lista_orologio_ = file_RTC_PRESENTI;
        lista_valvole_ = file_VMISC_PRESENTI;
        variante_etichette_ = QStringLiteral("BYFILE");
    }
}

void StampaSetup::rifiuta(int messaggio_n)
{
    rifiuta(messaggio(messaggio_n));
}

// The text is put in the window's field before the message is raised, and it remains there until
// the field is next set.
void StampaSetup::rifiuta(const QString& testo)
{
    vista_.set_analisi(testo);
    notifier().message(testo);
}

// The source is read last, so a refusal leaves the members as they were.
bool StampaSetup::prepara_sorgente(SorgenteStampa sorgente)
{
    if (sorgente == SorgenteStampa::Vormex) {
        // One link of either kind is enough.
        if (!connesso_TCP && !connesso_RS485) {
            rifiuta(1);
            return false;
        }
        for (const QString& name : finestre_chiuse_da_export()) {
            // The hook may be unset; the windows are then left as they are.
            if (connection_hooks.unload_window)
                connection_hooks.unload_window(name);
        }
    } else if (!file_stampabile()) {
        rifiuta(3);
        return false;
    }
    leggi_sorgente(sorgente);
    return true;
}

void StampaSetup::tick()
{
    const SorgenteStampa sorgente = vista_.sorgente();
    // Read before the comparison because cancella_campi takes its counts from this header.
    leggi_sorgente(sorgente);
    const qint16 tcp = stato(connesso_TCP);
    const qint16 rs485 = stato(connesso_RS485);
    // Another import changes the file's lists.
    const bool altro_file = sorgente == SorgenteStampa::File && firma_file() != file_precedente_;
    // Without one of these changes the lists are not refilled, so numbers typed in the boxes
    // survive from one tick to the next.
    if (static_cast<int>(sorgente) != sorgente_precedente_ || tcp != stato_TCP_precedente_ ||
        rs485 != stato_RS485_precedente_ || altro_file) {
        cancella_campi();
        // Stored after any of the changes, even with the controller as source; a later switch to
        // the file is caught by the source test.
        file_precedente_ = firma_file();
        sorgente_precedente_ = static_cast<int>(sorgente);
        stato_TCP_precedente_ = tcp;
        stato_RS485_precedente_ = rs485;
        leggi_sorgente(sorgente); // the controller's lists as the boxes now hold them
    }
    attesa_.tick();
}

void StampaSetup::abbandona()
{
    // esegui learns of this through attesa_.abbandonata() once attendi returns, and drops the
    // document there.
    attesa_.abbandona();
}

void StampaSetup::stampa_banner(LinePrinter& printer, SorgenteStampa sorgente)
{
    const QString* file = sorgente == SorgenteStampa::File ? &file_setup_nome : nullptr;
    for (const QString& line : righe_banner(header_sorgente_, file, clock_service().local_now()))
        printer.line(line);
}

// Only a recipe table, a clock event or a valve can make this return false, and it stops at the
// first that fails. The caller must then abort the document, because earlier pages are already
// drawn on it.
bool StampaSetup::print_M2M3(LinePrinter& printer)
{
    const SceltaStampa scelta = vista_.scelta();
    const bool file = vista_.sorgente() == SorgenteStampa::File;
    const QString& variant = variante_etichette_;
    // A page of the controller's when its box is ticked; of the file's, only
    // when its import also read the section.
    const auto pagina = [&](int code, bool ticked = true) {
        return ticked && (!file || parametri_importati({code}));
    };
    // The network page has no box: it is printed for every controller that gets here, and for a
    // file when section 11 was imported.
    if (pagina(11))
        PRINT_network(printer, scegli(file, config_LAN_config, file_config_LAN_config),
                      scegli(file, config_server, file_config_server));
    if (pagina(1, scelta.pargen[0]))
        PRINT_impostazioni(printer, header_sorgente_, scegli(file, config_Impostazioni, file_config_Impostazioni),
                           variant);
    if (pagina(2, scelta.pargen[1]))
        PRINT_temperature(printer, scegli(file, config_temperature, file_config_temperature), variant);
    // The box index is not the section code: box 2 goes with section 4, box 3 with 3, box 6 with 5
    // and box 7 with 10.
    if (pagina(4, scelta.pargen[2]))
        PRINT_funzionali(printer, scegli(file, parametri_funzionali, file_parametri_funzionali), variant);
    if (pagina(3, scelta.pargen[3]))
        PRINT_ausiliari(printer, scegli(file, config_ausiliari, file_config_ausiliari), variant);
    if (pagina(5, scelta.pargen[6]))
        PRINT_solare(printer,
                     header_sorgente_.SOLAR_SUPPORTED != 0 ? scegli(file, config_Solare, file_config_Solare)
                                                           : kSolareNoData,
                     variant);
    if (pagina(10, scelta.pargen[7]))
        PRINT_sonde(printer, scegli(file, config_Sonde, file_config_Sonde), variant);

    // Numbers past the source's own counts name records it never held; a
    // file's entries are those the last import read from it.
    const T_header_parm& h = header_sorgente_;
    const RecipeSource recipes = ricette_sorgente(file, h.PID_SUPPORTED != 0);
    // The controller gets an empty function, meaning no import test, since its entries are limited
    // by its counts alone.
    const std::function<bool(int)> importata = file ? ricetta_importata : std::function<bool(int)>();
    const RicetteScelte ricette = ricette_scelte(lista_ricette_, h.MAX_RICETTE, importata);
    QStringList avvisi{avviso_ricette_saltate(ricette.saltate, file)};
    // From the file, only the parts of a recipe that its import read.
    for (int n : ricette.prese) {
        // k selects the box and 20 + k the table's code, while recipe numbers start at 1 and
        // indexes at 0: recipe 3 with k = 6 prints code 26 at index 2.
        for (int k = 0; k < kTabelleRicetta; ++k) {
            if (scelta.ricette_opz[static_cast<std::size_t>(k)] && (!file || parte_ricetta_importata(n, 20 + k)) &&
                !stampa_tabella_ricetta(printer, n - 1, 20 + k, recipes, variant))
                return false;
        }
    }
    // The clock events and valves of a list within the source's count; from
    // the file only those its import read; the others said.
    const auto scelti = [&](const QString& lista, int range_last, int count, const QList<int>& importati) {
        const std::function<bool(int)> letto = [&importati](int n) { return importati.contains(n); };
        return numeri_scelti(lista, range_last, count, file ? letto : std::function<bool(int)>());
    };
    // Only the events below the clock's registers are printed; the others
    // of the source are said once.
    const NumeriScelti scelti_orologio =
        scelti(lista_orologio_, kListaOrologioMax, h.MAX_RTC_PROG, file_parti_importate.eventi);
    avvisi << avvisi_eventi(scelti_orologio, h.MAX_RTC_PROG, file);
    const QList<int>& eventi = scelti_orologio.prese;
    QList<int> valvole;
    // Without valve support the list stays empty, and no notice about skipped valves is added.
    if (h.VALV_MISCEL_SUPPORTED != 0) {
        const NumeriScelti v =
            scelti(lista_valvole_, kListaValvoleMax, h.MAX_VALV_MISCEL, file_parti_importate.valvole);
        avvisi << avviso_saltati(kNomiValvole, v.saltate, file);
        valvole = v.prese;
    }
    // Empty notices have to go before the join: two of them would give a lone line break, and
    // esegui would take that for a notice to show.
    avvisi.removeAll(QString());
    avviso_ = avvisi.join(QStringLiteral("\r\n"));

    if (header_sorgente_.ZENTA_SUPPORTED != 0 && pagina(9, scelta.zentacontrol))
        PRINT_zentacontrol(printer, scegli(file, RS485_Zentacontrol, file_RS485_Zentacontrol));

    // A copy, so that whatever scan_parm does to its argument leaves lista_orologio_ intact.
    QString orologio = lista_orologio_;
    NumeriLista numeri{};
    // This looks at the list as given, not at the events accepted from it, so the header can stand
    // without rows when its numbers were all skipped.
    const bool tabella_orologio = scan_parm(orologio, numeri) > 0;
    if (tabella_orologio)
        print_rtc_header(printer);
    // Both choices are views of the existing arrays; nothing is copied.
    const std::span<const T_Evento_RTC> events = file ? std::span<const T_Evento_RTC>(file_Evento_RTC)
                                                      : std::span<const T_Evento_RTC>(Evento_RTC);
    for (int n : eventi) {
        if (!PRINT_rtc_event(printer, n - 1, events))
            return false;
    }
    // Below the rows, where the source's other events would stand, the
    // paper says why they are not there.
    const QString esclusi = clock_events_left_out(clock_events_past_room(h.MAX_RTC_PROG));
    if (tabella_orologio && !esclusi.isEmpty())
        printer.line(esclusi);

    const std::span<const T_Valvola_miscelatrice> valves =
        file ? std::span<const T_Valvola_miscelatrice>(file_RS485_Valvole_Miscelatrici)
             : std::span<const T_Valvola_miscelatrice>(RS485_Valvole_Miscelatrici);
    for (int n : valvole) {
        // The imported copy holds fewer valves than a controller may list.
        if (static_cast<std::size_t>(n - 1) >= valves.size())
            continue;
        // A valve beyond the array is passed over and the loop goes on, whereas a false here gives
        // up the whole printout.
        if (!PRINT_miscelatrice(printer, n - 1, valves))
            return false;
    }
    return true;
}

void StampaSetup::esegui()
{
    const SorgenteStampa sorgente = vista_.sorgente();
    // Nothing an earlier job said stays in sight while this one runs.
    vista_.set_analisi(QString());
    if (!prepara_sorgente(sorgente))
        return;
    // print_M2M3 is the one that sets the notice, and a compact controller does not run it;
    // without this line an earlier job's notice would be shown again.
    avviso_.clear();
    DocumentoStampa documento = printer_dialog().apri_documento(vista_.finestra());
    // A cancel ends the job silently, before the window is marked busy.
    if (documento.annullato)
        return;
    vista_.set_occupato(true);
    // Clears the busy mark on every return below. It is declared after the document and so is
    // destroyed first: the window is released before the document goes.
    struct Restore {
        VistaStampa& vista;
        ~Restore() { vista.set_occupato(false); }
    } restore{vista_};
    // Not cancelled yet no document: the printer could not be started.
    if (!documento.stampante) {
        write_log_program(QStringLiteral("Stampa_ricette() ERROR: the printer did not start"));
        rifiuta(0);
        return;
    }
    LinePrinter& printer = *documento.stampante;
    // The font is picked from the families this printer offers, and must be set before the banner,
    // the first text drawn.
    printer.set_font_name(choose_printer_font(printer.font_families()));
    printer.set_font_size(kPuntiStampa);
    stampa_banner(printer, sorgente);
    PRINT_header(printer, header_sorgente_, lista_valvole_, lista_ricette_, lista_orologio_, variante_etichette_);

    // The file test comes first, so attendi is not called for a file and the job goes straight on
    // to the pages.
    const bool dati_ricevuti =
        sorgente == SorgenteStampa::File || attesa_.attendi(parti_attese(vista_.scelta(), scheda_connessa, false));
    // Tested before the data result, so an abandoned wait ends quietly instead of being reported
    // as missing data.
    if (sorgente == SorgenteStampa::Vormex && attesa_.abbandonata()) {
        printer.abort_document();
        return;
    }
    if (dati_ricevuti) {
        // Starts as true so that a compact controller, which skips print_M2M3, still reaches
        // end_document.
        bool riuscita = true;
        // A compact controller's printout ends with the board page.
        if (full_size(header_sorgente_.HW_REW))
            riuscita = print_M2M3(printer);
        if (!riuscita) {
            write_log_program(QStringLiteral("Stampa_ricette() ERROR: printout not completed, document dropped"));
            printer.abort_document();
            rifiuta(0);
            return;
        }
    } else {
        // Without the controller's data there is no printout: the banner and
        // the board page already drawn are dropped, and an earlier printout
        // under the same file name stays as it was.
        printer.abort_document();
        // A refused block has its own text, which takes the place of the general message and the
        // block count.
        if (const auto& rifiuto = attesa_.rifiuto()) {
            const QString text = testo_blocco_rifiutato(*rifiuto);
            write_log_program(QStringLiteral("Stampa_ricette() ") + text + QStringLiteral(", document dropped"));
            rifiuta(text);
            return;
        }
        write_log_program(QStringLiteral("Stampa_ricette() ERROR: the controller's data did not arrive (") +
                          QString::number(attesa_.blocchi().ricevuti) + QStringLiteral(" of ") +
                          QString::number(attesa_.blocchi().attesi) + QStringLiteral(" blocks), document dropped"));
        rifiuta(0);
        return;
    }
    // The document is closed before the notices are given, so they belong to a printout that was
    // completed.
    printer.end_document();
    if (!avviso_.isEmpty()) {
        write_log_program(QStringLiteral("Stampa_ricette() ") + avviso_);
        // A notice goes to the log and the window's field only; rifiuta, which also raises a
        // message, is kept for jobs that fail.
        vista_.set_analisi(avviso_);
    }
}
