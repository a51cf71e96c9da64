#pragma once
// The printed parameter pages of a full-size controller: auxiliary devices,
// functional parameters, probes, solar circuit and climate control. Each is
// handed the controller's record or its imported copy, of the same type, and
// prints its blocks of rows after what the document already holds.

#include "link/datamap_arrays.h"
#include "link/datamap_params.h"
#include "setupfile/lineprinter.h"

#include <QString>

void PRINT_ausiliari(LinePrinter& printer, const T_config_ausiliari& record, const QString& variant);
void PRINT_funzionali(LinePrinter& printer, const T_parametri_funzionali& record, const QString& variant);
// The PID rows print whatever the source's PID capability.
void PRINT_sonde(LinePrinter& printer, const T_config_Sonde& record, const QString& variant);
void PRINT_solare(LinePrinter& printer, const T_config_Solare& record, const QString& variant);
// Labels from the climate window's file "Zentac", without a variant.
void PRINT_zentacontrol(LinePrinter& printer, const T_RS485_Zentacontrol& record);
