/*
 * Builds the subject and text of a boiler status report from the global runtime values as they
 * stand at the call. completa_invio_dati looks at the link flags and the board type, then has
 * either the full or the compact report written. Both write their readings as "label = value"
 * lines through riga. The captions are prepared separately by carica_etichette_report and handed
 * in, so the language file is not read again for each report.
 */
#include "notices/emailreport.h"

#include "core/language.h"
#include "core/programsettings.h"
#include "core/textfile.h"
#include "core/texttable.h"
#include "core/valuedisplay.h"
#include "core/vocabulary.h"
#include "link/compactcontroller.h"
#include "link/datamap_runtime.h"
#include "link/identity.h"
#include "link/rs485ident.h"
#include "link/statustexts.h"
#include "link/tcplink.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDegrees = QStringLiteral("°C");

QString riga(const QString& label, const QString& value)
{
    return label + QStringLiteral(" = ") + value + kCrLf;
}

// The scale goes with the unit: callers pass 0.1 for bar, 0.01 for lambda and 1 for the other
// readings.
QString valore(qint16 v, const QString& unit, float scale)
{
    return valore_o_errore(v, unit, scale);
}

QString report_completo(const ReportLabels& l)
{
    const T_Stato_Runtime& r = Stato_Runtime;
    const T_Stato_Runtime_solare& s = Stato_Runtime_solare;
    QString m = riga(l.Stato, get_enum_string(r.Status_ID, STR_2_stato));
    m += riga(l.SET_temp_boiler, valore(r.Tboiler_now, kDegrees, 1));
    m += riga(l.Label_fumi, valore(r.Texaust, kDegrees, 1));
    // Mind the case of the names: Tboiler of the main block goes under the caldaia caption, while
    // TBoiler of the solar block goes under the boiler caption further down.
    m += riga(l.Label_temp_caldaia, valore(r.Tboiler, kDegrees, 1));
    m += riga(l.Label_temp_ext, valore(r.Toutside, kDegrees, 1));
    m += riga(l.Label_temp_ritorno, valore(r.Treturn, kDegrees, 1));
    m += riga(l.Label_temp_solare, valore(s.TSolare, kDegrees, 1));
    m += riga(l.Label_temp_boiler, valore(s.TBoiler, kDegrees, 1));
    m += riga(l.Label_temp_accumulo, valore(s.TAccumulo, kDegrees, 1));
    m += riga(l.Label_press_vap, valore(r.Steam_Press, QStringLiteral("bar"), 0.1f));
    m += riga(l.Label_temp_fiamma, valore(r.Tflame, kDegrees, 1));
    m += riga(l.Lambda, valore(r.Lambda, QStringLiteral("%"), 0.01f));
    m += riga(l.press_camera, valore(r.Chamber_pa, QStringLiteral("pa"), 1));
    m += kReportSeparator + kCrLf;
    // Unlike the rows made by riga, this text and the signal text below get no line end added
    // here.
    m += testo_exception_status(exception_status);
    m += kReportSeparator + kCrLf;
    m += testo_stato_runtime_bits(Stato_Runtime.Signals);
    return m;
}

QString report_compatto(const ReportLabels& l)
{
    QString m = riga(l.Stato, get_enum_string(ML_stato, ML_stati));
    // The set-point is a parameter, not a reading, so it is printed as a plain number without
    // passing through valore.
    m += riga(l.SET_temp_boiler, QString::number(parametri_ML.TH_caldaia) + kDegrees);
    m += riga(l.Label_fumi, valore(ML_Temp_fumi, kDegrees, 1));
    m += riga(l.Label_temp_boiler, valore(ML_Temp_caldaia, kDegrees, 1));
    m += riga(l.Lambda, valore(ML_O2, QStringLiteral("%"), 0.01f));
    m += riga(l.press_camera, valore(ML_Pres_camera, QStringLiteral("pas"), 1));
    m += kReportSeparator + kCrLf;
    m += ML_testo_allarmi();
    return m;
}

} // namespace

// Ties each caption's section and key in the language file to the ReportLabels member it fills.
// The first of the two texts is the default handed to get_field when the file was loaded, the
// second is the caption used when it was not; they can differ, as for SET_temp_boiler. The array
// size must follow the number of rows: too few rows would leave empty entries that
// carica_etichette_report still walks through.
const std::array<ReportLabelKey, 13>& report_label_keys()
{
    using L = ReportLabels;
    // The built-in captions are those of the boiler window's controls that
    // each key names there (the state label, the set-point label, the value
    // captions of its pictures).
    static const std::array<ReportLabelKey, 13> keys{{
        {"Comandi", "Stato", "Stato caldaia:", "Stato caldaia:", &L::Stato},
        {"IO", "SET_temp_boiler", "Set Temperatura caldaia", "Set caldaia", &L::SET_temp_boiler},
        {"IO", "press_camera", "Pressione camera", "Pressione camera", &L::press_camera},
        {"IO", "Lambda", "Lambda", "Lambda", &L::Lambda},
        {"BOILERS", "Label_fumi", "Temp.fumi", "Temp.fumi", &L::Label_fumi},
        {"BOILERS", "Label_temp_caldaia", "Temp.caldaia", "Temp.caldaia", &L::Label_temp_caldaia},
        {"BOILERS", "Label_temp_ext", "Temp.esterna", "Temp.esterna", &L::Label_temp_ext},
        {"BOILERS", "Label_temp_ritorno", "Temp.ritorno", "Temp.ritorno", &L::Label_temp_ritorno},
        {"BOILERS", "Label_temp_solare", "Temp.solare", "Temp.solare", &L::Label_temp_solare},
        {"BOILERS", "Label_temp_boiler", "Temp.boiler", "Temp.boiler", &L::Label_temp_boiler},
        {"BOILERS", "Label_temp_accumulo", "Temp.accumulo", "Temp.Accumulo", &L::Label_temp_accumulo},
        {"BOILERS", "Label_press_vap", "Press. circuito", "Press. circuito", &L::Label_press_vap},
        {"BOILERS", "Label_temp_fiamma", "Temp. fiamma", "Temp.fiamma", &L::Label_temp_fiamma},
    }};
    return keys;
}

ReportLabels carica_etichette_report()
{
    ReportLabels labels;
    // One result decides for all captions: if the import returns 0 or less, every row takes its
    // built-in text, which also skips converti_testo_lingua.
    const bool loaded = IMPORT_language_file(language_file_path(QStringLiteral("caldaia"))) > 0;
    for (const ReportLabelKey& k : report_label_keys()) {
        labels.*k.label = loaded ? converti_testo_lingua(get_field(QLatin1String(k.section), QLatin1String(k.key),
                                                                    righe_file, QString::fromUtf8(k.default_text), true))
                                 : QString::fromUtf8(k.builtin);
    }
    return labels;
}

Report completa_invio_dati(const ReportLabels& labels, const Report& previous)
{
    // Either link is enough for a report; this fixed answer is given only when both are down.
    if (!connesso_TCP && !connesso_RS485)
        return {QStringLiteral("00 INFO:NOT_CONNECTED"), QStringLiteral("NO DATA")};
    const int tipo = scheda_connessa.tipo_scheda;
    // Only type 4 and types from 14 up have a report. For the others, such as 3 or 13, the caller
    // gets its previous report back unchanged, so it has to keep the last one between calls.
    if (tipo != 4 && tipo < 14)
        return previous;
    Report r;
    r.subject = QStringLiteral("01 INFO:Vormex_") + scheda_connessa.serial;
    // After the test above, a type below 14 can only be 4. Letting another low type through there
    // would send it to the compact report, which reads the ML values.
    r.message = tipo >= 14 ? report_completo(labels) : report_compatto(labels);
    return r;
}
