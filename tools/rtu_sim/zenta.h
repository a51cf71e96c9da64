#pragma once
// The climate modules of the simulated line (seed flag "zenta"): Zenta M1
// (type 2), Zenta M3 (type 8) and Zenta M4 (type 11) with the model's
// holding and input registers, coils and inputs, the pump run times of the
// M4's functions 60 and 61, and a write log on stdout:
//   "WRITE id=I reg=R value=V" for function 6 (V signed),
//   "WRITE id=I coil=C value=ON|OFF" for function 5.

#include "devices.h"

#include <QByteArray>

#include <optional>

// Fills the model's tables; false for a type that is no climate module.
bool lay_out_zenta(SimDevice& d);

// The answer to functions 60 and 61 (Zenta M4; exception 01 on the others);
// for functions 5 and 6 writes the log line and leaves the answer to the
// common tables (nothing); nothing for other functions.
std::optional<QByteArray> zenta_respond(int id, const SimDevice& d, const QByteArray& request);
