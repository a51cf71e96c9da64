/*
 * Creates the label as a child of its window and places it from twips.
 */
#include "settings/settingscontrols.h"

#include <QLabel>

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    set_twips_geometry(label, r);
    return label;
}
