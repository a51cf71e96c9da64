#pragma once
// The program options dialog "Menu setup": the program's own settings and the
// boiler option flags of the connected controller's maker and model. Save
// applies and writes them, Close discards the edits. The logic is in
// mainwin/setupmenulogic.h; this is the window on top.

#include "mainwin/setupmenulogic.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline const QString kSetupMenuWindow = QStringLiteral("Setup_menu");

class Setup_menu final : public QWidget {
public:
    // place gives the main window's place for the settings file.
    explicit Setup_menu(std::function<WindowPlace()> place, QWidget* parent = nullptr);

    void Form_Load();
    void set_language();
    void cancella_campi();
    void redraw_form();
    void set_tag();
    static void get_font_installed(QComboBox* list);

    void Timer1_Timer();
    void Save_file_Click();
    void Close_win_Click();
    void Import_Database_Click();
    void Import_nomefile_Click(int index);

    // What the fields hold now.
    SetupMenuValori valori() const;

    QTimer& Timer1() { return timer1_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void riempi_campi(const SetupMenuValori& v);
    // Shows the boiler-options frame or, in its place, "Connection closed".
    void mostra_opzioni_attive(bool shown);

    std::function<WindowPlace()> place_;
    QComboBox* Language_;
    QLineEdit* Auto_reconnect_;
    std::array<QLineEdit*, 2> Import_nomefile_{};
    QLineEdit* Import_Database_;
    QCheckBox* Opzione_Auto_reconnect_;
    QLineEdit* Command_args_;
    QComboBox* DSN_Providers_;
    QCheckBox* Opzione_CHK_newversion_;
    QComboBox* LB_font_text_combo_;
    QComboBox* LB_font_text_label_;
    QComboBox* LB_font_button_tabs_;
    QLineEdit* RIC_Customer_;
    QLineEdit* RIC_Boiler_;
    std::array<QCheckBox*, kOpzioniCount> Opzione_mnu_{};
    std::array<QGroupBox*, 2> Frame_main_{};
    std::array<QGroupBox*, 2> Frame_dati_{};
    QLabel* Label3_;
    QPushButton* Save_file_;
    QPushButton* Close_win_;
    QTimer timer1_;
    bool opzioni_caricate_ = false;
};
