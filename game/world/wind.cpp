#include "wind.h"

WindState gWind = {0.0f, 0.0f, 1.0f, 1.0f, 180.0f, 180.0f, 0, 0};
