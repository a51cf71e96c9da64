#pragma once
// The general-parameters window: the controller's settings, temperatures,
// auxiliaries, functional parameters, probes and solar circuit on 14 pages,
// shown from the controller or the imported setup, written register by
// register, stored by coil 6.

#include "datawindow/datawindow.h"

#include <QHash>

class QFrame;
class QGroupBox;
class QTabBar;

inline const QString kPargenWindow = QStringLiteral("Pargen");

class Pargen : public DataWindow {
public:
    explicit Pargen(QWidget* parent = nullptr);

    QTabBar* TabStrip1() const { return tabs_; }
    QWidget* Pan_data(int i) const { return pages().at(static_cast<size_t>(i)); }
    QGroupBox* Frame_main() const { return frame_main_; }
    QGroupBox* frame(const QString& name) const { return frames_.value(name); }
    QLabel* Label_fnz_nonpresente() const { return absent_label_; }
    QLabel* Label_gener(int i) const { return header_labels_[static_cast<size_t>(i)]; }

    void redraw_form() override;
    // Texts from the language folder, chosen for the controller connected
    // when the window opens.
    void set_language() override;

protected:
    void show_view(DataSource source, const ViewIdentity& id) override;
    void sources_rebuilt() override;

private:
    void build_header();
    void build_pages();

    QGroupBox* frame_main_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* absent_label_ = nullptr;
    std::array<QLabel*, 3> header_labels_{};
    QHash<QString, QGroupBox*> frames_;
};
