#pragma once
// The compact controller's parameter window: its parameter record on seven
// tabs, from the controller (read over the RS485 line) or the imported setup,
// each edit written as one register write to the controller's slave id, the
// register being the one the shown word is read from.

#include "datawindow/datawindow.h"

#include <QHash>

class QGroupBox;
class QTabBar;

inline const QString kMBMLWindow = QStringLiteral("MB_ML");

class MB_ML : public DataWindow {
public:
    explicit MB_ML(QWidget* parent = nullptr);

    QTabBar* TabStrip1() const { return tabs_; }
    QWidget* Pan_data(int i) const { return pages().at(static_cast<size_t>(i)); }
    QGroupBox* frame(const QString& name) const { return frames_.value(name); }
    QLabel* Label_gener(int i) const { return header_labels_[static_cast<size_t>(i)]; }
    // The controller picture (shown with the imported setup; it takes no drop).
    QLabel* controller_picture() const { return picture_; }

    void set_tag() override;
    void set_language() override;
    void redraw_form() override;
    void cancella_campi() override;
    void form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs) override;

protected:
    void draw_extra(DataSource source) override;
    void sources_rebuilt() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_header();
    void build_pages();

    QGroupBox* frame_main_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* picture_ = nullptr;
    std::array<QLabel*, 3> header_labels_{};
    QHash<QString, QGroupBox*> frames_;
};
