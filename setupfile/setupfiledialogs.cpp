/*
 * Puts the system's file and folder pickers behind a replaceable object, so that callers reach
 * whichever one is installed.
 */
#include "setupfile/setupfiledialogs.h"

#include "core/programsettings.h"

#include <QDir>
#include <QFileDialog>

namespace {

class SystemDialogs final : public SetupFileDialogs {
public:
    QString open_file(QWidget* parent, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    }
    QString choose_folder(QWidget* parent, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    }
};

SystemDialogs system_dialogs;
SetupFileDialogs* current = &system_dialogs;

} // namespace

SetupFileDialogs& setup_file_dialogs()
{
    return *current;
}

void set_setup_file_dialogs(SetupFileDialogs* dialogs)
{
    // Only the pointer is kept and nothing is deleted, so an installed object must live until it
    // is replaced.
    current = dialogs ? dialogs : &system_dialogs;
}

QString cartella_setup_predefinita()
{
    // Only the path is built; the folder is not created.
    return QDir(program_settings.app_path).filePath(QStringLiteral("boiler_setup"));
}
