#pragma once
// Names of the controls of a control array: "Name_i", so tests and code find
// the i-th member of a group of like fields.

#include <QString>

inline QString control_array_name(const QString& name, int index)
{
    return name + QLatin1Char('_') + QString::number(index);
}
