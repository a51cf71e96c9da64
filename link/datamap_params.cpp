/*
 * Defines the live parameter records and a file_ twin of the same type for each, so a pair can be
 * compared or assigned as a whole. The resets put zeros in them, and network_records_sent tells
 * from the contents whether the network and server blocks were supplied.
 */
#include "link/datamap_params.h"

#include "core/texttable.h"

T_config_Impostazioni config_Impostazioni;
T_config_temperature config_temperature;
T_config_ausiliari config_ausiliari;
T_config_Sonde config_Sonde;
T_parametri_funzionali parametri_funzionali;
T_config_Ingressi_M2 config_Ingressi_M2;
T_config_Ingressi_M3 config_Ingressi_M3;
T_config_Uscite config_Uscite;
T_config_TK_offset config_TK_offset;
T_config_RT_offset config_RT_offset;
T_config_LAN_config config_LAN_config;
T_config_Solare config_Solare;
T_config_server config_server;

T_config_Impostazioni file_config_Impostazioni;
T_config_temperature file_config_temperature;
T_config_ausiliari file_config_ausiliari;
T_config_Sonde file_config_Sonde;
T_parametri_funzionali file_parametri_funzionali;
T_config_Ingressi_M2 file_config_Ingressi_M2;
T_config_Ingressi_M3 file_config_Ingressi_M3;
T_config_Uscite file_config_Uscite;
T_config_TK_offset file_config_TK_offset;
T_config_RT_offset file_config_RT_offset;
T_config_LAN_config file_config_LAN_config;
T_config_Solare file_config_Solare;
T_config_server file_config_server;

void reset_params_live()
{
    config_Impostazioni = {};
    config_temperature = {};
    config_ausiliari = {};
    config_Sonde = {};
    parametri_funzionali = {};
    config_Ingressi_M2 = {};
    config_Ingressi_M3 = {};
    config_Uscite = {};
    config_TK_offset = {};
    config_RT_offset = {};
    config_LAN_config = {};
    config_Solare = {};
    config_server = {};
}

void reset_params_data()
{
    reset_params_live();
    file_config_Impostazioni = {};
    file_config_temperature = {};
    file_config_ausiliari = {};
    file_config_Sonde = {};
    file_parametri_funzionali = {};
    file_config_Ingressi_M2 = {};
    file_config_Ingressi_M3 = {};
    file_config_Uscite = {};
    file_config_TK_offset = {};
    file_config_RT_offset = {};
    file_config_LAN_config = {};
    file_config_Solare = {};
    file_config_server = {};
}

bool network_records_sent(const T_config_server& server)
{
    // One real value is enough: a time zone of 1 with both ports at kNoData gives true. Zero
    // counts as real too, so a record that has just been reset also gives true, before anything
    // was read.
    return server.TIME_ZONE != kNoData || server.PORT_SQL_UDP != kNoData || server.PORT_SQL_REFR != kNoData;
}
