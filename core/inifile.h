#pragma once
// Ini-style files the user keeps by hand whose keys each hold one value (a
// server, an account, a password): loaded into the shared line buffer like a
// language file, but a line is one item whatever commas it holds.

#include <QString>

// Loads the file into righe_file from index 1: its bytes as read_text takes
// them (UTF-16 in either order or UTF-8 where they are, else ANSI of the
// language's code page), its lines, CR LF or LF, as ini_text_items gives
// them. 0 when not loaded (missing, empty, unreadable, more than 800 lines),
// with the loader's log line; else the number of lines stored plus 1.
int IMPORT_ini_file(const QString& path);
