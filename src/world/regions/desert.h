// Scripts of the desert maze.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Desert1 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert2 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert3 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert4 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert5 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert6 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert7 = Area_Hooks_Ferrowyn;
using Area_Hooks_Desert8 = Area_Hooks_Ferrowyn;
