// Scripts of the dark house: hall, wings, upper floor, stairs, secret room, save room and basement.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_HH = Area_Hooks_Ferrowyn;
using Area_Hooks_HH1 = Area_Hooks_Ferrowyn;
using Area_Hooks_HH2 = Area_Hooks_Ferrowyn;
using Area_Hooks_HH3 = Area_Hooks_Ferrowyn;
using Area_Hooks_HH_Stairs = Area_Hooks_Ferrowyn;
using Area_Hooks_HH_Basement = Area_Hooks_Ferrowyn;
using Area_Hooks_HH_Secret = Area_Hooks_Ferrowyn;
using Area_Hooks_HH_Save = Area_Hooks_Ferrowyn;
