#pragma once
// Boiler makers, their boiler models and the device types of the RS485 line.
// Maker code c (1 to 26) is row c - 1 of costruttori_caldaia and its model
// list is modelli_caldaia[c - 1]; model code m is row m - 1 of that list.
// Makers 5 and 9 have an empty list. A device type code is its row of
// tipi_dispositivo, read through get_enum_string and get_enum_index.

#include "core/texttable.h"

#include <QList>

extern TextTable costruttori_caldaia;
extern QList<TextTable> modelli_caldaia;
extern TextTable tipi_dispositivo;

// Builds the three tables.
void carica_tabelle_costruttori();

// The maker's name, or "ID_NOT_FOUND" outside the table.
QString nome_costruttore(int maker);
// The model's name, or "ID_NOT_FOUND" outside the maker's list.
QString nome_modello(int maker, int model);
// The code of the first maker whose name equals the text (case-insensitive), or -32000.
int codice_costruttore(const QString& name);
// The code of the first model of the maker's list that equals the text, or -32000.
int codice_modello(int maker, const QString& name);
