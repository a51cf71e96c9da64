#pragma once
// State of the main window that the rest of the program reads: the folders
// it settles at start-up beyond those of the shared services, the maker's web
// address, the command-line switches and the program's own title and version.

#include <QString>
#include <QtGlobal>

inline const QString kAppTitle = QStringLiteral("Quarvel");
inline const QString kMainCaption = QStringLiteral("Stelmar - Quarvel 2.0");
constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 9;
constexpr int kVersionRevision = 66;

// The maker's web site: the built-in base address of the server files and of
// the firmware index ("-W" replaces it for the run).
inline const QString kURL_web_default = QStringLiteral("http://www.stelmar.example");

struct ProgramState {
    QString schematic_path; // app_path + "Schematic/"
    QString BIOS_OS_path;   // app_path + "BIOS_OS/"
    QString URL_web;        // the maker's web server, no trailing "/"
    bool modo_R = false;    // "-R": the customer list's longer column set
    QString argomento_Q;    // "-Q"
    qint16 TCP_timeout = 0; // "-U": TCP reply time-out in reply-timer ticks
    QString command_line;   // the program's command line, as started
};

extern ProgramState program_state;

// The folder with a "/" at its end.
QString with_trailing_slash(const QString& folder);
