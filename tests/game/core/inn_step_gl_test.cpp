// A night at the inn in the whole engine: the question answered with keys, payment, healing,
// the dark screen with the save offer declined, and the party following the leader again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/inn_step.h"
#include "engine_harness.h"
#include "harness_map.h"
#include "menus/dialogs.h"
#include "probe_step.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

namespace {

using tav::util::Point;

const SDL_Color wren_colour = {255, 0, 0, 255};
const SDL_Color brann_colour = {0, 0, 255, 255};

struct Member_State {
	int hp = -1, mp = -1, status = -1;
};

struct Night {
	int gold_at_start = 0;
	bool two_members = true;
	bool say_yes = true;

	// What the run saw.
	bool asked = false;
	bool finished = false;
	std::vector<test::Recording_Globals::Dialogue> boxes;
	int gold_after_answer = -1;
	std::vector<Member_State> healed; // as the night began
	bool save_question_seen = false;
	std::int64_t dark_tick = -1;
	bool following_at_end = false;
	Point<int> leader_end = {-1, -1};
	Point<int> follower_end = {-1, -1};
	velk::Direction leader_facing = velk::DIRECTION_NONE;
	bool leader_solid = false;
	bool presses_paused_at_end = true;
	int stage = 0; // how far the run got
};

Positioned_Multiple_Choice_GUI *top_choice_box()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	return dynamic_cast<Positioned_Multiple_Choice_GUI *>(tav::sprock::guis.back());
}

int count_dat_files(const std::string &folder)
{
	int n = 0;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.path().extension() == ".dat")
			n++;
	return n;
}

// Runs an inn of price 10 with bed (3, 3) on an open map; the save offer is declined with keys.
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
	std::vector<test::Party_Member> party = {{"Wren", {1, 1}, wren_colour, 30}};
	if (night.two_members)
		party.push_back({"Brann", {1, 2}, brann_colour, 0});
	harness.at_tick(5, [&] {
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
					"Not enough gold.", 10, {3, 3}, task, nullptr);
				inn = velk::Step::handle_of(step);
				return {step};
			});
			next = now + 30;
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
			if (!night.say_yes)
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
				stage = 6;
				return false;
			}
			if (Inn_Step *step = inn.get(); step && step->is_paid()) {
				night.gold_after_answer = velk::globals->instance->gold;
				for (const velk::Player_Stats &member : velk::globals->instance->players)
					night.healed.push_back({member.base.hp, member.base.mp, member.base.status});
				stage = 3;
				return false;
			}
			if (!inn)
				stage = 6;
			return false;
		case 3: // the answers' box leaves
			if (top_choice_box() == nullptr)
				stage = 4;
			return false;
		case 4: // asleep in the dark: the save offer
			if (top_choice_box() == nullptr)
				return false;
			night.save_question_seen = true;
			night.dark_tick = now;
			harness.capture_after_tick(now);
			next = now + 40;
			stage = 5;
			return false;
		case 5: // declined
			if (now < next)
				return false;
			test::push_key(SDLK_DOWN);
			test::push_key(SDLK_RETURN);
			stage = 6;
			return false;
		case 6: // the inn ends
			if (inn)
				return false;
			night.finished = true;
			night.following_at_end = velk::globals->instance->party_following_player;
			if (velk::Map_Entity *leader = game->get_player(0)) {
				night.leader_end = leader->get_position();
				night.leader_facing = leader->get_direction();
				night.leader_solid = leader->is_solid();
			}
			if (velk::Map_Entity *follower = game->get_player(1))
				night.follower_end = follower->get_position();
			return true;
		}
		return true;
	});
	RUN_HARNESS_OR_SKIP(harness, 3000);
}

} // namespace

TEST(Inn_Step_GL, one_gold_short_is_refused_and_keeps_the_gold)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	test::Engine_Harness harness;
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
