#pragma once
// The network and server settings window: the controller's LAN settings
// (read-only), its server settings (NTP and SQL servers, UDP port, send
// period; typed only in service mode and, outside it, written only behind the
// security password), its time zone (always editable, never behind the
// password), the push of the maker's server settings, and a panel with the
// state of the maker's server file and the PC's local and UTC time.

#include "datawindow/datawindow.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;

inline const QString kNetworkWindow = QStringLiteral("Network_config");

constexpr int kNetworkRow = 21;
constexpr int kNetworkLanColumn = 25;
constexpr int kNetworkServerColumn = 26;
constexpr int kNetworkSaveCoil = 13;
constexpr int kRegSqlAddress = 7100;
constexpr int kRegNtpAddress = 7102;
constexpr int kRegUdpPort = 7104;
constexpr int kRegSendPeriod = 7105;
constexpr int kRegTimeZone = 7106;
constexpr int kRegSqlAddress2 = 7108;

class Network_config : public DataWindow {
public:
    explicit Network_config(QWidget* parent = nullptr);

    QLineEdit* TX_network(int i) const { return lan_[static_cast<size_t>(i)]; }
    QLineEdit* address(const QString& name) const;
    QPushButton* Salva_modifiche(int i) const { return save_[static_cast<size_t>(i)]; }
    QPushButton* Aggiorna(int) const { return aggiorna_; }
    QPlainTextEdit* Internet_data() const { return internet_data_; }
    QLabel* FLG_STAT_stelmar_server_setup() const { return indicator_; }
    QTabBar* TabStrip1() const { return tabs_; }
    QWidget* Pan_data(int i) const { return pages().at(static_cast<size_t>(i)); }
    // Service mode as read when the window loaded.
    bool service_mode() const { return service_mode_; }

    // The address field lost the focus: its two registers as one write each.
    void address_left(QLineEdit* field);
    void field_left(QWidget* field) override;
    // The display tick, then the information panel and the indicator.
    void Timer_cofIO_Timer();
    void Aggiorna_Click();
    void Salva_modifiche_Click();
    void aggiorna_internet_data();

    void form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs) override;
    void set_tag() override;
    void set_language() override;
    void redraw_form() override;
    void cancella_campi() override;

protected:
    void draw_extra(DataSource source) override;
    void tick_ended() override;
    // The first accepted write shows the two save buttons.
    void write_queued() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_header();
    void build_pages();
    void show_server_file_state();
    bool address_key(QLineEdit* field, QKeyEvent* key);
    // The address as the source last drawn holds it.
    void show_address_of(QLineEdit* field, DataSource source);
    void restore_field(QWidget* field) override;
    // The UDP port, shown as its 16 unsigned bits.
    QLineEdit* port_box() const;
    void show_port(DataSource source);
    std::optional<qint16> written_value(QWidget* field, const FieldBinding& b) const override;

    bool service_mode_ = false;
    std::array<QLineEdit*, 3> lan_{};
    std::array<QLineEdit*, 3> addresses_{}; // TX_NTP, TX_SQL, TX_SQL2
    std::array<QPushButton*, 2> save_{};
    QPushButton* aggiorna_ = nullptr;
    QPlainTextEdit* internet_data_ = nullptr;
    QLabel* indicator_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QTabBar* tabs_ = nullptr;
};
