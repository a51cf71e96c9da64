/*
 * Holds the picture index and count, initially first of one.
 */
#include "link/boilerlayout.h"

std::array<qint16, 2> schema_caldaia{0, 1};

void reset_schema_caldaia()
{
    schema_caldaia = {0, 1};
}
