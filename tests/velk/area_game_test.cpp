// The area game: scrolling and fading into another area with their timings, areas stored when
// left and rebuilt on return, the pause before the menu and shops, play time, the step count
// between areas with and without battles, failures on the way, and the whole game's save text.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "json_text.h"
#include "probe_step.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/npc.h"
#include "velk/save.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world_fixture.h"

namespace {

using tav::util::Point;
using test_support::parse_json;
using velk::Area;
using velk::Map_Entity;

// A script that keeps a state text and counts its ticks.
class State_Hooks : public world_test::Test_Hooks {
public:
	// The state starts as the text the area game hands in, which get_area_hooks makes from the
	// area's name, such as "west state", so each area's saved hook text can be told apart.
	State_Hooks(Area *area, std::string state) : Test_Hooks(area), state(std::move(state)) {}
	// Records what start was given and returns true. On a loaded area the state is replaced by the
	// saved text, so save() writes back what was read; a return to "west" therefore shows "west
	// state" as both started_with and state.
	bool start(bool new_game, bool was_loaded, std::string saved) override
	{
		started_with = saved;
		loaded = was_loaded;
		if (was_loaded) {
			state = saved; // as a script picks up where it was
		}
		fresh = new_game;
		return true;
	}
	// Whatever state holds becomes the area's "hook" member in its save text.
	std::string save() override { return state; }
	// Counts each run, so the tests can see in which ticks the area's script was run and in which
	// it was held back.
	void run() override { runs++; }
	// As a script that autosaves on entering does.
	void started() override { saved_on_entering = velk::save(); }

	std::string state;
	// The saved text start was given; empty when the area started without stored text.
	std::string started_with;
	bool loaded = false;
	// Set from start's new_game flag; true only for the area a new game begins in.
	bool fresh = false;
	int runs = 0;
	// The text velk::save returned inside started().
	std::string saved_on_entering;
};

// A game whose start only notes that it was called; the menu test checks that the area game
// started the menu it made.
class Plain_Game : public velk::Game {
public:
	bool start() override
	{
		started = true;
		return true;
	}
	bool started = false;
};

// Records each thing the area game asks it to build, so the tests can check when areas, menus,
// shops and players are requested and what with.
class Test_Area_Game : public velk::Area_Game {
public:
	// Each call makes new hooks and overwrites the map entry, so scripts always holds the hooks of
	// the latest build of an area. Battles are on only for names in battle_areas.
	velk::Area_Hooks *get_area_hooks(const std::string &name, Area *area) override
	{
		auto *hooks = new State_Hooks(area, name + " state");
		hooks->battles = battle_areas.count(name) != 0;
		scripts[name] = hooks;
		return hooks;
	}
	// Counts every request. With menu_opens false it returns null, which the pause test shows ends
	// the pause without a menu.
	velk::Game *create_menu() override
	{
		menus++;
		return menu_opens ? new Plain_Game() : nullptr;
	}
	// Keeps only the shop's object type and the number of objects, then returns null so no shop
	// game runs.
	velk::Game *create_shop(velk::Object_Type type, std::vector<velk::Object> objects) override
	{
		shops.push_back({type, objects.size()});
		return nullptr;
	}
	// Notes the name and builds the player as the base game does; the list stays empty when the
	// party comes from a save.
	Map_Entity *create_player(const std::string &name) override
	{
		players_made.push_back(name);
		return Area_Game::create_player(name);
	}

	std::set<std::string> battle_areas;
	std::map<std::string, State_Hooks *> scripts; // the latest script of each area
	int menus = 0;
	// When false, create_menu returns null.
	bool menu_opens = true;
	std::vector<std::pair<velk::Object_Type, size_t>> shops;
	std::vector<std::string> players_made;
};

// Six rows of ten, written as the map of every area these tests enter, so column 9 is the east
// edge a party at {9, 3} scrolls off.
const std::vector<std::string> field = {
    "..........", "..........", "..........", "..........", "..........", "..........",
};

// The game's own saved instance: the engine's members and one counter of its own, written after
// the engine's text and read back from the same root.
class Game_Instance : public velk::Globals::Instance {
public:
	// A null root is allowed and leaves lucky_hits at 0. The key is searched with its quotes, as
	// the other finds in this file do.
	explicit Game_Instance(tav::util::JSON::Node *root) : Instance(root)
	{
		if (tav::util::JSON::Node *node = root ? root->find("\"lucky_hits\"") : nullptr) {
			lucky_hits = velk::json_to_integer(node);
		}
	}
	// Appended after the engine's members with a leading comma; the save test shows it lands
	// between "milestones" and "areas".
	std::string save() const override { return Instance::save() + ",\"lucky_hits\": " + std::to_string(lucky_hits); }
	int lucky_hits = 0;
};

class Area_Change : public world_test::World {
protected:
	// Each test gets a fresh Test_Area_Game. Eight milestones make milestone 2 of a chest valid,
	// and a sound volume of 0.8 lets the fade test tell a scaled volume from a restored one (0.8
	// at full, 0.4 at half).
	void SetUp() override
	{
		World::SetUp();
		replace_game();
		g->instance->milestones.assign(8, false);
		tav::sprock::sfx_volume = 0.8f;
		for (const char *name : {"west", "east", "start"}) {
			write_map(name, field);
		}
	}
	// The menu game made by a menu test is owned here and deleted; the volume goes back to 1.0 so
	// later tests start from the default.
	void TearDown() override
	{
		delete g->menu_game;
		g->menu_game = nullptr;
		tav::sprock::sfx_volume = 1.0f;
		World::TearDown();
	}
	void write_map(const std::string &name, const std::vector<std::string> &rows)
	{
		// The map is turned to bytes and written under misc/maps, where create_area looks it up by
		// name.
		std::vector<unsigned char> bytes = world_test::make_map(rows)->to_bytes();
		data.write("misc/maps/" + name + ".map", std::string(bytes.begin(), bytes.end()));
	}
	// The area the game starts in, made as the title screen makes a loaded game's area.
	void start_in(const std::string &name)
	{
		// Built, started, given its hooks and only then made current, in that order.
		area = game->create_area(name);
		area->start();
		area->set_hooks(game->get_area_hooks(name, area));
		game->start_area(area);
	}
	Area *current() { return game->get_current_area(); }
	bool in_current(Map_Entity *entity)
	{
		// A linear search of the current area's entities, used to see whether the party has been
		// taken out during a scroll.
		auto &list = current()->get_entities();
		return std::find(list.begin(), list.end(), entity) != list.end();
	}
	// Runs one tick at the given game-clock time.
	void run_at(velk::Ticks ms)
	{
		// Sets the clock to an absolute time rather than advancing it, so the row tables can name
		// exact times.
		clock.set(ms);
		game->run();
	}
	// A new area game in place of the one there (the one there deleted, with all it holds).
	void replace_game()
	{
		delete game;
		// g->area_game is pointed at the new game too, so globals never refer to the deleted one;
		// loops call this between cases so each case starts with no area.
		game = test_game = new Test_Area_Game();
		g->area_game = game;
	}
	// Out to the east area: by a scroll off the east edge, or by a door with the party put on two
	// tiles facing south.
	void leave_for_east(bool scroll)
	{
		// The scroll names one tile and one direction for the leader; the door names a tile and a
		// facing for each member.
		if (scroll) {
			area->set_next_area("east", {0, 3}, velk::DIRECTION_EAST);
		} else {
			area->set_next_area("east", {{2, 2}, {2, 3}}, {velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
		}
	}
	// Ticks until the scroll has ended; the number of ticks it took.
	int finish_scroll()
	{
		// Gives up after 200 ticks, so a scroll that never ends fails the count instead of
		// hanging.
		return tick_until([&] { return !game->is_scrolling(); }, 200);
	}
	Test_Area_Game *test_game = nullptr;
};

TEST_F(Area_Change, a_scroll_at_walking_speed_lasts_twenty_ticks_and_keeps_the_formation)
{
	start_in("west");
	add_party({{9, 3}, {8, 3}});
	area->set_next_area("east", {0, 3}, velk::DIRECTION_EAST);
	// One tick starts the scroll: the party leaves the current area's entity list and the scroll
	// offset begins at 0.
	tick();
	ASSERT_TRUE(game->is_scrolling());
	EXPECT_EQ(game->get_next_area()->get_name(), "east");
	EXPECT_FALSE(in_current(leader()));
	EXPECT_FALSE(in_current(follower()));
	EXPECT_EQ(game->get_scroll_offset().x, 0.0f);

	// Twenty ticks match the speed of 0.05 in the entity save text: 1 / 0.05 = 20 ticks for one
	// tile.
	EXPECT_EQ(finish_scroll(), 20);
	EXPECT_EQ(current()->get_name(), "east");
	EXPECT_EQ(game->get_next_area(), nullptr);
	EXPECT_EQ(leader()->get_position(), (Point<int>{0, 3}));
	// The follower lands one tile off the west edge, at x = -1, keeping its place one tile behind
	// the leader.
	EXPECT_EQ(follower()->get_position(), (Point<int>{-1, 3}));
	EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_EAST);
	EXPECT_EQ(follower()->get_direction(), velk::DIRECTION_EAST);
	EXPECT_EQ(leader()->get_offset(), (Point<float>{0, 0}));
	EXPECT_EQ(leader()->get_area(), current());
	EXPECT_TRUE(in_current(leader()));
	EXPECT_TRUE(in_current(follower()));
	EXPECT_TRUE(game->get_pause_entity_movement_on_next_area_change());
	EXPECT_EQ(g->instance->left_areas.count("west"), 1u);
	// The stored west text leaves the party out; it only travels with the game.
	EXPECT_EQ(g->instance->left_areas["west"].find("Wren"), std::string::npos);
}

// placed is the tile the follower is put on when the scroll starts, offset the distance still to
// walk from where it stood, animation the walk it shows.
struct Follower_Case {
	const char *name;
	velk::Direction direction;
	Point<int> leader, follower;
	Point<int> placed;
	Point<float> offset;
	std::string animation;
};

// With the leader at {4, 2} scrolling south the follower goes to {4, 1}; from {4, 3} its offset is
// {4, 3} - {4, 1} = {0, 2} and it walks north, from {5, 2} it is {1, 1} and it walks west, and
// from {4, 1} there is nothing to walk.
TEST_F(Area_Change, followers_start_a_scroll_just_behind_the_member_ahead)
{
	const Follower_Case cases[] = {
	    {"south, ahead", velk::DIRECTION_SOUTH, {4, 2}, {4, 3}, {4, 1}, {0, 2}, "walk_n"},
	    {"south, beside", velk::DIRECTION_SOUTH, {4, 2}, {5, 2}, {4, 1}, {1, 1}, "walk_w"},
	    {"south, behind", velk::DIRECTION_SOUTH, {4, 2}, {4, 1}, {4, 1}, {0, 0}, "walk_s"},
	    {"north, ahead", velk::DIRECTION_NORTH, {4, 2}, {4, 1}, {4, 3}, {0, -2}, "walk_s"},
	    {"north, beside", velk::DIRECTION_NORTH, {4, 2}, {3, 2}, {4, 3}, {-1, -1}, "walk_e"},
	    {"east, ahead", velk::DIRECTION_EAST, {4, 2}, {5, 2}, {3, 2}, {2, 0}, "walk_w"},
	    {"east, beside", velk::DIRECTION_EAST, {4, 2}, {4, 3}, {3, 2}, {1, 1}, "walk_n"},
	    {"west, ahead", velk::DIRECTION_WEST, {4, 2}, {3, 2}, {5, 2}, {-2, 0}, "walk_e"},
	    {"west, beside", velk::DIRECTION_WEST, {4, 2}, {4, 1}, {5, 2}, {-1, -1}, "walk_s"},
	};
	for (const Follower_Case &c : cases) {
		SCOPED_TRACE(c.name);
		start_in("west");
		add_party({c.leader, c.follower});
		// The follower's sprite gets every animation these cases may ask for, each of one 100 ms
		// frame.
		std::vector<tav::gfx::Sprite::Animation_Timing> timings;
		for (const char *a : {"stand_s", "walk_n", "walk_e", "walk_s", "walk_w", "stand_e"}) {
			timings.push_back({a, {100}});
		}
		follower()->set_sprite(new tav::gfx::Sprite("follower", timings, {12, 12}));
		area->set_next_area("east", {4, 4}, c.direction);
		tick();
		ASSERT_TRUE(game->is_scrolling());
		EXPECT_EQ(follower()->get_position(), c.placed);
		EXPECT_EQ(follower()->get_offset(), c.offset);
		EXPECT_EQ(follower()->get_sprite()->get_animation(), c.animation);
		// A new game between cases, so the next case starts again in a fresh west area.
		replace_game();
	}
}

struct Fade_Row {
	velk::Ticks at; // ms after the fade began
	bool switched;
	float level;
	float sfx;
	bool fading;
};

// The fade lasts 2000 ms: the level falls linearly from 1 to 0 by 1000 ms, the area switches at
// 1000 ms and the level climbs back by 2000 ms; with sound following it, 500 ms gives 0.5 x 0.8 =
// 0.4.
TEST_F(Area_Change, a_fade_swaps_at_half_time_and_restores_the_sound_at_the_end)
{
	start_in("west");
	add_party({{9, 3}, {8, 3}});
	// Makes the sound volume follow the fade level for this change.
	game->set_fade_sfx_volume(true);
	// The fade's start time, so every row time below is added to 5000.
	clock.set(5000);
	area->set_next_area("east", {{2, 2}, {2, 3}}, {velk::DIRECTION_SOUTH, velk::DIRECTION_NORTH});
	game->run();
	ASSERT_TRUE(game->is_fading());
	State_Hooks *west = test_game->scripts["west"];
	State_Hooks *east = test_game->scripts["east"];
	int west_runs = west->runs;

	const Fade_Row rows[] = {
	    {0, false, 1.0f, 0.8f, true},    {500, false, 0.5f, 0.4f, true}, {999, false, 0.001f, 0.0008f, true},
	    {1000, true, 0.0f, 0.0f, true},  {1500, true, 0.5f, 0.4f, true}, {1999, true, 0.999f, 0.7992f, true},
	    {2000, true, 1.0f, 0.8f, false},
	};
	for (const Fade_Row &r : rows) {
		SCOPED_TRACE(r.at);
		run_at(5000 + r.at);
		EXPECT_EQ(current()->get_name(), r.switched ? "east" : "west");
		EXPECT_EQ(game->is_fading(), r.fading);
		EXPECT_NEAR(tav::sprock::sfx_volume, r.sfx, 1e-4);
		if (r.fading) {
			EXPECT_NEAR(game->get_fade_level(5000 + r.at), r.level, 1e-4);
		}
		if (!r.switched) {
			// Nothing runs in the first half while entity movement is paused.
			EXPECT_EQ(west->runs, west_runs);
		}
	}
	// The four rows from 1000 ms on are the ticks after the switch.
	EXPECT_EQ(east->runs, 4); // from the middle on, every tick
	EXPECT_EQ(leader()->get_position(), (Point<int>{2, 2}));
	EXPECT_EQ(follower()->get_position(), (Point<int>{2, 3}));
	EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_SOUTH);
	EXPECT_EQ(follower()->get_direction(), velk::DIRECTION_NORTH);
	// Once the fade is over the level is 1.0 at any time.
	EXPECT_EQ(game->get_fade_level(9000), 1.0f);
}

// Silencing holds the volume at 0 for the whole fade, and an unpaused change lets the old area run
// in the first half; the pause setting is back to true afterwards, so it holds for one change
// only.
TEST_F(Area_Change, a_fade_can_silence_sound_and_can_leave_entities_moving)
{
	start_in("west");
	add_party({{9, 3}});
	game->set_sfx_volume_to_zero_next_area_fade(true);
	game->set_pause_entity_movement_on_next_area_change(false);
	State_Hooks *west = test_game->scripts["west"];
	clock.set(0);
	area->set_next_area("east", {{2, 2}}, {velk::DIRECTION_SOUTH});
	game->run();
	int runs = west->runs;
	run_at(500);
	EXPECT_EQ(west->runs, runs + 1);
	EXPECT_EQ(tav::sprock::sfx_volume, 0.0f);
	run_at(2000);
	EXPECT_FALSE(game->is_fading());
	EXPECT_EQ(tav::sprock::sfx_volume, 0.8f);
	EXPECT_TRUE(game->get_pause_entity_movement_on_next_area_change());
}

// The area is changed in ways its map cannot give back (a moved NPC, an opened chest, a removed
// rock), then left and entered again, so every change must come from the stored text.
TEST_F(Area_Change, an_area_left_behind_comes_back_as_it_was)
{
	start_in("west");
	add_party({{9, 3}, {8, 3}});
	auto *npc = new velk::NPC("maud", "Maud", "", "maud");
	npc->set_movement_type(Map_Entity::MOVEMENT_NONE);
	npc->set_position({4, 1});
	npc->start(area);
	area->add_entity(npc);
	auto *chest = new velk::Chest("box", "", 5, 2, velk::DIALOGUE_TOP);
	chest->set_position({2, 2});
	chest->start(area);
	area->add_entity(chest);
	Map_Entity *rock = add_entity("rock", {6, 4});
	chest->activate(leader());
	npc->set_position({5, 1});
	area->remove_entity(rock, true);

	area->set_next_area("east", {0, 3}, velk::DIRECTION_EAST);
	tick();
	finish_scroll();
	ASSERT_EQ(current()->get_name(), "east");

	current()->set_next_area("west", {{8, 3}, {7, 3}}, {velk::DIRECTION_WEST, velk::DIRECTION_WEST});
	tick();
	// No limit is passed; the helper's own limit applies.
	tick_until([&] { return !game->changing_areas(); });
	ASSERT_EQ(current()->get_name(), "west");
	Area *west = current();
	EXPECT_TRUE(west->was_loaded());
	// The stored hook text is the state the first west script saved.
	EXPECT_EQ(test_game->scripts["west"]->started_with, "west state");
	auto *back_npc = dynamic_cast<velk::NPC *>(west->find_entity("maud"));
	ASSERT_NE(back_npc, nullptr);
	EXPECT_EQ(back_npc->get_position(), (Point<int>{5, 1}));
	auto *back_chest = dynamic_cast<velk::Chest *>(west->find_entity("box"));
	ASSERT_NE(back_chest, nullptr);
	EXPECT_TRUE(back_chest->is_open());
	EXPECT_EQ(west->find_entity("rock"), nullptr);
	EXPECT_EQ(west->find_entity("Wren"), leader());
	EXPECT_EQ(leader()->get_position(), (Point<int>{8, 3}));
	// Maud, the box and the two party members; the removed rock stays gone.
	EXPECT_EQ(west->get_entities().size(), 4u);
	// The chest's 5 gold is counted once, so entering again does not open it anew.
	EXPECT_EQ(g->instance->get_gold(), 5);
}

// Stored text under another area's name, text that is not JSON, and empty text: each leaves east
// to start as new, not loaded and without the ghost entity.
TEST_F(Area_Change, a_stored_text_without_its_area_starts_it_afresh)
{
	const char *stored[] = {
	    "\"other\": {\"entities\": {\"ghost\": {}},\"hook\": \"x\"}",
	    "not json {{{",
	    "",
	};
	for (const char *text : stored) {
		SCOPED_TRACE(text);
		start_in("west");
		add_party({{9, 3}});
		g->instance->left_areas["east"] = text;
		area->set_next_area("east", {{2, 2}}, {velk::DIRECTION_SOUTH});
		tick();
		tick_until([&] { return !game->changing_areas(); }, 300);
		ASSERT_EQ(current()->get_name(), "east");
		EXPECT_FALSE(current()->was_loaded());
		EXPECT_EQ(current()->find_entity("ghost"), nullptr);
		EXPECT_EQ(test_game->scripts["east"]->started_with, "");
		replace_game();
	}
}

// No map is written for "nowhere", so the change is dropped: the next area name is cleared and
// movement is not left paused.
TEST_F(Area_Change, an_area_that_cannot_be_entered_leaves_play_going_on)
{
	start_in("west");
	add_party({{5, 3}});
	area->set_next_area("nowhere", {{2, 2}}, {velk::DIRECTION_SOUTH});
	tick();
	EXPECT_FALSE(game->changing_areas());
	EXPECT_EQ(current(), area);
	EXPECT_EQ(area->get_next_area_name(), "");
	EXPECT_FALSE(area->get_entity_movement_system()->is_paused());
	press(g->key_r);
	tick(21);
	// From x = 5 the first step heads to 6 and the step begun at tick 21 heads to 7; the position
	// names the tile being walked to, as the other walking checks show.
	EXPECT_EQ(leader()->get_position().x, 7); // one tile walked, the next begun
}

struct Battle_Case {
	bool from_battles, to_battles;
	int expected;
};

// Only the case from an area without battles into one with battles resets the count from 17 to 0,
// and it does so on the tick the change begins.
TEST_F(Area_Change, entering_an_area_with_battles_from_one_without_resets_the_step_count)
{
	const Battle_Case cases[] = {{false, true, 0}, {true, true, 17}, {false, false, 17}, {true, false, 17}};
	for (const Battle_Case &c : cases) {
		test_game->battle_areas.clear();
		if (c.from_battles) {
			test_game->battle_areas.insert("west");
		}
		if (c.to_battles) {
			test_game->battle_areas.insert("east");
		}
		start_in("west");
		add_party({{9, 3}});
		g->instance->step_count = 17;
		area->set_next_area("east", {0, 3}, velk::DIRECTION_EAST);
		tick();
		EXPECT_EQ(g->instance->step_count, c.expected) << c.from_battles << c.to_battles;
		replace_game();
	}
}

TEST_F(Area_Change, a_held_direction_keeps_walking_after_the_change_unless_a_dialogue_shows)
{
	for (bool dialogue : {false, true}) {
		SCOPED_TRACE(dialogue);
		// The globals' dialogue flag holds the party still after the change even with the key
		// down.
		g->dialogue = dialogue;
		start_in("west");
		add_party({{9, 3}});
		area->set_next_area("east", {0, 3}, velk::DIRECTION_EAST);
		tick();
		press(g->key_r);
		finish_scroll();
		tick(5);
		// Five ticks after the scroll the held key has started a step to x = 1 unless a dialogue
		// shows.
		EXPECT_EQ(leader()->get_position().x, dialogue ? 0 : 1);
		release(g->key_r);
		replace_game();
	}
}

TEST_F(Area_Change, quitting_during_a_scroll_or_a_fade_leaves_nothing_behind)
{
	for (bool scroll : {true, false}) {
		start_in("west");
		add_party({{9, 3}, {8, 3}});
		leave_for_east(scroll);
		tick(5);
		ASSERT_TRUE(game->changing_areas());
		// Saving is refused while the change is under way.
		EXPECT_TRUE(velk::save().empty());
		replace_game(); // the leak checker sees anything left
	}
}

TEST_F(Area_Change, an_area_entered_by_a_scroll_or_a_door_can_be_saved_as_it_starts)
{
	for (bool scroll : {true, false}) {
		SCOPED_TRACE(scroll ? "scroll" : "door");
		start_in("west");
		add_party({{9, 3}, {8, 3}});
		leave_for_east(scroll);
		// Real time advances 16 ms per run so both a scroll and a fade finish; 400 runs bound the
		// wait.
		for (int i = 0; i < 400 && current()->get_name() != "east"; i++) {
			clock.advance(16);
			game->run();
		}
		ASSERT_EQ(current()->get_name(), "east");
		const std::string text = test_game->scripts["east"]->saved_on_entering;
		EXPECT_NE(text.find("\"east\""), std::string::npos) << text;
		replace_game();
	}
}

// Game over ends play 10000 ms after it was set: at 1000 + 9999 run still returns true, at 1000 +
// 10000 false. Clearing it makes run true again, and an area asking to exit gameplay makes it
// false.
TEST_F(Area_Change, exit_and_game_over_end_area_play)
{
	start_in("west");
	add_party({{5, 3}});
	clock.set(1000);
	game->set_gameover(true);
	run_at(1000 + 9999);
	EXPECT_TRUE(game->run());
	run_at(1000 + 10000);
	EXPECT_FALSE(game->run());
	game->set_gameover(false);
	EXPECT_TRUE(game->run());
	area->set_exit_gameplay(true);
	EXPECT_FALSE(game->run());
}

// ---- the pause before the menu and shops ----

class Area_Pause : public Area_Change {
protected:
	// Adds one system with one task whose probe step logs each call, so the tests can count how
	// often systems run.
	void SetUp() override
	{
		Area_Change::SetUp();
		start_in("west");
		add_party({{5, 3}});
		auto *system = new velk::System(game);
		auto *task = new velk::Task(system);
		task->get_steps().push_back(new test::Probe_Step(task, "probe", calls));
		system->get_tasks().push_back(task);
		game->get_systems().push_back(system);
	}
	// Counts only the "probe run" entries the probe step logged.
	int system_runs() { return static_cast<int>(std::count(calls.begin(), calls.end(), "probe run")); }
	test::Call_Log calls;
};

// start_menu at 1000 ms waits 250 ms: at 1249 no menu is made, yet the area script runs twice (at
// 1100 and 1249) while systems stay stopped; at 1250 the menu is made and the game is paused until
// end_menu.
TEST_F(Area_Pause, the_menu_opens_after_the_pause_delay)
{
	State_Hooks *script = test_game->scripts["west"];
	run_at(1000);
	int systems = system_runs();
	int area_runs = script->runs;
	game->start_menu();
	EXPECT_TRUE(game->is_pausing());
	run_at(1100);
	run_at(1249);
	EXPECT_EQ(test_game->menus, 0);
	EXPECT_EQ(system_runs(), systems);
	EXPECT_EQ(script->runs, area_runs + 2);
	run_at(1250);
	EXPECT_EQ(test_game->menus, 1);
	ASSERT_NE(g->menu_game, nullptr);
	EXPECT_TRUE(static_cast<Plain_Game *>(g->menu_game)->started);
	EXPECT_TRUE(game->is_paused());
	run_at(1300);
	EXPECT_EQ(system_runs(), systems);
	game->end_menu();
	EXPECT_FALSE(game->is_paused());
	run_at(1400);
	EXPECT_EQ(system_runs(), systems + 1);
}

// A null menu ends the pause at once. The shop asked for at 250 ms is made 250 ms later, at 500,
// not at 400, and a null shop leaves the game unpaused.
TEST_F(Area_Pause, without_a_menu_or_shop_the_pause_ends_at_once)
{
	test_game->menu_opens = false;
	run_at(0);
	game->start_menu();
	run_at(250);
	EXPECT_EQ(test_game->menus, 1);
	EXPECT_FALSE(game->is_pausing());
	EXPECT_FALSE(game->is_paused());
	EXPECT_EQ(g->menu_game, nullptr);

	velk::Object potion;
	potion.type = velk::OBJECT_ITEM;
	game->start_shop(velk::OBJECT_ITEM, {potion, potion, potion});
	run_at(400);
	EXPECT_TRUE(test_game->shops.empty());
	run_at(500);
	ASSERT_EQ(test_game->shops.size(), 1u);
	EXPECT_EQ(test_game->shops[0], (std::pair<velk::Object_Type, size_t>{velk::OBJECT_ITEM, 3}));
	EXPECT_FALSE(game->is_paused());
}

// Play is 0 to 2500, 3000 to 3600 and 9000 to 10400 ms, 4.5 s in all; play_time keeps whole
// seconds, 4, and the half second left is kept, so banking at 11500 adds 0.5 s more and gives 5.
TEST_F(Area_Pause, play_time_leaves_out_the_menus_and_loses_no_fractions)
{
	g->instance->play_start = 0;
	g->instance->play_time = 0;
	struct Pause {
		velk::Ticks open, close;
	};
	// Played: 2.5 s, then 0.6 s, then 1.4 s: 4.5 s.
	for (Pause p : {Pause{2500, 3000}, Pause{3600, 9000}, Pause{10400, 11000}}) {
		clock.set(p.open);
		game->start_pause();
		clock.set(p.close);
		game->end_pause();
	}
	EXPECT_EQ(g->instance->play_time, 4);
	clock.set(11500);
	g->instance->bank_play_time();
	EXPECT_EQ(g->instance->play_time, 5);
}

// ---- a new game and the whole save text ----

TEST_F(Area_Change, a_new_game_starts_the_party_in_start)
{
	// start_area with null starts a new game in the area named "start", making the two party
	// members and placing them at these positions and facings.
	g->player_start_positions = {{3, 2}, {3, 3}};
	g->player_start_directions = {velk::DIRECTION_EAST, velk::DIRECTION_NORTH};
	ASSERT_TRUE(game->start_area(nullptr));
	Area *start = current();
	EXPECT_EQ(start->get_name(), "start");
	EXPECT_TRUE(start->is_new_game());
	EXPECT_EQ(test_game->players_made, (std::vector<std::string>{"Wren", "Tam"}));
	ASSERT_EQ(game->get_players().size(), 2u);
	EXPECT_EQ(leader()->get_position(), (Point<int>{3, 2}));
	EXPECT_EQ(follower()->get_position(), (Point<int>{3, 3}));
	EXPECT_EQ(leader()->get_direction(), velk::DIRECTION_EAST);
	EXPECT_EQ(follower()->get_direction(), velk::DIRECTION_NORTH);
	EXPECT_NE(dynamic_cast<velk::Player_Input_Step *>(leader()->get_input_step()), nullptr);
	EXPECT_TRUE(test_game->scripts["start"]->fresh);
	press(g->key_r);
	tick(5);
	EXPECT_EQ(leader()->get_position(), (Point<int>{4, 2}));
}

// Without start positions the members go to {0, 0} and {0, 1}; without the start map start_area
// returns false and no area is current.
TEST_F(Area_Change, a_new_game_without_start_positions_or_a_map_does_not_crash)
{
	ASSERT_TRUE(game->start_area(nullptr));
	EXPECT_EQ(leader()->get_position(), (Point<int>{0, 0}));
	EXPECT_EQ(follower()->get_position(), (Point<int>{0, 1}));
	replace_game();
	std::remove(data.path("misc/maps/start.map").c_str());
	EXPECT_FALSE(game->start_area(nullptr));
	EXPECT_EQ(current(), nullptr);
}

// The current area is written first in the save, so "east" comes before the stored "west".
TEST_F(Area_Change, a_game_saved_in_the_second_area_loads_there)
{
	start_in("west");
	add_party({{9, 3}, {8, 3}});
	// Milestone -1 is used here, as in the exact-text test.
	auto *chest = new velk::Chest("box", "", 5, -1, velk::DIALOGUE_TOP);
	chest->set_position({2, 2});
	chest->start(area);
	area->add_entity(chest);
	chest->activate(leader());
	area->set_next_area("east", {0, 3}, velk::DIRECTION_EAST);
	tick();
	finish_scroll();
	area = current();
	add_entity("post", {4, 4}, Map_Entity::MOVEMENT_LOOK_AROUND);
	std::string text = velk::save();
	ASSERT_FALSE(text.empty());
	EXPECT_LT(text.find("\"east\": {"), text.find("\"west\": {"));

	// Loaded as the title screen does: the instance, the stored areas, the first area current.
	auto json = parse_json(text);
	replace_game();
	g->instance = std::make_unique<velk::Globals::Instance>(json->get_root());
	// Fills the stored areas from the save and returns the name of the current area.
	std::string current_name = velk::read_saved_areas(json->get_root(), g->instance->left_areas);
	EXPECT_EQ(current_name, "east");
	// The first child of "areas" is the area that was current when saved.
	area = game->create_area(json->get_root()->find("\"areas\"")->children[0]);
	area->start();
	area->set_hooks(game->get_area_hooks(area->get_name(), area));
	game->start_area(area);

	EXPECT_EQ(current()->get_name(), "east");
	EXPECT_EQ(leader()->get_name(), "Wren");
	EXPECT_EQ(leader()->get_position(), (Point<int>{0, 3}));
	EXPECT_EQ(follower()->get_position(), (Point<int>{-1, 3}));
	EXPECT_NE(dynamic_cast<velk::Player_Input_Step *>(leader()->get_input_step()), nullptr);
	// The stored areas come back in the canonical form of a save file: the same JSON.
	EXPECT_EQ(parse_json(velk::save())->get_root()->to_string(0), json->get_root()->to_string(0));
	// The party came from the save, so no player was built.
	EXPECT_TRUE(test_game->players_made.empty());

	current()->set_next_area("west", {{8, 3}, {7, 3}}, {velk::DIRECTION_WEST, velk::DIRECTION_WEST});
	tick();
	tick_until([&] { return !game->changing_areas(); });
	auto *back = dynamic_cast<velk::Chest *>(current()->find_entity("box"));
	ASSERT_NE(back, nullptr);
	EXPECT_TRUE(back->is_open());
}

// The saved area holds Wren but not Tam, so starting it throws; it never became current, so the
// test deletes it.
TEST_F(Area_Change, a_saved_area_without_a_party_member_is_refused)
{
	const char *text =
	    "{\"east\": {\"entities\": {\"Wren\": {\"position\": { \"x\": 1, \"y\": 1 }}},\"hook\": \"\"}}";
	auto json = parse_json(text);
	Area *loaded = game->create_area(json->get_root()->children[0]);
	EXPECT_THROW(loaded->start(), tav::util::LoadError);
	delete loaded;
}

// Without an area, the text is empty and the file save returns false; with one, the file holds
// "west" as its first area.
TEST_F(Area_Change, saving_needs_a_game_in_an_area)
{
	std::string path = data.path("save.dat");
	EXPECT_EQ(velk::save(), "");
	EXPECT_FALSE(velk::save(path));
	start_in("west");
	add_party({{5, 3}});
	EXPECT_TRUE(velk::save(path));
	EXPECT_EQ(velk::load_savegame(path)->get_root()->find("\"areas\"")->children[0]->key, "\"west\"");
}

// The whole game's save goes through the instance the game installed: its own keys follow the
// engine's, and a root with them builds the engine's part as before.
TEST_F(Area_Change, the_games_own_instance_writes_its_keys_into_the_save_and_reads_them_back)
{
	// Built from a null root, then given the existing party so the area's party members still
	// match it.
	auto own = std::make_unique<Game_Instance>(nullptr);
	own->players = g->instance->players;
	own->gold = 35;
	own->milestones = {true, false};
	own->lucky_hits = 7;
	g->instance = std::move(own);
	start_in("west");
	add_party({{5, 3}});

	std::string text = velk::save();
	ASSERT_FALSE(text.empty());
	// The game's own key follows the engine's last member and comes before the areas.
	EXPECT_NE(text.find("\"milestones\": [true,false],\"lucky_hits\": 7,\"areas\": {"), std::string::npos) << text;
	auto json = parse_json(text);
	Game_Instance back(json->get_root());
	EXPECT_EQ(back.lucky_hits, 7);
	EXPECT_EQ(back.gold, 35);
	ASSERT_EQ(back.players.size(), 2u);
	EXPECT_EQ(back.players[1].name, "Tam");
}

// ---- an area's save text ----

// The members every entity ends with.
std::string tail(int x, int y, int direction = 0)
{
	// Speed is written with six decimals; direction defaults to 0.
	return "\"position\": { \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
	       " },\"speed\": 0.050000,\"direction\": " + std::to_string(direction) +
	       ",\"solid\": true,\"size\": { \"w\": 1, \"h\": 1 },\"layer\": 0,\"visible\": true,"
	       "\"extra_offset\": { \"x\": 0, \"y\": 0 }";
}

TEST_F(Area_Change, an_area_saves_to_the_exact_text_and_rebuilds_to_the_same)
{
	start_in("west");
	add_party({{9, 3}});
	// The quotes and the backslash do not reach the save: the hook is written as "step 2".
	test_game->scripts["west"]->state = "step \"2\"\\";
	add_entity("rock", {6, 4});
	Map_Entity *sheep = add_entity("sheep", {4, 4}, Map_Entity::MOVEMENT_NONE);
	// The four wander flags, home tile and distance appear in the save in the same order as these
	// arguments.
	sheep->set_wanders(true, false, true, false, {4, 4}, 2);
	Map_Entity *guard = add_entity("guard", {7, 1}, Map_Entity::MOVEMENT_NONE);
	guard->set_looks_around({velk::DIRECTION_NORTH, velk::DIRECTION_WEST});
	auto *chest = new velk::Chest("box", "", 5, -1, velk::DIALOGUE_TOP);
	chest->set_position({2, 2});
	chest->start(area);
	area->add_entity(chest);
	chest->activate(leader());
	auto *npc = new velk::NPC("maud", "Maud", "", "maud");
	npc->set_position({5, 1});
	npc->start(area);
	area->add_entity(npc);

	const std::string others =
	    "\"rock\": {" + tail(6, 4) + "}," +
	    "\"sheep\": {\"movement_type\": \"wander\",\"can_wander_l\": true,\"can_wander_r\": false,"
	    "\"can_wander_u\": true,\"can_wander_d\": false,\"home_position\": { \"x\": 4, \"y\": 4 },"
	    "\"max_dist_from_home\": 2," +
	    tail(4, 4) + "}," +
	    "\"guard\": {\"movement_type\": \"look_around\",\"can_look_n\": false,\"can_look_w\": false," +
	    tail(7, 1) + "}," +
	    "\"box\": {\"type\": \"chest\",\"chest_open\": true,\"chest_type\": 0,\"chest_object_id\": 0,"
	    "\"chest_quantity\": 0,\"chest_gold\": 5,\"chest_milestone\": -1,\"chest_dialogue_position\": 1," +
	    tail(2, 2) + "}," + "\"maud\": {\"type\": \"npc\",\"tag\": \"Maud\",\"dialogue_name\": \"maud\"," +
	    tail(5, 1) + "}";
	// save(false) leaves the party out; save(true) puts the party before the other entities.
	const std::string without_party = "{\"entities\": {" + others + "},\"hook\": \"step 2\"}";
	const std::string with_party =
	    "{\"entities\": {\"Wren\": {" + tail(9, 3) + "}," + others + "},\"hook\": \"step 2\"}";
	EXPECT_EQ(area->save(false), without_party);
	EXPECT_EQ(area->save(true), with_party);

	// Stored, left and entered again: the same text.
	g->instance->left_areas["west"] = "\"west\": " + without_party;
	// The stored text is a member, not an object, so it is wrapped in braces to parse.
	auto json = parse_json("{ " + g->instance->left_areas["west"] + " }");
	// Rebuilt as the first area of a game without a party, so the real party stays where it is.
	std::vector<velk::Map_Entity *> party = game->get_players();
	// The party and its stats are moved aside so the rebuilt area is not refused for lacking party
	// members, and are put back at the end.
	std::vector<velk::Player_Stats> members = std::move(g->instance->players);
	g->instance->players.clear();
	game->set_players({});
	Area *rebuilt = game->create_area(json->get_root()->find("\"west\""));
	rebuilt->start();
	rebuilt->set_hooks(game->get_area_hooks("west", rebuilt));
	EXPECT_EQ(rebuilt->get_name(), "west");
	EXPECT_EQ(rebuilt->get_hook_state(), "step 2");
	EXPECT_EQ(rebuilt->save(false), without_party);
	EXPECT_NE(dynamic_cast<velk::Chest *>(rebuilt->find_entity("box")), nullptr);
	EXPECT_NE(dynamic_cast<velk::NPC *>(rebuilt->find_entity("maud")), nullptr);
	// The rebuilt area never became current, so the test deletes it itself.
	delete rebuilt;
	g->instance->players = std::move(members);
	game->set_players(party);
}

TEST_F(Area_Change, an_empty_area_saves_empty_members)
{
	// An area that was never started saves an empty entity list and an empty hook.
	Area empty("west");
	EXPECT_EQ(empty.save(true), "{\"entities\": {},\"hook\": \"\"}");
}

} // namespace
