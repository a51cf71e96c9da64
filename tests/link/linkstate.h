#pragma once
// Puts the link and setup-file state that every data window reads back to a
// known start: no request under way, an empty write queue, no controller
// connected or identified, nothing imported from a setup file.

#include "core/valuedisplay.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"

// The presets of link/presets.h, declared here alone: the clock window's
// header has a constant of the same name as one of their variables.
void Preset_const_var_1_5_3();
void reset_presets();

// What the log-in to a full-size controller under protocol 1.5.3 leaves
// behind for the data windows: the link up, the version and its presets.
inline void log_in_1_5_3()
{
    connesso_TCP = true;
    scheda_connessa.Modbus_protocol_ver = QStringLiteral("1.5.3");
    Preset_const_var_1_5_3();
}

inline void reset_link_state()
{
    richieste_query = {};
    empty_write_queue();
    connesso_TCP = false;
    reset_identity_state();
    reset_presets();
    reset_imported_header();
    file_setup_caricato = false;
}
