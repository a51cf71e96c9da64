#pragma once
// The texts of the export and import dialogs: their language files "export."
// and "Import." with the language code, read through the window-texts engine.

#include "datawindow/windowtexts.h"

WindowTextSet export_text_set();
WindowTextSet import_text_set();
// The captions each dialog is built with (its design texts).
void set_export_initial_captions(QWidget* window);
void set_import_initial_captions(QWidget* window);
