/*
 * Holds the maker's settings; a blank demo host counts as none.
 */
#include "link/makerservers.h"

MakerServerSettings maker_server_settings;

bool demo_settings_available()
{
    return maker_server_settings.fetched_and_parsed && !maker_server_settings.srv_Demo_name.trimmed().isEmpty();
}
