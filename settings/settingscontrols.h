#pragma once
// Small builders shared by the settings windows.

#include "datawindow/twips.h"

#include <QString>

class QLabel;
class QWidget;

// A label named name, showing text, at r (twips) within parent.
QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r);
