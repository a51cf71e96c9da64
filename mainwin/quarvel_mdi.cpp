#include "mainwin/quarvel_mdi.h"

#include "core/enumnames.h"
#include "core/language.h"
#include "core/localdb.h"
#include "core/makers.h"
#include "core/osversion.h"
#include "core/programlog.h"
#include "core/timezonestate.h"
#include "core/vocabulary.h"
#include "coreui/languageui.h"
#include "coreui/windowframe.h"
#include "link/identity.h"
#include "link/richieste.h"
#include "linkui/connectwindow.h"
#include "linkui/linkwindows.h"
#include "link/compactcontroller.h"
#include "link/rs485ident.h"
#include "link/rtumaster.h"
#include "link/tcplink.h"
#include "core/programsettings.h"
#include "core/services.h"
#include "core/wait.h"
#include "devices/mbusmeter.h"
#include "devices/mbusport.h"
#include "coreui/widgetnames.h"
#include "mainwin/autoconnect.h"
#include "mainwin/commandline.h"
#include "mainwin/desktopservice.h"
#include "mainwin/logointro.h"
#include "customers/clienti.h"
#include "customers/manutenzione.h"
#include "mainwin/programend.h"
#include "mainwin/programstate.h"
#include "monitor/sondalog.h"
#include "synoptic/boilerwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <QMdiSubWindow>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

const QString kAboutWindow = QStringLiteral("About_form");
constexpr int kDesignWidth = 14340;  // twips
constexpr int kDesignHeight = 10695; // twips
constexpr int kSplashMs = 3000;
constexpr int kClockMs = 1000;
// The labels of the panels the link writes follow their texts at most this often.
constexpr int kLinkPanelsMs = 100;
// The foot line of panel 8 takes at most this part of the screen's height.
constexpr int kFootLineScreenPart = 3;
// How long after a restore the window manager may still move the window to
// the place it knew.
constexpr int kRipristinoMs = 2000;
// How often the place is looked at meanwhile.
constexpr int kRipristinoGuardaMs = 100;

const char* const kPanelDesignTexts[Quarvel_mdi::kPanelCount] = {
    "Prova", "Stato o errore", "Runtime status", "Modbus connection",
    "Query no", "TCP query len", "Libero", "Drag&drop boiler",
};

// The main window's cursor is the hourglass for the life of this guard.
class Hourglass {
public:
    explicit Hourglass(QWidget* w) : w_(w) { w_->setCursor(Qt::WaitCursor); }
    ~Hourglass() { w_->unsetCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    QWidget* w_;
};

// Runs step; a guarded step's failure is ignored.
template <typename Step>
void run_step(bool guarded, Step step)
{
    if (!guarded) {
        step();
        return;
    }
    try {
        step();
    } catch (...) {
    }
}

// Each status-bar panel is at least as wide as its design text in the
// panel's own font, measured by one probe label set up as the panel is.
void fit_panels(const std::array<QLabel*, Quarvel_mdi::kPanelCount>& panels)
{
    constexpr int kMinimumPanelWidth = 60;
    QLabel probe;
    for (size_t i = 0; i < panels.size(); ++i) {
        QLabel* panel = panels[i];
        probe.setText(QLatin1String(kPanelDesignTexts[i]));
        probe.setFont(panel->font());
        probe.setFrameStyle(panel->frameStyle());
        probe.setTextFormat(panel->textFormat());
        panel->setMinimumWidth(std::max(kMinimumPanelWidth, probe.sizeHint().width()));
    }
}

// Text boxes and labels show a CR LF line end as one line break.
QString shown(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Holds one status-bar panel. The label fills its holder at a fixed size, so
// a new text repaints the label alone; the bar is laid out again only when
// the text needs another size (the clock's digits keep theirs).
class PanelHolder final : public QWidget {
public:
    explicit PanelHolder(QLabel* label, QWidget* parent) : QWidget(parent), label_(label)
    {
        label_->setParent(this);
        // The label fills its own background, so a new text repaints no widget behind it.
        label_->setAutoFillBackground(true);
    }
    QSize sizeHint() const override { return one_line(label_->sizeHint()); }
    QSize minimumSizeHint() const override { return one_line(label_->minimumSizeHint()); }
    // Runs once the panel has taken a new size.
    void on_resized(std::function<void()> resized) { resized_ = std::move(resized); }
    // The panel asks for the height of one line, whatever its text: a text of
    // more lines is read whole elsewhere, and the bar keeps its height.
    void keep_one_line() { one_line_ = true; }

    void set_text(const QString& text)
    {
        const QSize before = sizeHint();
        label_->setText(text);
        if (one_line_) // its first line in sight
            label_->setAlignment(Qt::AlignLeft |
                                 (text.contains(QLatin1Char('\n')) ? Qt::AlignTop : Qt::AlignVCenter));
        if (sizeHint() != before)
            updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        label_->setFixedSize(size());
        if (resized_)
            resized_();
    }

private:
    QSize one_line(QSize hint) const
    {
        if (one_line_) {
            QLabel probe(QStringLiteral("X"));
            probe.setFont(label_->font());
            probe.setFrameStyle(label_->frameStyle());
            probe.setMargin(label_->margin());
            hint.setHeight(probe.sizeHint().height());
        }
        return hint;
    }

    QLabel* label_;
    std::function<void()> resized_;
    bool one_line_ = false;
};

// Whether the label shows all of the text on its one line.
bool fits(const QLabel* label, const QString& text)
{
    if (text.contains(QLatin1Char('\n')))
        return false;
    // The room a framed label leaves its text: its contents less an indent
    // of half an "x" on either side.
    const QFontMetrics metrics = label->fontMetrics();
    const int room = label->contentsRect().width() - metrics.horizontalAdvance(QLatin1Char('x'));
    return metrics.horizontalAdvance(text) <= room;
}

} // namespace

Quarvel_mdi::Quarvel_mdi(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea), registry_(mdi_)
{
    program_run_begins();
    setObjectName(QStringLiteral("Quarvel_mdi"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mdi_);
    // The foot line scrolls once it needs more room than it may take; its
    // scroll bar then says that more stand than are in sight.
    panel_line_scroll_ = new QScrollArea(central);
    panel_line_scroll_->setObjectName(QStringLiteral("StatusBar1_8_scroll"));
    panel_line_scroll_->setFrameShape(QFrame::NoFrame);
    panel_line_scroll_->setWidgetResizable(true);
    panel_line_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel_line_scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    panel_line_scroll_->setFocusPolicy(Qt::NoFocus);
    panel_line_ = new QLabel;
    panel_line_->setObjectName(QStringLiteral("StatusBar1_8_line"));
    panel_line_->setTextFormat(Qt::PlainText);
    panel_line_->setWordWrap(true);
    panel_line_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_line_scroll_->setWidget(panel_line_);
    panel_line_scroll_->hide();
    layout->addWidget(panel_line_scroll_);
    // A child window larger than the area (or moved partly out of it) is
    // reached by scrolling.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    logo_ = new LogoIntro(central);
    logo_->raise();
    setCentralWidget(central);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < kPanelCount; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(control_array_name(QStringLiteral("StatusBar1"), i + 1));
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        keep_enabled_look(label);
        auto* holder = new PanelHolder(label, bar);
        // Panel 8's refusals, one a line, are read whole on the foot line.
        if (i + 1 == kPanelCount)
            holder->keep_one_line();
        bar->addPermanentWidget(holder, i == 0 ? 2 : 1);
        panels_[static_cast<size_t>(i)] = label;
        set_pannello(i + 1, QLatin1String(kPanelDesignTexts[i]));
    }

    fit_panels(panels_);
    static_cast<PanelHolder*>(panels_.back()->parentWidget())->on_resized([this] { adatta_pannello_intero(); });
    crea_menu();
    crea_tasti_chiusura();
    connect_targets = {&connect_tcp_, &connect_rs485_};
    registry_.on_unload(kAboutWindow, [this] { logo_->hide(); });

    resize(twips_to_pixels(kDesignWidth), twips_to_pixels(kDesignHeight));
    // Disabled until the splash ends.
    setEnabled(false);

    timer_intro_.setObjectName(QStringLiteral("Timer_intro"));
    timer_intro_.setInterval(kSplashMs);
    timer_intro_.setSingleShot(true);
    connect(&timer_intro_, &QTimer::timeout, this, &Quarvel_mdi::Timer_intro_Timer);
    timer_orologio_.setObjectName(QStringLiteral("Timer_orologio"));
    timer_orologio_.setInterval(kClockMs);
    connect(&timer_orologio_, &QTimer::timeout, this, &Quarvel_mdi::Timer_orologio_Timer);
    timer_pannelli_link_.setSingleShot(true);
    timer_pannelli_link_.setInterval(kLinkPanelsMs);
    connect(&timer_pannelli_link_, &QTimer::timeout, this, &Quarvel_mdi::mostra_pannelli_link);
    timer_ripristino_.setInterval(kRipristinoGuardaMs);
    connect(&timer_ripristino_, &QTimer::timeout, this, [this] {
        if (ripristino_.hasExpired())
            timer_ripristino_.stop();
        ripristino_in_corso();
    });
    timer_intro_.start();
    timer_orologio_.start();
    collega_link();
    collega_avvisi();
    collega_aggiornamenti();
    registra_sinottico();
    registra_dispositivi();
    registra_meter();
}

Quarvel_mdi::~Quarvel_mdi()
{
    if (connect_targets.Connect == &connect_tcp_)
        connect_targets.Connect = nullptr;
    if (connect_targets.Connect_RS485 == &connect_rs485_)
        connect_targets.Connect_RS485 = nullptr;
    scollega_link();
}

void Quarvel_mdi::crea_menu()
{
    QMenuBar* bar = menuBar();
    QHash<QString, QMenu*> menus;
    for (const MenuEntry& e : menu_entries()) {
        const QString name = QLatin1String(e.name);
        const QString parent = QLatin1String(e.parent);
        const QString caption = testo_menu(QString::fromLatin1(e.design_caption));
        QAction* action = nullptr;
        if (!parent.isEmpty()) {
            action = menus.value(parent)->addAction(caption);
        } else if (find_menu_command(name)) {
            action = bar->addAction(caption); // a command on the bar
        } else {
            QMenu* m = bar->addMenu(caption);
            m->setObjectName(name);
            menus.insert(name, m);
            action = m->menuAction();
        }
        action->setObjectName(name);
        action->setVisible(!e.hidden);
        if (find_menu_command(name))
            connect(action, &QAction::triggered, this, [this, name] { menu_scelto(name); });
        menu_.insert(name, action);
    }
}

void Quarvel_mdi::crea_tasti_chiusura()
{
    // The keys reach the main window wherever its keyboard focus is (a box,
    // a button, a list of a child window) and close the active child window
    // by its frame's close, the same as a click on its close box, so a window
    // that refuses that refuses this. Each frame's own menu offers the same
    // keys, so as shortcuts they would be ambiguous once two windows are
    // open: they are taken before any shortcut. A window of the program's
    // own beside the main window (the charts) closes by them as by its close
    // box too.
    qApp->installEventFilter(this);
}

bool Quarvel_mdi::tasto_chiusura(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool close_key = key->modifiers() == Qt::ControlModifier &&
                           (key->key() == Qt::Key_F4 || key->key() == Qt::Key_W);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!close_key || !widget || !isEnabled())
        return false;
    QWidget* target = nullptr;
    if (widget->window() == this)
        target = mdi_->activeSubWindow();
    else if (registry_.is_window_of_its_own(widget->window()))
        target = widget->window();
    if (!target)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    const QPointer<QWidget> closing = target;
    target->close();
    // Keys that come right behind these find the keyboard in the child
    // window now in front, not on a button of it.
    const bool child_went = closing.isNull() || closing->isHidden() || closing->isMinimized();
    if (target != widget->window() && child_went)
        registry_.focus_front_content();
    return true;
}

bool Quarvel_mdi::tasto_riga_piede(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_F6 || key->modifiers() != Qt::NoModifier || !widget || widget->window() != this ||
        !isEnabled() || panel_line_scroll_->focusPolicy() == Qt::NoFocus || !panel_line_scroll_->isVisible())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // F6 goes from the windows to the scrolled foot line and back.
    const QWidget* now = QApplication::focusWidget();
    if (now && (now == panel_line_scroll_ || panel_line_scroll_->isAncestorOf(now))) {
        panel_line_scroll_->clearFocus();
        registry_.focus_front_content();
    } else {
        panel_line_scroll_->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
}

bool Quarvel_mdi::tasto_finestra_successiva(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool forward = key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier;
    const bool back = key->key() == Qt::Key_Backtab && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((!forward && !back) || !widget || widget->window() != this || !isEnabled())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Every window of the area in turn, in the order they were opened, a
    // window gone down to a bar included: it comes back in front.
    QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::CreationOrder);
    frames.removeIf([](const QMdiSubWindow* f) { return f->isHidden(); });
    if (frames.isEmpty())
        return true;
    const qsizetype count = frames.size();
    const qsizetype at = frames.indexOf(mdi_->activeSubWindow());
    const qsizetype next = at < 0 ? 0 : (at + (forward ? 1 : count - 1)) % count;
    QMdiSubWindow* frame = frames.at(next);
    if (frame->isMinimized())
        frame->showNormal();
    mdi_->setActiveSubWindow(frame);
    // Its content takes the keyboard, never a button of it that the next
    // Space would press.
    registry_.focus_front_content(Qt::TabFocusReason);
    return true;
}

bool Quarvel_mdi::eventFilter(QObject* watched, QEvent* event)
{
    if (tasto_chiusura(watched, event) || tasto_riga_piede(watched, event) ||
        tasto_finestra_successiva(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

QAction* Quarvel_mdi::menu(const QString& name) const
{
    return menu_.value(name);
}

void Quarvel_mdi::set_language()
{
    if (IMPORT_language_file(language_file_path(kMainLanguageFile)) < 1)
        return;
    const QHash<QString, QString> captions = menu_captions(righe_file);
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        menu_.value(it.key())->setText(testo_menu(it.value()));
}

MenuVisibility Quarvel_mdi::visibilita_menu() const
{
    MenuVisibility visible;
    for (auto it = menu_.cbegin(); it != menu_.cend(); ++it)
        visible.insert(it.key(), it.value()->isVisible());
    return visible;
}

void Quarvel_mdi::applica_visibilita(const MenuVisibility& visible)
{
    for (auto it = visible.cbegin(); it != visible.cend(); ++it) {
        if (QAction* a = menu_.value(it.key()))
            a->setVisible(it.value());
    }
}

void Quarvel_mdi::mostra_menu_servizio(bool modo_E)
{
    applica_visibilita(::mostra_menu_servizio(visibilita_menu(), modo_E));
}

void Quarvel_mdi::menu_connessione(bool link_open, int tipo_scheda)
{
    applica_visibilita(::menu_connessione(visibilita_menu(), link_open, tipo_scheda));
}

void Quarvel_mdi::menu_scelto(const QString& entry)
{
    // Runs at once, whatever the link does: the poll waits for its replies
    // without holding anything, so a window, a box or a wait this command
    // starts sits on no wait of the poll, and the poll goes on under it.
    esegui_menu(entry);
}

void Quarvel_mdi::esegui_menu(const QString& entry)
{
    const MenuCommand* c = find_menu_command(entry);
    if (!c)
        return;
    switch (c->action) {
    case MenuAction::OpenWindow:
        apri_finestra(QLatin1String(c->window), c->guarded, c->modal);
        break;
    case MenuAction::RecipesWindow:
        apri_finestra(finestra_ricette(scheda_connessa.tipo_scheda), c->guarded);
        break;
    case MenuAction::Hourglass:
        apri_finestra(QString(), c->guarded);
        break;
    case MenuAction::Exit:
        close();
        break;
    case MenuAction::Password:
        apri_password();
        break;
    case MenuAction::About:
        apri_about();
        break;
    case MenuAction::LogErrors:
        apri_log_errori();
        break;
    }
}

void Quarvel_mdi::apri_password()
{
    process_pending_events();
    registry_.show(QStringLiteral("Password"), false);
}

void Quarvel_mdi::apri_about()
{
    // The panel shows behind the about window and goes with it (see the
    // constructor); while no about window exists, nothing opens and the
    // panel stays as it is.
    if (registry_.is_registered(kAboutWindow)) {
        logo_->show();
        logo_->raise();
    }
    apri_finestra(kAboutWindow, false, true);
}

void Quarvel_mdi::apri_log_errori()
{
    const QString path = log_errori_path();
    bool opened = false;
    run_step(true, [&] { opened = desktop_service().open_file(path); });
    // A command that cannot run says why, rather than doing nothing.
    if (!opened)
        notifier().error_message(testo_log_non_aperto(path, QFileInfo::exists(path)), kAppTitle);
}

bool Quarvel_mdi::MDIForm_Load(const StartupEnvironment& env)
{
    avvio_in_corso_ = true;
    const bool completo = avvio(env);
    avvio_in_corso_ = false;
    return completo;
}

bool Quarvel_mdi::avvio_fermato()
{
    if (!chiusura_richiesta_)
        return false;
    timer_intro_.stop();
    timer_orologio_.stop();
    chiusura();
    return true;
}

bool Quarvel_mdi::avvio(const StartupEnvironment& env)
{
    setWindowTitle(kMainCaption);
    redraw_form();

    imposta_cartelle_iniziali(env);

    program_settings.versione_windows_testo = versione_windows();
    stato_ora_legale();
    process_pending_events();
    if (avvio_fermato())
        return false;

    init_enum_names();
    leggi_argomenti(env.command_line);
    // A data folder from the command line gets its "/" at once, so that log
    // lines written before the folders are settled land in its log folder.
    program_settings.app_path = with_trailing_slash(program_settings.app_path);

    program_state.TCP_timeout = limita_TCP_timeout(program_state.TCP_timeout);
    TCP_timeout = program_state.TCP_timeout;

    SettingsFileStatus status = SettingsFileStatus::Missing;
    if (IMPORT_dati_programma(program_settings.program_path, &status) > 0) {
        if (const auto place = carica_dati_programma(posizione()))
            applica_posizione(*place);
    } else {
        dati_programma_mancanti();
        metti_da_parte_all_avvio(!env.unattended);
        // A first start, no place stored: the designed size, fitted to the
        // screen as a stored place is, inside its available area.
        applica_posizione(posizione());
    }
    settings_status_ = status;

    set_unicode_language(program_settings.Unicode_Language);

    completa_cartelle();
    crea_cartelle_dati();
    write_log_program(QStringLiteral("********************* Start program************************************"));

    set_objet_on_form(this, program_settings.font_text_combo, program_settings.font_text_label,
                      program_settings.font_button_tabs);
    fit_panels(panels_);
    static_cast<PanelHolder*>(panels_.back()->parentWidget())->on_resized([this] { adatta_pannello_intero(); });
    set_language();
    write_log_program(QStringLiteral("OS version: ") + program_settings.versione_windows_testo);

    set_testo(logo_->Path_dbase(), testo_Path_dbase());
    QString comandi = testo_comandi();
    set_testo(logo_->comandi(), comandi);

    init_localdb();

    const QString& cliente = dati_programma.AUTO_CONNECT_clienti;
    if (!cliente.isEmpty()) {
        comandi += testo_avvio_connessione(cliente);
        set_testo(logo_->comandi(), comandi);
    }

    write_log_program(QStringLiteral("Unicode_Language =") + program_settings.Unicode_Language);
    write_log_program(QStringLiteral("language_path =") + program_settings.language_path);
    write_log_program(QStringLiteral("app_path =") + program_settings.app_path);
    write_log_program(QStringLiteral("exe_path =") + program_settings.program_path);
    write_log_program(QStringLiteral("BIOS_OS_path =") + program_state.BIOS_OS_path);
    write_log_program(QStringLiteral("AUTO_CONNECT_clienti =") + cliente);

    empty_write_queue();

    carica_tabelle_costruttori();
    carica_stringhe();
    ML_carica_stringhe();
    MBus_carica_modelli();

    set_testo(logo_->About_REV(), testo_About_REV(versioni_supportate));

    autoconnect_on_load(dati_programma.AUTO_CONNECT_clienti);
    if (avvio_fermato())
        return false;

    Retrive_stelmar_email_setup();
    if (avvio_fermato())
        return false;
    Retrive_stelmar_server_setup();
    if (avvio_fermato())
        return false;

    controllo_nuova_versione();
    if (avvio_fermato())
        return false;

    mostra_menu_servizio(program_settings.modo_E);
    manutenzione::export_admin();
    return !avvio_fermato();
}

void Quarvel_mdi::Timer_intro_Timer()
{
    timer_intro_.stop();
    if (chiusura_richiesta_)
        return; // the start-up is stopping: nothing more opens
    logo_->hide();
    setEnabled(true);
    esegui_fine_splash(fine_splash(stato_fine_splash()));
}

StatoFineSplash Quarvel_mdi::stato_fine_splash() const
{
    StatoFineSplash s;
    s.connesso_TCP = connesso_TCP;
    s.connesso_RS485 = connesso_RS485;
    s.porta_RS485_aperta = RS485_port_open();
    s.Enable_sondalog = dati_programma.Enable_sondalog;
    s.sondalog_interval = dati_programma.sondalog_interval;
    s.SMS_SERVER_ACTIVE = dati_programma.SMS_SERVER_ACTIVE;
    s.SMS_SERVER_COM = dati_programma.SMS_SERVER_COM;
    s.EMAIL_server_open = dati_programma.EMAIL_server_open;
    return s;
}

void Quarvel_mdi::esegui_fine_splash(const AzioniFineSplash& a)
{
    if (a.minimizza_Connect)
        registry_.minimise(QStringLiteral("Connect"));
    if (a.mostra_Boiler)
        registry_.show(QStringLiteral("Boiler"));
    if (a.minimizza_Connect_RS485)
        registry_.minimise(QStringLiteral("Connect_RS485"));
    if (a.apri_Sondalog)
        apri_finestra(QStringLiteral("Sondalog"));
    if (a.apri_SMS_server)
        apri_finestra(QStringLiteral("SMS_server"));
    if (a.apri_Email_setup)
        apri_finestra(QStringLiteral("Email_setup"));
}

void Quarvel_mdi::Timer_orologio_Timer()
{
    set_pannello(1, testo_orologio(clock_service().local_now()));
}

void Quarvel_mdi::chiusura()
{
    if (chiusura_done_)
        return;
    chiusura_done_ = true;
    // Its own waits (the socket closing) wait again.
    shutdown_begins();
    timer1_.stop();
    timer2_.stop();
    timer3_.stop();
    chiudi_avvisi();
    // A server-data report running inside its button's click stops at its
    // next stop test, so the program's end is not held up by its rows.
    if (auto* clienti = dynamic_cast<Clienti*>(registry_.loaded(kClientiWindow)))
        clienti->ferma_report();
    // The recorder leaves its interval and on/off state for the settings file.
    if (auto* recorder = dynamic_cast<Sondalog*>(registry_.loaded(kSondalogWindow)))
        recorder->unload_by_program();
    // The boiler layout leaves the screen: an edit applied and not yet saved
    // goes to the file of the controller it was made on.
    if (auto* boiler = dynamic_cast<Boiler*>(registry_.loaded(QStringLiteral("Boiler"))))
        boiler->unload_by_program(!isHidden() && !ended_by_signal());
    salva_alla_chiusura();
    write_log_program(QStringLiteral("chiusura() Program ending...."));
    if (auto* connect_window = dynamic_cast<ConnectWindow*>(registry_.loaded(kConnectWindow)))
        connect_window->unload_by_program();
    run_closed_connection();
    empty_write_queue();
    chiudi_socket(winsock1_);
    RS485_close_port();
    if (SerialLine* mbus = MSComm2())
        mbus->close();
    // Files are opened and closed within the procedures that write them.
    chiudi_db();
    write_log_program(QStringLiteral("Program terminated correct"));
}

void Quarvel_mdi::salva_alla_chiusura()
{
    if (!settings_status_)
        return; // the start-up never ran: nothing was read, nothing to write
    // A file the start-up could not read is kept aside before the write; that
    // and a failed write are logged, and shown while the window is still up,
    // unless a signal ends the program.
    salva_dati_programma(posizione(), !isHidden() && !ended_by_signal());
}

void Quarvel_mdi::redraw_form()
{
    if (isMinimized())
        return;
    for (int i = 0; i < 5; ++i)
        panels_[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
    const QRect outer = frameGeometry();
    logo_->lay_out(pixels_to_twips(outer.width()), pixels_to_twips(outer.height()), centralWidget()->width());
}

QWidget* Quarvel_mdi::apri_finestra(const QString& name, bool guarded, bool modal)
{
    QWidget* window = nullptr;
    {
        const Hourglass hourglass(this);
        run_step(guarded, [&] {
            process_pending_events();
            if (name.isEmpty())
                return;
            if (!modal)
                window = registry_.show(name);
            else
                registry_.show_modal(name);
        });
    }
    process_pending_events();
    return window;
}

QString Quarvel_mdi::pannello(int n) const
{
    return panel_texts_.at(static_cast<size_t>(n - 1));
}

void Quarvel_mdi::set_pannello(int n, const QString& text)
{
    const auto i = static_cast<size_t>(n - 1);
    const unsigned bit = 1u << i;
    if (panel_texts_.at(i) == text && !(pannelli_link_in_attesa_ & bit))
        return;
    pannelli_link_in_attesa_ &= ~bit;
    panel_texts_.at(i) = text;
    static_cast<PanelHolder*>(panels_.at(i)->parentWidget())->set_text(shown(text));
    // A text longer than its panel (a refused drop's reason) is read whole
    // under the mouse pointer.
    panels_.at(i)->setToolTip(shown(text));
    if (n == kPanelCount)
        adatta_pannello_intero();
}

void Quarvel_mdi::adatta_pannello_intero()
{
    const QString text = shown(panel_texts_.back());
    const bool cut = !text.isEmpty() && !fits(panels_.back(), text);
    if (cut) {
        const bool new_text = panel_line_->text() != text;
        panel_line_->setText(text);
        // The line takes the height its whole text needs across the window
        // (two refusals and more, each on its line): a small main window
        // grows to it. It takes at most a part of the screen, so the window
        // stays on it; beyond that it scrolls, the latest refusal in sight.
        const QScreen* on = screen();
        const int most = on ? on->availableGeometry().height() / kFootLineScreenPart : QWIDGETSIZE_MAX;
        const int across = panel_line_scroll_->parentWidget()->width();
        const int needed = panel_line_->heightForWidth(across);
        panel_line_scroll_->setFixedHeight(std::min(needed, most));
        // Scrolled, the line takes the keyboard (Tab reaches it), and its
        // arrow and page keys bring the earlier refusals into sight.
        if (needed > most)
            panel_line_scroll_->setFocusPolicy(Qt::StrongFocus);
        else
            foot_line_without_keyboard();
        if (new_text)
            QTimer::singleShot(0, panel_line_scroll_, [bar = panel_line_scroll_->verticalScrollBar()] {
                bar->setValue(bar->maximum());
            });
    }
    if (!cut)
        foot_line_without_keyboard();
    if (cut != !panel_line_scroll_->isHidden())
        panel_line_scroll_->setVisible(cut);
}

void Quarvel_mdi::foot_line_without_keyboard()
{
    const QWidget* now = QApplication::focusWidget();
    const bool had = now && (now == panel_line_scroll_ || panel_line_scroll_->isAncestorOf(now));
    panel_line_scroll_->setFocusPolicy(Qt::NoFocus);
    // The keyboard it had goes back to the content of the window in front,
    // not to whatever control comes next.
    if (had) {
        panel_line_scroll_->clearFocus();
        registry_.focus_front_content();
    }
}

void Quarvel_mdi::set_pannello_link(int n, const QString& text)
{
    const auto i = static_cast<size_t>(n - 1);
    if (panel_texts_.at(i) == text)
        return;
    panel_texts_.at(i) = text;
    pannelli_link_in_attesa_ |= 1u << i;
    if (!timer_pannelli_link_.isActive())
        timer_pannelli_link_.start();
}

void Quarvel_mdi::mostra_pannelli_link()
{
    for (int n = 1; n <= kPanelCount; ++n)
        if (pannelli_link_in_attesa_ & (1u << (n - 1)))
            set_pannello(n, panel_texts_.at(static_cast<size_t>(n - 1)));
}

QLabel* Quarvel_mdi::pannello_label(int n) const
{
    return panels_.at(static_cast<size_t>(n - 1));
}

WindowPlace Quarvel_mdi::posizione() const
{
    // The frame's corner and the client area's size: what the start applies.
    // A maximised window keeps the place it had before, where a restore
    // takes it back to; its state says it is maximised.
    const QRect place = isMaximized() && posto_normale_.isValid() ? posto_normale_ : frame_place(this);
    WindowPlace p;
    p.top = pixels_to_twips(place.top());
    p.left = pixels_to_twips(place.left());
    p.width = pixels_to_twips(place.width());
    p.height = pixels_to_twips(place.height());
    p.mode = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    return p;
}

void Quarvel_mdi::applica_posizione(const WindowPlace& place)
{
    // A place stored on a larger monitor, or on one no longer attached,
    // comes back inside the screen it is nearest to.
    // A width or height of 0, below 0 or no number at all is no size, nor is
    // one smaller than the menu and the status bar need or larger than any
    // screen: the designed one stands.
    const QSize least = minimumSizeHint();
    const auto measure = [](int twips, int least_pixels, int designed) {
        constexpr int kLargestPixels = 16384;
        const int pixels = twips_to_pixels(twips);
        return twips > 0 && pixels >= least_pixels && pixels <= kLargestPixels ? twips : designed;
    };
    const int width = measure(place.width, least.width(), kDesignWidth);
    const int height = measure(place.height, least.height(), kDesignHeight);
    const QRect wanted(twips_to_pixels(place.left), twips_to_pixels(place.top), twips_to_pixels(width),
                       twips_to_pixels(height));
    const QScreen* on = QGuiApplication::screenAt(wanted.center());
    if (on == nullptr)
        on = screen();
    place_inside(this, wanted, on ? on->availableGeometry() : QRect());
    posto_normale_ = frame_place(this);
    posti_prima_ = {};
    setWindowState(place.mode == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void Quarvel_mdi::set_testo(QTextEdit* box, const QString& text)
{
    box->setPlainText(shown(text));
}

void Quarvel_mdi::closeEvent(QCloseEvent* event)
{
    if (avvio_in_corso_) {
        // The start-up may be inside a wait or a box of one of its steps: the
        // fetch under way ends at once, and the start-up shuts down after the step.
        chiusura_richiesta_ = true;
        inet1_.interrompi();
        unwind_for_end();
        event->ignore();
        return;
    }
    if (chiusura_done_) {
        // Again during the shut-down: a box it shows is dismissed.
        unwind_for_end();
        event->accept();
        return;
    }
    if (main_loop_running()) {
        // A box or a wait may be open under this close: they end first, and
        // the shut-down runs when the main loop has returned.
        unwind_for_end();
        event->ignore();
        return;
    }
    chiusura();
    event->accept();
}

void Quarvel_mdi::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ricorda_posto_normale();
    ripristino_in_corso();
    redraw_form();
    // Across another width the foot line's text takes another height.
    adatta_pannello_intero();
}

void Quarvel_mdi::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    ricorda_posto_normale();
    ripristino_in_corso();
}

void Quarvel_mdi::ripristino_in_corso()
{
    // A window manager restoring the window may move it back to the place
    // it knew after the restore was taken, reaching beyond the screen: the
    // restored place, fitted to the screen by the whole frame (its borders
    // and its handles too), stands. The frame's borders are told anew a
    // moment after a restore, and the window moves within the frame then:
    // it is judged again with them.
    if (ripristino_.hasExpired() || windowState() != Qt::WindowNoState || !screen())
        return;
    const QRect room = screen()->availableGeometry();
    if (room.contains(geometry()) && room.contains(frameGeometry()))
        return;
    ripristina_posto();
}

void Quarvel_mdi::ripristina_posto()
{
    if (windowState() != Qt::WindowNoState)
        return;
    const QScreen* on = QGuiApplication::screenAt(posto_ripristino_.center());
    if (on == nullptr)
        on = screen();
    const QRect room = on ? on->availableGeometry() : QRect();
    // The place fitted to the screen with the window manager's frame
    // counted: a place taken before the window was framed (a maximised
    // start) may reach beyond the screen by its title bar.
    if (frame_place(this) == placed_inside(this, posto_ripristino_, room))
        return;
    place_inside(this, posto_ripristino_, room);
}

void Quarvel_mdi::ricorda_posto_normale()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect now = frame_place(this);
    if (now == posto_normale_)
        return;
    posti_prima_[1] = posti_prima_[0];
    posti_prima_[0] = posto_normale_;
    posto_normale_ = now;
}

void Quarvel_mdi::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A window manager may give the window the whole screen (in one step or
    // two) before it says the window is maximised: that is no normal place.
    if (isMaximized() && screen()) {
        const QSize room = screen()->availableGeometry().size();
        const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const auto whole = [&room, &margins](const QRect& r) {
            const QSize outer = r.size().grownBy(margins);
            return outer.width() >= room.width() || outer.height() >= room.height();
        };
        for (const QRect& before : posti_prima_) {
            if (!whole(posto_normale_) || !before.isValid())
                break;
            posto_normale_ = before;
        }
    }
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMaximized()) {
        posto_ripristino_ = posto_normale_;
    } else if ((change->oldState() & Qt::WindowMaximized) && windowState() == Qt::WindowNoState &&
               posto_ripristino_.isValid()) {
        // Restored: back to the place before, which a window manager that
        // maximised the window from its start does not know.
        ripristino_ = QDeadlineTimer(kRipristinoMs);
        ripristina_posto();
        QTimer::singleShot(0, this, [this] { ripristina_posto(); });
        timer_ripristino_.start();
    }
    redraw_form();
}
