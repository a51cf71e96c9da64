#pragma once
// Texts of the PID loops window: the file "PID." of the language folder, its
// 54 keys in sections FORM, VENTOLE, COCLEE, LAMBDA and PERCENT.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> pid_texts();
std::span<const InitialCaption> pid_initial_captions();
// False, every caption unchanged, when the file does not load.
bool set_pid_language(QWidget* window);
void set_pid_initial_captions(QWidget* window);
