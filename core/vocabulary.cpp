/*
 * Fills the program's text tables, first with built-in rows and then with the rows found in the
 * language files. carica_stringhe runs the whole sequence. Both files pass through the one buffer
 * righe_file, so the sections of one must be copied into their tables before the next is loaded.
 */
#include "core/vocabulary.h"

#include "core/programlog.h"
#include "core/programsettings.h"
#include "core/signalsalarms.h"
#include "core/textfile.h"

namespace {

// Overwrites whatever an earlier load left in the tables, so a new load starts from the built-in
// rows. A name that no table bears is passed over silently.
void set_builtin(const QStringList& names)
{
    for (const QString& name : names) {
        for (const VocabularyTable& t : vocabulary_tables()) {
            if (t.name == name)
                *t.table = t.builtin;
        }
    }
}

void replace_from_sections(const QStringList& sections)
{
    for (const QString& section : sections) {
        for (const VocabularyTable& t : vocabulary_tables()) {
            if (t.name != section)
                continue;
            // A section without texts gives -1 and leaves the table as it was, so the built-in
            // rows stay and the log shows -1.
            const int last = load_string_list(section, righe_file, *t.table);
            write_log_program(QStringLiteral("Load ") + section + QStringLiteral(" string =") +
                              QString::number(last));
        }
    }
}

// The option lists in the order they are built.
const QStringList& option_lists_build_order()
{
    // Each name serves both as table name and as section name in the file, and is compared with
    // case. A misspelt one raises no error: its table is just not filled here.
    static const QStringList names = {
        QStringLiteral("STR_2_stato"),
        QStringLiteral("STR_cfg_inputs"),
        QStringLiteral("STR_cfg_ADC"),
        QStringLiteral("STR_cfg_RT"),
        QStringLiteral("STR_cfg_TC"),
        QStringLiteral("STR_RTTYPE"),
        QStringLiteral("STR_TCTYPE"),
        QStringLiteral("STR_FUMI"),
        QStringLiteral("STR_COCLEA"),
        QStringLiteral("STR_POMPA"),
        QStringLiteral("STR_GAS"),
        QStringLiteral("STR_DAC"),
        QStringLiteral("STR_OFF_ON"),
        QStringLiteral("STR_modo_BACKUP"),
        QStringLiteral("STR_Temp_interna"),
        QStringLiteral("STR_modo_OFF"),
        QStringLiteral("STR_modo_PULIZIA"),
        QStringLiteral("STR_BST_PID"),
        QStringLiteral("STR_modo_valvola_misc"),
        QStringLiteral("STR_modo_REINTEGRO"),
        QStringLiteral("STR_modo_BIOMASSA"),
        QStringLiteral("STR_giorni_SETT"),
        QStringLiteral("STR_funzione_orologio"),
        QStringLiteral("STR_modo_pompe_gemellate"),
        QStringLiteral("STR_Lingua"),
        QStringLiteral("STR_Lambda"),
        QStringLiteral("STR_MB485_Status"),
        QStringLiteral("STR_PT1_modo_portello"),
        QStringLiteral("STR_CM1_CLOCK_mantenimento"),
        QStringLiteral("STR_RES_MODE"),
        QStringLiteral("STR_P62_ExClean"),
        QStringLiteral("STR_PR00_prescam"),
        QStringLiteral("STR_input_conversion"),
        QStringLiteral("STR_quarvel_trap_error"),
    };
    return names;
}

// The sections of "ext_str." in the order they are read: the drive duties,
// then the option lists (three of them in another order than they are
// built), the error texts and the messages.
QStringList ext_str_sections()
{
    QStringList sections = option_lists_build_order();
    // Works on a copy, so the build order stays as it is. STR_modo_BACKUP moves from index 13 to
    // 15, behind STR_Temp_interna and STR_modo_OFF. Both names looked up must remain in the list,
    // because indexOf() gives -1 for a missing one and move() needs valid indices.
    const qsizetype backup = sections.indexOf(QStringLiteral("STR_modo_BACKUP"));
    sections.move(backup, sections.indexOf(QStringLiteral("STR_modo_OFF")));
    sections.prepend(QStringLiteral("STR_MB_DELTA_FNZ"));
    return sections;
}

} // namespace

// Gives the built-in rows even when the table itself now holds texts from a file; an unknown name
// gives an empty table.
TextTable builtin_rows(const QString& name)
{
    for (const VocabularyTable& t : vocabulary_tables()) {
        if (t.name == name)
            return t.builtin;
    }
    return {};
}

bool load_vocabulary_file(const QString& base_name)
{
    const QString path = language_file_path(base_name);
    write_log_program(QStringLiteral("Loading ") + path + QStringLiteral(" ......"));
    // The import returns the item count plus 1, so a file with no items gives 1 and still counts
    // as loaded; only 0 means failure.
    return IMPORT_language_file(path) > 0;
}

void carica_stringhe()
{
    set_builtin({QStringLiteral("versioni_supportate")});
    // Of this group only STR_MB_DELTA_FNZ has a section read from ext_str below.
    set_builtin({QStringLiteral("fault_DELTA"), QStringLiteral("fault_inverter_1"),
                 QStringLiteral("fault_inverter_2"), QStringLiteral("fault_inverter_3"),
                 QStringLiteral("fault_inverter_4"), QStringLiteral("fault_inverter_5"),
                 QStringLiteral("fault_inverter_6"), QStringLiteral("lista_sonde_press_camera"),
                 QStringLiteral("lista_sonde_press_idraulica"), QStringLiteral("lista_modo_uscite"),
                 QStringLiteral("STR_MB_DELTA_FNZ")});
    set_builtin(option_lists_build_order());

    // When the file cannot be loaded, the built-in rows set above remain in use.
    if (load_vocabulary_file(QStringLiteral("ext_str")))
        replace_from_sections(ext_str_sections());

    segnali_default();
    set_builtin({QStringLiteral("STR_alarm")});
    carica_allarmi();

    set_builtin({QStringLiteral("STR_LOG_errori")});
    // This load reuses righe_file, so any section wanted from ext_str has to be read before this
    // point.
    if (load_vocabulary_file(QStringLiteral("ext_errors")))
        replace_from_sections({QStringLiteral("STR_LOG_errori")});
}
