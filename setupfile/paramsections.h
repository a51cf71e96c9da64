#pragma once
// The parameter sections of a setup file. Each section is a table of keys,
// in the order the writer writes them; a key carries one field of a live
// record of the data map, which the writer writes, and the same field of its
// imported copy, which the reader fills. One table serves both, so writer and
// reader agree key by key.
//
// Section codes: 1 settings, 2 temperatures, 3 auxiliaries, 4 functional
// parameters, 5 solar circuit, 6 inputs (by device type) and their offsets,
// 7 outputs, 9 climate control, 10 probes, 11 network; 8 has no section. The
// compact controller has codes 1 to 5 and 10, with its own fields.

#include "core/textfile.h"
#include "core/texttable.h"
#include "setupfile/setupwriter.h"
#include "link/datamap_params.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

enum class SetupValue {
    Number,  // the field's signed decimal
    Name,    // the name at the field's index of a value-name table
    Address, // four byte fields as a dotted IPv4 address
    Zero,    // always written "0", never read
};

struct SetupKey {
    QString key;
    SetupValue kind = SetupValue::Number;
    qint16* live = nullptr; // Number, Name
    qint16* file = nullptr;
    const TextTable* names = nullptr; // Name
    T_indirizzo_IP* live_address = nullptr; // Address
    T_indirizzo_IP* file_address = nullptr;
};

struct SetupSection {
    QString name;
    QList<SetupKey> keys;
    bool blank_before = false; // the offsets follow the inputs after a blank line
};

// The parameter codes of the dialogs' eight boxes, Export_pargen 0 to 7, in
// the order a full-size export writes and an import reads them.
constexpr std::array<qint16, 8> kCodiciPargen{1, 2, 4, 3, 6, 7, 5, 10};

// The sections of a full-size controller's code. Code 6 picks its inputs
// section by device type: 14 the second generation, 15 the third, any other
// type none (the offsets section always follows).
QList<SetupSection> sezioni_parametri(int code, int device_type);

// The sections of the compact controller's code (1 to 5 and 10).
QList<SetupSection> sezioni_parametri_ML(int code);

// Appends the code's sections from the data map to the file, then a blank
// line; false when the file could not be written (the error was shown). With
// no_data every key is written as "no data" (-32000, a name as the
// missing-text marker): for a block the controller does not have.
bool EXPORT_parametri(const SetupTarget& path, qint16 code, bool no_data = false);
bool EXPORT_parametri_ML(const SetupTarget& path, qint16 code);

// Read the code's sections of the loaded file into the imported copies; the
// inputs section of code 6 follows the device type of the file's header.
// Always 0.
qint16 IMPORT_parametri(qint16 code);
qint16 IMPORT_parametri_ML(qint16 code);

// The writer's lines of the sections (without the closing blank line) and
// the reader of one list of sections, shared with the other section kinds.
void scrivi_sezioni(IniWriter& out, const QList<SetupSection>& sections, bool no_data = false);
void leggi_sezioni(const QList<SetupSection>& sections, const char* who);
