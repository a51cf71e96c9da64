#pragma once
// The export of the connected controller's setup: the file name, the
// connection watch that refills the number lists, the request row the export
// waits on and its completion check, the order in which the sections are
// written, and the whole export with its wait. No window: the dialog hands
// over its choices, answers the view calls and forwards its timer ticks.

#include "link/identity.h"
#include "setupfile/setupwriter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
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
// The columns the export awaits for the controller; with the inputs box
// ticked also the two offset blocks (23, 24).
QList<int> colonne_attese(const info_scheda& scheda, bool ingressi);
// One completion check on the export row: every awaited cell at 0 is asked
// for; true when every awaited cell reads 2. The compact controller awaits
// its recipe column only.
bool check_export_received(const info_scheda& scheda, bool ingressi);

// The sections of a full-size and of the compact controller in the dialog's
// order; false at the first writer that fails (the rest is not written).
// Listed numbers beyond the controller's recipe, clock-event and valve counts
// are skipped; the solar section of a controller without the solar circuit
// and the PID recipe parts of one without PID loops are written as no data.
bool export_M2M3(const SetupTarget& path, const SceltaExport& scelta);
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
};

// The wait of the export and of the printout for the blocks of the request
// row: the row cleared, then on each tick of the dialog's timer every awaited
// block of the connected controller asked for, giving up after the fifth
// tick. Window events run during the wait.
class AttesaRigaExport {
public:
    // Clears the row and waits; true when every awaited block arrived and
    // nobody gave up.
    bool attendi();
    // One tick of the dialog's timer; nothing while not waiting.
    void tick(bool ingressi);
    // The window is closing: the wait ends as a give-up.
    void abbandona();

    bool in_attesa() const { return in_attesa_; }
    bool dati_ricevuti() const { return dati_ricevuti_; }
    bool abbandonata() const { return abbandonata_; }
    int conta_tick() const { return conta_tick_; }

    // Safety deadline of the wait; the ticks end it long before.
    static constexpr int kAttesaMaxMs = 30000;

private:
    bool in_attesa_ = false;
    bool dati_ricevuti_ = false;
    bool abbandonata_ = false;
    int conta_tick_ = 0;
};

// The export dialog's state: the remembered connection flags, the wait and
// its tick count.
class SetupExport {
public:
    explicit SetupExport(VistaExport& vista) : vista_(vista) {}

    // Brings the view in line with the connection state when it changed.
    void refresh_connection();
    // One tick of the dialog's timer: the connection watch, then while
    // waiting the completion check, giving up after the fifth tick.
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
    void scrittura_fallita(const QString& path, const QString& reason);

    VistaExport& vista_;
    qint16 stato_TCP_precedente_ = 100;
    qint16 stato_RS485_precedente_ = 100;
    AttesaRigaExport attesa_;
    bool ingressi_ = false;
    QString nome_file_;
};

// Names of the windows the export closes before it reads the data again.
const QStringList& finestre_chiuse_da_export();
