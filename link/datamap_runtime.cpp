/*
 * Defines the single shared copy of each runtime block and bit map, all zero at start; with no
 * imported twins here, one reset covers everything.
 */
#include "link/datamap_runtime.h"

T_Stato_Runtime Stato_Runtime;
T_Stato_Runtime2 Stato_Runtime2;
qint32 exception_status = 0;
qint32 input_status = 0;
qint32 coils_status = 0;
T_PID_stato PID_ventole;
T_PID_stato PID_coclee;
T_PID_stato PID_O2;
T_Mdata_realtime Mdata_realtime;
T_Par_correnti Par_correnti;
T_Stato_Runtime_solare Stato_Runtime_solare;
std::array<qint16, kStatoADCSize> stato_ADC{};
std::array<qint16, kStatoDACSize> stato_DAC{};
T_Date_Time Date_Time;

void reset_runtime_data() {
    Stato_Runtime = {};
    Stato_Runtime2 = {};
    exception_status = 0;
    input_status = 0;
    coils_status = 0;
    PID_ventole = {};
    PID_coclee = {};
    PID_O2 = {};
    Mdata_realtime = {};
    Par_correnti = {};
    Stato_Runtime_solare = {};
    // Same effect as assigning {}: the size is fixed, so only the values change.
    stato_ADC.fill(0);
    stato_DAC.fill(0);
    Date_Time = {};
}
