#pragma once
// The printed recipe tables: fans, augers, phase times and the two PID
// tables of one recipe of one source (the controller's recipe arrays or the
// imported copies, of the same record types), by the recipe section code:
// 20 primary air, 21 secondary air, 22 flue-gas fan, 23 phase times, 24 and
// 25 augers 1 and 2, 26 fan PID, 27 auger PID. Each call loads the recipe
// label file ("ricette" with the label variant) before it looks at the code.

#include "link/datamap_arrays.h"
#include "setupfile/lineprinter.h"

#include <QString>

#include <span>

struct RecipeSource {
    std::span<const T_Ricetta_comburente> primaria;
    std::span<const T_Ricetta_secondaria> secondaria;
    std::span<const T_Ricetta_aspirazione> aspirazione;
    std::span<const T_Ricetta_coclea> coclea1;
    std::span<const T_Ricetta_coclea> coclea2;
    std::span<const T_Ricetta_tempi> tempi;
    std::span<const T_Ricetta_PID> pid_vent;
    std::span<const T_Ricetta_PID> pid_coclee;
    std::span<const T_Ricetta_PID_gen> pid_gen;
};

// The controller's recipe arrays, and the imported copies.
RecipeSource controller_recipes();
RecipeSource file_recipes();

// Codes 20, 21, 22, 24 and 25; any other code prints nothing. False, with
// nothing printed, for another code or a recipe index outside the arrays.
bool PRINT_ricetta(LinePrinter& printer, int index, int code, const RecipeSource& source,
                   const QString& variant);
// Codes 23, 26 and 27 (the PID tables also print the general-PID fields of
// the same recipe); any other code prints nothing.
bool PRINT_ricetta_tempi_pid(LinePrinter& printer, int index, int code, const RecipeSource& source,
                             const QString& variant);
