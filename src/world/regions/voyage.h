// Scripts of the voyage: the boat at sea, the deck and the cabins.
#pragma once

#include "world/area_hooks.h"

// These areas run on the shared script until their own scripts are written.
using Area_Hooks_Below_Deck = Area_Hooks_Ferrowyn;
using Area_Hooks_Captains_Quarters = Area_Hooks_Ferrowyn;
using Area_Hooks_At_Sea = Area_Hooks_Ferrowyn;
using Area_Hooks_Boatin = Area_Hooks_Ferrowyn;
