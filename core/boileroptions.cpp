#include "core/boileroptions.h"

OpzioniCaldaia opzioni_caldaia;
