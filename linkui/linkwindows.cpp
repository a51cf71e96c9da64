#include "linkui/linkwindows.h"
