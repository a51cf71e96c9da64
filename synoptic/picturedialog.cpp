/*
 * Hands out one picture dialog through a pointer that is never null, and does not own a dialog set
 * from outside.
 */
#include "synoptic/picturedialog.h"

#include <QFileDialog>

namespace {

class SystemPictureDialog final : public PictureDialog {
public:
    QString open_file(QWidget* parent, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), folder, qt_filter(filter));
    }
};

SystemPictureDialog system_dialog;
PictureDialog* current = &system_dialog;

} // namespace

PictureDialog& picture_dialog() { return *current; }

void set_picture_dialog(PictureDialog* dialog) { current = dialog ? dialog : &system_dialog; }

// Semicolons become spaces in the name too, since the whole part before the first bar is
// rewritten.
QString qt_filter(const QString& filter)
{
    QString shown = filter.section(QLatin1Char('|'), 0, 0);
    return shown.replace(QLatin1Char(';'), QLatin1Char(' '));
}
