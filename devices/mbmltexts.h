#pragma once
// Texts of the compact controller's parameter window: the file "Vor_ML." and
// the language code, read as plain text onto the caption, header labels,
// tabs, frames and field labels. Without the file the window keeps the
// captions it is built with.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> mbml_texts();
std::span<const InitialCaption> mbml_initial_captions();
bool set_mbml_language(QWidget* window);
void set_mbml_initial_captions(QWidget* window);
