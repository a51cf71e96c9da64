#pragma once
// The print dialog Stampa_ricette: a thin window over StampaSetup, built like
// the export dialog, with the choice of source and no folder or file name.

#include "setupfile/printjob.h"
#include "setupfile/setupoptionsframe.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class StampaRicetteWindow final : public QWidget, private VistaStampa {
public:
    explicit StampaRicetteWindow(QWidget* parent = nullptr);

    void set_language();
    void redraw_form();
    void cancella_campi() { stampa_.cancella_campi(); }

    // The click on Export_file and one tick of Timer_export.
    void Export_file_Click();
    void Timer_export_Timer() { stampa_.tick(); }

    const StampaSetup& stato() const { return stampa_; }
    QTimer& Timer_export() { return timer_export_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SorgenteStampa sorgente() const override;
    SceltaStampa scelta() const override;
    void set_occupato(bool occupato) override;
    void set_analisi(const QString& testo) override;
    void set_liste(const QString& orologio, const QString& ricette, const QString& valvole) override;
    void set_blocchi(const BlocchiRicevuti& blocchi) override;
    QWidget* finestra() override { return this; }

    StampaSetup stampa_{*this};
    OptionsFrame options_;
    QWidget* frame2_ = nullptr;
    std::array<QRadioButton*, 2> source_dati_{};
    QLabel* wait_msg_ = nullptr;
    QPushButton* export_file_ = nullptr;
    QPlainTextEdit* import_analisi_ = nullptr;
    QTimer timer_export_;
    ChiusuraInAttesa chiusura_;
    bool in_redraw_ = false;
};
