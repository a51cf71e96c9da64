#pragma once
// Text tables: arrays of texts indexed from 0 (value-name tables, vocabulary
// tables, the message table) and the two lookups between value and name.

#include <QString>
#include <QStringList>

using TextTable = QStringList;

inline const QString kStringNotFound = QStringLiteral("*****STRING_NOT_FOUND*******");
inline const QString kEndOfList = QStringLiteral("**ERR**");
inline const QString kIdNotFound = QStringLiteral("ID_NOT_FOUND");
constexpr int kNoData = -32000;

// The name of value n, or the not-found marker.
QString get_enum_string(int n, const TextTable& table);
// The index of a name (case-insensitive); -1 for TRUE, 0 for FALSE, -32000 on a miss.
int get_enum_index(const QString& name, const TextTable& table);

// A value as a setup file holds it: its name, or its number when the table
// names no such value, so the value survives the file; no data (-32000) is
// the not-found marker.
QString enum_string_or_number(int n, const TextTable& table);
// A value read back from a setup file: the index of the name, or the number
// written where a name stands (a whole signed 16-bit decimal); -32000 for
// anything else, the not-found marker among them.
int enum_index_or_number(const QString& text, const TextTable& table);
