#pragma once
// What the user does on the customer window's list.

#include "customers/clienti.h"

#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

// A click and a double click on a row of the list, which opens it in the editor.
inline void double_click_row(Clienti& window, int row)
{
    QTableView* grid = window.DataGrid_clienti();
    const QRect r = grid->visualRect(window.modello()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}
