// A night at the inn in the whole engine: the question answered with keys, payment, both members
// walking to their beds and healed, the dark screen with the save offer (declined, or accepted and
// the save screen left again), waking up and the party following the leader again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/inn_step.h"
#include "engine_harness.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menus/dialogs.h"
#include "menus/save_slot_gui.h"
#include "probe_step.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/general.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

namespace {

using tav::util::Point;

const Point<int> bed = {3, 3};

struct Member_State {
	int hp = -1, mp = -1, status = -1;
	bool operator==(const Member_State &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Member_State &m)
{
	return out << "hp " << m.hp << " mp " << m.mp << " status " << m.status;
}

struct Member_Place {
	Point<int> tile = {-1, -1};
	velk::Direction facing = velk::DIRECTION_NONE;
	bool solid = false;
};

enum class Save_Answer { NO, NO_BY_BACK, YES_THEN_BACK };

struct Night {
	int gold_at_start = 0;
	bool two_members = true;
	bool stay = true;
	Save_Answer save = Save_Answer::NO;

	// What the run saw.
	bool asked = false;
	bool finished = false;
	std::vector<test::Recording_Globals::Dialogue> boxes;
	int gold_after_answer = -1;
	std::vector<Member_State> healed; // as the night began
	bool save_question_seen = false;
	std::int64_t lit_tick = -1, dark_tick = -1;
	std::vector<Member_Place> asleep;		   // while the save question shows
	bool save_screen_seen = false;
	std::vector<Member_Place> at_save;	   // while the save screen shows
	bool following_at_save = false;
	bool following_at_end = false;
	std::vector<Member_Place> at_end;
	bool presses_paused_at_end = true;
	int stage = 0; // how far the run got
};

Positioned_Multiple_Choice_GUI *top_choice_box()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	return dynamic_cast<Positioned_Multiple_Choice_GUI *>(tav::sprock::guis.back());
}

Save_Slot_GUI *top_save_screen()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	auto *screen = dynamic_cast<Save_Slot_GUI *>(tav::sprock::guis.back());
	return screen && !screen->is_sliding() && !screen->is_transitioning_in() ? screen : nullptr;
}

std::vector<Member_Place> party_places(velk::Area_Game *game)
{
	std::vector<Member_Place> places;
	for (int i = 0; i < 2; i++) {
		if (velk::Map_Entity *member = game->get_player(i))
			places.push_back({member->get_position(), member->get_direction(), member->is_solid()});
	}
	return places;
}

int count_dat_files(const std::string &folder)
{
	int n = 0;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.path().extension() == ".dat")
			n++;
	return n;
}

// Runs an inn of price 10 with its bed at (3, 3) on an open map; keys answer both questions.
void run_night(test::Engine_Harness &harness, Night &night)
{
	const std::vector<std::string> rows = {
		".......",
		".......",
		".......",
		".......",
		".......",
	};
	test::Square_Area_Game *game = nullptr;
	std::vector<test::Party_Member> party = {{"Wren", {1, 1}, test::harness_leader, 30}};
	if (night.two_members)
		party.push_back({"Brann", {1, 2}, test_support::blue_colour, 0});
	harness.at_tick(5, [&] {
		// As the program runs: direction keys move the focus in the screens.
		tav::sprock::convert_directions_to_focus_events = true;
		game = test::start_square_game(rows, party);
		if (game == nullptr)
			return;
		velk::globals->instance->gold = night.gold_at_start;
		for (velk::Player_Stats &member : velk::globals->instance->players) {
			member.base.fixed.max_mp = 40;
			member.base.mp = 3;
			member.base.status = 1;
		}
	});

	velk::Step_Handle<Inn_Step> inn;
	int stage = 0;
	std::int64_t next = 0;
	test::drive(harness, 6, [&]() -> bool {
		if (!game || velk::globals->area_game != game)
			return true; // never started, or already ended
		night.stage = stage;
		test::Harness_Globals *globals = harness.get_globals();
		const std::int64_t now = globals->last_ticks_run;
		switch (stage) {
		case 0:
			if (!tav::sprock::guis.empty())
				return false; // the title screen is still closing
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				auto *step = new Inn_Step(velk::DIALOGUE_SPEECH, "Keeper", "Stay the night?", "", "",
					"Not enough gold.", 10, bed, task, nullptr);
				inn = velk::Step::handle_of(step);
				return {step};
			});
			next = now + 30;
			night.lit_tick = now;
			harness.capture_after_tick(now);
			stage = 1;
			return false;
		case 1: // page the question's box until its answers show, then answer
			if (now < next)
				return false;
			next = now + 30;
			if (top_choice_box() == nullptr) {
				test::push_key(SDLK_RETURN);
				return false;
			}
			night.asked = true;
			if (!night.stay)
				test::push_key(SDLK_DOWN);
			test::push_key(SDLK_RETURN);
			stage = 2;
			return false;
		case 2: // the answer: a box, or the night
			if (!globals->dialogues.empty()) {
				night.boxes = globals->dialogues;
				night.gold_after_answer = velk::globals->instance->gold;
				if (Inn_Step *step = inn.get())
					step->done_signal(nullptr); // the box was read
				stage = 7;
				return false;
			}
			if (Inn_Step *step = inn.get(); step && step->is_paid()) {
				night.gold_after_answer = velk::globals->instance->gold;
				for (const velk::Player_Stats &member : velk::globals->instance->players)
					night.healed.push_back({member.base.hp, member.base.mp, member.base.status});
				stage = 3;
				return false;
			}
			if (!inn) {
				night.gold_after_answer = velk::globals->instance->gold;
				stage = 7;
			}
			return false;
		case 3: // the answers' box leaves
			if (top_choice_box() == nullptr)
				stage = 4;
			return false;
		case 4: // asleep in the dark: the save offer
			if (top_choice_box() == nullptr)
				return false;
			night.save_question_seen = true;
			night.asleep = party_places(game);
			night.dark_tick = now;
			harness.capture_after_tick(now);
			next = now + 40;
			stage = 5;
			return false;
		case 5: // answered
			if (now < next)
				return false;
			if (night.save == Save_Answer::NO) {
				test::push_key(SDLK_DOWN);
				test::push_key(SDLK_RETURN);
				stage = 7;
			}
			else if (night.save == Save_Answer::NO_BY_BACK) {
				test::push_key(SDLK_ESCAPE);
				stage = 7;
			}
			else {
				test::push_key(SDLK_RETURN);
				stage = 6;
			}
			return false;
		case 6: // the save screen: looked at, then left without saving
			if (top_save_screen() == nullptr)
				return false;
			night.save_screen_seen = true;
			night.at_save = party_places(game);
			night.following_at_save = velk::globals->instance->party_following_player;
			test::push_key(SDLK_ESCAPE);
			stage = 7;
			return false;
		case 7: // the inn ends
			if (inn)
				return false;
			night.finished = true;
			night.following_at_end = velk::globals->instance->party_following_player;
			night.at_end = party_places(game);
			night.presses_paused_at_end = velk::are_presses_paused();
			return true;
		}
		return true;
	});
	RUN_HARNESS_OR_SKIP(harness, 3000);
}

class Inn_Step_GL : public ::testing::Test {
protected:
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
	test::Engine_Harness harness;
};

using Inn_Night_GL = ::testing::Test;

} // namespace

TEST_F(Inn_Step_GL, one_gold_short_is_refused_and_keeps_the_gold)
{
	Night night;
	night.gold_at_start = 9;
	run_night(harness, night);
	ASSERT_TRUE(night.asked) << "the question never showed its answers";
	ASSERT_EQ(night.boxes.size(), 1u);
	EXPECT_EQ(night.boxes[0].text, "Not enough gold.");
	EXPECT_EQ(night.gold_after_answer, 9);
	EXPECT_TRUE(night.finished);
	EXPECT_FALSE(night.save_question_seen);
}

TEST_F(Inn_Step_GL, answering_no_to_the_stay_takes_nothing_and_ends)
{
	Night night;
	night.gold_at_start = 50;
	night.stay = false;
	run_night(harness, night);
	ASSERT_TRUE(night.asked) << "the question never showed its answers";
	EXPECT_TRUE(night.finished) << "stopped at stage " << night.stage;
	EXPECT_TRUE(night.boxes.empty());
	EXPECT_EQ(night.gold_after_answer, 50);
	EXPECT_FALSE(night.save_question_seen);
}

TEST_F(Inn_Night_GL, a_paid_night_heals_sleeps_offers_to_save_and_wakes_the_party)
{
	struct Case {
		const char *what;
		bool two_members;
		Save_Answer save;
		int gold_at_start = 25;
		int gold_after = 15; // the night costs 10
	};
	const std::vector<Case> cases = {
		{"two members, no save", true, Save_Answer::NO},
		{"two members, the back key declines the save", true, Save_Answer::NO_BY_BACK},
		{"two members, the save screen left again", true, Save_Answer::YES_THEN_BACK},
		{"a party of one, no save", false, Save_Answer::NO},
		{"a party of one, the save screen left again", false, Save_Answer::YES_THEN_BACK},
		{"gold just the price", true, Save_Answer::NO, 10, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		test_support::Temp_Dir case_home;
		test_support::Scoped_Env case_env("HOME", case_home.path());
		test::Engine_Harness night_harness;
		Night night;
		night.gold_at_start = c.gold_at_start;
		night.two_members = c.two_members;
		night.save = c.save;
		run_night(night_harness, night);
		const size_t members = c.two_members ? 2u : 1u;

		ASSERT_TRUE(night.asked) << "the question never showed its answers";
		EXPECT_TRUE(night.boxes.empty());
		EXPECT_EQ(night.gold_after_answer, c.gold_after);
		// Healed as the night began: full HP and MP, no status.
		ASSERT_EQ(night.healed.size(), members);
		for (const Member_State &m : night.healed)
			EXPECT_EQ(m, (Member_State{100, 40, 0}));

		ASSERT_TRUE(night.save_question_seen) << "stopped at stage " << night.stage;
		ASSERT_EQ(night.asleep.size(), members);
		EXPECT_EQ(night.asleep[0].tile, (Point<int>{2, 3})) << "the leader sleeps west of the bed";
		if (c.two_members) {
			EXPECT_EQ(night.asleep[1].tile, (Point<int>{4, 3})) << "the follower sleeps east of the bed";
		}
		// A floor tile right of the beds: lit before the night, black behind the question (whose
		// box sits in the top-left corner).
		const test::Captured_Frame &lit = night_harness.frame(night.lit_tick);
		const test::Captured_Frame &dark = night_harness.frame(night.dark_tick);
		const SDL_Color floor = test::harness_floor;
		EXPECT_EQ(lit.view_pixel(100, 60), (test_support::RGBA{floor.r, floor.g, floor.b, 255}));
		EXPECT_EQ(dark.view_pixel(100, 60), (test_support::RGBA{0, 0, 0, 255}));

		if (c.save == Save_Answer::YES_THEN_BACK) {
			ASSERT_TRUE(night.save_screen_seen) << "stopped at stage " << night.stage;
			// The game would be saved with the party standing on the bed tile, facing south.
			ASSERT_EQ(night.at_save.size(), members);
			for (const Member_Place &p : night.at_save) {
				EXPECT_EQ(p.tile, bed);
				EXPECT_EQ(p.facing, velk::DIRECTION_SOUTH);
				EXPECT_TRUE(p.solid);
			}
			EXPECT_TRUE(night.following_at_save);
		}
		else {
			EXPECT_FALSE(night.save_screen_seen);
		}

		EXPECT_TRUE(night.finished) << "stopped at stage " << night.stage;
		EXPECT_TRUE(night.following_at_end);
		EXPECT_FALSE(night.presses_paused_at_end);
		ASSERT_EQ(night.at_end.size(), members);
		EXPECT_EQ(night.at_end[0].tile, bed);
		EXPECT_EQ(night.at_end[0].facing, velk::DIRECTION_SOUTH);
		EXPECT_TRUE(night.at_end[0].solid);
		EXPECT_EQ(count_dat_files(case_home.path()), 0) << "nothing was saved";
	}
}
