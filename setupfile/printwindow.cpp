/*
 * Builds the print dialog and links the user to the print job held in stampa_. A click runs the
 * job and a one-second timer ticks it, while the job reads the choices and shows its progress
 * through the private overrides of VistaStampa. A close request passes through chiusura_ first,
 * which can put it off while a job runs.
 */
#include "setupfile/printwindow.h"

#include "core/programsettings.h"
#include "coreui/languageui.h"
#include "setupfile/setuptexts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The frame sizes go through twips() before they reach a widget, while the small offsets and
// heights in the constructor are used as they are.
constexpr int kFrame2Width = 4335;
constexpr int kFrameHeight = 7455;
constexpr int kTimerExportMs = 1000;
} // namespace

StampaRicetteWindow::StampaRicetteWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Stampa_ricette"));
    options_ = build_options_frame(this, kFrameHeight);
    auto* frame2 = placed<QGroupBox>(this, "Frame2", 0, twips(100), twips(kFrame2Width), twips(kFrameHeight));
    frame2_ = frame2;
    const int w = twips(kFrame2Width) - 20;
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "source_dati_" + QByteArray::number(i);
        source_dati_[static_cast<std::size_t>(i)] = placed<QRadioButton>(frame2, name.constData(), 10, 20 + i * 24, w, 22);
    }
    // One source is checked from the start, and radio buttons with the same parent exclude each
    // other, so sorgente() can look at the second button alone.
    source_dati_[0]->setChecked(true);
    export_file_ = placed<QPushButton>(frame2, "Export_file", 10, 76, w, 30);
    wait_msg_ = placed<QLabel>(frame2, "Wait_msg", 10, 112, w, 20);
    wait_msg_->setStyleSheet(QStringLiteral("color: red;"));
    QFont bold = wait_msg_->font();
    bold.setBold(true);
    wait_msg_->setFont(bold);
    wait_msg_->hide();
    import_analisi_ = placed<QPlainTextEdit>(frame2, "Import_analisi", 10, 136, w, twips(kFrameHeight) - 146);
    import_analisi_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(export_file_, &QPushButton::clicked, this, &StampaRicetteWindow::Export_file_Click);
    timer_export_.setObjectName(QStringLiteral("Timer_export"));
    timer_export_.setInterval(kTimerExportMs);
    connect(&timer_export_, &QTimer::timeout, this, &StampaRicetteWindow::Timer_export_Timer);

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    set_print_initial_captions(this);
    set_language();
    redraw_form();
    cancella_campi();
    // The timer starts last because a tick enters stampa_, which may call back into widgets that
    // must exist by then.
    timer_export_.start();
}

void StampaRicetteWindow::set_language()
{
    set_window_language(this, print_text_set());
}

void StampaRicetteWindow::redraw_form()
{
    // A resize raised while the frames are being placed comes back through resizeEvent; the flag
    // makes that nested call return at once instead of recursing.
    if (in_redraw_)
        return;
    in_redraw_ = true;
    disponi_frame(this, options_.frame, frame2_);
    in_redraw_ = false;
}

void StampaRicetteWindow::Export_file_Click()
{
    // The two chiusura_ calls must enclose the job, so that a close request arriving meanwhile is
    // known to fall inside it.
    chiusura_.job_inizia();
    stampa_.esegui();
    chiusura_.job_finito(this);
}

void StampaRicetteWindow::closeEvent(QCloseEvent* event)
{
    // A postponed close returns before the timer is stopped, so the job keeps getting its ticks.
    if (chiusura_.rinvia(event, stampa_))
        return;
    timer_export_.stop();
    QWidget::closeEvent(event);
}

void StampaRicetteWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

SorgenteStampa StampaRicetteWindow::sorgente() const
{
    return source_dati_[1]->isChecked() ? SorgenteStampa::File : SorgenteStampa::Vormex;
}

SceltaStampa StampaRicetteWindow::scelta() const
{
    SceltaStampa s;
    leggi_opzioni(options_, s);
    return s;
}

void StampaRicetteWindow::set_occupato(bool occupato)
{
    mostra_occupato(this, export_file_, wait_msg_, occupato);
}

void StampaRicetteWindow::set_analisi(const QString& testo)
{
    // Replaces the whole text, so the caller passes the complete analysis and not just the new
    // lines.
    import_analisi_->setPlainText(testo);
}

void StampaRicetteWindow::set_liste(const QString& orologio, const QString& ricette, const QString& valvole)
{
    options_.orologio->setText(orologio);
    options_.ricette->setText(ricette);
    options_.valvole->setText(valvole);
}

void StampaRicetteWindow::set_blocchi(const BlocchiRicevuti& blocchi)
{
    mostra_blocchi(wait_msg_, blocchi.ricevuti, blocchi.attesi);
}
