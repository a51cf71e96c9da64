#pragma once
// The file dialogs of the setup windows: the open-file dialog of the import
// and the folder choice of the export. Tests install their own answers.

#include <QString>

class QWidget;

class SetupFileDialogs {
public:
    virtual ~SetupFileDialogs() = default;
    // The chosen file's full path; empty when the dialog was cancelled.
    virtual QString open_file(QWidget* parent, const QString& folder, const QString& filter) = 0;
    // The chosen folder; empty when the dialog was cancelled.
    virtual QString choose_folder(QWidget* parent, const QString& start) = 0;
};

SetupFileDialogs& setup_file_dialogs();
void set_setup_file_dialogs(SetupFileDialogs* dialogs); // nullptr restores the system dialogs

// The setup files' default folder: the data folder's "boiler_setup".
QString cartella_setup_predefinita();
