#pragma once
// The recipe window on the connected controller, used as a technician does
// to restore a recipe from an imported setup: the file's recipe chosen and
// its fields dropped onto the controller picture.

#include <QStringList>

// Every write permission and plant part: every recipe field can be dragged.
void allow_recipe_drops();

// Opens the recipe window with every permission and plant part, waits for the
// poll to read the recipes, shows the imported file's recipe `number` (from 1)
// and drops each control onto the controller. Failures are reported through
// the test's expectations.
void drop_file_recipe(int number, const QStringList& controls);
