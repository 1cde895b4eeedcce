// The captain's ship and its crew as they stand wherever the ship lies (both beaches and the deck
// at sea): the two halves of the moored ship, the captain and six sailors, and their swaying with
// the ship about its pivot.
#pragma once

#include "sprock/geometry.h"

namespace velk {
class Area;
class Map_Entity;
} // namespace velk

class Area_Hooks_Ferrowyn;

namespace ship_crew {

// Creates the ship's two halves ("sailship_low" on layer 1, "sailship_high" on layer 3), the
// captain and the six sailors at the places the script's table names ("ship", "captain",
// "sailor1" ... "sailor6"), each facing and looking around as the crew always does, and adds
// them to the area. The captain, or null when the script has no area.
velk::Map_Entity *add_ship_and_crew(Area_Hooks_Ferrowyn &script);

// Every sailor (and every party member, who are sailors too) of the area below `shore_row` turns
// with the ship about its pivot; those on or above that row stand still. Nothing happens while
// the area holds no "sailship_low".
void sway_crew(velk::Area *area, int shore_row);

// The party stops turning with the ship (when it leaves the area).
void stop_party_swaying();

} // namespace ship_crew
