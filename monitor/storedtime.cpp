/*
 * Reads text such as "2024-03-31 02:30:00" field by field as UTC, which skips no hour; other
 * values go to campo_data with an invalid time as its default.
 */
#include "monitor/storedtime.h"

#include "core/dateconversion.h"

QDateTime stored_log_time(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        if (text.size() == 19 && date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    return campo_data(stored, false, QDateTime());
}
