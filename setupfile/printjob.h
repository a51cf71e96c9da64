#pragma once
// The print job of the printed setup: the choice of source (the connected
// controller, read afresh through the export's request row, or the setup file
// imported last), the printer and its font, the banner, the wait for the data,
// the pages in their order and the end of the document. No window: the dialog
// answers the view calls and forwards its clicks and timer ticks.

#include "link/importedsetup.h"
#include "setupfile/lineprinter.h"
#include "setupfile/setupexport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

enum class SorgenteStampa { Vormex = 0, File = 1 };

// The ticks and the three list boxes of the dialog: the export's choices,
// without a folder.
using SceltaStampa = SceltaExport;

class VistaStampa {
public:
    virtual ~VistaStampa() = default;
    virtual SorgenteStampa sorgente() const = 0;
    virtual SceltaStampa scelta() const = 0;
    // Button disabled, "Wait..." shown and the hourglass, or all three back.
    virtual void set_occupato(bool occupato) = 0;
    virtual void set_analisi(const QString& testo) = 0;
    virtual void set_liste(const QString& orologio, const QString& ricette, const QString& valvole) = 0;
    // How many of the controller's blocks have come while the job waits.
    virtual void set_blocchi(const BlocchiRicevuti& blocchi) = 0;
    // The parent of the printer dialog.
    virtual QWidget* finestra() = 0;
};

// The banner's lines, each centred in 110 characters: stars, maker and model,
// the imported file's path (file source only), the print date and time, stars.
QStringList righe_banner(const T_header_parm& header, const QString* file, const QDateTime& now);

class StampaSetup {
public:
    explicit StampaSetup(VistaStampa& vista);

    // The three list boxes as the numbers 1 to the controller's counts (the
    // clock events below the clock's registers), or as the lists of the file
    // imported last, and the analysis box emptied.
    void cancella_campi();
    // One tick of the dialog's timer: the source read again; the lists
    // refilled when the source option or the connection state changed; while
    // waiting, the completion check (AttesaRigaExport says when it gives up).
    void tick();
    // The click on the print button; returns once the job is over. A job
    // that fails after the printer dialog drops its document: nothing is
    // printed and no file written or replaced.
    void esegui();
    // The window is closing during the wait: the job gives up (its document
    // is dropped) before the window goes.
    void abbandona();

    bool in_attesa() const { return attesa_.in_attesa(); }
    int conta_tick() const { return attesa_.conta_tick(); }

private:
    // The source as the tick reads it, without the tests of the click.
    void leggi_sorgente(SorgenteStampa sorgente);
    // The source at the click: false, with the message shown, when it cannot print.
    bool prepara_sorgente(SorgenteStampa sorgente);
    void rifiuta(int messaggio);
    void rifiuta(const QString& testo);
    void stampa_banner(LinePrinter& printer, SorgenteStampa sorgente);
    // The pages of a full-size controller; false at the first page that fails.
    bool print_M2M3(LinePrinter& printer);
    // What the file source's lists were last refilled from: the file
    // imported last and the lists its import left.
    static QStringList firma_file();

    VistaStampa& vista_;
    T_header_parm header_sorgente_;
    QString lista_ricette_;
    QString lista_orologio_;
    QString lista_valvole_;
    QString variante_etichette_;
    // The recipes the job skipped, said once the printout is done.
    QString avviso_;
    AttesaRigaExport attesa_;
    // What the lists were last refilled for; 100 matches nothing, so the
    // first tick refills them.
    int sorgente_precedente_ = 100;
    qint16 stato_TCP_precedente_ = 100;
    qint16 stato_RS485_precedente_ = 100;
    QStringList file_precedente_;
};

// The file source can print: a setup was imported and its path is known.
bool file_stampabile();
