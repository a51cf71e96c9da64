#pragma once
// Texts of the climate module window: the mixing-valve window's file
// "MixValve." and the language code, read as plain text onto the frames, the
// tabs and the valve labels. The two valve tabs share their keys: each label
// of the second tab takes the text of the same label of the first. Without
// the file the window keeps the captions it is built with.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> mb_zenta_texts();
bool set_mb_zenta_language(QWidget* window);
// The captions the window is built with.
void set_mb_zenta_initial_captions(QWidget* window);
