#pragma once
// The status report the notice server mails: the labels it reads from the
// boiler window's language file and the subject and message it builds from
// the controller data map.

#include <QString>

#include <array>

inline const QString kReportSeparator = QStringLiteral("-------------------");

// The 13 report labels; empty until a label file has been read.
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
    const char* default_text;
    QString ReportLabels::*label;
};

// Section, key and default of each label, in reading order.
const std::array<ReportLabelKey, 13>& report_label_keys();

// The labels from language_path + "caldaia." + language_code: each key read
// with its default (a missing key is logged); when the file cannot be loaded
// the labels keep the values of current.
ReportLabels carica_etichette_report(const ReportLabels& current);

struct Report {
    QString subject;
    QString message;
    bool operator==(const Report&) const = default;
};

// The report of the connected controller from the data map: "00
// INFO:NOT_CONNECTED" / "NO DATA" without a link, the full report for device
// types 14 and above, the compact one for 4; any other type keeps previous.
Report completa_invio_dati(const ReportLabels& labels, const Report& previous);
