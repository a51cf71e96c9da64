#pragma once
// The program's message table: message number n is row n. Empty until the
// text tables are built at start-up; then the built-in Italian rows or the
// rows of the language file.

#include "core/texttable.h"

extern TextTable STR_quarvel_trap_error;

// The 20 built-in Italian messages.
TextTable messaggi_predefiniti();

// Message n of the table, through get_enum_string.
QString messaggio(int n);
