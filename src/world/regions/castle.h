// Scripts of the castle: grounds, rooms, shops and the throne room.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Castle_Front = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Entrance = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_To_Ramparts = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Back = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Scroll_Dealer = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Shop = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Quarters = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Quarters_Below = Area_Hooks_Ferrowyn;
using Area_Hooks_Castle_Throne = Area_Hooks_Ferrowyn;
