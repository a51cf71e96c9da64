#pragma once
// Texts of the input/output configuration window: the file "in_out" of the
// language folder (no maker-and-model file). The caption, the outer frame,
// the header labels, the input and output frames, the three save buttons, the
// three tabs and the offset labels; the list captions and Wait_msg keep their
// fixed texts.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> config_io_texts();
WindowTextSet config_io_text_set();

// The window's set_language: false, every caption unchanged, when the file
// does not load.
bool set_config_io_language(QWidget* window);

// Gives the window's text targets the captions the window is built with.
void set_config_io_initial_captions(QWidget* window);
