#pragma once
// The settings file "quarvel.ini" next to the program: the settings it holds
// beyond those of the shared services, its reader and its writer.

#include "core/textfile.h"
#include "notices/mailaccount.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

inline const QString kSettingsFileName = QStringLiteral("quarvel.ini");
constexpr int kRigheIniSize = 300;
constexpr int kColWidthCount = 31;   // COL_Width_CLI entries 0 to 30
constexpr int kColWidthStored = 30;  // entries 0 to 29 are read and written

// Secrets the program starts with: the maintenance text that "-Q" is compared
// with and the defaults of the maker's configuration password and MySQL
// account, used when the maker's server file gives none, and the maker
// database's administrator account of the maintenance exports (empty unless
// set). Kept in the settings file (section Server_defaults), never logged or
// shown.
struct ChiaviServizio {
    QString chiave_Q;
    QString PWD_CHG;
    QString Mysql_User;
    QString Mysql_Passwd;
    QString Admin_User;
    QString Admin_Passwd;
    bool operator==(const ChiaviServizio&) const = default;
};

// The values a settings file without them gives.
ChiaviServizio chiavi_servizio_predefinite();

enum class SettingsFileStatus { Read, Missing, Unreadable, TooLong };

// Settings of the settings file that the shared services do not hold (those
// are in program_settings). Other windows read and change them during the
// run; the shut-down writes what they hold then.
struct DatiProgramma {
    QString Feature_Program;
    QString AUTO_CONNECT_clienti;
    qint16 AUTO_SAVE_CONNECT = 0;
    qint16 QUARVEL_CHK_NEWVER = 0;
    qint16 SMS_SERVER_COM = 0;
    bool SMS_SERVER_ACTIVE = false;
    qint16 sondalog_interval = 0;
    bool Enable_sondalog = false;
    qint16 Connect_RS485_port = 0;
    T_email email_cfg;
    bool EMAIL_server_open = false;
    std::array<qint32, kColWidthCount> COL_Width_CLI{};
    // CUSTOM_SIGNAL_FILE and CUSTOM_ALARM_FILE are written from the files in
    // use (opzioni_caldaia); read back, they only name files the user chose.
    ChiaviServizio chiavi = chiavi_servizio_predefinite();
    // How the file was read at start-up: settings that did not come from a
    // file the program could not read are never written over it.
    SettingsFileStatus stato_lettura = SettingsFileStatus::Missing;
};

extern DatiProgramma dati_programma;

// The main window's line buffer, entries 1 to 300 (index 0 unused).
extern LineArray righe_ini;

// The main window's place in twips and its state (0 normal, 1 minimised, 2 maximised).
struct WindowPlace {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int mode = 0;
    bool operator==(const WindowPlace&) const = default;
};

// Loads folder/quarvel.ini into righe_ini: 300 when read whole, 0 when the
// file is missing, cannot be read or holds more than 300 settings (comments
// and empty lines are none; righe_ini holds them all, beyond 300 where there
// are more).
int IMPORT_dati_programma(const QString& folder, SettingsFileStatus* status = nullptr);

// A settings file the start-up could not read is moved aside at once, and
// the user told that the program runs on default settings: in a box when
// show, always in the log. True when it was moved; the end then writes a new
// file.
bool metti_da_parte_all_avvio(bool show);

// Reads every key of righe_ini into the settings. current is the window's
// place now; the result is the place to give the window, none when the file
// was written while the window was minimised.
std::optional<WindowPlace> carica_dati_programma(const WindowPlace& current);

// The settings of a start without a readable settings file.
void dati_programma_mancanti();

// The bytes of the settings file for the settings in memory.
QByteArray testo_dati_programma(const WindowPlace& window);

// Replaces program_path + "quarvel.ini" whole (owner-only: it holds the mail
// password), or the file it links to. A read-only file is not written. A
// failure leaves the earlier file, is logged with the file and the system's
// reason and, with show_failure, shown in a message box. False on failure.
bool salva_dati_programma(const WindowPlace& window, bool show_failure = true);

// True when the "-Q" text equals the maintenance text of the settings (case
// counts); an empty maintenance text matches nothing.
bool argomento_Q_attivo(const QString& argomento_Q);

// The leading decimal number of a text, 0 when it has none.
double leading_number(const QString& text);
// A number rounded to a whole number, halves to even, kept within 16 bits.
qint16 round_to_int16(double value);
qint32 round_to_int32(double value);
// "False" in any case is false; any other text is true.
bool settings_bool(const QString& text);
QString bool_text(bool value);
