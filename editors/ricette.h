#pragma once
// The combustion-recipes window: one recipe of the connected controller or of
// the imported setup on seven pages (the three fans, the two augers, the PID
// loops, the phase times), written register by register at 20000 + recipe x
// the recipe size + offset, stored by coil 7. The selector lists the
// controller's recipes, then those the imported file held; choosing one
// redraws it from the recipes already read.

#include "datawindow/datawindow.h"

#include <QHash>

#include <array>

class QGroupBox;
class QTabBar;

inline const QString kRicetteWindow = QStringLiteral("Ricette");

class Ricette : public DataWindow {
public:
    explicit Ricette(QWidget* parent = nullptr);

    QTabBar* TabStrip1() const { return tabs_; }
    QWidget* Pan_data(int i) const { return pages().at(static_cast<size_t>(i)); }
    QGroupBox* Frame_main() const { return frame_main_; }
    QGroupBox* frame(const QString& name) const { return frames_.value(name); }
    QLabel* Label_fnz_nonpresente() const { return absent_label_; }
    // The recipe (within its source) the last redraw showed.
    int shown_recipe() const { return shown_recipe_; }

    void redraw_form() override;
    void set_language() override;
    void selector_clicked() override;
    void form_cmd_to_slave(int cmd, int startreg, int newval, bool pwd_conf, bool refrs) override;
    // Empties the fields and hides both source icons.
    void cancella_campi() override;

protected:
    void Form_Load() override;
    void show_view(DataSource source, const ViewIdentity& id) override;
    int field_register(const FieldBinding& b, int tag, bool drop) const override;
    std::optional<QString> drop_record_missing() const override;

private:
    void build_header();
    void build_pages();
    qint16& cell() const;

    QGroupBox* frame_main_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* absent_label_ = nullptr;
    QHash<QString, QGroupBox*> frames_;
    int shown_recipe_ = 0;
};
