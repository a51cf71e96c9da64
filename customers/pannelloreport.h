#pragma once
// The report panel of the customer window: the serial, the two date boxes,
// the time-zone choice, the OK button that starts, stops and leaves, the state
// box and the report box. The report itself is init_MySql_DB.

#include "customers/reportserver.h"

#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTextEdit;

// The selected customer's serial in the server's dotted form; set when the
// panel opens and kept for the rest of the run.
extern QString serial_MySql;

// A report's CR LF line ends as a text box's own.
QString testo_box(QString testo);
// Appends text to a report box at its end, without rebuilding what it holds.
void accoda_box(QTextEdit* box, const QString& testo);
// The state's colour painted on a state box.
void dipingi_stato(QLineEdit* box, StatoReport s);

class PannelloReport final : public VistaReport {
public:
    // Builds the panel's controls in frame; esci shows the list again;
    // finito runs when a report has returned.
    PannelloReport(QGroupBox* frame, std::function<void()> esci, std::function<void()> finito = {});

    // Shows the panel for serial_MySql, idle.
    void apri();
    void redraw(int frame_w, int frame_h);
    void click_ok();
    // True from the start of a report until it has returned, stop requested or not.
    bool in_corso() const { return in_corso_; }
    // Asks a running report to stop, as the OK button does.
    void ferma();

    // VistaReport
    void mostra(const QString& testo) override;
    void accoda(const QString& testo) override;
    void conteggio(const QString& testo) override;
    StatoReport stato() const override { return stato_; }
    void imposta_stato(StatoReport s) override;
    void lascia_eventi() override;
    void apri_file(const QString& path) override;

private:
    QLineEdit* casella(const char* nome, int left, int top, int width);

    QGroupBox* frame_;
    std::function<void()> esci_;
    std::function<void()> finito_;
    StatoReport stato_ = StatoReport::Idle;
    bool in_corso_ = false;
    QLineEdit* Serial_no_ = nullptr;
    QLineEdit* Data_inizio_ = nullptr;
    QLineEdit* Data_fine_ = nullptr;
    QRadioButton* DT_LocalTime_ = nullptr;
    QRadioButton* DT_UTC_ = nullptr;
    QPushButton* BT_OK_ = nullptr;
    QLineEdit* TXT_recordcount_ = nullptr;
    QTextEdit* MSQ_MY_Sql_ = nullptr;
    QTableWidget* MSFlexGrid1_ = nullptr;
};
