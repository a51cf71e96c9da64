#pragma once
// The open-file dialog of the layout editor's picture choice. The window
// reaches it through this small interface so tests can answer it.

#include <QString>

class QWidget;

class PictureDialog {
public:
    virtual ~PictureDialog() = default;
    // The chosen file's full path; empty when the dialog was cancelled.
    // filter is in the program's form: "Name (*.a;*.b)|*.a;*.b".
    virtual QString open_file(QWidget* parent, const QString& folder, const QString& filter) = 0;
};

PictureDialog& picture_dialog();
void set_picture_dialog(PictureDialog* dialog); // nullptr restores the system dialog

// The program's filter form as the Qt dialog reads it: "Name (*.a *.b)".
QString qt_filter(const QString& filter);
