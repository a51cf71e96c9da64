/*
 * Converts between the GLOBAL section of a setup file and the header values the program holds.
 * Export composes the lines from scheda_connessa and the clock service, then hands them to
 * scrivi_setup to create the file. Import works in two steps: it fills file_header_parm and the
 * list texts, then checks the result and logs what is wrong. The value kNoData marks a field that
 * could not be read, and the check looks for it.
 */
#include "setupfile/header.h"

#include "core/enumnames.h"
#include "core/makers.h"
#include "core/programlog.h"
#include "core/services.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "setupfile/setupbuffer.h"
#include "setupfile/setupwriter.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

const QString kGlobal = QStringLiteral("GLOBAL");

// The word written must be one that header_flag finds in enum_FALSE_TRUE on import.
QString flag_text(bool flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives a number rather than a bool, because three outcomes matter: -1 for true, another index for
// false, and kNoData when the word is not recognised.
qint16 header_flag(const QString& key)
{
    return static_cast<qint16>(get_enum_index(campo_setup(kGlobal, key, kStringNotFound), enum_FALSE_TRUE));
}

// A count and the list that goes with it: the list the file holds, or the
// numbers 1 to the count.
QString header_list(const QString& key, qint16 count)
{
    return campo_setup(kGlobal, key, lista_predefinita(count));
}

// Tries the text as a name in tipi_dispositivo first, then as a number: revision 1 gives 14,
// revision 2 gives 15, and any other gives kNoData, for which accept_header refuses the file.
qint16 header_device_type()
{
    const int type = get_enum_index(campo_setup(kGlobal, QStringLiteral("HW_REW"), kStringNotFound), tipi_dispositivo);
    if (type != kNoData)
        return static_cast<qint16>(type);
    // Files of older versions carry the board revision as a number.
    const qint16 revision = leggi_numero(kGlobal, QStringLiteral("HW_REW"), "IMPORT_header_parm");
    const qint16 result = revision == 1 ? qint16{14} : revision == 2 ? qint16{15} : qint16{kNoData};
    // Written for an unknown revision too, so the log shows the kNoData result before the refusal.
    write_log_program(QStringLiteral("IMPORT_header_parm() older ENUM HW_Board_revisione used =") +
                      QString::number(result));
    return result;
}

// Writes straight into the globals, so a header that is refused afterwards has already replaced
// the values of the file before.
void read_header()
{
    T_header_parm& h = file_header_parm;
    h.FW_VER = campo_setup(kGlobal, QStringLiteral("FW_VER"), QString());
    h.FW_MODBUS = campo_setup(kGlobal, QStringLiteral("FW_MODBUS"), QString());
    h.HW_REW = header_device_type();
    h.SERIAL = campo_setup(kGlobal, QStringLiteral("SERIAL"), QString());
    h.CUST_ID = static_cast<qint16>(codice_costruttore(campo_setup(kGlobal, QStringLiteral("CUSTOMER"), kStringNotFound)));
    // The model is looked up within its maker, so CUST_ID has to be set first.
    h.BOIL_ID = static_cast<qint16>(
        codice_modello(h.CUST_ID, campo_setup(kGlobal, QStringLiteral("BOILER"), kStringNotFound)));
    // Each count is read before its list, because a file without the list gets the numbers 1 to
    // that count.
    h.MAX_RICETTE = leggi_numero(kGlobal, QStringLiteral("MAX_RICETTE"), "IMPORT_header_parm");
    file_RICETTE_PRESENTI = header_list(QStringLiteral("RICETTE_PRESENTI"), h.MAX_RICETTE);
    h.MAX_RTC_PROG = leggi_numero(kGlobal, QStringLiteral("MAX_RTC_PROG"), "IMPORT_header_parm");
    file_RTC_PRESENTI = header_list(QStringLiteral("RTC_PRESENTI"), h.MAX_RTC_PROG);
    h.PID_SUPPORTED = header_flag(QStringLiteral("PID_SUPPORTED"));
    h.SOLAR_SUPPORTED = header_flag(QStringLiteral("SOLAR_SUPPORTED"));
    h.VALV_MISCEL_SUPPORTED = header_flag(QStringLiteral("VALV_MISCEL_SUPPORTED"));
    // Here -1 means true. Otherwise the count and the list are reset, so a file without mixing
    // valves needs no MAX_VALV_MISCEL and keeps none of an earlier file's list.
    if (h.VALV_MISCEL_SUPPORTED == -1) {
        h.MAX_VALV_MISCEL = leggi_numero(kGlobal, QStringLiteral("MAX_VALV_MISCEL"), "IMPORT_header_parm");
        file_VMISC_PRESENTI = header_list(QStringLiteral("VMISC_PRESENTI"), h.MAX_VALV_MISCEL);
    } else {
        h.MAX_VALV_MISCEL = 0;
        file_VMISC_PRESENTI.clear();
    }
    h.ZENTA_SUPPORTED = header_flag(QStringLiteral("ZENTA_SUPPORTED"));
}

// Starts from acceptance and lets each failed group set 0 without returning, so one pass logs
// every failing group. An unknown BOIL_ID does not refuse the file by itself; it is only logged
// beside an unknown maker.
qint16 accept_header()
{
    const T_header_parm& h = file_header_parm;
    const auto n = [](qint16 v) { return QString::number(v); };
    qint16 result = -1;
    if (h.CUST_ID == kNoData) {
        write_log_program(QStringLiteral("IMPORT_header_parm() ERROR: CUST_ID=") + n(h.CUST_ID) +
                          QStringLiteral("  BOIL_ID=") + n(h.BOIL_ID));
        result = 0;
    }
    if (h.HW_REW == kNoData || h.MAX_RICETTE == kNoData || h.MAX_RTC_PROG == kNoData) {
        write_log_program(QStringLiteral("IMPORT_header_parm() ERROR: HW_Board_revisione=") + n(h.HW_REW) +
                          QStringLiteral("  ROM_ricette=") + n(h.MAX_RICETTE) + QStringLiteral("  ROM_RTC_programm=") +
                          n(h.MAX_RTC_PROG));
        result = 0;
    }
    if (h.PID_SUPPORTED == kNoData || h.SOLAR_SUPPORTED == kNoData || h.VALV_MISCEL_SUPPORTED == kNoData) {
        write_log_program(QStringLiteral("IMPORT_header_parm() ERROR: PID_SUPPORTED=") + n(h.PID_SUPPORTED) +
                          QStringLiteral("  SOLAR_SUPPORTED=") + n(h.SOLAR_SUPPORTED) +
                          QStringLiteral("  VALV_MISCEL_SUPPORTED=") + n(h.VALV_MISCEL_SUPPORTED));
        result = 0;
    }
    return result;
}

} // namespace

QString long_time(const QTime& time)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Takes out a run of the letter t standing alone, with the blanks before it: "HH:mm:ss t"
    // becomes "HH:mm:ss". A QTime has no zone to show. If the zone stood first, the blank left
    // behind is trimmed below.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(zone);
    return locale.toString(time, format.trimmed());
}

// Device type, maker and model are written as names, which read_header turns back into codes, so
// both directions must use the same name tables.
IniWriter testo_header_parm(const QString& valve_list, const QString& recipe_list, const QString& event_list)
{
    const info_scheda& s = scheda_connessa;
    const bool valves = s.VALV_MISCEL_SUPPORTED;
    // Read once, so that DATE and TIME belong to the same moment even around midnight.
    const QDateTime now = clock_service().local_now();
    IniWriter w;
    w.section(kGlobal);
    w.value(QStringLiteral("SERIAL"), s.serial);
    w.value(QStringLiteral("FW_VER"), s.Firmware_ver);
    w.value(QStringLiteral("FW_MODBUS"), s.Modbus_protocol_ver);
    w.value(QStringLiteral("PID_SUPPORTED"), flag_text(s.PID_SUPPORTED));
    w.value(QStringLiteral("SOLAR_SUPPORTED"), flag_text(s.SOLAR_SUPPORTED));
    w.value(QStringLiteral("VALV_MISCEL_SUPPORTED"), flag_text(valves));
    // Without valve support the count is 0 and the list empty, whatever the controller data or the
    // caller's list holds, which matches what read_header sets.
    w.value(QStringLiteral("MAX_VALV_MISCEL"), valves ? testo_numero(s.MAX_VALV_MISCEL) : QStringLiteral("0"));
    w.value(QStringLiteral("VMISC_PRESENTI"), valves ? valve_list : QString());
    w.value(QStringLiteral("ZENTA_SUPPORTED"), flag_text(s.ZENTA_SUPPORTED));
    w.value(QStringLiteral("STEAM_SUPPORTED"), flag_text(s.STEAM_SUPPORTED));
    w.value(QStringLiteral("HW_REW"), get_enum_string(s.tipo_scheda, tipi_dispositivo));
    w.value(QStringLiteral("MAX_RICETTE"), testo_numero(s.MAX_RICETTE));
    w.value(QStringLiteral("RICETTE_PRESENTI"), recipe_list);
    w.value(QStringLiteral("MAX_RTC_PROG"), testo_numero(s.MAX_RTC_PROG));
    w.value(QStringLiteral("RTC_PRESENTI"), event_list);
    w.value(QStringLiteral("DATE"), QLocale().toString(now.date(), QLocale::ShortFormat));
    w.value(QStringLiteral("TIME"), long_time(now.time()));
    w.value(QStringLiteral("CUSTOMER"), nome_costruttore(s.costruttore));
    w.value(QStringLiteral("BOILER"), nome_modello(s.costruttore, s.modello));
    // The empty line parts this section from the one written after it.
    w.line(QString());
    return w;
}

bool EXPORT_header_parm(const SetupTarget& path, const QString& valve_list, const QString& recipe_list,
                        const QString& event_list)
{
    // Create mode empties an existing file, so the header has to be written before the other
    // sections.
    return scrivi_setup(path, testo_header_parm(valve_list, recipe_list, event_list), SetupWrite::Create,
                        "EXPORT_header_parm");
}

qint16 IMPORT_header_parm()
{
    // The check looks only at file_header_parm, so the reading has to come first.
    read_header();
    return accept_header();
}
