// Fishing from the deck in the whole engine: five bait and six casts, each answered with keys.
// The first three casts land a fish and the fourth the Second Chance, each prize leaping out of
// the water where it is drawn, turning with the ship; the fifth catches nothing; the sixth finds
// no bait and uses nothing. Presses wait from the cast until the closing message is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_beats.h"
#include "area_play.h"
#include "core/question_step.h"
#include "core/story/fishing.h"
#include "core/story/ship.h"
#include "probe_step.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "story_harness.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/general.h"
#include "velk/instance.h"

namespace {

using game_test::current_area;
using story_test::Named_Beat;
using tav::util::Point;

constexpr int bait = 10;
constexpr int fish = 13;
constexpr int second_chance = 5;
constexpr int casts = 6;

// Colours only the prizes are drawn in: the fish's back (palette 163) and the feather's gold (238).
const test_support::RGBA fish_blue = {77, 120, 196, 255};
const test_support::RGBA feather_gold = {216, 191, 112, 255};

struct Cast {
	int bait = -1, fish = -1, special = -1, caught = -1;
	std::string prize_sprite; // the folder of the prize's sprite, "" when none leapt
	bool prize_pivot = false;
	Point<float> pivot;
	bool paused_while_fishing = false;
	bool paused_after = true;
	std::vector<std::string> said;
	std::int64_t prize_tick = -1;
};

bool frame_shows(const test::Captured_Frame &frame, test_support::RGBA colour)
{
	for (int y = 0; y < 81; y++)
		for (int x = 0; x < 144; x++)
			if (frame.view_pixel(x, y) == colour)
				return true;
	return false;
}

} // namespace

TEST(Fishing_GL, five_bait_land_three_fish_and_the_second_chance_and_the_sixth_cast_is_refused)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	std::vector<Cast> results(casts);
	velk::Step_Handle<Fishing_Step> fishing;
	size_t texts_before = 0;
	std::string saved;

	std::vector<Named_Beat> beats = {
		story_test::act("start",
			[&] {
				ASSERT_NE(story_test::start_story_game(harness, {"......", "......", "......", "......", "......"},
							  {{"Wren", {2, 3}, {255, 0, 0, 255}}}),
					nullptr);
				velk::globals->instance->inventory.add(
					velk::globals->object_interface->make_object(velk::OBJECT_ITEM, bait, 5));
				// The ship the prize turns with: a picture 24 x 20 standing on tile (1, 4).
				auto *ship = new Sail_Ship("sailship_low");
				ship->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
				ship->set_solid(false);
				ship->set_position({1, 4});
				ship->set_sprite(new tav::gfx::Sprite("splash"));
				current_area()->add_entity(ship);
				ship->start(current_area());
			}),
		{"title gone", [] { return tav::sprock::guis.empty(); }, nullptr},
	};
	for (int i = 0; i < casts; i++) {
		Cast &c = results[i];
		beats.push_back(story_test::act("ask " + std::to_string(i + 1), [&] {
			texts_before = story_test::shown_texts().size();
			test::add_script(velk::globals->area_game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				auto *step = new Fishing_Step(task);
				fishing = velk::Step::handle_of(step);
				do_question("", "Cast the line?", velk::DIALOGUE_SPEECH, {"Cast", "Stop"}, step);
				return {step};
			});
		}));
		beats.push_back(story_test::answer(0));
		beats.push_back(story_test::read_boxes_until("cast " + std::to_string(i + 1) + " over", [&] {
			if (fishing && velk::are_presses_paused())
				c.paused_while_fishing = true;
			velk::Map_Entity *prize = current_area()->find_entity("fishing_prize");
			if (prize && prize->get_sprite() && c.prize_tick < 0) {
				std::string json;
				prize->get_sprite()->get_filenames(json, c.prize_sprite);
				auto *sailor = dynamic_cast<Sailor *>(prize);
				c.prize_pivot = sailor && sailor->uses_pivot();
				c.pivot = sailor ? sailor->get_pivot() : Point<float>{};
				c.prize_tick = story_test::now() + 20; // out of the water
				harness.capture_after_tick(c.prize_tick);
			}
			return !fishing && !story_test::box_open() && !game_test::answers_showing();
		}));
		beats.push_back(story_test::act("look " + std::to_string(i + 1), [&] {
			c.bait = game_test::count_of(velk::OBJECT_ITEM, bait);
			c.fish = game_test::count_of(velk::OBJECT_ITEM, fish);
			c.special = game_test::count_of(velk::OBJECT_SPECIAL, second_chance);
			c.caught = story_test::instance()->fish_caught;
			c.paused_after = velk::are_presses_paused();
			std::vector<std::string> texts = story_test::shown_texts();
			c.said.assign(texts.begin() + static_cast<long>(texts_before), texts.end());
		}));
	}
	beats.push_back(story_test::act("save", [&] { saved = story_test::instance()->save(); }));

	std::vector<std::string> ran = story_test::run_beats(harness, beats, 8000);
	ASSERT_EQ(ran.size(), beats.size()) << "stopped after: " << (ran.empty() ? "nothing" : ran.back());

	struct Expected {
		int bait, fish, special, caught;
		std::string prize;
	};
	const std::vector<Expected> expected = {
		{4, 1, 0, 1, "fish"},
		{3, 2, 0, 2, "fish"},
		{2, 3, 0, 3, "fish"},
		{1, 3, 1, 4, "second_chance"},
		{0, 3, 1, 4, ""},
		{0, 3, 1, 4, ""},
	};
	for (int i = 0; i < casts; i++) {
		SCOPED_TRACE("cast " + std::to_string(i + 1));
		const Cast &c = results[i];
		const Expected &e = expected[i];
		EXPECT_EQ(c.bait, e.bait);
		EXPECT_EQ(c.fish, e.fish);
		EXPECT_EQ(c.special, e.special);
		EXPECT_EQ(c.caught, e.caught);
		EXPECT_FALSE(c.paused_after);
		if (e.prize.empty()) {
			EXPECT_EQ(c.prize_tick, -1);
			continue;
		}
		EXPECT_TRUE(c.paused_while_fishing);
		EXPECT_NE(c.prize_sprite.find(e.prize), std::string::npos) << c.prize_sprite;
		// The ship's turning point: the middle of its picture, four fifths down, the picture
		// standing on tile (1, 4): (12 + 12, 48 - 8 + 16).
		EXPECT_TRUE(c.prize_pivot);
		EXPECT_EQ(c.pivot.x, 24.0f);
		EXPECT_EQ(c.pivot.y, 56.0f);
		ASSERT_TRUE(harness.has_frame(c.prize_tick));
		const test::Captured_Frame &frame = harness.frame(c.prize_tick);
		EXPECT_EQ(frame_shows(frame, fish_blue), e.prize == "fish");
		EXPECT_EQ(frame_shows(frame, feather_gold), e.prize == "second_chance");
	}
	// Nothing on the hook: Wren says so; no bait: the message says so.
	ASSERT_EQ(results[4].said.size(), 1u);
	EXPECT_EQ(results[4].said[0], story_test::english(1431));
	ASSERT_EQ(results[5].said.size(), 1u);
	EXPECT_EQ(results[5].said[0], story_test::english(1432));
	EXPECT_NE(saved.find("\"fish_caught\": 4"), std::string::npos);
}
