/*
 * Sets the log-in's board byte and, for type 14 only, trims the already loaded holding registers.
 */
#include "generation.h"

namespace {

constexpr int kInputBlock = 6700;
constexpr int kSecondGenerationInputs = 13;
constexpr int kThirdGenerationInputs = 22;

} // namespace

void apply_generation(SimModel& model, int type)
{
    model.identity.board = type == 14 ? 1 : 2;
    if (type != 14)
        return;
    // Removes 6713 to 6721.
    for (int a = kInputBlock + kSecondGenerationInputs; a < kInputBlock + kThirdGenerationInputs; ++a)
        model.holding.remove(a);
}
