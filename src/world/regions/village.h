// Scripts of the riverside village: the square, the inn, the shops and the houses.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Riverside = Area_Hooks_Ferrowyn;
using Area_Hooks_Riverside_Inn = Area_Hooks_Ferrowyn;
using Area_Hooks_Riverside_Inn_Upper = Area_Hooks_Ferrowyn;
using Area_Hooks_Riverside_Item_Shop = Area_Hooks_Ferrowyn;
using Area_Hooks_Riverside_Equipment_Shop = Area_Hooks_Ferrowyn;
using Area_Hooks_Lumberjacks_Dads = Area_Hooks_Ferrowyn;
using Area_Hooks_Coros = Area_Hooks_Ferrowyn;
using Area_Hooks_Moryts = Area_Hooks_Ferrowyn;
using Area_Hooks_Captains1 = Area_Hooks_Ferrowyn;
using Area_Hooks_Captains2 = Area_Hooks_Ferrowyn;
using Area_Hooks_Womans = Area_Hooks_Ferrowyn;
