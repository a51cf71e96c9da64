#pragma once
// Raw controller values in text boxes and option lists: scaled with their
// unit, "Not data" on a pale red background when nothing was read, and a pale
// yellow background where the controller differs from an imported setup.

#include "core/valuedisplay.h"

#include <QColor>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Pale red behind "Not data", pale yellow behind a value that differs; the
// normal background is the palette's (it follows the user's colour scheme).
inline const QColor kNoDataColour{255, 192, 192};
inline const QColor kDiffersColour{255, 255, 128};

// Sets the background a value field shows.
void set_field_background(QWidget* field, FieldBackground background);

void mostra_valore(QLineEdit* box, double v, const QString& unit, float scale);
void mostra_valore_confronto(QLineEdit* box, double v, double controller, double file, const QString& unit,
                             float scale);

void mostra_scelta(QComboBox* list, qint16 v);
void mostra_scelta_confronto(QComboBox* list, qint16 v, qint16 controller, qint16 file);
