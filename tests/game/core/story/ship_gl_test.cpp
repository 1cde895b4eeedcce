// The ship in the whole engine: the captain's three answers given with keys (setting sail and
// turning back fade the party to the boat trip; anything else is refused), and the game's own
// entities (ship, sailor, sailor character, revive spot) stored when the party leaves an area and
// restored as their own kinds when it comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "area_play.h"
#include "core/question_step.h"
#include "core/story/revive_spot.h"
#include "core/story/ship.h"
#include "probe_step.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "story_harness.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

namespace {

using game_test::current_area;
using story_test::Named_Beat;
using tav::util::Point;

// The logic-tick budget each run gets; if the beats are not all done by then, run_beats stops and
// the size assertions report the last beat that ran.
constexpr std::int64_t ticks_allowed = 3000;
// The map given to start_story_game: four rows of eight identical tiles.
const std::vector<std::string> deck = {"........", "........", "........", "........"};

// The boat trip's area: the same floor as the first.
void write_boat_trip_map()
{
	// Each case calls this again, so the copy overwrites the boat trip's map left by the case
	// before instead of failing on it.
	std::filesystem::copy_file("data/misc/maps/start.map", "data/misc/maps/boatin.map",
		std::filesystem::copy_options::overwrite_existing);
}

// True only once the area game exists, is not changing areas, the current area has this name and
// no dialogue box is open, so a wait on it outlasts both the fade and the captain's last box.
bool playing_in(const std::string &name)
{
	velk::Area_Game *game = velk::globals->area_game;
	return game && !game->changing_areas() && current_area() && current_area()->get_name() == name && !story_test::box_open();
}

// The first three fields are the case's inputs; ask_the_captain fills the rest.
struct Voyage {
	int choices = 2;
	bool on_the_trip = false;
	int answer = 0;
	// What the run saw.
	std::vector<std::string> ran;
	std::string area_at_end;
	bool boatin = false;
	bool boat_w = true;
	// Left at none if the captain is never found, so both the east and the west expectation fail.
	velk::Direction captain_facing = velk::DIRECTION_NONE;
	std::vector<std::string> boxes;
	std::vector<std::string> recorded;
};

// HOME points at a fresh temporary folder for the run, and a new harness is built, so no case sees
// another's state; the run has eight beats.
void ask_the_captain(Voyage &v)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	// The answer index picks from this list, so answer 2 exists only with three choices.
	std::vector<std::string> choices = {"Sail", "Stay"};
	if (v.choices == 3)
		choices = {"Sail on", "Turn back", "Stay"};
	velk::Step_Handle<Captain_Step> captain_step;
	std::vector<Named_Beat> beats = {
		story_test::act("start",
			[&] {
				ASSERT_NE(story_test::start_story_game(harness, deck, {{"Wren", {2, 2}, {255, 0, 0, 255}}}), nullptr);
				write_boat_trip_map();
				// Set before the question, this flag decides whether the captain is asked at sea
				// or on the beach.
				story_test::instance()->boatin = v.on_the_trip;
				auto *captain = new Sailor("captain");
				captain->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
				// Wren stands at (2,2), so the captain at (3,2) facing west looks at her.
				captain->set_position({3, 2});
				current_area()->add_entity(captain);
				captain->start(current_area());
				captain->set_direction(velk::DIRECTION_WEST, false, false);
			}),
		{"title gone", [] { return tav::sprock::guis.empty(); }, nullptr},
		story_test::act("the captain asks",
			[&] {
				// The captain step's handle is kept so the reading beat can tell when the step has
				// finished: the handle then tests false.
				test::add_script(velk::globals->area_game, [&](velk::Task *task) -> std::vector<velk::Step *> {
					auto *step = new Captain_Step(task);
					captain_step = velk::Step::handle_of(step);
					do_question("Captain: ", "Shall we sail?", velk::DIALOGUE_SPEECH, choices, step);
					return {step};
				});
			}),
		story_test::answer(v.answer),
		story_test::read_boxes_until("read",
			[&] {
				// The captain stays behind when the party leaves: his last look.
				if (velk::Map_Entity *captain = current_area()->find_entity("captain"))
					v.captain_facing = captain->get_direction();
				// Until the step is gone and no box remains open, this beat pages boxes and keeps
				// noting the captain's facing.
				return !captain_step && !story_test::box_open();
			}),
		{"the captain turned",
			[&] {
				// One more look at the facing after the step has ended; the beat is ready at once.
				if (velk::Map_Entity *captain = current_area()->find_entity("captain"))
					v.captain_facing = captain->get_direction();
				return true;
			},
			nullptr},
		{"settled", [&] { return playing_in(v.answer == 2 || (!v.on_the_trip && v.answer == 1) ? "start" : "boatin"); },
			nullptr},
		story_test::act("look",
			[&] {
				// This runs only after the settled beat: it waits for "start" when the answer is
				// 2, or 1 on the beach, and for "boatin" otherwise, so "turn back at sea" (at sea,
				// answer 1) ends in "boatin".
				v.area_at_end = current_area()->get_name();
				v.boatin = story_test::instance()->boatin;
				v.boat_w = story_test::instance()->boat_w;
				v.recorded = story_test::shown_texts();
			}),
	};
	// The boxes are read after the run because run_beats clears them when it starts.
	v.ran = story_test::run_beats(harness, beats, ticks_allowed);
	v.boxes = story_test::boxes_seen();
}

} // namespace

TEST(Ship_GL, the_captain_sails_turns_back_or_refuses)
{
	struct Case {
		const char *name;
		int choices;
		bool on_the_trip;
		int answer;
		int said;
		std::string area_at_end;
		bool boat_w;
	};
	// The said field is a text id looked up with english(). For example, "turn back at sea" has
	// three choices, is already at sea, answers 1, and expects that area "boatin" is reached with
	// boat_w false.
	const std::vector<Case> cases = {
		{"set sail from the beach", 2, false, 0, 1368, "boatin", true},
		{"sail on at sea", 3, true, 0, 1368, "boatin", true},
		{"turn back at sea", 3, true, 1, 1370, "boatin", false},
		{"stay on the beach", 2, false, 1, 1372, "start", true},
		{"neither at sea", 3, true, 2, 1372, "start", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Voyage v;
		v.choices = c.choices;
		v.on_the_trip = c.on_the_trip;
		v.answer = c.answer;
		ask_the_captain(v);
		// All eight beats must have run; otherwise the message names the last one that did.
		ASSERT_EQ(v.ran.size(), 8u) << "stopped after: " << (v.ran.empty() ? "nothing" : v.ran.back());
		// The question's box, then the captain's one answer.
		ASSERT_EQ(v.boxes.size(), 2u);
		EXPECT_EQ(v.boxes[1], story_test::english(c.said));
		EXPECT_EQ(v.area_at_end, c.area_at_end);
		EXPECT_EQ(v.boat_w, c.boat_w);
		const bool sailed = c.area_at_end == "boatin";
		// The flag is also expected to stay set when the party was already at sea: "neither at
		// sea" ends in "start" with boatin still true.
		EXPECT_EQ(v.boatin, sailed || c.on_the_trip);
		if (sailed) {
			EXPECT_TRUE(v.recorded.empty()); // said at the bottom by the step itself
			EXPECT_EQ(v.captain_facing, velk::DIRECTION_EAST);
		}
		else {
			// Without sailing, the game's own dialogue path shows one text, 1372, and the captain
			// keeps facing west; when sailing he ends facing east.
			ASSERT_EQ(v.recorded.size(), 1u);
			EXPECT_EQ(v.recorded[0], story_test::english(1372));
			EXPECT_EQ(v.captain_facing, velk::DIRECTION_WEST);
		}
	}
}

namespace {

// The defaults are overwritten for each restored entity in the look beat.
struct Stored_Entity {
	std::string name;
	std::string kind;
	bool pivot_on = true;
	bool visible_flag = true;
};

// The first match wins, so the order of the checks decides the name an entity gets when it is of
// more than one of these types.
std::string kind_of(velk::Map_Entity *entity)
{
	if (dynamic_cast<Sailor_NPC *>(entity))
		return "sailor character";
	if (dynamic_cast<Sailor *>(entity))
		return "sailor";
	if (dynamic_cast<Sail_Ship *>(entity))
		return "ship";
	if (dynamic_cast<Revive_Entity *>(entity))
		return "revive spot";
	return "plain";
}

// The entity is fixed in place, positioned, added and started in that order; it is returned with
// its own type so the caller can set it up further.
template <class T> T *place(T *entity, Point<int> tile)
{
	entity->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
	entity->set_position(tile);
	current_area()->add_entity(entity);
	entity->start(current_area());
	return entity;
}

} // namespace

TEST(Ship_GL, the_games_entities_come_back_as_their_own_kinds_when_the_party_returns)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	std::string stored;
	std::vector<Stored_Entity> restored;
	std::vector<Named_Beat> beats = {
		story_test::act("start",
			[&] {
				ASSERT_NE(story_test::start_story_game(harness, deck, {{"Wren", {0, 0}, {255, 0, 0, 255}}}), nullptr);
				write_boat_trip_map();
				// Each entity is given a state the save could lose: the ship a sprite, the two
				// sailors a pivot in use, and the sailor character a hidden flag.
				auto *ship = place(new Sail_Ship("sailship_low"), {1, 3});
				ship->set_sprite(new tav::gfx::Sprite("splash"));
				auto *sailor = place(new Sailor("sailor1"), {5, 1});
				sailor->set_pivot({30.0f, 40.0f});
				sailor->set_use_pivot(true);
				auto *talker = place(new Sailor_NPC("sailor3", "Sailor", "", "sailor3"), {6, 1});
				talker->set_pivot({30.0f, 40.0f});
				talker->set_use_pivot(true);
				talker->set_visible(false);
				place(new Revive_Entity(), {7, 3});
			}),
		{"title gone", [] { return tav::sprock::guis.empty(); }, nullptr},
		story_test::act("sail away", [] { weigh_anchor(nullptr); }),
		{"on the trip",
			[&] {
				// Once the boat trip plays, the text stored for the area that was left, "start",
				// is copied for the checks on its type lines.
				if (!playing_in("boatin"))
					return false;
				stored = velk::globals->instance->left_areas["start"];
				return true;
			},
			nullptr},
		story_test::act("come back",
			[] {
				// Going back to "start" puts the party at (0,0) facing south.
				current_area()->set_next_area("start", {{0, 0}}, {velk::DIRECTION_SOUTH});
			}),
		{"back", [] { return playing_in("start"); }, nullptr},
		story_test::act("look",
			[&] {
				// Party members are skipped; the pivot flag is read only from the two sailor
				// kinds, and every other entity counts as having no pivot.
				for (velk::Map_Entity *entity : current_area()->get_entities()) {
					if (velk::party_index(entity) >= 0)
						continue;
					Stored_Entity e{entity->get_name(), kind_of(entity)};
					if (auto *s = dynamic_cast<Sailor *>(entity))
						e.pivot_on = s->uses_pivot();
					else if (auto *n = dynamic_cast<Sailor_NPC *>(entity))
						e.pivot_on = n->uses_pivot();
					else
						e.pivot_on = false;
					e.visible_flag = entity->is_visible();
					restored.push_back(e);
				}
			}),
	};
	std::vector<std::string> ran = story_test::run_beats(harness, beats, ticks_allowed);
	// All seven beats must run; a prepended failure from the engine also makes the sizes differ.
	ASSERT_EQ(ran.size(), beats.size()) << "stopped after: " << (ran.empty() ? "nothing" : ran.back());

	// Each object begins with its own type; the sailor character's with two types back to back.
	for (const char *start : {"\"sailship_low\": {\"type\": \"sailship\",", "\"sailor1\": {\"type\": \"sailor\",",
			 "\"sailor3\": {\"type\": \"sailor_npc\",\"type\": \"npc\",", "\"revive\": {\"type\": \"revive\","})
		EXPECT_NE(stored.find(start), std::string::npos) << start << " in " << stored;

	// Exactly the four placed entities come back besides the party.
	ASSERT_EQ(restored.size(), 4u);
	const std::vector<std::pair<std::string, std::string>> kinds = {{"sailship_low", "ship"}, {"sailor1", "sailor"},
		{"sailor3", "sailor character"}, {"revive", "revive spot"}};
	for (const auto &[name, kind] : kinds) {
		auto it = std::find_if(restored.begin(), restored.end(), [&name = name](const Stored_Entity &e) { return e.name == name; });
		ASSERT_NE(it, restored.end()) << name;
		EXPECT_EQ(it->kind, kind) << name;
		EXPECT_FALSE(it->pivot_on) << name << ": the pivot is the script's to set again";
	}
	// The ASSERT in the loop above has already shown that sailor3 is present, so dereferencing
	// this is fine.
	auto talker = std::find_if(restored.begin(), restored.end(), [](const Stored_Entity &e) { return e.name == "sailor3"; });
	EXPECT_FALSE(talker->visible_flag);
}
