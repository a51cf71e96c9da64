#pragma once
// The texts of the clock-events and network windows, for the window-texts
// engine: the file prefixes "RTC" and "network", no maker-and-model file.

#include "datawindow/windowtexts.h"

#include <span>

class QWidget;

std::span<const WindowText> rtc_texts();
WindowTextSet rtc_text_set();
bool set_rtc_language(QWidget* window);
void set_rtc_initial_captions(QWidget* window);

std::span<const WindowText> network_texts();
WindowTextSet network_text_set();
bool set_network_language(QWidget* window);
void set_network_initial_captions(QWidget* window);
