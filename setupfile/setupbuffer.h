#pragma once
// The setup line buffer and the rules every setup-file reader shares: the
// loader, the key lookup and the conversion of a value text into a number,
// a name's index or an IPv4 address.

#include "core/textfile.h"
#include "core/texttable.h"
#include "link/datamap_params.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The items of the setup file loaded last, from index 1 (index 0 is never
// read). The buffer holds as many lines as the file has items, up to
// kRigheSetupMax; a longer file is refused whole.
extern LineArray righe_setup;

// Far above the largest file the export writes (about 1,050 items with every
// section, five recipes, thirty clock events and twenty valves).
constexpr int kRigheSetupMax = 10000;
// A file larger than this cannot hold kRigheSetupMax sensible items.
constexpr qint64 kSetupFileMaxBytes = 4 * 1024 * 1024;

// Loads the file's items into righe_setup: an item ends at a comma or at the
// end of a line (CR LF or LF), blanks before an item are skipped, a quoted
// item keeps its commas and loses its quotes, blank lines take no line.
// Returns the number of lines stored; 0 with a message and a log line when
// the file cannot be read or is too long (the buffer is then empty).
int load_setup_file(const QString& path);

// Empties the buffer.
void reset_righe_setup();

// The value of key in section of the loaded file, or the default; a missing
// section or key is written to the program log.
QString campo_setup(const QString& section, const QString& key, const QString& default_value);

// Whether the loaded file has the section (name without brackets, any
// letter case).
bool sezione_presente(const QString& section);

// The number at the start of a value (optional sign, digits, optional decimal
// part) rounded to a whole number, halves to the even neighbour; 0 when the
// text does not begin with a number; nullopt when the result does not fit in
// a signed 16-bit value.
std::optional<qint16> numero_setup(const QString& text);

// Lookups with their conversions; `who` names the reader in its log lines.
// A number outside 16 bits reads as -32000 and an address with a part
// outside 0-255 as 0.0.0.0, each with a log line.
qint16 leggi_numero(const QString& section, const QString& key, const char* who);
// A name reads as its index, a number written in its place as the number.
qint16 leggi_nome(const QString& section, const QString& key, const TextTable& names);
T_indirizzo_IP leggi_indirizzo(const QString& section, const QString& key, const char* who);

// Value texts as the writers put them in the file.
QString testo_numero(qint16 value);
QString testo_indirizzo(const T_indirizzo_IP& address);

// "1 2 ... m " (each number followed by a blank); empty when m is below 1.
QString lista_predefinita(int m);
