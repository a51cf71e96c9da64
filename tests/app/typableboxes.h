#pragma once
// What the window sweeps type into: the boxes of a data window that take a
// number, and the number a box shows.

#include "datawindow/bindings.h"
#include "datawindow/datawindow.h"

#include <QLineEdit>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <set>

// The number at the start of a box's text.
inline std::optional<double> shown_number(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]+(?:[.,][0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The boxes of the window the user can type a number into, in sight on its
// page: up to `wanted`, each with a register of its own.
inline QList<QLineEdit*> typable_boxes(DataWindow* w, int wanted)
{
    QList<QLineEdit*> out;
    std::set<QString> regs;
    for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
        const FieldBinding* b = find_binding(w->bindings(), box->objectName());
        const QString reg = box->property("Tag").toString();
        if (!b || b->list || b->guarded || reg.isEmpty() || !box->isVisibleTo(w) || !box->isEnabled() ||
            box->isReadOnly() || !shown_number(box->text()) || !regs.insert(reg).second)
            continue;
        out.append(box);
        if (out.size() == wanted)
            break;
    }
    return out;
}
