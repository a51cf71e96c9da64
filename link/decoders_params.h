#pragma once
// The decoders of the controller's parameter blocks (datamap_params.h). Each
// asks its block with function code 3, and when the reply is accepted stores
// the registers raw into the block's record and returns true; otherwise the
// record stays as it was and the result is false. A 1.5.2 decoder marks every
// field whose register protocol 1.5.2 lacks as no data. The probe and
// functional-parameter decoders lay the fields out by PID_SUPPORTED (without
// PID loops the PID fields hold no data), and the input decoder picks its
// record by tipo_scheda, both of scheda_connessa as they stand at every read.

#include "core/task.h"

Task<bool> GET_config_Impostazioni_1_5_3();
Task<bool> GET_config_Impostazioni_1_5_2(); // Password_RW and Preset_1..4 become no data
Task<bool> GET_config_temperature_1_5_3();
Task<bool> GET_config_temperature_1_5_2(); // A10_Delta_pompe, F19_TH_Fumi_Delta become no data
Task<bool> GET_config_ausiliari_1_5_3();
Task<bool> GET_config_ausiliari_1_5_2(); // P63_Lav_ceneri..P66_Pau_ceneri become no data
Task<bool> GET_config_Sonde_1_5_3();
Task<bool> GET_config_Sonde_1_5_2(); // PR80, PR81 and PI30..PI80 become no data
Task<bool> GET_parametri_funzionali_1_5_3();
Task<bool> GET_parametri_funzionali_1_5_2(); // CM1, PC1 and PC2 become no data
Task<bool> GET_config_Solare_1_5_3();
Task<bool> GET_config_Solare_1_5_2(); // the pump 2 and 3 fields become no data
Task<bool> GET_config_TK_offset_1_5_3();
Task<bool> GET_config_RT_offset_1_5_3();
Task<bool> GET_config_LAN_config_1_5_3();
Task<bool> GET_config_server_1_5_3();
// Protocol 1.5.2 has none of these four blocks: nothing is asked, every
// number of the record becomes no data and every address 0.0.0.0, and the
// result is true.
Task<bool> GET_config_TK_offset_1_5_2();
Task<bool> GET_config_RT_offset_1_5_2();
Task<bool> GET_config_LAN_config_1_5_2();
Task<bool> GET_config_server_1_5_2();

// Alike for both versions. The input configuration of a controller that is
// neither second (14) nor third (15) generation is not asked: false.
Task<bool> decode_config_Ingressi();
Task<bool> decode_config_Uscite();

// Plugs the decoders above into their readers' slots (blockreaders.h).
void install_parameter_decoders();
