// Scripts of the palace: its halls, cellars and the audience hall.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Palace1 = Area_Hooks_Ferrowyn;
using Area_Hooks_PalaceB1 = Area_Hooks_Ferrowyn;
using Area_Hooks_PalaceB2 = Area_Hooks_Ferrowyn;
using Area_Hooks_Palace2 = Area_Hooks_Ferrowyn;
