// Scripts of the western and eastern beaches.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Beach_W = Area_Hooks_Ferrowyn;
using Area_Hooks_Beach_E = Area_Hooks_Ferrowyn;
