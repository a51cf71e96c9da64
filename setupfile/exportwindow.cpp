/*
 * Builds the export dialog and carries data between its controls and the SetupExport object that
 * does the work. A click gathers the controls into a SceltaExport and runs the export, which
 * reports back through the VistaExport methods that write to the controls. A timer passes a tick
 * to the export each second, from the end of construction until the window closes. A request to
 * close goes first to chiusura_, which can put it off.
 */
#include "setupfile/exportwindow.h"

#include "coreui/languageui.h"
#include "core/programsettings.h"
#include "setupfile/setupfiledialogs.h"
#include "setupfile/setuptexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// The frame sizes are in twips and the timer interval is in milliseconds.
constexpr int kFrame2Width = 4335;
constexpr int kFrameHeight = 7455;
constexpr int kTimerExportMs = 1000;
} // namespace

ExportRicetteWindow::ExportRicetteWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Export_ricette"));
    options_ = build_options_frame(this, kFrameHeight);
    auto* frame2 = placed<QGroupBox>(this, "Frame2", 0, twips(100), twips(kFrame2Width), twips(kFrameHeight));
    frame2_ = frame2;
    // Controls start 10 pixels inside the frame, so a width 20 smaller leaves the same margin on
    // the right.
    const int w = twips(kFrame2Width) - 20;
    dir1_ = placed<QLineEdit>(frame2, "Dir1", 10, 20, w, 22);
    // The box shows the platform's separators; scelta and the browse button turn them back to
    // forward slashes before the path is used.
    dir1_->setText(QDir::toNativeSeparators(cartella_setup_predefinita()));
    auto* browse = placed<QPushButton>(frame2, "BT_Browse", 10, 46, 90, 24);
    browse->setText(QStringLiteral("Browse..."));
    wait_msg_ = placed<QLabel>(frame2, "Wait_msg", 110, 48, w - 110, 20);
    wait_msg_->setStyleSheet(QStringLiteral("color: red;"));
    wait_msg_->hide();
    placed<QLabel>(frame2, "Label_nomefile", 10, 80, w, 20);
    export_filename_ = placed<QLineEdit>(frame2, "export_filename", 10, 100, w, 22);
    export_file_ = placed<QPushButton>(frame2, "Export_file", 10, 130, w, 30);
    // Starting at 170 with a height of the frame less 180 leaves 10 pixels below the box.
    import_analisi_ = placed<QPlainTextEdit>(frame2, "Import_analisi", 10, 170, w, twips(kFrameHeight) - 180);
    import_analisi_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = setup_file_dialogs().choose_folder(this, QDir::fromNativeSeparators(dir1_->text()));
        // An empty answer means no folder was chosen, and the one shown stays.
        if (!folder.isEmpty())
            dir1_->setText(QDir::toNativeSeparators(folder));
    });
    connect(export_file_, &QPushButton::clicked, this, &ExportRicetteWindow::Export_file_Click);
    timer_export_.setObjectName(QStringLiteral("Timer_export"));
    timer_export_.setInterval(kTimerExportMs);
    connect(&timer_export_, &QTimer::timeout, this, &ExportRicetteWindow::Timer_export_Timer);

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    // The initial captions go on before set_language; the other way round they would cover the
    // texts of the chosen language.
    set_export_initial_captions(this);
    set_language();
    redraw_form();
    cancella_campi();
    export_.refresh_connection();
    timer_export_.start();
}

void ExportRicetteWindow::set_language()
{
    set_window_language(this, export_text_set());
}

void ExportRicetteWindow::redraw_form()
{
    // A resize made while the frames are laid out comes back through resizeEvent, and the flag
    // ends that nested call at once.
    if (in_redraw_)
        return;
    in_redraw_ = true;
    disponi_frame(this, options_.frame, frame2_);
    in_redraw_ = false;
}

// The folder in dir1_ is left as it is, so clearing the fields does not lose the user's choice.
void ExportRicetteWindow::cancella_campi()
{
    options_.orologio->clear();
    options_.ricette->clear();
    options_.valvole->clear();
    export_filename_->clear();
    import_analisi_->clear();
}

SceltaExport ExportRicetteWindow::scelta() const
{
    SceltaExport s;
    leggi_opzioni(options_, s);
    s.cartella = QDir::fromNativeSeparators(dir1_->text());
    return s;
}

void ExportRicetteWindow::Export_file_Click()
{
    // The two chiusura_ calls must bracket the run, since closeEvent asks the same object whether
    // a close has to wait.
    chiusura_.job_inizia();
    export_.esegui(scelta());
    chiusura_.job_finito(this);
}

void ExportRicetteWindow::closeEvent(QCloseEvent* event)
{
    // When the close is put off the timer keeps running, so the export still gets its ticks.
    if (chiusura_.rinvia(event, export_))
        return;
    timer_export_.stop();
    QWidget::closeEvent(event);
}

void ExportRicetteWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}

void ExportRicetteWindow::set_occupato(bool occupato)
{
    mostra_occupato(this, export_file_, wait_msg_, occupato);
}

void ExportRicetteWindow::set_nome_file(const QString& nome)
{
    export_filename_->setText(nome);
}

void ExportRicetteWindow::set_analisi(const QString& testo)
{
    import_analisi_->setPlainText(testo);
}

void ExportRicetteWindow::set_pulsante_visibile(bool visibile)
{
    export_file_->setVisible(visibile);
}

void ExportRicetteWindow::set_liste(const QString& orologio, const QString& ricette, const QString& valvole)
{
    options_.orologio->setText(orologio);
    options_.ricette->setText(ricette);
    options_.valvole->setText(valvole);
}

// The progress goes to the same label that set_occupato uses for the busy state.
void ExportRicetteWindow::set_blocchi(const BlocchiRicevuti& blocchi)
{
    mostra_blocchi(wait_msg_, blocchi.ricevuti, blocchi.attesi);
}
