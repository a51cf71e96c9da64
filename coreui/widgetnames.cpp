#include "coreui/widgetnames.h"
