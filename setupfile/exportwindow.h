/*
 * Declares a window that is itself the view its export object reports to. VistaExport is a private
 * base, so outside code cannot use the window as that interface, while the window can still hand
 * itself to the export. Clicks and timer ticks go into export_, and results return through the
 * overrides.
 */
#pragma once
// The export dialog Export_ricette: a thin window over SetupExport.

#include "setupfile/setupexport.h"
#include "setupfile/setupoptionsframe.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ExportRicetteWindow final : public QWidget, private VistaExport {
public:
    explicit ExportRicetteWindow(QWidget* parent = nullptr);

    void set_language();
    void redraw_form();
    // Public, unlike the other VistaExport overrides, so that the window's users can clear the
    // fields too.
    void cancella_campi() override;
    void refresh_connection() { export_.refresh_connection(); }

    // The click on Export_file and one tick of Timer_export.
    void Export_file_Click();
    void Timer_export_Timer() { export_.tick(); }

    const SetupExport& stato() const { return export_; }
    QTimer& Timer_export() { return timer_export_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void set_occupato(bool occupato) override;
    void set_nome_file(const QString& nome) override;
    void set_analisi(const QString& testo) override;
    void set_pulsante_visibile(bool visibile) override;
    void set_liste(const QString& orologio, const QString& ricette, const QString& valvole) override;
    void set_blocchi(const BlocchiRicevuti& blocchi) override;
    SceltaExport scelta() const;

    // Built before the control pointers below are set, so its constructor must not call back into
    // the view.
    SetupExport export_{*this};
    OptionsFrame options_;
    QWidget* frame2_ = nullptr;
    QLineEdit* dir1_ = nullptr;
    QLabel* wait_msg_ = nullptr;
    QLineEdit* export_filename_ = nullptr;
    QPushButton* export_file_ = nullptr;
    QPlainTextEdit* import_analisi_ = nullptr;
    QTimer timer_export_;
    ChiusuraInAttesa chiusura_;
    bool in_redraw_ = false;
};
