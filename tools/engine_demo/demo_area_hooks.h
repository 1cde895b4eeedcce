// The demo's area scripts: every place comes from the map's marks file, so the exits, the
// character and the chest stand where the data build has checked the party can walk.
#pragma once

#include <string>
#include <vector>

#include "marks.h"
#include "sprock/tilemap.h"
#include "velk/area_hooks.h"

namespace demo {

// Milestone set when the meadow's chest is opened; Maud's dialogue file answers to it.
constexpr int milestone_chest_opened = 1;
// Milestones a new game keeps (0 unused so far).
constexpr int num_milestones = 2;
// Gold in the meadow's chest.
constexpr int chest_gold = 50;
// The demo's two maps (misc/maps/<name>.map): the meadow where it starts and the riverside.
constexpr const char *meadow = "demo_meadow";
constexpr const char *riverside = "demo_riverside";

class Demo_Area_Hooks : public velk::Area_Hooks {
public:
	// The script of the map `map` (the meadow or the riverside); reads its marks.
	Demo_Area_Hooks(velk::Area *area, const std::string &map);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	void set_animated_tiles() override;
	// The riverside has random battles: the training dummy.
	bool has_battles() override;
	velk::Battle_Game *get_random_battle() override;

	const Map_Marks &get_marks() const { return marks; }

private:
	std::string map;
	Map_Marks marks;
};

// The hooks for an area by its map name; null for a map the demo does not know.
velk::Area_Hooks *make_area_hooks(velk::Area *area);

// The animated tile blocks of "gfx/images/tiles/tiles0.anim" (the text `name` labels
// errors); throws tav::util::Error on a malformed line.
std::vector<tav::gfx::Tilemap::Animation_Data> parse_tile_animations(const std::string &text, const std::string &name);

} // namespace demo
