#include "core/signalsalarms.h"

#include "core/boileroptions.h"
#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/textfile.h"
#include "core/vocabulary.h"

#include <QDir>

std::function<void()> export_signal_ID;
QStringList file_personalizzati_scelti;

void scegli_file_personalizzato(const QString& path)
{
    if (QDir::isAbsolutePath(path) && !file_personalizzati_scelti.contains(path))
        file_personalizzati_scelti.append(path);
}

QString percorso_file_personalizzato(const QString& name)
{
    if (file_personalizzati_scelti.contains(name))
        return name;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return QString();
    return program_settings.app_path + name;
}

namespace {

// How one table is looked for: the custom file's log texts, then the
// language default's file and log text.
struct TableSource {
    QString section;
    QString custom_loading; // before the custom file name
    QString custom_found;   // before the custom file name, after loading
    QString default_base;
    QString default_loaded; // before the loader's result
};

bool load_custom_file(const QString& name)
{
    const QString path = percorso_file_personalizzato(name);
    if (path.isEmpty()) {
        write_log_program(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + name);
        return false;
    }
    return IMPORT_language_file(path) > 0;
}

// True when the custom file gave at least one row. A name is used only when
// it has more than 5 characters without its surrounding blanks.
bool load_from_custom(const TableSource& source, const QString& name, TextTable& table)
{
    if (name.trimmed().size() <= 5)
        return false;
    write_log_program(source.custom_loading + name + QStringLiteral(" ......"));
    if (!load_custom_file(name))
        return false;
    const int last = load_string_list(source.section, righe_file, table);
    write_log_program(source.custom_found + name + QStringLiteral(" found: ") + source.section +
                      QStringLiteral(" string =") + QString::number(last));
    return last >= 0;
}

void load_table(const TableSource& source, const QString& custom_name, TextTable& table)
{
    if (load_from_custom(source, custom_name, table))
        return;
    if (!load_vocabulary_file(source.default_base))
        return;
    const int last = load_string_list(source.section, righe_file, table);
    write_log_program(source.default_loaded + QString::number(last));
}

const TableSource& signal_source()
{
    static const TableSource source = {
        QStringLiteral("STR_signals"),
        QStringLiteral("Loading signals file "),
        QStringLiteral("Custom signal file: "),
        QStringLiteral("Signal_default"),
        QStringLiteral("Loaded DEFAULT STR_signals string ="),
    };
    return source;
}

const TableSource& alarm_source()
{
    static const TableSource source = {
        QStringLiteral("STR_alarm"),
        QStringLiteral("Loading alarm file "),
        QStringLiteral("USER Alarm signal file: "),
        QStringLiteral("ext_alarms"),
        QStringLiteral("Load STR_Errori_caldaia string ="),
    };
    return source;
}

} // namespace

void segnali_default()
{
    STR_signals = builtin_rows(QStringLiteral("STR_signals"));
}

void carica_allarmi()
{
    load_table(alarm_source(), opzioni_caldaia.CUSTOM_ALARM_FILE, STR_alarm);
}

void carica_segnali_allarmi()
{
    segnali_default();
    load_table(signal_source(), opzioni_caldaia.CUSTOM_SIGNAL_FILE, STR_signals);
    // Like the signals, the alarms start from their built-in rows, so texts of
    // the previously connected boiler never stay with the next one.
    STR_alarm = builtin_rows(QStringLiteral("STR_alarm"));
    carica_allarmi();
    if (program_settings.modo_E && export_signal_ID)
        export_signal_ID();
}
