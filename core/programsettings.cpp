/*
 * Holds the shared settings and language state, and builds language file paths from them.
 */
#include "core/programsettings.h"

ProgramSettings program_settings;
LanguageState language_state;

QString language_file_path(const QString& base_name)
{
    return program_settings.language_path + base_name + QLatin1Char('.') + language_state.language_code;
}
