#pragma once
// The main window: the program's frame. Loading it runs the start-up,
// closing it runs the shut-down; it holds the MDI area for the other windows,
// the background panel, the status bar and the start-up timers.

#include "mainwin/connecttargets.h"
#include "mainwin/makerfiles.h"
#include "mainwin/menus.h"
#include "mainwin/settingsfile.h"
#include "mainwin/startup.h"
#include "mainwin/windowregistry.h"

#include "link/linkports.h"
#include "link/serialline.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMainWindow>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <optional>

class LogoIntro;
class QAction;
class QLabel;
class QMdiArea;
class QScrollArea;
class QTextEdit;

// Points the maintenance exports at the settings, the command line and the
// folders of the program (mainwin/upgradewiring.cpp).
void collega_manutenzione();

class Quarvel_mdi : public QMainWindow {
public:
    static constexpr int kPanelCount = 8;

    explicit Quarvel_mdi(QWidget* parent = nullptr);
    ~Quarvel_mdi() override;

    // The start-up sequence. False when a close came during it: the start-up
    // then stopped after running the shut-down, and the program ends.
    bool MDIForm_Load(const StartupEnvironment& env);
    // The shut-down sequence; runs once, also when the window closes.
    void chiusura();

    // End of the splash and the clock tick.
    void Timer_intro_Timer();
    void Timer_orologio_Timer();
    void esegui_fine_splash(const AzioniFineSplash& azioni);

    // The maker's server files and the version check of panel 8.
    void Retrive_stelmar_email_setup();
    void Retrive_stelmar_server_setup();
    void controllo_nuova_versione();
    Inet& Inet1() { return inet1_; }

    // Lays out the background panel and the status bar.
    void redraw_form();

    // Opens a registered window as the menu commands do: hourglass, show,
    // bring to the front. A guarded opening ignores a failure of the window;
    // a modal one returns when the window is closed.
    QWidget* apri_finestra(const QString& name, bool guarded = false, bool modal = false);

    // The menu captions of the main window's language file.
    void set_language();
    // Runs the command of a menu entry, as choosing it does.
    void esegui_menu(const QString& entry);
    // A menu entry chosen: its command runs at once, or once the waits in
    // progress are over (Exit always at once).
    void menu_scelto(const QString& entry);
    // The menu entry (for a menu, its entry in the bar above); nullptr for an unknown name.
    QAction* menu(const QString& name) const;
    // Shows or hides the service-mode entries.
    void mostra_menu_servizio(bool modo_E);
    // The entries that follow a link opening (with the connected device type) or closing.
    void menu_connessione(bool link_open, int tipo_scheda);

    // Status-bar panels 1 to 8.
    QString pannello(int n) const;
    void set_pannello(int n, const QString& text);
    QLabel* pannello_label(int n) const;
    // Panel 8's text whole, on a line of its own across the foot of the
    // window (over as many lines as it needs, scrolled beyond a part of the
    // screen), shown while the panel is too narrow for it: a refusal's
    // reason is read whole however small the window is.
    QLabel* pannello_intero() const { return panel_line_; }

    // The window's place and state in twips (its frame's top left corner, its
    // client area's size), and applying a stored one.
    WindowPlace posizione() const;
    void applica_posizione(const WindowPlace& place);

    WindowRegistry& finestre() { return registry_; }
    QMdiArea* mdi_area() const { return mdi_; }
    LogoIntro* Logo_intro() const { return logo_; }
    QTimer& Timer_intro() { return timer_intro_; }
    QTimer& Timer_orologio() { return timer_orologio_; }
    QTcpSocket& Winsock1() { return winsock1_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_testo(QTextEdit* box, const QString& text);
    // The place the window has in the normal state (its frame's corner, its
    // client area's size), kept while it is maximised, and the two before.
    QRect posto_normale_;
    std::array<QRect, 2> posti_prima_{};
    // The normal place when the window was maximised, taken again at its restore.
    QRect posto_ripristino_;
    void ricorda_posto_normale();
    void ripristina_posto();
    // Restored a moment ago: the restored place is taken again as the
    // window manager moves the window.
    QDeadlineTimer ripristino_;
    // Meanwhile the frame's borders may be told with no move of the window:
    // the place is looked at again now and then until the moment is over.
    QTimer timer_ripristino_;
    void ripristino_in_corso();
    StatoFineSplash stato_fine_splash() const;
    void salva_alla_chiusura();
    void crea_menu();
    // Ctrl+F4 and Ctrl+W close the active child window as its close box does.
    void crea_tasti_chiusura();
    bool tasto_chiusura(QObject* watched, QEvent* event);
    // F6 takes the keyboard to the foot line while it scrolls, and back.
    bool tasto_riga_piede(QObject* watched, QEvent* event);
    // Ctrl+Tab and Ctrl+Shift+Tab bring the next or the one before of the
    // area's windows in front, those gone down to a bar included.
    bool tasto_finestra_successiva(QObject* watched, QEvent* event);
    MenuVisibility visibilita_menu() const;
    void applica_visibilita(const MenuVisibility& visible);
    void apri_password();
    void apri_about();
    void apri_log_errori();

    QMdiArea* mdi_;
    LogoIntro* logo_;
    std::array<QLabel*, kPanelCount> panels_{};
    std::array<QString, kPanelCount> panel_texts_;
    QLabel* panel_line_ = nullptr;
    QScrollArea* panel_line_scroll_ = nullptr;
    void adatta_pannello_intero();
    // The foot line, no longer scrolled, takes no keyboard.
    void foot_line_without_keyboard();
    WindowRegistry registry_;
    QHash<QString, QAction*> menu_;
    // The options dialog joins the registry with the window.
    bool setup_menu_registered_ = registra_setup_menu();
    bool registra_setup_menu();
    bool editors_registered_ = registra_editori(); // mainwin/editorswiring.cpp
    bool registra_editori();
    bool impostazioni_registered_ = registra_impostazioni(); // mainwin/settingswiring.cpp
    bool registra_impostazioni();
    bool clienti_registered_ = registra_clienti(); // mainwin/customerswiring.cpp
    bool registra_clienti();
    // The setup export and import windows join the registry with the window.
    bool setupfile_registered_ = registra_setupfile();
    bool registra_setupfile();
    bool monitor_stato_registered_ = registra_monitor_stato(); // mainwin/monitorstatuswiring.cpp
    bool registra_monitor_stato();
    bool monitor_registered_ = registra_monitor(); // mainwin/monitorwiring.cpp
    bool registra_monitor();
    bool log_monitor_registered_ = registra_log_monitor(); // mainwin/monitorlogwiring.cpp
    bool registra_log_monitor();
    Inet inet1_;
    RegistryTcpConnect connect_tcp_{registry_};
    RegistryRs485Connect connect_rs485_{registry_};
    QTimer timer_intro_;
    QTimer timer_orologio_;
    // The link's status bar: panels written by the link land in ours. The
    // link writes some of them once per request; their labels follow the
    // latest text at most once per kLinkPanelsMs.
    class StatusSink final : public StatusBarSink {
    public:
        explicit StatusSink(Quarvel_mdi* w) : w_(w) {}
        void set_panel(int n, const QString& text) override { w_->set_pannello_link(n, text); }

    private:
        Quarvel_mdi* w_;
    };
    void set_pannello_link(int n, const QString& text);
    void mostra_pannelli_link();
    QTimer timer_pannelli_link_;
    unsigned pannelli_link_in_attesa_ = 0; // bit n-1: panel n waits for its label
    // Joins the link's controls, hooks and windows to this window.
    void collega_link();
    void registra_sinottico(); // mainwin/synopticwiring.cpp
    void registra_dispositivi(); // mainwin/deviceswiring.cpp
    void registra_meter(); // mainwin/meterwiring.cpp
    // Hands the link's controls back before they go.
    void scollega_link();
    // The notice windows: registered at construction, closed by the shut-down.
    void collega_avvisi();
    void chiudi_avvisi();
    // The firmware window and the service mode's exports: mainwin/upgradewiring.cpp.
    void collega_aggiornamenti();

    QTcpSocket winsock1_;
    QSerialLine mscomm1_;
    QTimer timer1_;
    QTimer timer2_;
    QTimer timer3_;
    QTimer timer4_;
    QTimer timer_log_chk_;
    QTimer timer_poll485_;
    QtLinkTimer link_timer1_{&timer1_};
    QtLinkTimer link_timer2_{&timer2_};
    QtLinkTimer link_timer3_{&timer3_};
    QtLinkTimer link_timer4_{&timer4_};
    QtLinkTimer link_timer_log_chk_{&timer_log_chk_};
    QtLinkTimer link_timer_poll485_{&timer_poll485_};
    StatusSink status_sink_{this};
    std::optional<SettingsFileStatus> settings_status_; // set by the start-up
    bool chiusura_done_ = false;
    // A close during the start-up is held until the step under way returns;
    // the start-up then shuts down and stops (avvio_fermato).
    bool avvio_in_corso_ = false;
    bool chiusura_richiesta_ = false;
    bool avvio_fermato();
    bool avvio(const StartupEnvironment& env);
};
