// Engine helpers: directions and tile/pixel coordinates.
#include "velk/general.h"

#include <atomic>

#include "sprock/input.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"

namespace velk {

using tav::util::Point;

namespace {

// The input step of party member 0 of the area game; null without one.
Map_Entity_Input_Step *leader_input_step()
{
	if (!globals || !globals->area_game) {
		return nullptr;
	}
	Map_Entity *leader = globals->area_game->get_player(0);
	return leader ? leader->get_input_step() : nullptr;
}

} // namespace

void pause_player_input(bool pause)
{
	// Only a Player_Input_Step leader can have its input paused; any other input step is left
	// alone.
	auto *player = dynamic_cast<Player_Input_Step *>(leader_input_step());
	if (!player) {
		return;
	}
	player->set_input_paused(pause);
	// Pausing also clears the pressed, held and time state, so a key held into the pause does not
	// go on walking afterwards.
	if (pause) {
		player->clear();
	}
}

void pause_presses(bool pause, bool repeat_pressed)
{
	Map_Entity_Input_Step *input = leader_input_step();
	if (!input) {
		return;
	}
	input->pause_presses(pause);
	// On unpausing, repeat_pressed replays as fresh presses the keys that were held while presses
	// were paused.
	if (!pause && repeat_pressed) {
		input->repeat_pressed();
	}
}

bool are_presses_paused()
{
	Map_Entity_Input_Step *input = leader_input_step();
	return input && input->are_presses_paused();
}

std::uint64_t next_serial()
{
	static std::atomic<std::uint64_t> last{0};
	// The atomic counter starts at 0 and is incremented before it is returned, so the first serial
	// is 1.
	return ++last;
}

// Any direction other than the four returns p unchanged; a negative n moves the opposite way.
Point<int> add_direction(Point<int> p, Direction d, int n)
{
	switch (d) {
	case DIRECTION_NORTH:
		return {p.x, p.y - n};
	case DIRECTION_EAST:
		return {p.x + n, p.y};
	case DIRECTION_SOUTH:
		return {p.x, p.y + n};
	case DIRECTION_WEST:
		return {p.x - n, p.y};
	default:
		return p;
	}
}

// The x part decides before y: an offset of (-2, 3) gives WEST.
Direction direction_from_offset(Point<int> offset)
{
	if (offset.x < 0) {
		return DIRECTION_WEST;
	}
	if (offset.x > 0) {
		return DIRECTION_EAST;
	}
	if (offset.y < 0) {
		return DIRECTION_NORTH;
	}
	if (offset.y > 0) {
		return DIRECTION_SOUTH;
	}
	return DIRECTION_NONE;
}

void add_tiles(Point<int> &tile, Point<float> &offset, Point<float> delta)
{
	Point<float> sum = offset + delta;
	// The whole parts of the summed offset move into the tile by truncation: offset 0.75 plus
	// delta 0.5 is 1.25, so the tile gains 1 and the offset becomes 0.25, while -0.5 stays as the
	// offset.
	Point<int> whole(static_cast<int>(sum.x), static_cast<int>(sum.y));
	tile += whole;
	offset = sum - Point<float>(whole);
}

void abs_to_tile(Point<float> pixel, Point<int> &tile, Point<float> &offset)
{
	float size = static_cast<float>(tav::sprock::tile_size);
	// A pixel at (40, 8) with 16-pixel tiles gives tile (2, 0) and offset (0.5, 0.5).
	tile = Point<int>(static_cast<int>(pixel.x / size), static_cast<int>(pixel.y / size));
	offset = Point<float>((pixel.x - tile.x * size) / size, (pixel.y - tile.y * size) / size);
}

void tile_to_abs(Point<int> tile, Point<float> offset, Point<float> &pixel)
{
	float size = static_cast<float>(tav::sprock::tile_size);
	pixel = Point<float>(tile.x * size + offset.x * size, tile.y * size + offset.y * size);
}

namespace {

// Empties the slot before the game goes, so nothing its destructor calls still finds it there.
template<typename G>
void end_game(G *&slot)
{
	// The slot is cleared before the delete, so code run by the game's destructor sees the game as
	// gone.
	G *game = slot;
	slot = nullptr;
	delete game;
}

} // namespace

void quit_all()
{
	if (!globals) {
		return;
	}
	// The battle, menu and shop games end before the area game, then the screens close and any
	// fade of the omnipresent game ends.
	end_game(globals->battle_game);
	end_game(globals->menu_game);
	end_game(globals->shop_game);
	end_game(globals->area_game);
	internal::exit_all_screens();
	if (globals->omnipresent_game) {
		globals->omnipresent_game->end_fade();
	}
}

void rumble(int ms)
{
	// Nothing rumbles when rumble is disabled or ms is zero or negative.
	if (globals && globals->rumble_enabled && ms > 0) {
		tav::input::rumble(static_cast<unsigned>(ms));
	}
}

} // namespace velk
