// More lookups and beats for window tests that play in the areas of the world (besides
// area_play.h): the partner, what the boxes say, and beats that move the party into an area or
// step it off a tile.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "area_play.h"
#include "beat_loop.h"
#include "core/instance.h"
#include "sprock/geometry.h"
#include "velk/general.h"
#include "velk/inventory.h"
#include "world/area_table.h"

namespace velk {
class Map_Entity;
} // namespace velk

namespace game_test {

// The text of that id in the language the game shows.
std::string text(int id);
// The game's state as a save holds it (milestones, party, inventory).
Ferrowyn_Globals::Instance &saved();
// How many of that object the inventory holds.
int count_of(velk::Object_Type type, int id);
// An area's table, read from the built data as the game reads it.
world::Area_Table area_table(const std::string &area);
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
// Whether a question's answers are on top of the screens.
bool answers_showing();
// The milestones complete now, by number.
std::vector<int> completed_milestones();
// Of the milestones complete now, those not in before.
std::vector<int> milestones_added_since(const std::vector<int> &before);
// One row of a region's milestone table: a scene as a player meets it, the milestones given before it (where
// the story stands by then, set directly), and the milestones the story has it leave set and cleared.
struct Milestone_Scene {
	std::string what;
	std::vector<int> given;
	std::vector<Beat> beats;
	std::vector<int> added;
	std::vector<int> cleared = {};
};
// What a scene did to the milestones.
struct Milestone_Change {
	std::vector<int> added, cleared;
};
// The beats that play the scenes one after the other: each row's milestones given, its beats played, and once
// settled() holds its change noted in changes[i] (changes has a place for every row and outlives the run).
std::vector<Beat> play_milestone_scenes(const std::vector<Milestone_Scene> &scenes,
	std::vector<Milestone_Change> &changes, std::function<bool()> settled);
// Each row's change is the one the table gives it.
void expect_milestone_changes(const std::vector<Milestone_Scene> &scenes, const std::vector<Milestone_Change> &changes);
// The area is up, the leader at rest on a tile, no box shown and nothing holding the presses.
bool scene_settled();
// A region's whole table in one run: the first beats (a new game brought to the region), then the scenes one
// after the other, each noted once settled() holds; fails when the run stops early (naming the region) and
// checks each row's change.
void run_milestone_table(const std::string &region, std::vector<Beat> first_beats,
	const std::vector<Milestone_Scene> &scenes, std::int64_t limit, std::function<bool()> settled = scene_settled);
// While a battle is up: every enemy falls at once and its messages are confirmed (the action key every few
// ticks). False when no battle is up.
bool win_battle();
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
