#pragma once
// Puts the link and setup-file state that every data window reads back to a
// known start: no request under way, an empty write queue, no controller
// connected or identified, nothing imported from a setup file.

#include "core/valuedisplay.h"
#include "link/identity.h"
#include "link/importedsetup.h"
#include "link/richieste.h"
#include "link/tcplink.h"

inline void reset_link_state()
{
    richieste_query = {};
    empty_write_queue();
    connesso_TCP = false;
    reset_identity_state();
    reset_imported_header();
    file_setup_caricato = false;
}
