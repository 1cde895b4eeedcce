// More lookups and beats for window tests that play in the areas of the world (besides
// area_play.h): the partner, what the boxes say, and beats that move the party into an area or
// step it off a tile.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "area_play.h"
#include "beat_loop.h"
#include "sprock/geometry.h"
#include "velk/general.h"

namespace velk {
class Map_Entity;
} // namespace velk

namespace game_test {

// The text of that id in the language the game shows.
std::string text(int id);
// A place of an area's table, read from the built data as the game reads it.
tav::util::Point<int> table_place(const std::string &area, const std::string &name);
// The second party member, or null.
velk::Map_Entity *follower();
// Area mode plays, in that area, with the leader standing on a whole tile.
bool plays_in(const std::string &name);
// Whether a box showing exactly this text has started.
bool showing(const std::string &text);
// Whether any box queued now holds this text.
bool queued(const std::string &text);
// The milestones complete now, by number.
std::vector<int> completed_milestones();
// Of the milestones complete now, those not in before.
std::vector<int> milestones_added_since(const std::vector<int> &before);
// Brann joins the party as after the first battle (which is then over), standing on the tile;
// following is on.
void join_second_member(tav::util::Point<int> tile);
// From wherever the party stands, a fade into the area with the leader and the partner on
// these tiles, facing that way.
Beat fade_to(const std::string &area, tav::util::Point<int> leader_tile, tav::util::Point<int> partner_tile,
	velk::Direction facing);
// The leader put on the tile facing that way and the key pressed.
Beat step_from(tav::util::Point<int> tile, velk::Direction facing, SDL_Keycode key);

} // namespace game_test
