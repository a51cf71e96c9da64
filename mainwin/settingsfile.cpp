#include "mainwin/settingsfile.h"

#include "core/boileroptions.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/readtext.h"
#include "core/services.h"
#include "core/signalsalarms.h"
#include "core/texttable.h"
#include "core/wholefile.h"
#include "mainwin/programstate.h"
#include "mainwin/serialports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

DatiProgramma dati_programma;
LineArray righe_ini = make_line_array(kRigheIniSize);

namespace {

const QString kDefaultDatabase = QStringLiteral("vormex.mdb");
const QString kDefaultLanguage = QStringLiteral("ITA Italian CHSET=0 LCID=1040");
const QString kDefaultFont = QStringLiteral("MS Sans Serif");
const QString kFalse = QStringLiteral("False");
const QString kServerDefaults = QStringLiteral("Server_defaults");
const QString kCustomSignalKey = QStringLiteral("CUSTOM_SIGNAL_FILE");
const QString kCustomAlarmKey = QStringLiteral("CUSTOM_ALARM_FILE");

// The settings keys of the service secrets, in file order.
struct ChiaveServizio {
    const char* key;
    QString ChiaviServizio::*field;
};
const ChiaveServizio kChiaviServizio[] = {
    {"Maintenance_Q", &ChiaviServizio::chiave_Q},
    {"PWD_CHG", &ChiaviServizio::PWD_CHG},
    {"Mysql_User", &ChiaviServizio::Mysql_User},
    {"Mysql_Passwd", &ChiaviServizio::Mysql_Passwd},
    {"Admin_User", &ChiaviServizio::Admin_User},
    {"Admin_Passwd", &ChiaviServizio::Admin_Passwd},
};

template <typename T> T round_within(double value)
{
    const double r = std::nearbyint(value); // the default rounding mode sends halves to even
    if (r <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

// The markers the text lookups give for what they did not find: no setting's
// value. One an older program wrote counts as missing.
bool is_placeholder(const QString& text)
{
    return text == kStringNotFound || text == kEndOfList || text == kIdNotFound;
}

QString campo(const QString& section, const QString& key, const QString& default_value)
{
    const QString value = get_field(section, key, righe_ini, default_value, true);
    return is_placeholder(value) ? default_value : value;
}

qint16 campo_int16(const QString& section, const QString& key, int default_value)
{
    return round_to_int16(leading_number(campo(section, key, QString::number(default_value))));
}

int campo_twips(const QString& key, int default_value)
{
    return round_to_int32(leading_number(campo(QStringLiteral("GLOBAL"), key, QString::number(default_value))));
}

bool campo_bool(const QString& section, const QString& key)
{
    return settings_bool(campo(section, key, kFalse));
}

// The e-mail account's texts, before and after its UseAuthentication switch,
// in the order they are read and written.
struct EmailText {
    const char* key;
    QString T_email::*field;
};
const EmailText kEmailLogin[] = {
    {"POP3Host", &T_email::POP3Host},
    {"SMTPHost", &T_email::SMTPHost},
    {"UserName_Auth", &T_email::UserName_Auth},
    {"Password_auth", &T_email::Password_auth},
};
const EmailText kEmailAddresses[] = {
    {"From_email", &T_email::From_email}, {"From_Name", &T_email::From_Name}, {"To_email", &T_email::To_email},
    {"To_Name", &T_email::To_Name},       {"Cc_Email", &T_email::Cc_Email},   {"Cc_Name", &T_email::Cc_Name},
    {"BCc_Email", &T_email::BCc_Email},
};

void leggi_email(T_email& e)
{
    const QString s = QStringLiteral("Email");
    for (const EmailText& t : kEmailLogin)
        e.*t.field = campo(s, QLatin1String(t.key), QString());
    e.UseAuthentication = campo_bool(s, QStringLiteral("UseAuthentication"));
    for (const EmailText& t : kEmailAddresses)
        e.*t.field = campo(s, QLatin1String(t.key), QString());
}

void leggi_chiavi_servizio(ChiaviServizio& chiavi)
{
    const ChiaviServizio predefinite = chiavi_servizio_predefinite();
    for (const ChiaveServizio& c : kChiaviServizio)
        chiavi.*c.field = campo(kServerDefaults, QLatin1String(c.key), predefinite.*c.field);
}

// The custom files in use at the last shut-down were either chosen by the
// user or plain names of the data folder: a full path among them was the
// user's choice and stays one. Their values themselves come from the boiler
// option file at each connection.
void leggi_file_scelti()
{
    for (const QString& key : {kCustomSignalKey, kCustomAlarmKey}) {
        scegli_file_personalizzato(get_field(QStringLiteral("PATH"), key, righe_ini, QString(), false));
    }
}

void leggi_larghezze_colonne()
{
    TextTable lista_stringhe;
    const int last = load_string_list(QStringLiteral("COL_Width_CLI"), righe_ini, lista_stringhe);
    for (int i = 0; i <= last && i < kColWidthStored; ++i) {
        qint32 width = round_to_int32(leading_number(lista_stringhe.at(i)));
        if (width == 0)
            width = 1800;
        else if (width < 500)
            width = 500;
        dati_programma.COL_Width_CLI[static_cast<size_t>(i)] = width;
    }
}

IniWriter scrittore_dati_programma(const WindowPlace& window, const LineArray* present)
{
    const DatiProgramma& d = dati_programma;
    const T_email& e = d.email_cfg;
    const auto num = [](qint64 n) { return QString::number(n); };
    // UTF-8 behind its byte-order mark, so a Polish folder or a Cyrillic
    // password comes back as written; files without the mark still read as
    // Windows-1252.
    IniWriter w(IniWriter::Encoding::Utf8WithBom, IniWriter::Quoting::Exact);
    w.section(QStringLiteral("GLOBAL"));
    w.value(QStringLiteral("MDI_TOP"), num(window.top));
    w.value(QStringLiteral("MDI_LEFT"), num(window.left));
    w.value(QStringLiteral("MDI_WIDTH"), num(window.width));
    w.value(QStringLiteral("MDI_HEIGHT"), num(window.height));
    w.value(QStringLiteral("MDI_MODE"), num(window.mode));
    w.value(QStringLiteral("Unicode_Language"), program_settings.Unicode_Language);
    w.value(QStringLiteral("font_text_combo"), program_settings.font_text_combo);
    w.value(QStringLiteral("font_text_label"), program_settings.font_text_label);
    w.value(QStringLiteral("font_button_tabs"), program_settings.font_button_tabs);
    w.line(QString());
    w.section(QStringLiteral("PATH"));
    w.value(QStringLiteral("app_path"), program_settings.app_path);
    w.value(QStringLiteral("DATABASE"), program_settings.DATABASE);
    w.value(kCustomSignalKey, opzioni_caldaia.CUSTOM_SIGNAL_FILE);
    w.value(kCustomAlarmKey, opzioni_caldaia.CUSTOM_ALARM_FILE);
    w.line(QString());
    w.section(QStringLiteral("FEATURE"));
    w.value(QStringLiteral("Feature_Program"), d.Feature_Program);
    w.line(QString());
    w.section(QStringLiteral("ON_LOAD"));
    if (d.AUTO_SAVE_CONNECT == 1)
        w.value(QStringLiteral("AUTO_CONNECT"), d.AUTO_CONNECT_clienti);
    w.value(QStringLiteral("AUTO_SAVE_CONNECT"), num(d.AUTO_SAVE_CONNECT));
    w.line(QString());
    w.value(QStringLiteral("QUARVEL_CHK_NEWVER"), num(d.QUARVEL_CHK_NEWVER));
    w.line(QString());
    w.section(QStringLiteral("ODBC"));
    w.value(QStringLiteral("ODBC_MYSQL_CONNECTOR"), program_settings.ODBC_MYSQL_CONNECTOR);
    w.line(QString());
    w.section(QStringLiteral("SMS_server"));
    w.value(QStringLiteral("SMS_SERVER_COM"), num(d.SMS_SERVER_COM));
    w.value(QStringLiteral("SMS_SERVER_ACTIVE"), bool_text(d.SMS_SERVER_ACTIVE));
    w.line(QString());
    w.section(QStringLiteral("Sondalog"));
    w.value(QStringLiteral("Enable_sondalog"), bool_text(d.Enable_sondalog));
    w.value(QStringLiteral("sondalog_interval"), num(d.sondalog_interval));
    w.line(QString());
    w.section(QStringLiteral("Connect_RS485"));
    w.value(QStringLiteral("Connect_RS485_port"), num(d.Connect_RS485_port));
    w.line(QString());
    w.section(QStringLiteral("Email"));
    for (const EmailText& t : kEmailLogin)
        w.value(QLatin1String(t.key), e.*t.field);
    w.value(QStringLiteral("UseAuthentication"), bool_text(e.UseAuthentication));
    for (const EmailText& t : kEmailAddresses)
        w.value(QLatin1String(t.key), e.*t.field);
    w.value(QStringLiteral("bReceipt"), bool_text(e.bReceipt));
    w.value(QStringLiteral("bPopLogin"), bool_text(e.bPopLogin));
    w.value(QStringLiteral("EMAIL_server_open"), bool_text(d.EMAIL_server_open));
    w.line(QString());
    w.section(QStringLiteral("COL_Width_CLI"));
    for (int i = 0; i < kColWidthStored; ++i)
        w.value(QStringLiteral("STR_%1").arg(i), num(d.COL_Width_CLI[static_cast<size_t>(i)]));
    w.line(QString());
    w.section(kServerDefaults);
    for (const ChiaveServizio& c : kChiaviServizio)
        w.value(QLatin1String(c.key), d.chiavi.*c.field);
    w.line(QString());
    scrivi_porte_seriali(w, present);
    return w;
}

struct FileOra {
    bool exists = false;
    bool readable = false;
    bool too_long = false;
    QString why; // for a file that cannot be read
    LineArray lines;
};

// The settings file as it is now: its items from entry 1, when it can be
// read and holds at most 300 settings (comments and empty lines are none).
FileOra file_ora(const QString& path) {
    FileOra f;
    QFile file(path);
    f.exists = file.exists();
    if (!f.exists)
        return f;
    if (!file.open(QIODevice::ReadOnly)) {
        f.why = file.errorString();
        return f;
    }
    const ReadText text = read_text(file.readAll());
    if (text.unreadable) {
        f.why = *text.unreadable;
        return f;
    }
    const QStringList items = ini_text_items(text.text);
    const auto settings = std::count_if(items.cbegin(), items.cend(),
                                        [](const QString& item) { return !ini_blank_or_comment(item); });
    if (settings > kRigheIniSize) {
        f.too_long = true;
        f.why = QStringLiteral("more than %1 items").arg(kRigheIniSize);
        return f;
    }
    f.readable = true;
    f.lines = make_line_array(std::max(kRigheIniSize, static_cast<int>(items.size())));
    for (qsizetype i = 0; i < items.size(); ++i)
        f.lines[i + 1] = items.at(i);
    return f;
}

// Why the start-up could not read the file, for the user.
QString motivo_non_letto;

// Moves a settings file the program could not read out of the way of the
// settings it is about to write, and tells the user: in a box when show,
// always in the log. False when it could not be moved: then nothing may be
// written over it.
bool metti_da_parte(const QString& path, const QString& why, bool show, const QString& who,
                    const QString& then) {
    const KeptAside k = keep_aside(path);
    const QString shown = QDir::toNativeSeparators(path);
    const QString text =
        k.moved ? QStringLiteral("The settings file %1 could not be read (%2): it is kept as %3, and %4")
                      .arg(shown, why, QDir::toNativeSeparators(k.aside), then)
                : QStringLiteral(
                      "The settings file %1 could not be read (%2) and could not be kept aside (%3): it is "
                      "left as it is and the settings of this run are not written.")
                      .arg(shown, why, k.reason);
    write_log_program(who + QStringLiteral(": ") + text);
    if (show)
        notifier().message(text, kAppTitle);
    return k.moved;
}

// The file the settings go into: the file a symbolic link names, the link
// itself staying.
QString file_scritto(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath(); // through every link, where the file is
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

ChiaviServizio chiavi_servizio_predefinite()
{
    ChiaviServizio c;
    c.chiave_Q = QStringLiteral("FHD_kjknhsia_iqykwbiz");
    c.PWD_CHG = QStringLiteral("GRUMVATELK-Q8-MOLDIFEN TRAVEMUN");
    c.Mysql_User = QStringLiteral("wexaqueryRO");
    c.Mysql_Passwd = QStringLiteral("mq3_yavor_TW_8861");
    return c;
}

bool argomento_Q_attivo(const QString& argomento_Q)
{
    const QString& chiave = dati_programma.chiavi.chiave_Q;
    return !chiave.isEmpty() && argomento_Q == chiave;
}

double leading_number(const QString& text)
{
    const QString t = text.trimmed();
    QString number;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        number += t[i++];
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    return digits ? number.toDouble() : 0.0;
}

qint16 round_to_int16(double value) { return round_within<qint16>(value); }
qint32 round_to_int32(double value) { return round_within<qint32>(value); }

bool settings_bool(const QString& text)
{
    return text.compare(kFalse, Qt::CaseInsensitive) != 0;
}

QString bool_text(bool value)
{
    return value ? QStringLiteral("True") : kFalse;
}

int IMPORT_dati_programma(const QString& folder, SettingsFileStatus* status)
{
    const auto done = [status](SettingsFileStatus s, int result) {
        dati_programma.stato_lettura = s;
        if (status)
            *status = s;
        return result;
    };
    righe_ini = make_line_array(kRigheIniSize);
    motivo_non_letto.clear();
    const QString path = QDir(folder).filePath(kSettingsFileName);
    FileOra f = file_ora(path);
    if (!f.exists)
        return done(SettingsFileStatus::Missing, 0);
    motivo_non_letto = f.why;
    if (f.too_long) {
        write_log_program(
            QStringLiteral("IMPORT_dati_programma(): more than %1 items in ").arg(kRigheIniSize) + path);
        return done(SettingsFileStatus::TooLong, 0);
    }
    if (!f.readable) {
        write_log_program(QStringLiteral("IMPORT_dati_programma(): unable to read ") + path +
                          QStringLiteral(": ") + f.why);
        return done(SettingsFileStatus::Unreadable, 0);
    }
    righe_ini = std::move(f.lines);
    return done(SettingsFileStatus::Read, kRigheIniSize);
}

bool metti_da_parte_all_avvio(bool show) {
    const SettingsFileStatus letto = dati_programma.stato_lettura;
    if (letto != SettingsFileStatus::Unreadable && letto != SettingsFileStatus::TooLong)
        return false;
    const QString path = QDir(program_settings.program_path).filePath(kSettingsFileName);
    // Something else by that name (a folder) is left alone.
    if (!QFileInfo(path).isFile())
        return false;
    if (!metti_da_parte(path, motivo_non_letto, show, QStringLiteral("IMPORT_dati_programma()"),
                        QStringLiteral("the program runs on default settings.")))
        return false;
    // The file is out of the way: the end writes a new one.
    dati_programma.stato_lettura = SettingsFileStatus::Missing;
    return true;
}

std::optional<WindowPlace> carica_dati_programma(const WindowPlace& current) {
    const QString global = QStringLiteral("GLOBAL");
    std::optional<WindowPlace> place;
    const qint16 mode = campo_int16(global, QStringLiteral("MDI_MODE"), current.mode);
    if (mode != 1) {
        WindowPlace p;
        p.top = campo_twips(QStringLiteral("MDI_TOP"), current.top);
        p.left = campo_twips(QStringLiteral("MDI_LEFT"), current.left);
        p.width = campo_twips(QStringLiteral("MDI_WIDTH"), current.width);
        p.height = campo_twips(QStringLiteral("MDI_HEIGHT"), current.height);
        p.mode = mode;
        place = p;
    }

    ProgramSettings& s = program_settings;
    DatiProgramma& d = dati_programma;
    s.app_path = with_trailing_slash(campo(QStringLiteral("PATH"), QStringLiteral("app_path"), s.app_path));
    s.DATABASE = campo(QStringLiteral("PATH"), QStringLiteral("DATABASE"), kDefaultDatabase);
    d.Feature_Program = campo(QStringLiteral("FEATURE"), QStringLiteral("Feature_Program"), QString());
    if (s.Unicode_Language.isEmpty())
        s.Unicode_Language = campo(global, QStringLiteral("Unicode_Language"), kDefaultLanguage);
    s.font_text_combo = campo(global, QStringLiteral("font_text_combo"), kDefaultFont);
    s.font_text_label = campo(global, QStringLiteral("font_text_label"), kDefaultFont);
    s.font_button_tabs = campo(global, QStringLiteral("font_button_tabs"), kDefaultFont);
    // No driver named: the box and the file stay empty until the user picks one.
    s.ODBC_MYSQL_CONNECTOR = campo(QStringLiteral("ODBC"), QStringLiteral("ODBC_MYSQL_CONNECTOR"), QString());
    d.AUTO_SAVE_CONNECT = campo_int16(QStringLiteral("ON_LOAD"), QStringLiteral("AUTO_SAVE_CONNECT"), 1);
    d.QUARVEL_CHK_NEWVER = campo_int16(QStringLiteral("ON_LOAD"), QStringLiteral("QUARVEL_CHK_NEWVER"), 0);
    if (d.AUTO_CONNECT_clienti.isEmpty())
        d.AUTO_CONNECT_clienti = campo(QStringLiteral("ON_LOAD"), QStringLiteral("AUTO_CONNECT"), QString());
    if (d.SMS_SERVER_COM == 0) {
        d.SMS_SERVER_COM = campo_int16(QStringLiteral("SMS_SERVER"), QStringLiteral("SMS_SERVER_COM"), 4);
        d.SMS_SERVER_ACTIVE = campo_bool(QStringLiteral("SMS_SERVER"), QStringLiteral("SMS_SERVER_ACTIVE"));
    }
    if (d.sondalog_interval == 0) {
        d.sondalog_interval = campo_int16(QStringLiteral("Sondalog"), QStringLiteral("sondalog_interval"), 10);
        d.Enable_sondalog = campo_bool(QStringLiteral("Sondalog"), QStringLiteral("Enable_sondalog"));
    }
    d.Connect_RS485_port = campo_int16(QStringLiteral("Connect_RS485"), QStringLiteral("Connect_RS485_port"), 1);
    leggi_email(d.email_cfg);
    d.EMAIL_server_open = campo_bool(QStringLiteral("Email"), QStringLiteral("EMAIL_server_open"));
    leggi_file_scelti();
    leggi_larghezze_colonne();
    leggi_chiavi_servizio(d.chiavi);
    leggi_porte_seriali(righe_ini);
    return place;
}

void dati_programma_mancanti()
{
    program_settings.DATABASE = kDefaultDatabase;
    if (program_settings.Unicode_Language.isEmpty())
        program_settings.Unicode_Language = kDefaultLanguage;
}

QByteArray testo_dati_programma(const WindowPlace& window)
{
    return scrittore_dati_programma(window, nullptr).bytes();
}

bool salva_dati_programma(const WindowPlace& window, bool show_failure)
{
    const QString path = QDir(program_settings.program_path).filePath(kSettingsFileName);
    // The file is read again: the lines the user added while the program ran
    // stay. One the program cannot read, or could not read at start-up (the
    // settings in memory did not come from it), is kept aside first.
    const FileOra ora = file_ora(path);
    const SettingsFileStatus letto = dati_programma.stato_lettura;
    const bool letto_all_avvio = letto == SettingsFileStatus::Read || letto == SettingsFileStatus::Missing;
    // Something else by that name (a folder) is never moved: the write
    // fails on it and says so, or, where the start-up found it already, it is
    // left alone.
    const bool file = QFileInfo(path).isFile();
    if (ora.exists && !file && !letto_all_avvio) {
        write_log_program(QStringLiteral("salva_dati_programma(): ") + path +
                          QStringLiteral(" left as it is: it could not be read at start-up"));
        return false;
    }
    if (ora.exists && file && (!ora.readable || !letto_all_avvio)) {
        const QString why = !ora.readable ? ora.why : QStringLiteral("at start-up");
        if (!metti_da_parte(path, why, show_failure, QStringLiteral("salva_dati_programma()"),
                            QStringLiteral("the settings of this run are written to a new ") +
                                kSettingsFileName + QLatin1Char('.')))
            return false;
    }
    // A file the user made read-only keeps what it holds.
    const QString target = file_scritto(path);
    const QFileInfo target_info(target);
    if (target_info.isFile() && !(target_info.permissions() & QFileDevice::WriteOwner)) {
        const QString text =
            QStringLiteral("The settings file %1 is read-only: the settings of this run are not "
                           "written to it.")
                .arg(QDir::toNativeSeparators(path));
        write_log_program(QStringLiteral("salva_dati_programma(): ") + text);
        if (show_failure)
            notifier().message(text, kAppTitle);
        return false;
    }
    QString error;
    if (scrittore_dati_programma(window, ora.readable ? &ora.lines : nullptr).save(target, true, &error)) {
        dati_programma.stato_lettura = SettingsFileStatus::Read; // the file is the program's own now
        return true;
    }
    const QString text = whole_file_failure(path, error);
    write_log_program(QStringLiteral("salva_dati_programma() ERROR: ") + text);
    if (show_failure)
        notifier().message(text, kAppTitle);
    return false;
}
