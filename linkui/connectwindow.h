#pragma once
// The TCP connection window "Connect": host, port, the four access passwords,
// the open/close button, the trace switch and the trace box in which the link
// writes its messages and traffic, and the maker's demo controller. The
// window is the link's ConnectWindowSink while it exists; what it does lives
// in link/connectdialog.h.

#include "link/connectdialog.h"
#include "link/linkports.h"
#include "linkui/tracebox.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QUrl;

class ConnectWindow final : public QWidget, public ConnectWindowSink {
public:
    explicit ConnectWindow(QWidget* parent = nullptr);
    ~ConnectWindow() override;

    // ConnectWindowSink
    void append_trace(const QString& text) override;
    void set_trace_text(const QString& text) override;
    void set_command1_caption(const QString& text) override;
    void show_software_download() override;
    qsizetype trace_length() const override;

    // Window operations.
    void set_language();
    void redraw_form();
    void cancella_campi();

    // Fills the boxes (the automatic connection does so before pressing Command1).
    void set_fields(const ConnectFields& fields);
    ConnectFields fields() const;
    // Presses the open/close button.
    void press_Command1();
    // Closes the window on the program's behalf: an open link is closed first.
    void unload_by_program();

    // Opens the software download page; the system's browser unless replaced.
    std::function<void(const QUrl&)> open_browser;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void load();
    void demo_board_clicked();
    void password_boxes(const std::function<void(QLineEdit*)>& action) const;

    QGroupBox* Frame1_ = nullptr;
    std::array<QLabel*, 6> Label1_{};
    QLineEdit* Host_IP_Add_ = nullptr;
    QLineEdit* Host_IP_Port_ = nullptr;
    QLineEdit* Passwd_RO_ = nullptr;
    QLineEdit* Passwd_RW_ = nullptr;
    QLineEdit* Passwd_URO_ = nullptr;
    QLineEdit* Passwd_URW_ = nullptr;
    QCheckBox* Abilita_LOg_ = nullptr;
    QPlainTextEdit* LogTxTr_Hex_ = nullptr;
    TraceBox trace_{nullptr};
    QPushButton* Command1_ = nullptr;
    QPushButton* demo_board_ = nullptr;
    QPushButton* Software_download_ = nullptr;
    bool closing_by_program_ = false;
};
