#pragma once
// The firmware-update window "Bios/Os Upgrade": the identity of the controller
// connected over TCP, refreshed every 2 s, and the firmware check, which lives
// in ControlloAggiornamento; the window only shows what the check tells it.

#include "notices/aggiornamentofw.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

inline const QString kUpgradeWindow = QStringLiteral("Upgrade_bios_os");

class Upgrade_bios_os final : public QWidget, private VistaAggiornamento {
public:
    // The client does every fetch of the window; none: the HTTP client with
    // the deadline of upgrade_hooks.
    explicit Upgrade_bios_os(std::unique_ptr<ClienteFirmware> cliente = nullptr, QWidget* parent = nullptr);
    ~Upgrade_bios_os() override;

    void redraw_form();
    void cancella_campi();
    // Fills lines 1 to 18 of the check's buffer with a sample index.
    void simulate_file();
    void Timer_bios_os_Timer();

    QTimer& Timer_bios_os() { return timer_; }
    ControlloAggiornamento& controllo() { return *controllo_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_controls();
    void testo_stato(const QString& text) override;
    void nuova_revisione(const QString& text) override;
    void nota(const QString& text) override;
    void bugfix(const QString& text) override;
    void features(const QString& text) override;
    void mostra_note(bool visible) override;
    void mostra_aggiorna(bool visible) override;
    void abilita_controllo(bool enabled) override;

    std::shared_ptr<ControlloAggiornamento> controllo_;
    QTimer timer_;
    QGroupBox* Frame1_ = nullptr;
    QGroupBox* Frame2_ = nullptr;
    QGroupBox* Frame3_ = nullptr;
    std::array<QLabel*, 10> Label_bios_{};
    QLineEdit* BIOS_Numero_serie_ = nullptr;
    QLineEdit* BIOS_Revisione_FW_ = nullptr;
    QLineEdit* BIOS_Revisione_HW_ = nullptr;
    QLineEdit* BIOS_Revisione_FW_modbus_ = nullptr;
    QLineEdit* BIOS_Customer_ = nullptr;
    QLineEdit* BIOS_Boiler_ = nullptr;
    QPushButton* Bios_chk_upg_ = nullptr;
    QLineEdit* txtStato_ = nullptr;
    QLineEdit* BIOS_Revisione_NewFW_ = nullptr;
    QPlainTextEdit* BIOS_FW_nota_ = nullptr;
    QPushButton* BIOS_Run_Upgrade_ = nullptr;
    QPlainTextEdit* BIOS_FW_bugfix_ = nullptr;
    QPlainTextEdit* BIOS_FW_features_ = nullptr;
};
