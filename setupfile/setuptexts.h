#pragma once
// The texts of the export, print and import dialogs: their language files
// "export." (the print dialog's too) and "Import." with the language code,
// read through the window-texts engine.

#include "datawindow/windowtexts.h"

WindowTextSet export_text_set();
WindowTextSet print_text_set();
WindowTextSet import_text_set();
// The captions each dialog is built with (its design texts).
void set_export_initial_captions(QWidget* window);
void set_print_initial_captions(QWidget* window);
void set_import_initial_captions(QWidget* window);
