#pragma once
// The combustion-recipes window's fields: 81 rows, one per register of a
// recipe (offsets 0 to 80 from the recipe's first register). Every row binds
// a control to its offset, key family, unit, permission group and record
// field, and says which page, frame and caption label it sits under.

#include "datawindow/bindings.h"

#include <QString>

#include <array>
#include <vector>

// The permission groups of this window, as indexes of abilita_ricette.
enum RicetteGroup : int {
    kRicetteComburente = 0, // abilita_ricette
    kRicetteSecondaria,
    kRicetteFumi,
    kRicetteCoclea1,
    kRicetteCoclea2,
    kRicettePID,
    kRicetteTempi,
};

constexpr int kRicetteRow = 10;
constexpr int kRicetteColumn = 18;
constexpr int kRicetteSaveCoil = 7;
constexpr int kRicettePages = 7;
constexpr int kRecipeFirstRegister = 20000;
constexpr int kRecipeOffsets = 81;    // registers of a recipe with the PID loops
constexpr int kRecipePidOffset = 64;  // first offset that exists only with them

// Where a field's value lives: recipe k of the controller's arrays (0 to 4) or
// of the imported copies (0 to 10); nullptr for a recipe outside the arrays.
using RecipeFieldAt = const qint16* (*)(DataSource source, int k);

struct RicetteField {
    FieldBinding binding;
    int offset = 0;        // within the recipe
    RecipeFieldAt at = nullptr;
    int page = 0;          // index of Pan_data
    QString frame;         // the titled frame that holds it
    QString label;         // objectName of its caption label ("Label_VP_3")
};

// The rows in drawing order (tabs 1, 3, 2, 4, 5, 7, then the PID tab).
const std::vector<RicetteField>& ricette_fields();

// The bindings, in the same order. Each reads recipe *shown_recipe of the
// source asked for; a recipe that has no partner in the other source (an
// imported one the last import did not read from its file has none)
// compares with itself, so it is never marked.
BindingTable ricette_bindings(const int* shown_recipe);

// The value at an offset of recipe k of a source; nothing outside the arrays.
const qint16* recipe_field(DataSource source, int k, int offset);

// The most recipes each source's arrays hold.
constexpr int kControllerRecipes = 5;
constexpr int kFileRecipes = 11;
