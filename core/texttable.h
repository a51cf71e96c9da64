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
