/*
 * Reads a whole file, decodes it and copies its lines into the shared righe_file.
 */
#include "core/inifile.h"

#include "core/programsettings.h"
#include "core/programlog.h"
#include "core/readtext.h"
#include "core/textfile.h"

#include <QFile>

int IMPORT_ini_file(const QString& path)
{
    // Made anew before the file is read, so a failed load also drops the lines of an earlier one.
    righe_file = make_line_array(kRigheFileSize);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const ReadText read = read_text(bytes, language_state.code_page);
    const QStringList items = bytes.isEmpty() || read.unreadable ? QStringList() : ini_text_items(read.text);
    if (items.isEmpty() || items.size() > kRigheFileSize) {
        write_log_program(QStringLiteral("ERROR (IMPORT_language_file): Unable to open ") + path);
        return 0;
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        righe_file[i + 1] = items[i];
    // Three lines fill indexes 1 to 3 and return 4.
    return static_cast<int>(items.size()) + 1;
}
