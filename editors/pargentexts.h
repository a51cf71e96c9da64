#pragma once
// Texts of the general-parameters window: the files "pargen_<maker>_<model>"
// and "pargen" of the language folder, the window caption, header labels,
// buttons, tabs 1 to 12 of TabStrip1, the titled frames and the field labels.
// Tabs 13 and 14, Frame_main, the pages and Wait_msg keep their captions.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> pargen_texts();
std::span<const InitialCaption> pargen_initial_captions();
WindowTextSet pargen_text_set();

// The window's set_language: false, every caption unchanged, when neither
// file loads.
bool set_pargen_language(QWidget* window);

// Gives the window's text targets the captions the window is built with.
void set_pargen_initial_captions(QWidget* window);
