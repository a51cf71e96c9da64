/*
 * Exports the connected controller's setup by clearing one row of the shared request table,
 * waiting until its awaited cells are filled, then building the sections in a memory buffer and
 * saving it in one go. The user's choices are first reduced to the parts a job takes and then to
 * request columns, so a full-size controller is not asked for parts left out. Control is split
 * during the wait: the dialog's timer ticks run the completion check, while the waiting loop
 * watches requests, refusals and the link itself. Ticks must therefore keep arriving while esegui
 * is still on the stack. The wait works on global link state, so it serves one job at a time.
 */
#include "setupfile/setupexport.h"

#include "core/makers.h"
#include "core/messages.h"
#include "core/programlog.h"
#include "core/services.h"
#include "core/texttable.h"
#include "core/wait.h"
#include "core/wholefile.h"
#include "link/connection.h"
#include "link/refusedrequest.h"
#include "link/richieste.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"
#include "setupfile/header.h"
#include "setupfile/numberedsections.h"
#include "setupfile/numberlists.h"
#include "setupfile/paramsections.h"
#include "setupfile/setupbuffer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kBoxIngressi = 4;
constexpr qint16 kCodiceSolare = 5;
// Recipe parts of the PID loops: fan PID, auger PID, general PID.
constexpr qint16 kPrimoCodicePid = 26;

// How often the wait looks at its clock when nothing else happens.
constexpr int kControlloAttesaMs = 1000;

// States of a cell in the request row: prepara_riga_export puts it back to 0, check_export_blocchi
// moves 0 to 1, and 2 means that the block has come in.
constexpr int kNotRequested = 0;
constexpr int kRequested = 1;
constexpr int kReceived = 2;

// Types 14 and up are full-size and type 4 alone is compact. A type such as 5 or 13 is neither,
// and the first tick of the wait then ends it.
bool full_size(const info_scheda& scheda)
{
    return scheda.tipo_scheda >= 14;
}

bool compact(const info_scheda& scheda)
{
    return scheda.tipo_scheda == 4;
}

// A name part that would lead out of the folder.
bool leaves_folder(const QString& part)
{
    // Both separators are tested on each platform, and two dots in a row refuse the name wherever
    // they stand, so a serial like 12..7 is turned down too.
    return part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part.contains(QStringLiteral(".."));
}

bool folder_writable(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

bool any_connected()
{
    return connesso_TCP || connesso_RS485;
}

} // namespace

QString testo_nome_file_export(const info_scheda& scheda, const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QStringList parts{nome_costruttore(scheda.costruttore), nome_modello(scheda.costruttore, scheda.modello),
                      scheda.serial};
    // The numbers are not padded: 7 March 2024 at 09:05:02 gives 2024_3_7_9_5_2. Names therefore
    // do not sort by date as plain text, and two exports of one controller within the same second
    // share a name.
    for (int n : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()})
        parts << QString::number(n);
    return parts.join(QLatin1Char('_')) + QStringLiteral(".txt");
}

std::optional<QString> nome_file_export(const info_scheda& scheda, const QDateTime& now)
{
    const QString not_found = QStringLiteral("ID_NOT_FOUND");
    // The table answers are tested, not the joined text, so a serial that happened to contain the
    // marker would not pass for an unknown maker.
    if (nome_costruttore(scheda.costruttore) == not_found ||
        nome_modello(scheda.costruttore, scheda.modello) == not_found)
        return std::nullopt;
    return testo_nome_file_export(scheda, now);
}

void prepara_riga_export()
{
    set_richieste_riga(kRigaExport, kNotRequested);
    // A 2 left here by an earlier read would count as received at the first check, and the job
    // would go on with old data.
    for (int column = 23; column <= 26; ++column)
        richieste_query[kRigaExport][static_cast<std::size_t>(column)] = kNotRequested;
}

PartiAttese parti_attese(const SceltaExport& scelta, const info_scheda& scheda, bool export_job)
{
    const auto& p = scelta.pargen;
    PartiAttese parti;
    // With only box 4 ticked, an export takes parametri, ingressi_uscite and offset, while a
    // printout takes none of the three. With only box 5 ticked, the export takes the first two and
    // leaves offset out.
    parti.parametri = p[0] || p[1] || p[2] || p[3] || p[6] || p[7] || (export_job && (p[4] || p[5]));
    parti.solare = p[6];
    parti.ingressi_uscite = export_job && (p[4] || p[5]);
    parti.offset = export_job && p[kBoxIngressi];
    // The printout has no table of the general PID part (the last box).
    const auto last_part = scelta.ricette_opz.end() - (export_job ? 0 : 1);
    // Both conditions are needed: ticked parts without a recipe number the controller holds, or a
    // valid number without a ticked part, write no recipe, so column 18 is not awaited.
    parti.ricette = std::any_of(scelta.ricette_opz.begin(), last_part, [](bool ticked) { return ticked; }) &&
                    !ricette_scelte(scelta.ricette, scheda.MAX_RICETTE).prese.isEmpty();
    parti.orologio = !eventi_scelti(scelta, scheda).prese.isEmpty();
    parti.clima = scelta.zentacontrol;
    parti.valvole = !valvole_scelte(scelta, scheda).prese.isEmpty();
    return parti;
}

QList<int> colonne_attese(const info_scheda& scheda, const PartiAttese& parti)
{
    // The parts are ignored here, so the compact controller waits for column 18 even when no
    // recipe box is ticked.
    if (compact(scheda))
        return {18};
    QList<int> columns;
    // Columns 25 and 26 are unconditional, so the list is never empty and tutti() can become true
    // even for a job with no part ticked. With the solar box alone, an export awaits 19, 25, 26
    // and 20.
    const std::pair<int, bool> chosen[] = {
        {19, parti.parametri},
        {8, parti.ingressi_uscite},
        {25, true},
        {26, true},
        {20, parti.solare},
        {18, parti.ricette},
        {13, parti.orologio},
        {16, parti.clima && scheda.ZENTA_SUPPORTED},
        {17, parti.valvole && scheda.VALV_MISCEL_SUPPORTED},
        {23, parti.offset},
        {24, parti.offset},
    };
    for (const auto& [column, awaited] : chosen)
        if (awaited)
            columns << column;
    return columns;
}

BlocchiRicevuti check_export_blocchi(const info_scheda& scheda, const PartiAttese& parti)
{
    auto& row = richieste_query[kRigaExport];
    BlocchiRicevuti blocchi;
    for (int column : colonne_attese(scheda, parti)) {
        qint16& cell = row[static_cast<std::size_t>(column)];
        // Counting also does the asking. Only a 0 is changed, so repeating the check on each tick
        // neither restarts a pending request nor discards a received block. Cells reading 2, 1, 0,
        // 2 give 2 received of 4 awaited, and the 0 becomes 1.
        if (cell == kNotRequested)
            cell = kRequested;
        ++blocchi.attesi;
        if (cell != kRequested)
            ++blocchi.ricevuti;
    }
    return blocchi;
}

bool check_export_received(const info_scheda& scheda, const PartiAttese& parti)
{
    return check_export_blocchi(scheda, parti).tutti();
}

NumeriScelti eventi_scelti(const SceltaExport& scelta, const info_scheda& scheda)
{
    return numeri_scelti(scelta.orologio, kListaOrologioMax, scheda.MAX_RTC_PROG);
}

NumeriScelti valvole_scelte(const SceltaExport& scelta, const info_scheda& scheda)
{
    // A controller without mixing valves has no valve part to take or skip
    // (its file says so in the header), whatever the list holds.
    if (!scheda.VALV_MISCEL_SUPPORTED)
        return {};
    return numeri_scelti(scelta.valvole, kListaValvoleMax, scheda.MAX_VALV_MISCEL);
}

// Appends the sections in a fixed order, starting with code 11 whatever is ticked. A failure
// returns at once with the earlier sections still in the target, so the caller has to throw the
// buffer away, as esegui does.
bool export_M2M3(const SetupTarget& path, const SceltaExport& scelta)
{
    if (!EXPORT_parametri(path, 11))
        return false;
    // Box i of pargen belongs to entry i of kCodiciPargen, so the two arrays must keep the same
    // order and length.
    for (std::size_t i = 0; i < kCodiciPargen.size(); ++i) {
        const qint16 code = kCodiciPargen[i];
        const bool no_data = code == kCodiceSolare && !scheda_connessa.SOLAR_SUPPORTED;
        if (scelta.pargen[i] && !EXPORT_parametri(path, code, no_data))
            return false;
    }
    // Numbers past the controller's own counts name records it never sent.
    const info_scheda& s = scheda_connessa;
    for (int n : ricette_scelte(scelta.ricette, s.MAX_RICETTE).prese) {
        for (int k = 0; k < 9; ++k) {
            // The listed numbers count from 1 and the writer's index from 0. Recipe 2 with k = 6
            // becomes index 1 and code 26, the first of the three PID codes 26 to 28, which carry
            // no data on a controller without PID loops.
            const auto code = static_cast<qint16>(20 + k);
            const bool no_data = code >= kPrimoCodicePid && !s.PID_SUPPORTED;
            if (scelta.ricette_opz[static_cast<std::size_t>(k)] &&
                !EXPORT_ricetta(path, static_cast<qint16>(n - 1), code, no_data))
                return false;
        }
    }
    for (int n : eventi_scelti(scelta, s).prese) {
        if (!EXPORT_rtc_event(path, static_cast<qint16>(n - 1)))
            return false;
    }
    // Unlike the solar and PID parts, this section is left out altogether when the controller does
    // not support it.
    if (scheda_connessa.ZENTA_SUPPORTED && scelta.zentacontrol && !EXPORT_parametri(path, 9))
        return false;
    for (int n : valvole_scelte(scelta, s).prese) {
        if (!EXPORT_miscelatrice(path, static_cast<qint16>(n - 1)))
            return false;
    }
    return true;
}

bool export_ML(const SetupTarget& path, const SceltaExport& scelta)
{
    // Each pair is a box index and its section code, in writing order: box 7 (code 10) goes before
    // box 6 (code 5). Boxes 4 and 5 have no entry, so ticking them adds nothing here.
    constexpr std::array<std::pair<int, qint16>, 6> pargen{{{0, 1}, {1, 2}, {2, 4}, {3, 3}, {7, 10}, {6, 5}}};
    for (const auto& [box, code] : pargen) {
        if (scelta.pargen[static_cast<std::size_t>(box)] && !EXPORT_parametri_ML(path, code))
            return false;
    }
    for (int box = 0; box <= 4; ++box) {
        // Code 21 has no compact section: nothing to write, nothing failed.
        if (box == 1 || !scelta.ricette_opz[static_cast<std::size_t>(box)])
            continue;
        // The compact controller's recipe index is fixed at 0 and the recipe list is not
        // consulted. Boxes 0, 2, 3 and 4 give codes 20, 22, 23 and 24.
        if (!EXPORT_ricetta_ML(path, 0, static_cast<qint16>(20 + box)))
            return false;
    }
    return true;
}

const QStringList& finestre_chiuse_da_export()
{
    static const QStringList names{QStringLiteral("Ricette"), QStringLiteral("MB_ML"), QStringLiteral("Boiler")};
    return names;
}

SetupExport::SetupExport(VistaExport& vista) : vista_(vista)
{
    // The callback holds this object's address, so the object must stay where it was constructed,
    // and the view must outlive it.
    attesa_.su_blocchi = [this](const BlocchiRicevuti& blocchi) { vista_.set_blocchi(blocchi); };
}

void SetupExport::refresh_connection()
{
    const qint16 tcp = connesso_TCP ? -1 : 0;
    const qint16 rs485 = connesso_RS485 ? -1 : 0;
    // The remembered flags start at 100, a value neither flag can take, so the first call always
    // sets up the view. Later calls act only on a change, which keeps lists the user has edited
    // from being refilled on each tick.
    if (tcp == stato_TCP_precedente_ && rs485 == stato_RS485_precedente_)
        return;
    if (tcp == -1 || rs485 == -1) {
        vista_.set_pulsante_visibile(true);
        // This also runs when one link replaces the other between two ticks, since either flag
        // changing is enough. The defaults then follow the counts of the controller now connected.
        vista_.set_liste(lista_predefinita(clock_events_taken(scheda_connessa.MAX_RTC_PROG)),
                         lista_predefinita(scheda_connessa.MAX_RICETTE),
                         lista_predefinita(scheda_connessa.MAX_VALV_MISCEL));
    } else {
        vista_.set_pulsante_visibile(false);
        vista_.cancella_campi();
    }
    stato_TCP_precedente_ = tcp;
    stato_RS485_precedente_ = rs485;
}

int AttesaRigaExport::tempo_timeout_ms()
{
    // The time-out comes on the tick after the last one that leaves the
    // request waiting; ticks may come a little early, so half a tick before
    // it is taken as the time-out.
    if (tipo_connessione == 1)
        return std::clamp(TCP_timeout, 1, 10) * kTimer2IntervalMs + kTimer2IntervalMs / 2;
    return kRS485TimeoutTicks * kTimer3IntervalMs + kTimer3IntervalMs / 2;
}

void AttesaRigaExport::osserva_link()
{
    const qint32 contatore = contatore_query;
    if (contatore == richieste_viste_)
        return;
    // The counter starts again from 0 with a new link and from 1 past its
    // limit: only the requests counted since then are known.
    const qint32 nuove = contatore > richieste_viste_ ? contatore - richieste_viste_ : contatore;
    richieste_viste_ = contatore;
    // The clock restarts only when the counter has moved. Between requests it keeps running, and
    // esaurita reads it as the time the link has been silent.
    const qint64 durata = dall_ultima_richiesta_.restart();
    richieste_senza_blocchi_ += nuove;
    // Requests go out one after another: those that took the whole time-out
    // each got no answer.
    if (durata >= static_cast<qint64>(nuove) * tempo_timeout_ms())
        timeout_di_fila_ += nuove;
    else
        timeout_di_fila_ = 0;
}

void AttesaRigaExport::osserva_rifiuti()
{
    const RichiestaRifiutata& r = ultima_richiesta_rifiutata;
    if (r.numero == rifiuti_visti_)
        return;
    rifiuti_visti_ = r.numero;
    // Only a read of an awaited block that has not come counts: a refused
    // write, or another window's block, is no business of this wait.
    const bool lettura = r.fc != 5 && r.fc != 6;
    // The contains test must come before the cell is read, because it also keeps r.colonna within
    // the row. Function codes 5 and 6 are the Modbus single writes.
    if (!lettura || !colonne_attese(scheda_connessa, parti_).contains(r.colonna) ||
        richieste_query[kRigaExport][static_cast<std::size_t>(r.colonna)] == kReceived)
        return;
    rifiuto_ = r;
    in_attesa_ = false;
}

void AttesaRigaExport::progresso()
{
    // Only the two counts are cleared. The silence clock is left alone, as it follows requests and
    // not blocks.
    richieste_senza_blocchi_ = 0;
    timeout_di_fila_ = 0;
}

bool AttesaRigaExport::esaurita() const
{
    return timeout_di_fila_ >= kTimeoutSenzaBlocchi || richieste_senza_blocchi_ >= kRichiesteSenzaBlocchi ||
           dall_ultima_richiesta_.elapsed() >= tempo_senza_richieste_ms();
}

void AttesaRigaExport::tick()
{
    if (!in_attesa_)
        return;
    ++conta_tick_;
    // Nothing is awaited from a device of another type: nothing can come.
    if (!full_size(scheda_connessa) && !compact(scheda_connessa)) {
        in_attesa_ = false;
        return;
    }
    osserva_link();
    osserva_rifiuti();
    // A refusal stops the tick before the check, which would otherwise ask again for cells at 0
    // and report progress for a wait that is over.
    if (rifiuto_)
        return;
    const BlocchiRicevuti blocchi = check_export_blocchi(scheda_connessa, parti_);
    dati_ricevuti_ = blocchi.tutti();
    const bool cambiati = !controllata_ || !(blocchi == blocchi_);
    // New blocks are looked at before the limits, so a block arriving on the tick that would have
    // given up keeps the wait alive. The comparison needs the previous count, hence blocchi_ is
    // replaced only afterwards.
    if (blocchi.ricevuti > blocchi_.ricevuti)
        progresso();
    else if (esaurita())
        in_attesa_ = false;
    blocchi_ = blocchi;
    controllata_ = true;
    if (cambiati && su_blocchi)
        su_blocchi(blocchi_);
}

void AttesaRigaExport::abbandona()
{
    if (!in_attesa_)
        return;
    // Set only while waiting, so closing the window after a finished wait does not turn its result
    // into a give-up.
    abbandonata_ = true;
    in_attesa_ = false;
}

bool AttesaRigaExport::attendi(const PartiAttese& parti)
{
    prepara_riga_export();
    parti_ = parti;
    rifiuto_.reset();
    // Refusals and requests from before this wait are marked as already seen; otherwise an old
    // refusal of an awaited block could end the new wait at once.
    rifiuti_visti_ = ultima_richiesta_rifiutata.numero;
    conta_tick_ = 0;
    dati_ricevuti_ = false;
    abbandonata_ = false;
    controllata_ = false;
    blocchi_ = {};
    richieste_viste_ = contatore_query;
    dall_ultima_richiesta_.start();
    progresso();
    // Set last, once the counters and the clock are ready, because a tick does nothing until this
    // is true.
    in_attesa_ = true;
    // Every request the link sends is seen as it goes out. A link that
    // closes meanwhile (Disconnect, the controller gone) ends the wait at
    // once: nothing it awaits can come any more.
    const auto finita = [this] {
        osserva_link();
        osserva_rifiuti();
        return !in_attesa_ || dati_ricevuti_ || !any_connected() || esaurita();
    };
    // The condition is evaluated again after each interval even if nothing happens, since the
    // silence limit depends on time alone. A program that is ending counts as a give-up.
    while (!wait_until(finita, kControlloAttesaMs)) {
        if (program_ending()) {
            abbandonata_ = true;
            break;
        }
    }
    in_attesa_ = false;
    // All three are checked because events can coincide: the window may close after the last block
    // came but before the loop noticed. A link that closes early simply leaves dati_ricevuti_
    // false.
    return dati_ricevuti_ && !abbandonata_ && !rifiuto_;
}

QString testo_blocco_rifiutato(const RichiestaRifiutata& rifiuto)
{
    static const char* const kEccezioni[] = {"", "funzione non ammessa", "indirizzo non ammesso",
                                             "valore non ammesso", "guasto del dispositivo"};
    QString answer = QStringLiteral("eccezione %1").arg(rifiuto.eccezione, 2, 10, QLatin1Char('0'));
    // The table is indexed by the exception code itself, so entry 0 is only a filler. Code 2 gives
    // "eccezione 02: indirizzo non ammesso", while code 11 stays "eccezione 11" without a
    // description.
    if (rifiuto.eccezione >= 1 && rifiuto.eccezione <= 4)
        answer += QStringLiteral(": ") + QLatin1String(kEccezioni[rifiuto.eccezione]);
    return QStringLiteral("ERRORE: il controllore rifiuta il blocco %1 (%2)").arg(rifiuto.indirizzo).arg(answer);
}

void SetupExport::tick()
{
    // The connection watch runs on each tick, waiting or not, so the lists and the button follow
    // the link during an export as well.
    refresh_connection();
    attesa_.tick();
}

void SetupExport::abbandona()
{
    attesa_.abbandona();
}

// The failure is logged in any case; mostra is false when the user gave up, so that no message
// appears over a window that is closing.
void SetupExport::fallita(const QString& path, bool mostra)
{
    write_log_program(QStringLiteral("Export_ricette() ERROR: export not completed, nothing written (") + path +
                      QLatin1Char(')'));
    if (!mostra)
        return;
    vista_.set_analisi(messaggio(0));
    notifier().message(messaggio(0));
}

void SetupExport::rifiutata(const QString& path, const RichiestaRifiutata& rifiuto)
{
    const QString text = testo_blocco_rifiutato(rifiuto);
    write_log_program(QStringLiteral("Export_ricette() ") + text + QStringLiteral(", nothing written (") + path +
                      QLatin1Char(')'));
    vista_.set_analisi(text);
    notifier().message(text);
}

void SetupExport::scrittura_fallita(const QString& path, const QString& reason)
{
    const QString text = whole_file_failure(path, reason);
    write_log_program(QStringLiteral("Export_ricette() ERROR: ") + text);
    vista_.set_analisi(text);
    notifier().message(text);
}

void SetupExport::esegui(const SceltaExport& scelta)
{
    if (!any_connected()) {
        vista_.set_analisi(messaggio(1));
        notifier().message(messaggio(1));
        return;
    }
    for (const QString& name : finestre_chiuse_da_export()) {
        if (connection_hooks.unload_window)
            connection_hooks.unload_window(name);
    }
    // Window events run during the wait, so the button has to be disabled first: a second click
    // would restart the shared request row and the wait's counters under the first export.
    vista_.set_occupato(true);
    struct Restore {
        VistaExport& vista;
        // The destructor gives the view back on each return below, so a new early exit needs no
        // cleanup of its own.
        ~Restore() { vista.set_occupato(false); }
    } restore{vista_};

    const QDateTime now = clock_service().local_now();
    // The leading :: is needed because the member function of the same name hides the free one.
    // Name and text use the same now, so they cannot differ by a second.
    const std::optional<QString> name = ::nome_file_export(scheda_connessa, now);
    nome_file_ = testo_nome_file_export(scheda_connessa, now);
    vista_.set_nome_file(nome_file_);
    if (!name) {
        notifier().message(messaggio(19));
        return;
    }
    if (leaves_folder(nome_file_)) {
        write_log_program(QStringLiteral("Export_ricette() ERROR: file name refused (") + nome_file_ + QLatin1Char(')'));
        vista_.set_analisi(messaggio(0));
        notifier().message(messaggio(0));
        return;
    }
    if (!folder_writable(scelta.cartella)) {
        const QString text = QStringLiteral("Cartella non scrivibile: ") + QDir::toNativeSeparators(scelta.cartella);
        write_log_program(QStringLiteral("Export_ricette() ERROR: ") + text + QStringLiteral(" (file ") + nome_file_ +
                          QLatin1Char(')'));
        vista_.set_analisi(text);
        notifier().message(text);
        return;
    }
    // The file is built whole in memory and written once every section is
    // in: an earlier file of that name stays as it was until then.
    const QString path = QDir(scelta.cartella).filePath(nome_file_);
    QByteArray bytes;
    const SetupTarget target(&bytes);
    if (!EXPORT_header_parm(target, scelta.valvole, scelta.ricette, scelta.orologio)) {
        fallita(path, true);
        return;
    }
    // The wait comes before any section writer, as these need the blocks it refreshes. A refusal
    // is reported first because it names the block, while the other failures share one general
    // message.
    if (!attesa_.attendi(parti_attese(scelta, scheda_connessa, true))) {
        if (attesa_.rifiuto())
            rifiutata(path, *attesa_.rifiuto());
        else
            fallita(path, !attesa_.abbandonata());
        return;
    }
    const bool full = full_size(scheda_connessa);
    const bool sections = full ? export_M2M3(target, scelta) : !compact(scheda_connessa) || export_ML(target, scelta);
    if (!sections) {
        fallita(path, true);
        return;
    }
    if (const WholeFileResult r = write_whole_file(path, bytes); !r) {
        scrittura_fallita(path, r.reason);
        return;
    }
    if (!full)
        return;
    QString analisi = QStringLiteral("File \r\n") + path + QStringLiteral("\r\nwrite OK");
    const info_scheda& s = scheda_connessa;
    // The lists are filtered again with the same functions the writers used, so the warnings match
    // what was really left out. A kind with nothing skipped can yield an empty text, which the
    // loop passes over.
    const QStringList avvisi =
        QStringList{avviso_ricette_saltate(ricette_scelte(scelta.ricette, s.MAX_RICETTE).saltate, false)} +
        avvisi_eventi(eventi_scelti(scelta, s), s.MAX_RTC_PROG, false) +
        QStringList{avviso_saltati(kNomiValvole, valvole_scelte(scelta, s).saltate, false)};
    for (const QString& avviso : avvisi) {
        if (avviso.isEmpty())
            continue;
        write_log_program(QStringLiteral("Export_ricette() ") + avviso);
        analisi += QStringLiteral("\r\n") + avviso;
    }
    vista_.set_analisi(analisi);
}
