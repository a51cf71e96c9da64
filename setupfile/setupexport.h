#pragma once
// The export of the connected controller's setup: the file name, the
// connection watch that refills the number lists, the request row the export
// waits on and its completion check, the order in which the sections are
// written, and the whole export with its wait. No window: the dialog hands
// over its choices, answers the view calls and forwards its timer ticks.

#include "link/identity.h"
#include "link/refusedrequest.h"
#include "setupfile/numberlists.h"
#include "setupfile/setupwriter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The request row of the export (shared with the printout).
constexpr int kRigaExport = 3;

struct SceltaExport {
    std::array<bool, 8> pargen{true, true, true, true, true, true, true, true};
    std::array<bool, 9> ricette_opz{true, true, true, true, true, true, true, true, true};
    bool zentacontrol = true;
    QString orologio;
    QString ricette;
    QString valvole;
    QString cartella; // destination folder
};

// The maker, model, serial, date and time joined by "_", ".txt", as the
// window shows it; nome_file_export gives nullopt when the maker or the
// model is not in the tables (the text then holds "ID_NOT_FOUND").
QString testo_nome_file_export(const info_scheda& scheda, const QDateTime& now);
std::optional<QString> nome_file_export(const info_scheda& scheda, const QDateTime& now);

// Clears the export's request row, the columns 23 to 26 of the link's own
// blocks included, so every awaited block is read again for this controller.
void prepara_riga_export();
// The parts of a job that it reads from the controller: a job waits only for
// the blocks of these, so a block the controller refuses stops only a job
// that takes its part. The network blocks are always awaited.
struct PartiAttese {
    bool parametri = true;       // a general-parameter box ticked (19)
    bool solare = true;          // the solar box ticked (20)
    bool ingressi_uscite = true; // the inputs or the outputs box ticked (8)
    bool offset = false;         // the inputs section written: its offsets (23, 24)
    bool ricette = true;         // a recipe taken with a part ticked (18)
    bool orologio = true;        // a clock event taken (13)
    bool clima = true;           // the ZentaControl box ticked (16)
    bool valvole = true;         // a mixing valve taken (17)
    bool operator==(const PartiAttese&) const = default;
};
// The parts a full-size controller's job takes with these choices: the
// export's, or (export false) the printout's, which has no input or output
// page and no general-PID table.
PartiAttese parti_attese(const SceltaExport& scelta, const info_scheda& scheda, bool export_job);
// The columns the job awaits for the controller and the parts it takes.
QList<int> colonne_attese(const info_scheda& scheda, const PartiAttese& parti);
// The awaited blocks of the export row: how many have been received, of how
// many.
struct BlocchiRicevuti {
    int ricevuti = 0;
    int attesi = 0;
    bool tutti() const { return attesi > 0 && ricevuti == attesi; }
    bool operator==(const BlocchiRicevuti&) const = default;
};
// One completion check on the export row: every awaited cell at 0 is asked
// for; counts the awaited cells that read 2. The compact controller awaits
// its recipe column only.
BlocchiRicevuti check_export_blocchi(const info_scheda& scheda, const PartiAttese& parti);
// The same check; true when every awaited cell reads 2.
bool check_export_received(const info_scheda& scheda, const PartiAttese& parti);

// The sections of a full-size and of the compact controller in the dialog's
// order; false at the first writer that fails (the rest is not written).
// Listed numbers beyond the controller's recipe, clock-event and valve counts
// (recipes beyond the array's 5 too) are skipped; the solar section of a controller without the solar circuit
// and the PID recipe parts of one without PID loops are written as no data.
bool export_M2M3(const SetupTarget& path, const SceltaExport& scelta);
// The clock events and mixing valves of the lists that the controller holds,
// and the others, skipped.
NumeriScelti eventi_scelti(const SceltaExport& scelta, const info_scheda& scheda);
NumeriScelti valvole_scelte(const SceltaExport& scelta, const info_scheda& scheda);
bool export_ML(const SetupTarget& path, const SceltaExport& scelta);

// What the export shows on its window.
class VistaExport {
public:
    virtual ~VistaExport() = default;
    // Button disabled, "Wait..." shown and the hourglass, or all three back.
    virtual void set_occupato(bool occupato) = 0;
    virtual void set_nome_file(const QString& nome) = 0;
    virtual void set_analisi(const QString& testo) = 0;
    // The connection watch: the button shown or hidden, the three lists.
    virtual void set_pulsante_visibile(bool visibile) = 0;
    virtual void set_liste(const QString& orologio, const QString& ricette, const QString& valvole) = 0;
    virtual void cancella_campi() = 0;
    // How many of the controller's blocks have come while the export waits
    // (a view that shows no count leaves it).
    virtual void set_blocchi(const BlocchiRicevuti& /*blocchi*/) {}
};

// The wait of the export and of the printout for the blocks of the request
// row: the row cleared, then on each tick of the dialog's timer every awaited
// block of the connected controller asked for. The wait lasts as long as the
// link keeps answering, however slowly: it ends when every block has come,
// when the link closes, when the window gives up, or when no block has come
// over the link's own time-outs: kTimeoutSenzaBlocchi of its requests in a row
// that ended by its reply time-out, or as long as that many time-outs take
// without a request at all. A controller that answers and never sends the
// blocks ends it after kRichiesteSenzaBlocchi requests without a block.
// A read of an awaited block that the controller refuses (an exception
// answer) ends the wait at once: asking again cannot bring that block.
// Window events run during the wait.
class AttesaRigaExport {
public:
    // Told the blocks received so far at the first check and each time their
    // count changes.
    std::function<void(const BlocchiRicevuti&)> su_blocchi;

    // Clears the row and waits for the blocks of the parts; true when every
    // awaited block arrived, none was refused and nobody gave up.
    bool attendi(const PartiAttese& parti);
    // One tick of the dialog's timer; nothing while not waiting.
    void tick();
    // The window is closing: the wait ends as a give-up.
    void abbandona();

    bool in_attesa() const { return in_attesa_; }
    bool dati_ricevuti() const { return dati_ricevuti_; }
    bool abbandonata() const { return abbandonata_; }
    // The refusal that ended the last wait, if one did.
    const std::optional<RichiestaRifiutata>& rifiuto() const { return rifiuto_; }
    int conta_tick() const { return conta_tick_; }
    const BlocchiRicevuti& blocchi() const { return blocchi_; }

    static constexpr int kTimeoutSenzaBlocchi = 8;
    // More than a poll round of every block the controller has (its event
    // and data logs included) takes.
    static constexpr int kRichiesteSenzaBlocchi = 1000;
    // How long a request of the open link lasts when its time-out ends it.
    static int tempo_timeout_ms();
    // The longest the wait goes on while the link sends no request at all.
    static int tempo_senza_richieste_ms() { return kTimeoutSenzaBlocchi * tempo_timeout_ms(); }

private:
    // Takes in the requests the link has sent since the last look: each one
    // that lasted its whole time-out counts as timed out.
    void osserva_link();
    // Takes in the controller's refusals since the last look: one of an
    // awaited block ends the wait.
    void osserva_rifiuti();
    void progresso();
    bool esaurita() const;

    bool in_attesa_ = false;
    bool dati_ricevuti_ = false;
    bool abbandonata_ = false;
    bool controllata_ = false;
    int conta_tick_ = 0;
    BlocchiRicevuti blocchi_;
    qint32 richieste_viste_ = 0;
    int richieste_senza_blocchi_ = 0;
    int timeout_di_fila_ = 0;
    QElapsedTimer dall_ultima_richiesta_;
    PartiAttese parti_;
    quint64 rifiuti_visti_ = 0;
    std::optional<RichiestaRifiutata> rifiuto_;
};

// The message of a job whose block the controller refused: the block's
// start address and the controller's answer.
QString testo_blocco_rifiutato(const RichiestaRifiutata& rifiuto);

// The export dialog's state: the remembered connection flags, the wait and
// its tick count.
class SetupExport {
public:
    explicit SetupExport(VistaExport& vista);

    // Brings the view in line with the connection state when it changed.
    void refresh_connection();
    // One tick of the dialog's timer: the connection watch, then while
    // waiting the completion check (AttesaRigaExport says when it gives up).
    void tick();
    // Runs the whole export of the click; returns once it is over.
    void esegui(const SceltaExport& scelta);
    // The window is closing during the wait: the export gives up (nothing is
    // written) before the window goes.
    void abbandona();

    bool in_attesa() const { return attesa_.in_attesa(); }
    bool dati_ricevuti() const { return attesa_.dati_ricevuti(); }
    int conta_tick() const { return attesa_.conta_tick(); }
    const QString& nome_file_export() const { return nome_file_; }

private:
    void fallita(const QString& path, bool mostra);
    void rifiutata(const QString& path, const RichiestaRifiutata& rifiuto);
    void scrittura_fallita(const QString& path, const QString& reason);

    VistaExport& vista_;
    qint16 stato_TCP_precedente_ = 100;
    qint16 stato_RS485_precedente_ = 100;
    AttesaRigaExport attesa_;
    QString nome_file_;
};

// Names of the windows the export closes before it reads the data again.
const QStringList& finestre_chiuse_da_export();
