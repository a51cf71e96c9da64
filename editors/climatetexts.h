#pragma once
// Texts of the climate-control window (files "Zentac.") and of the
// mixing-valves window (files "MixValve."): captions, frame, header labels,
// save button, the "function absent" label and the field labels. "Wait..."
// and the names of the option lists keep their own.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> zenta_texts();
WindowTextSet zenta_text_set();
bool set_zenta_language(QWidget* window);
void set_zenta_initial_captions(QWidget* window);

std::span<const WindowText> mixvalve_texts();
WindowTextSet mixvalve_text_set();
bool set_mixvalve_language(QWidget* window);
void set_mixvalve_initial_captions(QWidget* window);
