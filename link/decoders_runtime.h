#pragma once
// Decoders of the runtime and status blocks: each reads its block from the
// connected controller and stores it raw into the data map
// (datamap_runtime.h). True when the block was read and stored; on false the
// block keeps its values. No decoder logs or shows anything.

// Runtime status: 25 registers from 0 asked (21 under 1.5.2), 0 to 20 stored.
bool GET_Stato_Runtime_1_5_3();
bool GET_Stato_Runtime_1_5_2();
// Second runtime status: 12 registers from 350; 1.5.2 asks 4 and only marks
// the eight circuit temperatures as no data.
bool GET_Stato_Runtime2_1_5_3();
bool GET_Stato_Runtime2_1_5_2();
// Real-time data: 35 registers from 100 (29 under 1.5.2).
bool GET_Mdata_realtime_1_5_3();
bool GET_Mdata_realtime_1_5_2();

// The blocks both protocol versions read alike.
bool decode_exception_status();
bool decode_input_status();
bool decode_coils_status();
// The PID loops ask nothing unless the controller has them.
bool decode_PID_ventole();
bool decode_PID_coclee();
bool decode_PID_O2();
bool decode_Par_correnti();
bool decode_Stato_Runtime_solare();
// 8 input registers on a second-generation controller, 12 on a third, no
// request for any other type.
bool decode_stato_ADC();
bool decode_stato_DAC();
bool decode_Date_Time();

// Puts the decoders above into their readers' slots of block_decoders.
void install_runtime_decoders();
