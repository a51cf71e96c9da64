/*
 * Restores a recipe by driving the recipe window's selector and drop handling directly, after
 * setting the permission and plant-option globals that decide what can be dragged. The window
 * lives for one call, while those globals stay changed afterwards.
 */
#include "tests/setupfile/windows/recipedrop.h"

#include "core/boileroptions.h"
#include "core/wait.h"
#include "editors/ricette.h"
#include "editors/ricettefields.h"
#include "link/identity.h"
#include "link/permissions.h"
#include "link/richieste.h"

#include <gtest/gtest.h>

#include <QComboBox>

void allow_recipe_drops()
{
    abilita_RW = true;
    abilita_ricette.fill(true);
    opzioni_caldaia = {};
    opzioni_caldaia.opzione_Coclea2 = 1;
    opzioni_caldaia.opzione_secondaria = 1;
    opzioni_caldaia.opzione_aspiratore = 1;
}

// With five recipes on the controller, file recipe 2 is selector index 5 + 2 - 1 = 6.
void drop_file_recipe(int number, const QStringList& controls)
{
    allow_recipe_drops();
    Ricette window;
    // A timeout returns here, before anything is dropped.
    ASSERT_TRUE(wait_until([] { return richieste_query[kRicetteRow][kRicetteColumn] == 2; }, 10000))
        << "the recipes were not read";
    window.display_tick();
    // The controller's recipes come first in the selector, then the file's.
    window.sel_ricetta()->setCurrentIndex(scheda_connessa.MAX_RICETTE + number - 1);
    window.selector_clicked();
    window.display_tick();
    ASSERT_EQ(window.last_view(), DataSource::File);
    for (const QString& control : controls)
        EXPECT_TRUE(window.drop_from(window.control(control))) << control.toStdString() << ": "
                                                               << window.drop_refused().toStdString();
}
