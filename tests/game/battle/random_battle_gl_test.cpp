// A random battle in the whole engine: the leader walks on the map with keys through SDL's queue until the
// area's battle comes; the wipe covers the map, the battle takes the slot, is won and closed through its
// messages, leaves the slot, and the map is uncovered with the leader free to walk on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_world.h"
#include "engine_harness.h"
#include "harness_map.h"
#include "sound_recorder.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "velk/area_hooks.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

namespace {

// An area whose random battle is one passive Goo worth some gold.
class Battle_Hooks : public velk::Area_Hooks {
public:
	// The area owns its script: what it counts lives with the test.
	Battle_Hooks(velk::Area *area, std::vector<std::string> &log, int &made) :
		velk::Area_Hooks(area), log(log), made(made)
	{
	}
	bool has_battles() override { return true; }
	velk::Battle_Game *get_random_battle() override
	{
		made++;
		auto *goo = new velk_test::Dummy_Enemy("Goo", 10, 5, 7, 3);
		goo->passive = true;
		return new battle_world::Harness_Battle(log, {goo});
	}
	void battle_ended(velk::Battle_Game *battle) override
	{
		log.push_back(velk::globals->battle_game == nullptr ? "battle ended, slot empty" : "battle ended, slot held");
		velk::Area_Hooks::battle_ended(battle);
	}

private:
	std::vector<std::string> &log;
	int &made;
};

} // namespace

TEST(Random_Battle_GL, walking_meets_a_battle_that_is_won_and_gives_the_map_back)
{
	const std::vector<std::string> rows = {
		"................",
		"................",
		"................",
	};
	test::Engine_Harness harness;
	test::Square_Area_Game *game = nullptr;
	int battles_made = 0;
	std::vector<std::string> log;
	harness.at_tick(5, [&] {
		game = test::start_square_game(rows, {{"Wren", {1, 1}, {255, 0, 0, 255}}}, [&](velk::Area *area) {
			return new Battle_Hooks(area, log, battles_made);
		});
		for (const char *score : {"music/battle.mml", "music/victory.mml"})
			test::write_data_file(std::string("audio/mml/") + score, test::tiny_score);
		velk::Globals::Instance &saved = *velk::globals->instance;
		saved.milestones.assign(40, false);
		saved.set_milestone_complete(7, true);
		velk::globals->min_battle_steps = 2;
		velk::globals->max_battle_steps = 2;
	});

	enum Stage { walking, fighting, returning, walking_on, done };
	Stage stage = walking;
	size_t closed = 0;
	int x_after_battle = -1;
	std::int64_t next_key = 0;
	bool seen_in_slot = false;
	std::string battle_music;
	test::drive(harness, 6, [&]() -> bool {
		if (!game || !tav::sprock::guis.empty())
			return false;
		test::Harness_Globals &g = *harness.get_globals();
		const std::int64_t now = g.last_ticks_run;
		velk::Map_Entity *leader = game->get_player(0);
		switch (stage) {
		case walking:
			if (g.battle_game) {
				stage = fighting;
				seen_in_slot = true;
				battle_music = tav::sprock::music ? tav::sprock::music->get_name() : "";
			} else if (now >= next_key && log.empty()) {
				test::push_key(SDLK_RIGHT);
				next_key = now + 20;
			}
			return false;
		case fighting:
			// The closing messages, read as they come.
			if (closed < g.dialogues.size())
				g.dialogues[closed++].monitor->done_signal(nullptr);
			if (!g.battle_game)
				stage = returning;
			return false;
		case returning:
			if (std::count(log.begin(), log.end(), "battle deleted") == 1 && now >= next_key + 60) {
				velk::globals->min_battle_steps = 1000;
				velk::globals->max_battle_steps = 1000;
				x_after_battle = leader->get_position().x;
				stage = walking_on;
				next_key = now;
			}
			return false;
		case walking_on:
			if (leader->get_position().x > x_after_battle) {
				stage = done;
				return true;
			}
			if (now >= next_key) {
				test::push_key(SDLK_RIGHT);
				next_key = now + 20;
			}
			return false;
		case done:
			return true;
		}
		return true;
	});
	RUN_HARNESS_OR_SKIP(harness, 3000);
	EXPECT_TRUE(seen_in_slot);
	EXPECT_EQ(battle_music, "music/battle.mml");
	EXPECT_EQ(stage, done);
	EXPECT_EQ(battles_made, 1);
	const std::vector<std::string> expected = {
		"battle started in the slot", "battle ended, slot empty", "battle deleted"};
	EXPECT_EQ(log, expected);
	EXPECT_EQ(closed, 2u) << "the gold and the experience messages";
}
