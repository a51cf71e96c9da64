#pragma once
// The status report the notice server mails: the labels it reads from the
// boiler window's language file and the subject and message it builds from
// the controller data map.

#include <QString>

#include <array>

inline const QString kReportSeparator = QStringLiteral("-------------------");

// The 13 report labels.
struct ReportLabels {
    QString Stato;
    QString SET_temp_boiler;
    QString press_camera;
    QString Lambda;
    QString Label_fumi;
    QString Label_temp_caldaia;
    QString Label_temp_ext;
    QString Label_temp_ritorno;
    QString Label_temp_solare;
    QString Label_temp_boiler;
    QString Label_temp_accumulo;
    QString Label_press_vap;
    QString Label_temp_fiamma;
    bool operator==(const ReportLabels&) const = default;
};

struct ReportLabelKey {
    const char* section;
    const char* key;
    const char* default_text; // when the file lacks the key
    const char* builtin;      // the boiler window's caption for the key when it has no file
    QString ReportLabels::*label;
};

// Section, key, default and built-in caption of each label, in reading order.
const std::array<ReportLabelKey, 13>& report_label_keys();

// The labels from the boiler window's language file, language_path +
// "caldaia." + language_code: each key read with its default (a missing key is
// logged). When the file cannot be loaded, the labels the boiler window shows
// then: its built-in captions.
ReportLabels carica_etichette_report();

struct Report {
    QString subject;
    QString message;
    bool operator==(const Report&) const = default;
};

// The report of the connected controller from the data map: "00
// INFO:NOT_CONNECTED" / "NO DATA" without a link, the full report for device
// types 14 and above, the compact one for 4; any other type keeps previous.
Report completa_invio_dati(const ReportLabels& labels, const Report& previous);
