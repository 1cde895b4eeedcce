// Engine helpers shared by many parts: directions, tile and pixel coordinates, the last mouse
// position, and (with the games and screens) input pausing, rumble and quitting.
#pragma once

#include <cstdint>

#include "sprock/geometry.h"

namespace velk {

// A fixed underlying type: a value outside the list (a stored or computed one) is still a value,
// handled as none.
enum Direction : int {
	DIRECTION_NONE = 0,
	DIRECTION_NORTH = 1, // y - 1
	DIRECTION_EAST = 2,	 // x + 1
	DIRECTION_SOUTH = 3, // y + 1
	DIRECTION_WEST = 4,	 // x - 1
};

// North, east, south or west; false for none and any other value.
inline bool valid_direction(Direction d)
{
	return d >= DIRECTION_NORTH && d <= DIRECTION_WEST;
}

// p moved n tiles in d; none (or any other value) leaves p.
tav::util::Point<int> add_direction(tav::util::Point<int> p, Direction d, int n);
// The horizontal part decides when both are non-zero.
Direction direction_from_offset(tav::util::Point<int> offset);

// Adds delta (tiles) to the sub-tile offset and moves the whole-tile part, truncated toward
// zero, into the tile; the offset keeps the fraction with its sign. tile and offset are read
// and written; delta is a value, so a temporary or the offset itself may be passed.
void add_tiles(tav::util::Point<int> &tile, tav::util::Point<float> &offset, tav::util::Point<float> delta);
// Pixel position to tile (truncated toward zero, per axis) and the fraction left, in tiles.
void abs_to_tile(tav::util::Point<float> pixel, tav::util::Point<int> &tile, tav::util::Point<float> &offset);
void tile_to_abs(tav::util::Point<int> tile, tav::util::Point<float> offset, tav::util::Point<float> &pixel);

// A number no object of this run has had before (fighters' tickets, map entities' serials): a
// callback or step that may outlive what it names keeps this number, never the address, which a
// later object may be given.
std::uint64_t next_serial();

// The last pointer position seen in a motion event, in virtual-screen pixels; (-1, -1) before any.
tav::util::Point<int> get_mouse_position();

// The area game's leader, when a player's input step drives it: pause stops its input and
// pausing also forgets its presses. Anything else is left alone.
void pause_player_input(bool pause);
// The leader's input step ignores presses while paused; resuming with repeat_pressed feeds
// the directions still held. Without an area game or a leader's input step nothing happens.
void pause_presses(bool pause, bool repeat_pressed);
// False without an area game or a leader's input step.
bool are_presses_paused();

// Rumbles the game pad for ms milliseconds when rumble is on.
void rumble(int ms);

// Deletes the battle, menu, shop and area games, asks every screen to close and ends the
// always-present game's screen fade. The screens go once their closing transitions end.
void quit_all();

namespace internal {
// Asks every screen on the platform's stack, bottom first, to close.
void exit_all_screens();
} // namespace internal

} // namespace velk
