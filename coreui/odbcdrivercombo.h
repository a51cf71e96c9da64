#pragma once
// Fills the options dialog's driver list.

class QComboBox;

// Appends one "n: name" item per installed MySQL-capable driver; items
// already in the combo stay.
void list_odbc_drivers(QComboBox* combo);
