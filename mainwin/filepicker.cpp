/*
 * Answers file requests with Qt's Open dialog unless another picker is set.
 */
#include "mainwin/filepicker.h"

#include <QFileDialog>

namespace {

class SystemFilePicker final : public FilePicker {
public:
    QString open_file(QWidget* parent, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    }
};

SystemFilePicker system_picker;
FilePicker* current = &system_picker;

} // namespace

FilePicker& file_picker() { return *current; }

// The picker is not owned and must outlive its use here.
void set_file_picker(FilePicker* picker) { current = picker ? picker : &system_picker; }
