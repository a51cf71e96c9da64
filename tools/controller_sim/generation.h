#pragma once
// Running the simulator as either full-size controller generation, whatever
// its seed says: the log-in's board byte follows the generation, and a
// second-generation controller keeps its input block at 13 registers (6700 to
// 6712), so under --strict a read of the third generation's 22 is refused.

#include "seed.h"

// type is 14 (second generation) or 15 (third).
void apply_generation(SimModel& model, int type);
