#pragma once
// The controller's M-Bus table window: the 40 meter entries a full-size
// controller keeps, read over the controller link through the window's cell
// of the request-flag table and shown as a tree; a button reads the table
// again, and in service mode two more ask the controller to rescan its M-Bus
// and to send its data to the SQL server again. Once drawn, the tree is drawn
// again whenever the table held for the controller changes under it (a
// record the link took and later read right).

#include "datawindow/requestcells.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class MBusTreeFrame;
class MBusTreeView;
class QPushButton;

inline const QString kMBusIOWindow = QStringLiteral("MBUS_IO");
constexpr int kMBusIORow = 22;
constexpr int kMBusIOColumn = 27;
constexpr int kMBusIOTickMs = 2000;
constexpr int kCoilRescanMBus = 23;
constexpr int kCoilTransmitSql = 24;

class MBUS_IO : public QWidget {
public:
    explicit MBUS_IO(QWidget* parent = nullptr);
    ~MBUS_IO() override;

    // The pattern's operations.
    void redraw_form();
    void cancella_campi();
    void tree_add_header();
    // Queues the write {fc, register, value}; nothing while the link is down.
    void form_cmd_to_slave(int fc, int reg, int value);

    // Timer1's tick and the buttons.
    void Timer1_Timer();
    void CMD_resend_Mbus_Click();
    void CMD_rescan_Mbus_Click();
    void CMD_transmit_Click();

    // While the tree shows the table: draws it again when the table held
    // differs from what is shown.
    void watch_table();

    QTimer* Timer1() { return &timer1_; }
    QTimer* table_watch() { return &watch_; }
    QPushButton* button(const QString& name) const;
    MBusTreeView* TreeView1() const;
    const RequestCells& cells() const { return cells_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RequestCells cells_{kMBusIORow, {{kMBusIOColumn, 2}}};
    QTimer timer1_;
    QTimer watch_;
    QPushButton* resend_ = nullptr;
    QPushButton* rescan_ = nullptr;
    QPushButton* transmit_ = nullptr;
    MBusTreeFrame* frame_tree_ = nullptr;
};
