#pragma once
// The numbered sections of a setup file: the nine recipe parts (codes 20 to
// 28), the compact controller's recipe, the clock events and the mixing
// valves. Section "NAME%n" holds record n - 1 of its array: the writers take
// it from the controller's array, the readers store it into slot n - 1 of the
// imported copy and leave every other slot alone.

#include "setupfile/paramsections.h"

#include <QString>
#include <QtGlobal>

// Base names with their "%", by recipe code 20 to 28; empty for other codes.
QString nome_sezione_ricetta(int code);

// The key table of recipe code 20 to 28 numbered number (from 1) over the
// controller's record number - 1 and the imported slot number - 1; a side
// whose array has no such record points at a scratch record. Empty for other
// codes.
QList<SetupSection> sezione_ricetta(int code, int number);
// The compact controller's recipe section of code 20, 22, 23 or 24, numbered
// 1, over the compact parameter record and its imported copy.
QList<SetupSection> sezione_ricetta_ML(int code);

// Writers: append one section, then one blank line (two after the flue-gas
// fan, code 22). False when the index is outside the array, the code has no
// section, or the file could not be written (the error was shown). With
// no_data every key of the recipe section is written as "no data": for a
// part of the recipe the controller does not have.
bool EXPORT_ricetta(const SetupTarget& path, qint16 index, qint16 code, bool no_data = false);
bool EXPORT_ricetta_ML(const SetupTarget& path, qint16 index, qint16 code);
bool EXPORT_rtc_event(const SetupTarget& path, qint16 index);
bool EXPORT_miscelatrice(const SetupTarget& path, qint16 index);

// Readers of the loaded file: number n (from 1) fills slot n - 1. Numbers
// outside the imported copy (recipes 1 to 11, clock events 1 to 31, valves 1
// to 11) read nothing and write a log line.
void IMPORT_ricetta(qint16 number, qint16 code);
void IMPORT_rtc_event(qint16 number);
void IMPORT_miscelatrice(qint16 number);
// Whether the loaded file holds recipe number (from 1): a section of any of
// its nine parts; clock event or valve number: its section.
bool ricetta_nel_file(int number);
bool evento_rtc_nel_file(int number);
bool valvola_nel_file(int number);
// The compact controller's recipe section of code 20, 22, 23 or 24 (numbered
// 1) into the words of file_parametri_ML its writer took them from.
void IMPORT_ricetta_ML(qint16 code);
