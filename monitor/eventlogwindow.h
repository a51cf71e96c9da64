#pragma once
// The event-log window LogE: the count list, the time choice, the purge and
// export buttons and the grid of the connected controller's stored events.

#include "monitor/eventlog.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

inline const QString kEventLogWindow = QStringLiteral("LogE");

class EventLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit EventLogWindow(QWidget* parent = nullptr);
    ~EventLogWindow() override;

    void redraw_form();
    void set_language();

    // Events, callable as the controls raise them.
    void ask_download();
    void purge_clicked();
    void export_clicked();
    void Timer_logdati_Timer();

    QTableWidget* grid() const { return grid_; }
    QComboBox* count_list() const { return count_; }
    QRadioButton* utc_option() const { return utc_; }
    QRadioButton* local_option() const { return local_; }
    QTimer* timer() { return &timer_; }
    const QStringList& titles() const { return titles_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_rows(const QVector<QStringList>& rows);

    EventLogState state_;
    QGroupBox* frame_;
    QLabel* label_;
    QComboBox* count_;
    QRadioButton* local_;
    QRadioButton* utc_;
    QPushButton* purge_;
    QPushButton* export_;
    QTableWidget* grid_;
    QTimer timer_;
    QStringList titles_;
};
