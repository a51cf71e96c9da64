/*
 * Appends the installed ODBC driver items after the combo's existing entries.
 */
#include "coreui/odbcdrivercombo.h"

#include "core/odbcdrivers.h"

#include <QComboBox>

void list_odbc_drivers(QComboBox* combo)
{
    combo->addItems(installed_odbc_driver_items());
}
