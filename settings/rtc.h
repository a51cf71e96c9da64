#pragma once
// The clock-events window: the controller's clock and time zone (refreshed on
// every tick, set from the PC clock) and its clock program, the events of
// {hour, minute, day code, command code} at 8000 + 4n below the clock's
// registers (25 at most), stored by coil 8. A controller or an imported file
// that reports more has the others said as left out, in one line under the
// events. The selector lists the controller's events, then those the
// imported file held;
// choosing one redraws it from the events already read.

#include "datawindow/datawindow.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;

inline const QString kRtcWindow = QStringLiteral("RTC");

constexpr int kRtcRow = 11;
constexpr int kRtcEventsColumn = 13;
constexpr int kRtcClockColumn = 14;
constexpr int kRtcServerColumn = 26;
constexpr int kRtcSaveCoil = 8;
constexpr int kRtcFirstRegister = 8000;
constexpr int regs_evento_RTC = 4;
constexpr int kTimeZoneRegister = 7106;
constexpr int kTimeZoneLimit = 12;

// The line under the events: those the controller, or the file imported
// last, reports past the ones below the clock's registers; empty when none.
QString rtc_events_left_out();

class RTC : public DataWindow {
public:
    explicit RTC(QWidget* parent = nullptr);
    ~RTC() override;

    QLineEdit* RTclock(int i) const { return clock_[static_cast<size_t>(i)]; }
    QComboBox* LB_Giorno() const { return lb_giorno_; }
    QLineEdit* Tx_TZone() const { return tz_; }
    QPushButton* Synk_date_time() const { return synk_; }
    QGroupBox* Frame_rtc() const { return frame_rtc_; }
    QGroupBox* Frame_scheduler() const { return frame_scheduler_; }
    // The event (within its source) the last redraw showed.
    int shown_event() const { return shown_event_; }

    // The display tick: selector, clock, then the events as every data window.
    void Timer_RTC_Timer();
    // Sets the controller's clock from the PC clock (clock service).
    void Synk_date_time_Click();
    // Queues one write when the edit flag is armed and a controller event is
    // shown; the clock-events cell then takes datarq. True when it was queued.
    bool rtc_cmd_to_slave(int cmd, int startreg, int newval, qint16 datarq);

    void form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs) override;
    void set_tag() override;
    void set_language() override;
    void redraw_form() override;
    void cancella_campi() override;
    void selector_clicked() override;

protected:
    void show_view(DataSource source, const ViewIdentity& id) override;
    void tick_started() override;
    int field_register(const FieldBinding& b, int tag, bool drop) const override;
    std::optional<QString> drop_record_missing() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_clock();
    void build_scheduler();
    void show_clock();
    void show_left_out();
    qint16& cell(int column) const;

    std::array<QLineEdit*, 6> clock_{};
    QComboBox* lb_giorno_ = nullptr;
    QLineEdit* tz_ = nullptr;
    QPushButton* synk_ = nullptr;
    QGroupBox* frame_rtc_ = nullptr;
    QGroupBox* frame_scheduler_ = nullptr;
    QLabel* left_out_ = nullptr;
    int shown_event_ = 0;
    bool zone_written_ = false; // a zone write waits for the server block's read-back
};
