#pragma once
// The program options dialog without its window: the values its fields show,
// the texts of its language file, the file pickers' rules and Save.

#include "core/textfile.h"
#include "mainwin/settingsfile.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

constexpr int kOpzioniCount = 9;

// What the dialog's fields hold.
struct SetupMenuValori {
    QString Language;             // Unicode_Language
    QString Auto_reconnect;       // AUTO_CONNECT_clienti
    QString Import_nomefile_0;    // CUSTOM_SIGNAL_FILE
    QString Import_nomefile_1;    // CUSTOM_ALARM_FILE
    QString Import_Database;      // DATABASE
    bool Opzione_Auto_reconnect = false; // AUTO_SAVE_CONNECT
    bool Opzione_CHK_newversion = false; // QUARVEL_CHK_NEWVER
    QString DSN_Providers;        // ODBC_MYSQL_CONNECTOR, or an "n: name" item
    QString LB_font_text_combo;
    QString LB_font_text_label;
    QString LB_font_button_tabs;
    // The boiler-options frame was filled from a connected controller.
    bool opzioni_caricate = false;
    std::array<bool, kOpzioniCount> Opzione_mnu{};
};

// The fields as the dialog opens: from the settings in memory.
SetupMenuValori valori_da_impostazioni();

// The nine option flags in the dialog's order.
std::array<bool, kOpzioniCount> opzioni_correnti();

// The rows of the language list.
QStringList righe_lingua();

// The command line as the dialog shows it: trimmed, with the value of "-Q"
// masked.
QString argomenti_mostrati(const QString& command_line);

// Auto_reconnect takes digits and backspace only.
bool tasto_auto_reconnect_accettato(QChar key);

// The texts of the language file lines: control name -> text, missing keys
// logged with their built-in default. A control whose key an earlier control
// already read takes its own built-in text, so each shows its own meaning.
struct TestoSetupMenu {
    const char* control; // "caption" for the dialog's own title
    const char* section;
    const char* key;
    const char* default_text;
};
const QList<TestoSetupMenu>& testi_setup_menu();
QList<std::pair<QString, QString>> leggi_testi_setup_menu(const LineArray& lines);
// Base name of the dialog's language file.
inline const QString kSetupMenuLanguageFile = QStringLiteral("mnu_setup");

// The database picker: the file name (without its folder) to put into the
// box, none when the choice changes nothing. A name without ".mdb" (case
// counts) is refused with message 8.
std::optional<QString> database_scelto(const QString& chosen);

// The database switch of Save: the box differs from DATABASE when both are
// trimmed and compared without regard to case.
bool database_cambiato(const QString& box, const QString& database);

// Save, every step but closing the dialog; window is the main window's place
// for the settings file.
void salva_setup_menu(const SetupMenuValori& v, const WindowPlace& window);
