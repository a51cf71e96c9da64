#pragma once
// Puts the controller link together: the log-in, the block decoders, the
// connection start and close, and the hooks through which the link's parts
// reach one another. The main window calls it once at start-up, then joins
// its own windows and menus to the hooks that name them.

void install_link();
