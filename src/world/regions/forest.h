// The forest between the opening clearing and the riverside village: the clearing of the saving
// stones ("forest_save"), where the game can be saved and saving is explained once; the first
// wood ("forest1") with its raised ledge and the first woodcutter; the second wood ("forest2")
// with the stepping stones over the stream and the second woodcutter. Each woodcutter (the
// Feller) gives the party a ring for his father after his words and vanishes. The places come
// from each area's table (assets/world/<area>.area); the woods' random encounters too.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "world/area_hooks.h"

namespace forest {

// Set once saving has been explained.
constexpr int milestone_save_tip = 9;
// The special objects the Fellers give: "Ring" both.
constexpr int ring_of_forest1 = 1;
constexpr int ring_of_forest2 = 2;

// The line of the save tip naming the menu button of the device in use.
std::string save_tip_button_line();
// The whole save tip, its pages joined by "^".
std::string save_tip_text();

} // namespace forest

// The clearing of the saving stones.
class Area_Hooks_Forest_Save : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Forest_Save(velk::Area *area);

	// The exits, then the save tip on the leader's first step into the stones' corner.
	bool on_tile(velk::Map_Entity *entity) override;
	bool can_save() override { return true; }
};

// The first wood.
class Area_Hooks_Forest1 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Forest1(velk::Area *area);

	// The music; on a fresh area the chests and the Feller. The map is read afresh at every
	// entry, so the party is below the ledge and the ledge's solidity is the map file's.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The exits, then the ledge: the leader's step onto the ledge's steps puts the party on
	// top, the step off them puts it back below.
	bool on_tile(velk::Map_Entity *entity) override;
	void dialogue_done(velk::Map_Entity *entity) override;
	// From outside the ledge, a path to the top climbs the steps.
	std::vector<tav::util::A_Star::Way_Point> get_way_points(tav::util::Point<int> tile) override;

private:
	void set_below_ledge(bool below);

	bool below_ledge = true;
	// The map file's solidity of the ledge's back row, restored when the party comes down.
	std::vector<bool> back_row_solid;
};

// The second wood.
class Area_Hooks_Forest2 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Forest2(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Wren and Brann jump onto, along and off the stepping stones, and walk again elsewhere.
	// Never refuses a move.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	void dialogue_done(velk::Map_Entity *entity) override;
};
