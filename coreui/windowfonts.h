#pragma once
// The faces the windows are designed for. Every window is laid out in twips
// for "MS Sans Serif" at 8 points; its texts fit their boxes only in a face
// of the same widths.

#include <QString>
#include <QStringList>

// The designed face and size of the windows' texts.
inline const QString kDesignedFace = QStringLiteral("MS Sans Serif");
constexpr int kDesignedPointSize = 8;

// Where the designed face is looked for when the system does not list it:
// Debian's package fonts-wine ships a face of the same name and widths.
QStringList designed_face_files();

// The face to draw a text of family at point_size with: the family itself,
// except the designed face where it is a bitmap face of one size (as the one
// of fonts-wine is) and a larger size is asked: a stand-in of like shape then.
QString face_at_size(const QString& family, qreal point_size);

// Makes the designed face the program's font: loads it from the files above
// when the system lacks it, and lets faces of like widths stand in for the
// faces the settings and the designs name ("Arial" has a metric twin in
// Liberation Sans, fonts-liberation2). True when the designed face itself is
// in use.
bool use_window_fonts();
