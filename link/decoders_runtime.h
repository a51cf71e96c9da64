#pragma once
// Decoders of the runtime and status blocks: each reads its block from the
// connected controller and stores it raw into the data map
// (datamap_runtime.h). True when the block was read and stored; on false the
// block keeps its values. No decoder logs or shows anything.

#include "core/task.h"

// Runtime status: 25 registers from 0 asked (21 under 1.5.2), 0 to 20 stored.
Task<bool> GET_Stato_Runtime_1_5_3();
Task<bool> GET_Stato_Runtime_1_5_2();
// Second runtime status: 12 registers from 350; 1.5.2 asks 4 and only marks
// the eight circuit temperatures as no data.
Task<bool> GET_Stato_Runtime2_1_5_3();
Task<bool> GET_Stato_Runtime2_1_5_2();
// Real-time data: 35 registers from 100 (29 under 1.5.2).
Task<bool> GET_Mdata_realtime_1_5_3();
Task<bool> GET_Mdata_realtime_1_5_2();

// The blocks both protocol versions read alike.
Task<bool> decode_exception_status();
Task<bool> decode_input_status();
Task<bool> decode_coils_status();
// The PID loops ask nothing unless the controller has them.
Task<bool> decode_PID_ventole();
Task<bool> decode_PID_coclee();
Task<bool> decode_PID_O2();
Task<bool> decode_Par_correnti();
Task<bool> decode_Stato_Runtime_solare();
// 8 input registers on a second-generation controller, 12 on a third, no
// request for any other type.
Task<bool> decode_stato_ADC();
Task<bool> decode_stato_DAC();
Task<bool> decode_Date_Time();

// Puts the decoders above into their readers' slots of block_decoders.
void install_runtime_decoders();
