#pragma once
// The header of the setup file imported last. The imported copies of the
// controller's records (file_config_Impostazioni, file_Ricetta_..., ...) sit
// beside their controller records in the data map; the setup import is the
// only writer of all of them, the editors and the printout only read.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <initializer_list>

// Identity and capabilities of an imported setup (section GLOBAL), the fields
// of the identity record under the setup file's names. Booleans are -1 or 0,
// and -32000 marks a value the file lacks or that cannot be read.
struct T_header_parm {
    QString FW_VER;
    QString FW_MODBUS;
    QString SERIAL;
    qint16 HW_REW = 0;          // 14, 15 full-size generations, 4 compact
    qint16 MAX_EVENTI = 0;
    qint16 MAX_LOG_DATI = 0;
    qint16 MAX_RICETTE = 0;
    qint16 MAX_VALV_MISCEL = 0;
    qint16 MAX_RTC_PROG = 0;
    qint16 PID_SUPPORTED = 0;
    qint16 SOLAR_SUPPORTED = 0;
    qint16 VALV_MISCEL_SUPPORTED = 0;
    qint16 ZENTA_SUPPORTED = 0;
    qint16 STEAM_SUPPORTED = 0; // never filled from a file
    qint16 CUST_ID = 0;         // boiler-maker code, 1-based
    qint16 BOIL_ID = 0;         // boiler-model code within that maker, 1-based

    bool operator==(const T_header_parm&) const = default;
};

extern T_header_parm file_header_parm;

// The recipe, clock-event and valve numbers the imported file holds.
extern QString file_RICETTE_PRESENTI;
extern QString file_RTC_PRESENTI;
extern QString file_VMISC_PRESENTI;

// Path of the file imported last (empty from the start of an import).
extern QString file_setup_nome;

// What the last import read from its file, part by part. A part it did not
// read holds no data in the imported copies and is neither offered, nor
// written, nor printed as the file's. Every import replaces the whole record
// before it reads, so nothing of an earlier file stands for this one; a file
// being chosen and a refused import leave nothing read.
struct T_parti_importate {
    // Parameter section codes (1 to 11) of a full-size import, and of a
    // compact one: the import read the code and the file holds its sections.
    std::array<bool, 12> parametri{};
    std::array<bool, 12> parametri_ML{};
    bool ricetta_ML = false; // the compact controller's recipe
    // Recipe, clock-event and valve numbers (from 1, ascending).
    QList<int> ricette;
    // The recipe numbers read, part by part (codes 20 to 28).
    std::array<QList<int>, 9> parti_ricette{};
    QList<int> eventi;
    QList<int> valvole;

    bool operator==(const T_parti_importate&) const = default;
};

extern T_parti_importate file_parti_importate;

// Whether the last full-size import read any of the parameter codes.
bool parametri_importati(std::initializer_list<int> codes);
// Whether the last compact import read any of its parameters or its recipe.
bool parametri_ML_importati();
// Whether imported recipe number (from 1) was read from the file.
bool ricetta_importata(int number);
// Whether the part of code (20 to 28) of imported recipe number was read.
bool parte_ricetta_importata(int number, int code);

// Header, list texts, the record of the parts read and the file name back
// to their start values.
void reset_imported_header();
