#pragma once
// The input/output modules IO-M1 (type 1) and IO-M3 (type 6) and the
// environment sensor (type 13) of the simulated line: their coils, inputs,
// holding and input registers as the modules lay them out, and the log of
// the register writes they take.

#include "devices.h"

// Lays out the tables of the device's type; false for another type.
bool lay_out_io_module(SimDevice& d);

// Logs one function 6 write: "WRITE id=I reg=R value=V", V signed.
void log_register_write(int id, int reg, int value);
