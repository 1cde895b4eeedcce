// The demo's area scripts.
#include "demo_area_hooks.h"

#include <sstream>

#include "demo_battle.h"
#include "sprock/error.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/chest.h"
#include "velk/npc.h"

namespace demo {

namespace {

// The one path serves both to load the animation text and to label parse errors.
const char *tile_animations = "gfx/images/tiles/tiles0.anim";

} // namespace

Demo_Area_Hooks::Demo_Area_Hooks(velk::Area *area, const std::string &map) :
	velk::Area_Hooks(area), map(map), marks(load_marks(map))
{
	// Each scroll exit from the marks file is copied into the engine's scroll zones, field for
	// field.
	for (const Scroll_Exit &exit : marks.scrolls)
		scroll_zones.push_back({exit.zone.position, exit.zone.size, exit.map, exit.destination, exit.direction});
	for (const Fade_Exit &exit : marks.fades) {
		// A fade zone wants one facing per destination, so the single facing from the marks line
		// is repeated; three destinations give three copies of the same direction.
		std::vector<velk::Direction> facing(exit.destinations.size(), exit.facing);
		fade_zones.push_back({exit.zone.position, exit.zone.size, exit.map, exit.destinations, facing});
	}
}

bool Demo_Area_Hooks::start(bool new_game, bool was_loaded, std::string saved)
{
	// The base start always runs first. Only a fresh meadow, not one restored from a save, gets
	// Maud and the chest placed below.
	velk::Area_Hooks::start(new_game, was_loaded, saved);
	// A stored area brings its characters and chests back itself.
	if (was_loaded || map != meadow)
		return true;
	auto *maud = new velk::NPC("maud", "Maud", "maud", "maud");
	// Map_Marks::at throws tav::util::Error when the marks file has no "maud" mark.
	maud->set_position(marks.at("maud"));
	area->add_entity(maud);
	// Opening the chest gives chest_gold and sets milestone_chest_opened.
	auto *chest = new velk::Chest("chest", "chest", chest_gold, milestone_chest_opened, velk::DIALOGUE_AUTO);
	chest->set_position(marks.at("chest"));
	area->add_entity(chest);
	return true;
}

void Demo_Area_Hooks::set_animated_tiles()
{
	tav::gfx::Tilemap *tilemap = area->get_tilemap();
	if (tilemap == nullptr)
		return;
	// parse_tile_animations returns the whole list or throws, so a malformed line leaves no
	// animation added at all. The error is logged and play goes on.
	try {
		for (const auto &data : parse_tile_animations(tav::util::load_text(tile_animations), tile_animations))
			tilemap->add_animation_data(data);
	}
	catch (const tav::util::Error &e) {
		// Still water is no reason to stop the game.
		tav::util::errormsg("%s\n", e.error_message.c_str());
	}
}

bool Demo_Area_Hooks::has_battles()
{
	return map == riverside;
}

velk::Battle_Game *Demo_Area_Hooks::get_random_battle()
{
	return has_battles() ? new Demo_Battle() : nullptr;
}

velk::Area_Hooks *make_area_hooks(velk::Area *area)
{
	const std::string &name = area->get_name();
	// Any map other than the meadow and the riverside gets no hooks.
	if (name != meadow && name != riverside)
		return nullptr;
	return new Demo_Area_Hooks(area, name);
}

std::vector<tav::gfx::Tilemap::Animation_Data> parse_tile_animations(const std::string &text, const std::string &name)
{
	std::vector<tav::gfx::Tilemap::Animation_Data> result;
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	while (std::getline(lines, line)) {
		// The count includes blank lines, so the number in an error matches the line in the file.
		number++;
		if (line.empty())
			continue;
		std::istringstream words(line);
		std::string kind;
		tav::gfx::Tilemap::Animation_Data data;
		// The line format is "animate x y w h delay" followed by frame pairs. For example,
		// "animate 0 0 2 2 100 2 0 4 0" gives top-left (0,0), a 2x2 block, delay 100 and two
		// alternative frames.
		bool good = static_cast<bool>(words >> kind >> data.topleft.x >> data.topleft.y >> data.size.w >> data.size.h >>
		                              data.delay) &&
		            kind == "animate" && data.size.w > 0 && data.size.h > 0 && data.delay > 0;
		tav::util::Point<int> frame;
		while (good && words >> frame.x >> frame.y)
			data.alternatives.push_back(frame);
		// A trailing word that is not a number stops the pair loop short of the end of the line,
		// so the eof test rejects the line. A line with no frame pairs is rejected too.
		good = good && words.eof() && !data.alternatives.empty();
		if (!good)
			throw tav::util::Error(tav::util::string_printf("%s:%d: not an animate line", name.c_str(), number));
		result.push_back(data);
	}
	return result;
}

} // namespace demo
