/*
 * Runs the data recorder window. The on/off box starts and stops the recorder and a timer
 * together, and each tick hands the interval text to the recorder and shows the count, file name
 * and notice it gives back. A change of that box goes through Slg_ON_OFF_Click even when code
 * makes it, so unticking it is how a refused start or a lost link stops the recording. File errors
 * are kept during a tick and shown later from the event loop. Unloading stores the settings before
 * it stops the recording, and does so once.
 */
#include "monitor/sondalog.h"

#include "coreui/windowframe.h"
#include "monitor/statuslayout.h"

#include "core/programsettings.h"
#include "core/services.h"
#include "core/wait.h"
#include "coreui/languageui.h"
#include "datawindow/twips.h"
#include "datawindow/windowtexts.h"
#include "link/rs485ident.h"
#include "link/tcplink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {

constexpr WindowText kSondalogTexts[] = {
    {"FORM", "form_caption", "Sondalog registratore dati", on_window(), TextPath::CodePage},
    {"FORM", "Frame", "Registrazione dati", on_control("Frame1"), TextPath::CodePage},
    {"FORM", "Intervallo", "Intervallo campionamento sec.", on_element("Label_sondalog", 0), TextPath::CodePage},
    {"FORM", "Campioni", "Campioni registrati:", on_element("Label_sondalog", 1), TextPath::CodePage},
    {"FORM", "Nota",
     "Inserisci nota nel file durante la registrazione. Le note inserite sono visibili nella colonna NOTE",
     on_element("Label_sondalog", 2), TextPath::CodePage},
    {"FORM", "Salva_SDF", "Salva dati file SDF, Excel", on_control("FILE_SDF_LOG"), TextPath::CodePage},
    {"FORM", "Database", "Salva dati database", on_control("FILE_DB_LOG"), TextPath::CodePage},
    {"FORM", "Registra", "Attiva registrazione", on_control("Slg_ON_OFF"), TextPath::CodePage},
    {"FORM", "AGG_nota", "Aggiungi nota", on_control("Command1"), TextPath::CodePage},
};

// The timer beats once a second whatever the interval says; the interval text goes to the recorder
// with each tick, so a value typed during a recording is passed on at the next one.
constexpr int kSamplingTickMs = 1000;

// Names and places a new widget and returns it with its own type, so the constructor's
// initialisers can create, name and place a control in one expression. The names must agree with
// those in kSondalogTexts.
template <typename W>
W* placed(W* w, const char* name, const TwipsRect& r)
{
    w->setObjectName(QLatin1String(name));
    set_twips_geometry(w, r);
    return w;
}

// The index becomes part of the object name, as in Label_sondalog_0; kSondalogTexts refers to the
// same labels by name and index.
QLabel* label(QWidget* parent, int index, const TwipsRect& r)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Label_sondalog_%1").arg(index));
    set_twips_geometry(l, r);
    return l;
}

void line(QWidget* parent, const char* name, int top)
{
    auto* l = placed(new QFrame(parent), name, {120, top, 4080, 30});
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
}

bool link_open()
{
    return connesso_TCP || connesso_RS485;
}

} // namespace

// Members are initialised in the order of their declaration, so frame_ must stay declared before
// the controls that take it as their parent.
Sondalog::Sondalog(SondalogSettings settings, QWidget* parent)
    : QWidget(parent),
      settings_(std::move(settings)),
      frame_(placed(new QGroupBox(this), "Frame1", {240, 360, 4335, 4575})),
      scansione_(placed(new QLineEdit(QStringLiteral("10"), frame_), "Slg_scansione", {2520, 360, 735, 285})),
      sdf_(placed(new QCheckBox(frame_), "FILE_SDF_LOG", {120, 840, 2895, 255})),
      nomefile_(placed(new QLineEdit(frame_), "Slg_nomefile_SDF", {120, 1200, 4095, 285})),
      stato_(placed(new QLabel(frame_), "Slg_stato", {120, 1530, 4095, 600})),
      db_(placed(new QCheckBox(frame_), "FILE_DB_LOG", {120, 1800, 2895, 255})),
      on_off_(placed(new QCheckBox(frame_), "Slg_ON_OFF", {840, 2280, 2775, 375})),
      ncampioni_(placed(new QLineEdit(QStringLiteral("0"), frame_), "Slg_ncampioni", {2160, 2640, 975, 285})),
      nota_(placed(new QLineEdit(frame_), "Slg_nota", {120, 3720, 4095, 285})),
      command1_(placed(new QPushButton(frame_), "Command1", {840, 4200, 2775, 255}))
{
    setObjectName(kSondalogWindow);
    timer_.setObjectName(QStringLiteral("Timer_sondalog"));
    timer_.setInterval(kSamplingTickMs);
    label(frame_, 0, {120, 360, 2295, 255});
    label(frame_, 1, {720, 2640, 1335, 255});
    QLabel* note_help = label(frame_, 2, {240, 3240, 3975, 495});
    note_help->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    note_help->setWordWrap(true);
    // What stopped the recording or took its file, over the hidden database box.
    stato_->setWordWrap(true);
    stato_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stato_->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0)"));
    line(frame_, "Line1", 2160);
    line(frame_, "Line2", 3120);
    apply_initial_captions(this, kSondalogTexts, {});
    sdf_->setChecked(true);
    db_->hide();
    // Typing in the count and the file name changes nothing.
    ncampioni_->setReadOnly(true);
    nomefile_->setReadOnly(true);

    QFont big = on_off_->font();
    big.setPointSize(12);
    on_off_->setFont(big);

    // Loading.
    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    redraw_form();
    set_language();
    // Zero or a negative stored interval leaves the 10 that the box was created with.
    if (settings_.sondalog_interval > 0)
        scansione_->setText(QString::number(settings_.sondalog_interval));
    // Connected before the box can be ticked below: setChecked starts the recording only through
    // this signal.
    connect(on_off_, &QCheckBox::toggled, this, [this] { Slg_ON_OFF_Click(); });
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(&timer_, &QTimer::timeout, this, [this] { Timer_sondalog_Timer(); });
    // The sink only keeps the text, a later one replacing an earlier one, until show_file_error
    // takes it. It is set before the recording can start below, so an error reported during the
    // start is kept too.
    recorder_.set_message_sink([this](const QString& text) { file_error_ = text; });
    if (link_open()) {
        // Ticked as a user ticks it: the recording starts.
        if (settings_.Enable_sondalog)
            on_off_->setChecked(true);
    } else {
        timer_.stop();
        cancella_campi();
        release_sondalog_cells();
    }
}

Sondalog::~Sondalog()
{
    // For a window destroyed without a close; after a close unloaded_ makes this do nothing.
    unload_steps();
}

void Sondalog::redraw_form()
{
    // With the frame at 4335 x 4575 twips and these margins the window becomes 4535 x 5375.
    place_status_frame(this, frame_, 200, 800);
}

void Sondalog::cancella_campi()
{
    ncampioni_->clear();
    nota_->clear();
}

void Sondalog::set_language()
{
    set_window_language(this, {"Sondalog", false, kSondalogTexts});
}

void Sondalog::enable_file_boxes(bool enabled)
{
    db_->setEnabled(enabled);
    sdf_->setEnabled(enabled);
}

void Sondalog::start_sondalog()
{
    // The file choice is read once, at the start, so its boxes stay disabled until stop_sondalog.
    enable_file_boxes(false);
    stato_->clear();
    recorder_.start(sdf_->isChecked());
    // This text stands until the first counted sample with the file open, when
    // Timer_sondalog_Timer finds that it differs from the plain name and replaces it.
    if (recorder_.sdf()) {
        nomefile_->setText(QStringLiteral("Creating ") + recorder_.nome_file() + QStringLiteral("..."));
        nomefile_->setCursorPosition(0);
    }
    timer_.start();
}

void Sondalog::stop_sondalog()
{
    timer_.stop();
    recorder_.stop();
    enable_file_boxes(true);
}

void Sondalog::Slg_ON_OFF_Click()
{
    if (!on_off_->isChecked())
        stop_sondalog();
    else if (link_open())
        start_sondalog();
    else
        on_off_->setChecked(false); // unticks itself, which stops
}

void Sondalog::Command1_Click()
{
    // The text is handed over before the box is emptied, ready for another note.
    recorder_.add_note(nota_->text());
    nota_->clear();
}

void Sondalog::Timer_sondalog_Timer()
{
    const SondalogRecorder::Tick t = recorder_.tick(scansione_->text());
    // Unticking runs stop_sondalog before the next line, so the timer is already stopped here. The
    // reason stays on show until start_sondalog clears it.
    if (t.link_lost) {
        on_off_->setChecked(false);
        cancella_campi();
        stato_->setText(QStringLiteral("Recording stopped: the link to the controller was lost."));
        return;
    }
    // An empty notice does not erase the one on show; only the next start does.
    if (!recorder_.notice().isEmpty())
        stato_->setText(recorder_.notice());
    if (t.counted) {
        ncampioni_->setText(QString::number(recorder_.num_campioni()));
        if (recorder_.file_open() && nomefile_->text() != recorder_.nome_file()) {
            nomefile_->setText(recorder_.nome_file());
            nomefile_->setCursorPosition(0);
        }
    }
    show_file_error();
}

// A file error's box does not hold the recording: it is shown from the event
// loop, not from within the tick (a timer does not tick again while its own
// tick waits) nor over a wait of the link, so the timer and the link go on
// while the box waits and rows go on as soon as the file takes them. An
// error while the box is open is in the program log; it opens no second box.
void Sondalog::show_file_error()
{
    if (file_error_.isEmpty() || file_error_shown_) {
        file_error_.clear();
        return;
    }
    file_error_shown_ = true;
    // The text is moved out here, so file_error_ is empty again for errors that come while the box
    // waits.
    after_waits(this, [this, text = std::exchange(file_error_, QString())] {
        // The window may be destroyed while the box is open; the pointer is then null and the flag
        // must not be written.
        const QPointer<Sondalog> alive(this);
        notifier().message(text);
        if (alive)
            file_error_shown_ = false;
    });
}

void Sondalog::unload_by_program()
{
    // The flag takes closeEvent past its minimise branch, so the window closes even while
    // recording.
    closing_by_program_ = true;
    window_frame(this)->close();
    closing_by_program_ = false;
}

void Sondalog::unload_steps()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    release_sondalog_cells();
    // The box is stored as it stands, and stop_sondalog does not untick it: a window unloaded
    // while recording stores true, the value that makes the constructor start a recording by
    // itself.
    if (settings_.store)
        settings_.store(sondalog_stored_interval(scansione_->text()), on_off_->isChecked());
    stop_sondalog();
}

void Sondalog::closeEvent(QCloseEvent* event)
{
    // Only a close that did not come from unload_by_program, and only while the box is ticked, is
    // turned into minimising; the ignored event keeps the window and its timer alive.
    if (!closing_by_program_ && on_off_->isChecked()) {
        // The user's close box while recording: the recording goes on, minimised.
        window_frame(this)->showMinimized();
        event->ignore();
        return;
    }
    unload_steps();
    QWidget::closeEvent(event);
}

void Sondalog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw_form();
}
