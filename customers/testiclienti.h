#pragma once
// The texts of the customer window's language file "clienti.<language>",
// one entry per text for the window-texts engine.

#include "datawindow/windowtexts.h"

// The entries in the order they are read, and the window's text set.
std::span<const WindowText> testi_clienti();
WindowTextSet testi_finestra_clienti();

// The default text of the entry aimed at a target; empty when none is.
QString testo_predefinito(const TextTarget& target);
