#pragma once
// Writing a setup file: the header creates (or empties) the file, every
// section writer appends to it. Lines are ANSI with CR LF ends; a value that
// holds a comma is written quoted so the loader reads it back whole.

#include "core/textfile.h"

#include <QString>

enum class SetupWrite { Create, Append };

// Writes the lines; on failure shows the error's text, writes a log line
// naming `who` and returns false.
bool scrivi_setup(const QString& path, const IniWriter& lines, SetupWrite mode, const char* who);
