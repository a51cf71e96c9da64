#pragma once
// The M-Bus connection window: the port and its settings, the traffic trace
// switch, reading one meter, changing a meter's primary address, the bus scan
// (the same button stops it), the traffic box and the tree of every meter
// read so far. Every transfer runs from a button and waits with events
// running; closing the window closes the port, which ends a transfer under
// way, and the window goes once that transfer has returned.

#include "devices/mbusmaster.h"
#include "devices/mbustree.h"

#include <QString>
#include <QWidget>

#include <functional>

class MBusTreeFrame;
class MBusTreeView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

inline const QString kMBusConnectWindow = QStringLiteral("Connect_MetetrBus");

// The port number last used from the window, kept for the whole run; 0 until
// a button of the window is first pressed.
extern qint16 MBus_comport;

// The transfers the window's buttons run; tests put their own in.
struct MBusOperations {
    std::function<int(const QString& port, const QString& settings, int address)> read_meter;
    std::function<void(const QString& port, const QString& settings, int address, int new_address)> change_address;
    std::function<void(const QString& port, const QString& settings)> scan;
};
// The M-Bus master's own operations.
MBusOperations mbus_master_operations();
extern MBusOperations mbus_operations;

// The run's state of the window back to the start (tests).
void reset_mbus_connect_state();

class Connect_MetetrBus : public QWidget, public MBusTraffic {
public:
    explicit Connect_MetetrBus(QWidget* parent = nullptr);
    ~Connect_MetetrBus() override;

    // The pattern's operations.
    void redraw_form();
    void cancella_campi();
    void tree_add_header();

    // Events, callable as the controls raise them.
    void Command1_Click();          // Read Meter
    void Command2_Click();          // Change ID
    void Scan_RS485_device_Click(); // scan, or stop the scan
    void Abilita_LOg_Click();
    void TreeView1_DblClick();

    // The traffic box.
    void append_traffic(const QString& text) override;
    void set_traffic_text(const QString& text) override;
    // The traffic box's text as the transfers wrote it (CR LF kept).
    const QString& traffic_text() const { return traffic_; }

    QLineEdit* comport() const { return comport_; }
    QComboBox* comm_mode() const { return comm_mode_; }
    QLineEdit* RS485_ID() const { return rs485_id_; }
    QLineEdit* NEW_ID() const { return new_id_; }
    QCheckBox* Abilita_LOg() const { return log_; }
    QPushButton* button(const QString& name) const;
    MBusTreeView* TreeView1() const;
    QPlainTextEdit* LogTxTr_Hex() const { return box_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QString settings_text() const;
    // A transfer started from here or elsewhere still waits.
    bool transfer_waiting() const;
    // Shows beside the port number the device it means.
    void show_device();
    // Runs one transfer and closes the window afterwards when it was asked to
    // close meanwhile.
    void run_transfer(const std::function<void()>& transfer);

    QGroupBox* frame1_ = nullptr;
    QLineEdit* comport_ = nullptr;
    QLabel* device_ = nullptr;
    QComboBox* comm_mode_ = nullptr;
    QCheckBox* log_ = nullptr;
    QLineEdit* rs485_id_ = nullptr;
    QLineEdit* new_id_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    MBusTreeFrame* frame_tree_ = nullptr;
    QString traffic_;
    int transfers_ = 0;
    bool close_pending_ = false;
    // A scan started here runs: Scan pressed again stops it.
    bool scanning_ = false;
};
