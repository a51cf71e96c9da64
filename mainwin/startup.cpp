/*
 * Prepares the folders and decides what happens around start-up and shut-down, without touching a
 * window. imposta_cartelle_iniziali comes first, since it sets the paths the others extend;
 * completa_cartelle derives the schematic and firmware folders, and crea_cartelle_dati makes the
 * data folders on disk. The rest are text builders, the splash rules and the bounded socket close.
 */
#include "mainwin/startup.h"

#include "core/programsettings.h"
#include "core/wait.h"
#include "mainwin/programstate.h"
#include "mainwin/settingsfile.h"
#include "notices/infowindows.h"

#include <QAbstractSocket>
#include <QDir>

const QStringList& cartelle_dati()
{
    static const QStringList folders{
        QStringLiteral("boiler_setup"), QStringLiteral("sondalog"),      QStringLiteral("BIOS_OS"),
        QStringLiteral("Log_dati"),     QStringLiteral("Log_program"),   QStringLiteral("Graphics_data"),
        QStringLiteral("Setups"),       QStringLiteral("Schematic"),
    };
    return folders;
}

void imposta_cartelle_iniziali(const StartupEnvironment& env)
{
    ProgramSettings& s = program_settings;
    s.program_path = with_trailing_slash(env.program_folder);
    s.language_path = s.program_path + QStringLiteral("language/");
    program_state.URL_web = kURL_web_default;
    program_state.command_line = env.command_line;
    // The data folder gets its "/" at once, so log lines written before the
    // folders are settled land in its log folder too.
    s.app_path = with_trailing_slash(env.current_folder);
    s.modo_E = false;
    // The settings file fills these; without one they stay empty.
    s.Unicode_Language.clear();
    s.font_text_combo.clear();
    s.font_text_label.clear();
    s.font_button_tabs.clear();
    s.ODBC_MYSQL_CONNECTOR.clear();
    s.DATABASE.clear();
}

// Needed again after a change to app_path, as the two derived folders are copies and do not follow
// it.
void completa_cartelle()
{
    ProgramSettings& s = program_settings;
    s.program_path = with_trailing_slash(s.program_path);
    s.app_path = with_trailing_slash(s.app_path);
    s.language_path = with_trailing_slash(s.language_path);
    program_state.schematic_path = s.app_path + QStringLiteral("Schematic/");
    program_state.BIOS_OS_path = s.app_path + QStringLiteral("BIOS_OS/");
}

// Joins the names without a separator, so app_path must already end with a slash: "data/" gives
// "data/Setups".
void crea_cartelle_dati()
{
    const QString base = program_settings.app_path;
    QDir().mkdir(base);
    for (const QString& folder : cartelle_dati())
        QDir().mkdir(base + folder);
}

QString testo_About_REV(const QStringList& versioni)
{
    return about_version_text(kAppTitle, kVersionMajor, kVersionMinor, kVersionRevision, versioni);
}

QString testo_Path_dbase()
{
    return program_settings.app_path + program_settings.DATABASE;
}

QString testo_comandi()
{
    return QStringLiteral("Language ") + language_state.language_code;
}

QString testo_avvio_connessione(const QString& cliente)
{
    return QStringLiteral("   Start connection ") + cliente;
}

// With local time one hour ahead of UTC, 9:05:00 gives "Local time: 9:05:00" and, on the next
// line, "(UTC time: 8:05:00)". Hours run from 0 to 23 without a leading zero.
QString testo_orologio(const QDateTime& local)
{
    const QString format = QStringLiteral("H:mm:ss");
    return QStringLiteral("Local time: ") + local.toString(format) + QStringLiteral("\r\n (UTC time: ") +
           local.toUTC().toString(format) + QLatin1Char(')');
}

AzioniFineSplash fine_splash(const StatoFineSplash& s)
{
    AzioniFineSplash a;
    a.minimizza_Connect = s.connesso_TCP;
    a.mostra_Boiler = s.connesso_TCP;
    a.minimizza_Connect_RS485 = s.porta_RS485_aperta || s.connesso_RS485;
    // Without a link the three optional windows stay closed. An RS485 port that is open but not
    // connected still gets its window minimized.
    if (!s.connesso_TCP && !s.connesso_RS485)
        return a;
    a.apri_Sondalog = s.Enable_sondalog && s.sondalog_interval > 0;
    a.apri_SMS_server = s.SMS_SERVER_ACTIVE && s.SMS_SERVER_COM > 0;
    a.apri_Email_setup = s.EMAIL_server_open;
    return a;
}

bool chiudi_socket(QAbstractSocket& socket, int timeout_ms)
{
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    socket.disconnectFromHost();
    const bool closed =
        wait_until([&socket] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeout_ms);
    // abort drops the connection at once and discards unsent data, whereas disconnectFromHost
    // first tries to send it. The result stays false to tell that the time ran out.
    if (!closed)
        socket.abort();
    return closed;
}
