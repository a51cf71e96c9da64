/*
 * Turns the files chosen in a dialog into the semicolon-separated text of the attachment box.
 * parti_dialogo reduces full paths to a folder plus names, and aggiungi_allegati rebuilds the full
 * paths and appends them to the box.
 */
#include "notices/attachments.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

class SystemAttachmentPicker final : public AttachmentPicker {
public:
    QStringList open_files(QWidget* parent, const QString& title, const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
    }
};

AttachmentPicker* g_picker = nullptr;

QString joined(const QString& box, const QString& path)
{
    return box.isEmpty() ? path : box + QLatin1Char(';') + path;
}

} // namespace

QString aggiungi_allegati(const QString& box, const QStringList& parts)
{
    if (parts.isEmpty())
        return box;
    if (parts.size() == 1)
        return joined(box, parts.first());
    QString folder = parts.first();
    // A root folder such as "C:/" already ends in a slash. With box "a" and parts "C:/d", "x", "y"
    // the result is "a;C:/d/x;C:/d/y".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString out = box;
    for (qsizetype i = 1; i < parts.size(); ++i)
        out = joined(out, folder + parts.at(i));
    return out;
}

QStringList parti_dialogo(const QStringList& paths)
{
    if (paths.size() <= 1)
        return paths;
    QStringList parts{QFileInfo(paths.first()).absolutePath()};
    for (const QString& p : paths)
        parts.append(QFileInfo(p).fileName());
    return parts;
}

AttachmentPicker& attachment_picker()
{
    static SystemAttachmentPicker system;
    return g_picker ? *g_picker : system;
}

void set_attachment_picker(AttachmentPicker* picker)
{
    // Only the pointer is kept and it is not deleted here, so the picker must outlive its use.
    g_picker = picker;
}
