#pragma once
// Adding the files chosen in the attachment dialog to the attachment box,
// and the dialog itself behind a small interface that tests can answer.

#include <QString>
#include <QStringList>

class QWidget;

// The dialog's answer as parts: one full path, or the folder followed by the
// file names. Each file joins the box text after ";" (or becomes it when the
// box is empty), folder and name joined by exactly one "/".
QString aggiungi_allegati(const QString& box, const QStringList& parts);

// Full paths as the dialog's parts: one path as it is; several (all in one
// folder) as the folder and the names.
QStringList parti_dialogo(const QStringList& paths);

class AttachmentPicker {
public:
    virtual ~AttachmentPicker() = default;
    // The chosen files' full paths; empty when the dialog was cancelled.
    virtual QStringList open_files(QWidget* parent, const QString& title, const QString& filter) = 0;
};

AttachmentPicker& attachment_picker();
void set_attachment_picker(AttachmentPicker* picker); // nullptr restores the system dialog
