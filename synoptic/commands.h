#pragma once
// The boiler commands: each button writes one coil (function code 5, value 1)
// of the connected controller. The full-size controller's buttons go through
// the TCP write queue and ask the window's cyclic blocks again; the compact
// controller's biomass pair goes to the RS485 request ring. Nothing is queued
// while the button's link is down, so no command waits for whichever
// controller is connected next.

#include "datawindow/requestcells.h"

#include <QString>

#include <optional>
#include <vector>

struct CommandButton {
    const char* name; // control array, or the single button
    int off_coil;     // element 0 "OFF"
    int on_coil;      // element 1 "ON"
    bool compact;     // the compact controller's button (RS485)
    bool single;      // one button, no pair: always the "ON" coil
};

const std::vector<CommandButton>& command_buttons();

// The coil a button writes, by its element; none for a name not in the table.
std::optional<int> command_coil(const QString& button, int index);

// The full-size path. Nothing unless the window is armed; then the write goes
// to the TCP write queue and the cyclic cell is asked again. True when the
// write was queued, so the window shows "Wait..." until its next refresh.
bool form_cmd_to_slave(bool comando_armato, int cmd, int startreg, int newval, const RequestCells& cyclic);

// What a click did: whether the window is to show "Wait...".
struct CommandClick {
    bool queued = false;
    bool wait = false;
};

// A click on a command button: the window is armed, then the coil of the
// button's element is written by its path.
CommandClick click_command(const QString& button, int index, bool& comando_armato, const RequestCells& cyclic);
