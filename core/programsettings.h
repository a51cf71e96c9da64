#pragma once
// The main window's settings values that the shared services read. The main
// window fills them at start-up from its folders, command line and settings
// file; until then they hold these defaults.

#include <QString>

struct ProgramSettings {
    QString app_path;      // data folder, ends with "/"
    QString program_path;  // folder of the program, ends with "/"
    QString language_path; // folder of the language files, ends with "/"
    QString font_text_combo = QStringLiteral("MS Sans Serif");
    QString font_text_label = QStringLiteral("MS Sans Serif");
    QString font_button_tabs = QStringLiteral("MS Sans Serif");
    bool modo_E = false; // service mode ("-E")
    QString DATABASE = QStringLiteral("vormex.mdb");
    QString ODBC_MYSQL_CONNECTOR;
    QString Unicode_Language = QStringLiteral("ITA Italian CHSET=0 LCID=1040");
    QString versione_windows_testo;
};

extern ProgramSettings program_settings;

// Language state set from the language descriptor; every language file's
// name ends with "." and language_code, and ANSI language files decode with
// code_page.
struct LanguageState {
    QString language_code = QStringLiteral("ITA");
    int language_lcid = 1040;
    int language_charset = 0;
    int code_page = 1252;
};

extern LanguageState language_state;

// Path of a language file: the language folder, the base name, "." and the language code.
QString language_file_path(const QString& base_name);
