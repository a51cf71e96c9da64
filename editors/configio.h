#pragma once
// The input/output configuration window: which function each input and output
// of a full-size controller serves, the probe types, and the thermocouple and
// resistance-probe offsets. The second and third generation have their own
// input frames in one place; the window shows the set of the device type of
// the data in view. Every field write is guarded by the security password
// outside service mode; the save buttons (coil 6 for the inputs and outputs,
// coil 15 for the offsets) show after the first accepted write.

#include "datawindow/datawindow.h"
#include "editors/configiofields.h"

#include <QHash>

#include <array>

class QGroupBox;
class QTabBar;

class Config_IO : public DataWindow {
public:
    explicit Config_IO(QWidget* parent = nullptr);

    QTabBar* TabStrip1() const { return tabs_; }
    QWidget* Pan_data(int i) const { return pages().at(static_cast<size_t>(i)); }
    QGroupBox* Frame() const { return frame_; }
    QGroupBox* frame(const QString& name) const { return frames_.value(name); }
    QPushButton* Salva_modifiche_TC() const { return save_tc_; }
    QPushButton* Salva_modifiche_RT(int i) const { return save_rt_[static_cast<size_t>(i)]; }
    // The password setting taken from the service mode when the window loaded:
    // true when field writes ask the security password.
    bool asks_password() const { return ask_password_; }

    void Salva_modifiche_TC_Click();
    void Salva_modifiche_RT_Click();

    void set_language() override;
    void redraw_form() override;

protected:
    void Form_Load() override;
    void show_view(DataSource source, const ViewIdentity& id) override;
    void draw_extra(DataSource source) override;
    void sources_rebuilt() override;
    // The first accepted write shows the three save buttons.
    void write_queued() override;
    std::optional<qint16> written_value(QWidget* field, const FieldBinding& b) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_pages();
    void show_generation(IoGeneration generation);
    bool is_list(const QObject* control) const;

    bool ask_password_ = true;
    QGroupBox* frame_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QHash<QString, QGroupBox*> frames_;
    QPushButton* save_tc_ = nullptr;
    std::array<QPushButton*, 2> save_rt_{};
};
