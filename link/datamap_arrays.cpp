/*
 * Holds one shared instance of each repeated record set, zero at program start, and the two resets
 * that bring them back to that state. Live arrays and file_ copies are separate storage, so
 * clearing the live side leaves an imported setup intact. The full reset runs the live one first
 * and then clears the copies, so a new live record has to be added only to reset_arrays_live.
 */
#include "link/datamap_arrays.h"

#include "link/partsgathering.h"

RecipeArray<T_Ricetta_comburente> Ricetta_comburente{};
RecipeArray<T_Ricetta_secondaria> Ricetta_secondaria{};
RecipeArray<T_Ricetta_aspirazione> Ricetta_aspirazione{};
RecipeArray<T_Ricetta_coclea> Ricetta_coclea1{};
RecipeArray<T_Ricetta_coclea> Ricetta_coclea2{};
RecipeArray<T_Ricetta_tempi> Ricetta_tempi{};
RecipeArray<T_Ricetta_PID> Ricetta_PID_vent{};
RecipeArray<T_Ricetta_PID> Ricetta_PID_coclee{};
RecipeArray<T_Ricetta_PID_gen> Ricetta_PID_gen{};

// Eleven records here against five in the live arrays: indexes 5 to 10 are valid in these but past
// the end of the live ones.
FileRecipeArray<T_Ricetta_comburente> file_Ricetta_comburente{};
FileRecipeArray<T_Ricetta_secondaria> file_Ricetta_secondaria{};
FileRecipeArray<T_Ricetta_aspirazione> file_Ricetta_aspirazione{};
FileRecipeArray<T_Ricetta_coclea> file_Ricetta_coclea1{};
FileRecipeArray<T_Ricetta_coclea> file_Ricetta_coclea2{};
FileRecipeArray<T_Ricetta_tempi> file_Ricetta_tempi{};
FileRecipeArray<T_Ricetta_PID> file_Ricetta_PID_vent{};
FileRecipeArray<T_Ricetta_PID> file_Ricetta_PID_coclee{};
FileRecipeArray<T_Ricetta_PID_gen> file_Ricetta_PID_gen{};

std::array<T_Evento_RTC, kEventiRTCLast + 1> Evento_RTC{};
std::array<T_Evento_RTC, kEventiRTCLast + 1> file_Evento_RTC{};

// For valves the live side is the longer one, indexes 0 to 20 against 0 to 10, so a loop over both
// must stop at kFileValvoleLast.
std::array<T_Valvola_miscelatrice, kValvoleLast + 1> RS485_Valvole_Miscelatrici{};
std::array<T_Valvola_miscelatrice, kFileValvoleLast + 1> file_RS485_Valvole_Miscelatrici{};

T_RS485_Zentacontrol RS485_Zentacontrol{};
T_RS485_Zentacontrol file_RS485_Zentacontrol{};

std::array<T_RS485_MB_IO, kDispositiviMBIOLast + 1> RS485_MB_IO{};
T_RS485_MB_IO_LOW_ERR RS485_MB_IO_LOW_ERR{};

std::array<T_Meterbus_device, kMeterbusLast + 1> Meterbus_device{};

void reset_arrays_live()
{
    Ricetta_comburente = {};
    Ricetta_secondaria = {};
    Ricetta_aspirazione = {};
    Ricetta_coclea1 = {};
    Ricetta_coclea2 = {};
    Ricetta_tempi = {};
    Ricetta_PID_vent = {};
    Ricetta_PID_coclee = {};
    Ricetta_PID_gen = {};
    Evento_RTC = {};
    RS485_Valvole_Miscelatrici = {};
    RS485_Zentacontrol = {};
    RS485_MB_IO = {};
    RS485_MB_IO_LOW_ERR = {};
    Meterbus_device = {};
}

void reset_arrays_data()
{
    reset_arrays_live();
    // Belongs to the full reset alone; reset_arrays_live does not make this call.
    forget_all_gatherings();
    file_Ricetta_comburente = {};
    file_Ricetta_secondaria = {};
    file_Ricetta_aspirazione = {};
    file_Ricetta_coclea1 = {};
    file_Ricetta_coclea2 = {};
    file_Ricetta_tempi = {};
    file_Ricetta_PID_vent = {};
    file_Ricetta_PID_coclee = {};
    file_Ricetta_PID_gen = {};
    file_Evento_RTC = {};
    file_RS485_Valvole_Miscelatrici = {};
    file_RS485_Zentacontrol = {};
}
