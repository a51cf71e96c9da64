#pragma once
// The Open file dialog. Windows reach it through this small interface so
// tests can answer it.

#include <QString>

class QWidget;

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file's full path; empty when the dialog was cancelled.
    virtual QString open_file(QWidget* parent, const QString& folder, const QString& filter) = 0;
};

FilePicker& file_picker();
void set_file_picker(FilePicker* picker); // nullptr restores the system dialog
