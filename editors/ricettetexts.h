#pragma once
// Texts of the combustion-recipes window: the files "ricette_<maker>_<model>"
// and "ricette" of the language folder; the window caption, Frame_main, the
// header labels, the two buttons, the seven tabs of TabStrip1, the titled
// frames and the field labels. Wait_msg, the pages, the selector's items and
// the unit texts keep their own.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> ricette_texts();
std::span<const InitialCaption> ricette_initial_captions();
WindowTextSet ricette_text_set();

// The window's set_language: false, every caption unchanged, when neither
// file loads.
bool set_ricette_language(QWidget* window);

// Gives the window's text targets the captions the window is built with.
void set_ricette_initial_captions(QWidget* window);
