#pragma once
// The RS485 connection window "Connect_RS485": COM port, port settings, slave
// id, the open/close button, the bus scan, the trace switch and trace box,
// and the tree of devices found. The window is the RS485 line's trace sink
// while it exists; what it does lives in link/rs485dialog.h.

#include "link/linkports.h"
#include "linkui/tracebox.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ConnectRs485Window final : public QWidget, public ConnectWindowSink {
public:
    explicit ConnectRs485Window(QWidget* parent = nullptr);
    ~ConnectRs485Window() override;

    // ConnectWindowSink
    void append_trace(const QString& text) override;
    void set_trace_text(const QString& text) override;
    void set_command1_caption(const QString& text) override;
    void show_software_download() override {}
    qsizetype trace_length() const override;

    void redraw_form();
    void cancella_campi();
    void tree_add_header();
    // Closes the window on the program's behalf: an open link is closed first.
    void unload_by_program();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Shows beside the port number the device it means.
    void show_device();
    void press_Command1();
    void press_scan();
    void node_double_clicked(QTreeWidgetItem* item);
    // Runs a job that talks to the devices (a scan, an opening): the window
    // is not destroyed under it; a close asked meanwhile comes after it.
    void run_job(const std::function<void()>& job);

    QGroupBox* Frame1_ = nullptr;
    QGroupBox* Frame_tree_ = nullptr;
    QLineEdit* comport_ = nullptr;
    QLabel* comport_device_ = nullptr;
    QComboBox* comm_mode_ = nullptr;
    QCheckBox* Abilita_LOg_ = nullptr;
    QPushButton* Scan_RS485_device_ = nullptr;
    QLineEdit* RS485_ID_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPlainTextEdit* LogTxTr_Hex_ = nullptr;
    TraceBox trace_{nullptr};
    QTreeWidget* TreeView1_ = nullptr;
    QString nodo_selezionato_;
    bool closing_by_program_ = false;
    int jobs_ = 0;
    bool close_pending_ = false;
};
