// The whole engine under Xvfb: a random encounter on a small map is fought to victory and the
// party is back on the map with its music, and a lost battle ends the game after its delay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "engine_harness.h"
#include "harness_map.h"
#include "sound_recorder.h"
#include "sprock/mml.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/area_hooks.h"
#include "velk/globals.h"

namespace {

const SDL_Color battle_colour = {200, 0, 200, 255};
const SDL_Color title_colour = {0, 200, 200, 255};

// What the encounter's battle saw of its own life.
struct Battle_Record {
	int made = 0;
	std::vector<int> kinds; // drawn from the area's bag
	bool won = false; // the party's fighter hits the enemy dead once told to
	velk::Ticks gameover_at = -1;
	velk::Ticks ended_at = -1;
};

// One dummy enemy kind. The game's transition in puts the battle in its slot at once, and its
// transition out ends it; it fills the view with its colour.
class Encounter_Battle : public velk_test::Test_Battle {
public:
	explicit Encounter_Battle(Battle_Record &record) : record(record) {}
	~Encounter_Battle() override { record.ended_at = velk::Globals::get_ticks(); }

	void start_transition_in() override
	{
		Battle_Game::start_transition_in();
		velk::globals->battle_game = this;
		start();
		enemy = new velk_test::Dummy_Enemy("Goo", 30, 10);
		enemy->passive = record.won;
		add_entity(enemy);
		fixed_damage = 50; // every attack that asks the rule hits hard
	}
	void start_transition_out() override
	{
		Test_Battle::start_transition_out();
		leaving = true;
	}
	bool run() override
	{
		bool going_on = Battle_Game::run();
		if (is_gameover() && record.gameover_at < 0) {
			record.gameover_at = gameover_time;
		}
		return going_on && !leaving;
	}
	void draw() override
	{
		tav::gfx::draw_filled_rectangle(battle_colour, {0, 0}, tav::util::Size<float>(tav::sprock::screen_size));
	}
	// The party strikes.
	void attack() { fighter(0)->target = enemy; }

private:
	Battle_Record &record;
	velk_test::Dummy_Enemy *enemy = nullptr;
	bool leaving = false;
};

class Encounter_Hooks : public velk::Area_Hooks {
public:
	Encounter_Hooks(velk::Area *area, Battle_Record &record) : Area_Hooks(area), record(record) {}
	bool has_battles() override { return true; }
	velk::Battle_Game *get_random_battle() override
	{
		record.kinds.push_back(gen_rand_battle_table(1));
		record.made++;
		return new Encounter_Battle(record);
	}

private:
	Battle_Record &record;
};

// A one-member party on a corridor; the second step meets the encounter.
struct Encounter_Run {
	explicit Encounter_Run(bool won, int hp)
	{
		record.won = won;
		harness.at_tick(5, [this, hp] {
			for (const char *name : {"music/area.mml", "music/battle.mml", "music/victory.mml"}) {
				test::write_data_file(std::string("audio/mml/") + name, test::tiny_score);
			}
			velk::Globals &g = *velk::globals;
			g.min_battle_steps = 2;
			g.max_battle_steps = 2;
			g.gameover_delay = 1500;
			g.gameover_fade_time = 500;
			game = test::start_square_game(
			    {"........", "........"}, {{"Wren", {1, 1}, test::harness_leader, hp}},
			    [this](velk::Area *area) { return new Encounter_Hooks(area, record); });
			tav::audio::play_music("music/area.mml");
			area_music = tav::sprock::music;
		});
	}

	Encounter_Battle *battle() const { return dynamic_cast<Encounter_Battle *>(velk::globals->battle_game); }

	// East a step at a time, each once the one before has ended, while no battle has begun (four at
	// most); true once it has.
	bool walk_into_battle(std::int64_t now)
	{
		if (battle()) {
			return true;
		}
		if (tav::sprock::guis.empty() && steps < 4 && now >= pressed_at + 40 && !game->get_player(0)->is_moving()) {
			test::push_key(SDLK_RIGHT);
			pressed_at = now;
			steps++;
		}
		return false;
	}

	test::Engine_Harness harness;
	Battle_Record record;
	test::Square_Area_Game *game = nullptr;
	tav::audio::MML *area_music = nullptr;
	int steps = 0; // taken on the way to the battle
	std::int64_t pressed_at = -1000;
};

} // namespace

TEST(Battle_Harness_GL, an_encounter_on_the_map_is_won_and_the_party_is_back_with_the_area_music)
{
	Encounter_Run run(true, 100);
	enum Stage { WALK, BATTLE, FIGHT, BACK, DONE } stage = WALK;
	std::int64_t battle_tick = -1, back_tick = -1;
	std::string battle_music;
	bool area_music_paused = false, music_back = false, area_music_playing = false;
	tav::util::Point<int> back_at{-1, -1};
	tav::util::Point<float> camera;
	test::drive(run.harness, 6, [&]() -> bool {
		if (!run.game) {
			return true;
		}
		std::int64_t now = run.harness.get_globals()->last_ticks_run;
		switch (stage) {
		case WALK:
			if (run.walk_into_battle(now)) {
				battle_tick = now;
				battle_music = tav::sprock::music ? tav::sprock::music->get_name() : "";
				area_music_paused = !run.area_music->is_playing();
				run.harness.capture_after_tick(now);
				stage = BATTLE;
			}
			return false;
		case BATTLE:
			// The battle waits for the party's blow until its frame is kept.
			if (run.harness.has_frame(battle_tick)) {
				run.battle()->attack();
				stage = FIGHT;
			}
			return false;
		case FIGHT:
			if (velk::globals->battle_game) {
				return false;
			}
			back_tick = now;
			music_back = tav::sprock::music == run.area_music;
			area_music_playing = run.area_music->is_playing();
			back_at = run.game->get_player(0)->get_position();
			camera = run.game->camera;
			run.harness.capture_after_tick(now);
			stage = BACK;
			return false;
		case BACK:
			return run.harness.has_frame(back_tick);
		default:
			return true;
		}
	});
	RUN_HARNESS_OR_SKIP(run.harness, 3600);
	ASSERT_NE(run.game, nullptr) << "the start map did not start";
	ASSERT_EQ(stage, BACK) << "stopped at stage " << stage << " after " << run.steps << " steps";
	EXPECT_EQ(run.record.made, 1) << "one encounter, on the second step";
	EXPECT_EQ(run.steps, 2);
	EXPECT_EQ(run.record.kinds, std::vector<int>{0}) << "the bag holds the one kind";
	EXPECT_EQ(battle_music, "music/battle.mml");
	EXPECT_TRUE(area_music_paused);
	EXPECT_EQ(run.harness.frame(battle_tick).view_pixel(72, 40), test::rgba(battle_colour));

	EXPECT_TRUE(music_back) << "the area's own score, not a new one";
	EXPECT_TRUE(area_music_playing);
	EXPECT_EQ(back_at, (tav::util::Point<int>{3, 1}));
	const test::Captured_Frame &back = run.harness.frame(back_tick);
	EXPECT_EQ(back.view_pixel(static_cast<int>(camera.x) + 3 * 12 + 6, static_cast<int>(camera.y) + 12 + 6),
		test::rgba(test::harness_leader));
	EXPECT_EQ(back.view_pixel(static_cast<int>(camera.x) + 2 * 12 + 6, static_cast<int>(camera.y) + 12 + 6),
		test::rgba(test::harness_floor));
}

TEST(Battle_Harness_GL, a_lost_battle_ends_the_game_after_its_delay_and_the_title_comes_back)
{
	Encounter_Run run(false, 10);
	enum Stage { WALK, BATTLE, TITLE } stage = WALK;
	std::int64_t title_tick = -1;
	bool area_game_gone = false;
	velk::Ticks title_at = -1;
	test::drive(run.harness, 6, [&]() -> bool {
		if (!run.game) {
			return true;
		}
		std::int64_t now = run.harness.get_globals()->last_ticks_run;
		switch (stage) {
		case WALK:
			if (run.walk_into_battle(now)) {
				run.harness.get_globals()->title_colour = title_colour;
				stage = BATTLE;
			}
			return false;
		case BATTLE:
			if (!run.harness.get_globals()->title_gui_is_top()) {
				return false;
			}
			title_at = velk::Globals::get_ticks();
			area_game_gone = !velk::globals->area_game && !velk::globals->battle_game;
			title_tick = now;
			run.harness.capture_after_tick(now);
			stage = TITLE;
			return false;
		default:
			return run.harness.has_frame(title_tick);
		}
	});
	RUN_HARNESS_OR_SKIP(run.harness, 3600);
	ASSERT_NE(run.game, nullptr) << "the start map did not start";
	ASSERT_EQ(stage, TITLE) << "stopped at stage " << stage << " after " << run.steps << " steps";
	ASSERT_TRUE(run.harness.has_frame(title_tick));
	EXPECT_EQ(run.record.made, 1);
	ASSERT_GE(run.record.gameover_at, 0) << "the enemy's blow felled the party";
	// The battle and the map go only once the delay has passed on the game clock.
	EXPECT_GE(run.record.ended_at, run.record.gameover_at + 1500);
	EXPECT_GE(title_at, run.record.ended_at);
	EXPECT_TRUE(area_game_gone);
	EXPECT_EQ(run.harness.frame(title_tick).view_pixel(72, 40), test::rgba(title_colour));
}
