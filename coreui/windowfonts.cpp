/*
 * Makes the designed face the application font and chooses the face for larger text. The face is
 * loaded from a file only if the system does not list it, then substitutions are registered for it
 * and for related names, and last the application font is set and checked.
 */
#include "coreui/windowfonts.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

QStringList designed_face_files()
{
    return {QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf")};
}

namespace {

bool face_installed(const QString& face)
{
    return QFontDatabase::families().contains(face, Qt::CaseInsensitive);
}

// Stand-ins, nearest widths first: Liberation Sans has Arial's widths and
// runs a few per cent wider than the designed face at the same size.
const QStringList& stand_ins()
{
    static const QStringList faces = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
    return faces;
}

} // namespace

QString face_at_size(const QString& family, qreal point_size)
{
    // With a designed size of 8, a request for 9 points still keeps the family, while 10 points
    // moves on to the installed and scalable checks.
    if (family.compare(kDesignedFace, Qt::CaseInsensitive) != 0 || point_size <= kDesignedPointSize + 1 ||
        !face_installed(family) || QFontDatabase::isScalable(family))
        return family;
    for (const QString& face : stand_ins()) {
        if (face_installed(face))
            return face;
    }
    return family;
}

bool use_window_fonts()
{
    if (!face_installed(kDesignedFace)) {
        for (const QString& file : designed_face_files()) {
            // addApplicationFont returns -1 on failure, so a file that does not load lets the next
            // one be tried.
            if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
                break;
        }
    }
    QFont::insertSubstitutions(kDesignedFace, stand_ins());
    for (const char* face : {"Microsoft Sans Serif", "Tahoma"})
        QFont::insertSubstitutions(QLatin1String(face), QStringList{kDesignedFace} + stand_ins());
    QFont::insertSubstitutions(QStringLiteral("Arial"), stand_ins());
    QFont base = QApplication::font();
    base.setFamilies({kDesignedFace});
    base.setPointSize(kDesignedPointSize);
    QApplication::setFont(base);
    // QFontInfo reports the face actually matched, so a substitution gives false here.
    return QFontInfo(base).family().compare(kDesignedFace, Qt::CaseInsensitive) == 0;
}
