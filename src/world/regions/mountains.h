// Scripts of the mountain pass and the summit.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Mountains1 = Area_Hooks_Ferrowyn;
using Area_Hooks_Mountains2 = Area_Hooks_Ferrowyn;
