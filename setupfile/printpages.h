#pragma once
// The first pages of the printed setup: the board, the network settings, the
// settings and temperature tables, the clock-event rows and the mixing-valve
// pages. Each page is handed the record of the chosen source (the
// controller's data or the imported copy, of the same type either way) and
// prints it after what the document already holds; none starts a sheet.

#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "link/importedsetup.h"
#include "setupfile/lineprinter.h"

#include <QString>
#include <QtGlobal>

#include <span>

struct info_scheda;

// The identity of the print source as the pages read it: an imported header
// as it stands, or the connected controller's record in the same layout
// (flags -1 for true). An imported flag may also hold 0 or -32000.
T_header_parm print_identity(const info_scheda& identity);

// The board page: the source's identity and capabilities and the three
// number lists as given.
void PRINT_header(LinePrinter& printer, const T_header_parm& identity, const QString& valves,
                  const QString& recipes, const QString& events, const QString& variant);
void PRINT_network(LinePrinter& printer, const T_config_LAN_config& address, const T_config_server& server);
void PRINT_impostazioni(LinePrinter& printer, const T_header_parm& identity,
                        const T_config_Impostazioni& record, const QString& variant);
void PRINT_temperature(LinePrinter& printer, const T_config_temperature& record, const QString& variant);

// One clock-event row, of the event at the index. False, with nothing
// printed, for an index outside the array.
bool PRINT_rtc_event(LinePrinter& printer, int index, std::span<const T_Evento_RTC> events);
// The page of the mixing valve at the index. False, with nothing printed, for
// an index outside the array.
bool PRINT_miscelatrice(LinePrinter& printer, int index, std::span<const T_Valvola_miscelatrice> valves);
