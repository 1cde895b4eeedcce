// The hit mark: the struck fighter flinches while the mark plays beside it, then gets its own animation back
// (unless it was falling or fallen, or has left the battle) and the step signals done exactly once.
#include "battle/hit_effect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "probe_step.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"
#include "test_files.h"

namespace {

using velk_test::Dummy_Enemy;

class Hit_Effect : public velk_test::Battle_Test {
protected:
	void SetUp() override
	{
		Battle_Test::SetUp();
		tav::sprock::logic_rate = 60;
		tav::gfx::Sprite::static_start();
		// The mark: two 50 ms frames, 6 pixels high.
		test_support::write_sprite(data, "hit", {{"only", {{0, 0, 4, 6, 50}, {0, 0, 4, 6, 50}}}});
		test_support::write_sprite(data, "goo",
			{{"idle", {{0, 0, 10, 4, 100}}}, {"hit", {{0, 0, 10, 4, 100}}}, {"die", {{0, 0, 10, 4, 100}}},
				{"dead", {{0, 0, 10, 4, 100}}}});
	}

	Dummy_Enemy *goo_in_battle(const std::string &animation)
	{
		auto *goo = new Dummy_Enemy("Goo", 50);
		goo->passive = true;
		goo->sprite = new tav::gfx::Sprite("goo");
		goo->sprite->set_animation(animation);
		start_battle({goo});
		return goo;
	}

	void TearDown() override
	{
		Battle_Test::TearDown();
		// The frames drawn without a window made the platform's vertex cache; no window will end it.
		tav::gfx::Vertex_Cache::destroy();
	}

	// Ticks a tick apart, each drawn as a frame unless drawn is false, until the step is over; the
	// number of ticks, or -1.
	int play_out(Hit_Step &step, bool drawn = true)
	{
		for (int frame = 1; frame <= 120; frame++) {
			tav::gfx::Sprite::update_all();
			clock.advance(16);
			if (drawn)
				step.draw();
			if (!step.run())
				return frame;
		}
		return -1;
	}
};

} // namespace

TEST_F(Hit_Effect, fighter_flinches_and_gets_its_animation_back_unless_it_was_falling)
{
	struct Case {
		std::string before;
		std::string during;
	};
	const std::vector<Case> cases = {{"idle", "hit"}, {"die", "die"}, {"dead", "dead"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.before);
		Dummy_Enemy *goo = goo_in_battle(c.before);
		test::Done_Counter watcher(nullptr);
		{
			Hit_Step step(goo, 0, nullptr);
			step.add_monitor(&watcher);
			EXPECT_EQ(goo->get_sprite()->get_animation(), c.during);
			const int frames = play_out(step);
			// The first frame starts the mark; 100 ms of it at 16 ms a tick: the eighth finds it over.
			EXPECT_EQ(frames, 8);
			EXPECT_EQ(goo->get_sprite()->get_animation(), c.before);
			EXPECT_EQ(watcher.signals, 1);
			step.draw();
			EXPECT_EQ(watcher.signals, 1);
		}
		delete g().battle_game;
		g().battle_game = nullptr;
	}
}

TEST_F(Hit_Effect, fighter_gone_from_the_battle_is_left_alone_and_the_signal_still_comes)
{
	Dummy_Enemy *goo = goo_in_battle("idle");
	// The fighter leaves the battle; its sprite lives on with a test holder.
	auto *away = new Dummy_Enemy("Goo", 50);
	away->sprite = new tav::gfx::Sprite("goo");
	test::Done_Counter watcher(nullptr);
	{
		Hit_Step step(away, 0, nullptr);
		step.add_monitor(&watcher);
		EXPECT_GT(play_out(step), 0);
	}
	EXPECT_EQ(away->get_sprite()->get_animation(), "hit");
	EXPECT_EQ(watcher.signals, 1);
	EXPECT_EQ(goo->get_sprite()->get_animation(), "idle");
	delete away;
}

TEST_F(Hit_Effect, mark_waits_for_its_delay_on_the_game_clock)
{
	Dummy_Enemy *goo = goo_in_battle("idle");
	Hit_Step step(goo, 200, nullptr);
	// The thirteenth tick of 16 ms reaches 200 ms and starts the mark; seven more play its 100 ms.
	const int frames = play_out(step);
	EXPECT_EQ(frames, 13 + 7);
}

// A loop behind its time draws no frame for a while; the hit must not wait for one (the battle's turn
// waits for the hit).
TEST_F(Hit_Effect, mark_plays_on_the_game_logic_with_no_frame_drawn)
{
	Dummy_Enemy *goo = goo_in_battle("idle");
	test::Done_Counter watcher(nullptr);
	Hit_Step step(goo, 200, nullptr);
	step.add_monitor(&watcher);
	EXPECT_EQ(play_out(step, false), 13 + 7);
	EXPECT_EQ(watcher.signals, 1);
	EXPECT_EQ(goo->get_sprite()->get_animation(), "idle");
}

TEST_F(Hit_Effect, missing_mark_picture_still_ends_the_hit)
{
	Dummy_Enemy *goo = goo_in_battle("idle");
	std::remove(data.path("gfx/sprites/hit/sprite.json").c_str());
	test::Done_Counter watcher(nullptr);
	Hit_Step step(goo, 0, nullptr);
	step.add_monitor(&watcher);
	EXPECT_EQ(play_out(step), 1);
	EXPECT_EQ(watcher.signals, 1);
	EXPECT_EQ(goo->get_sprite()->get_animation(), "idle");
}

TEST(Hit_Mark, offset_is_one_pixel_out_and_raised_to_the_fighters_top_when_the_mark_is_taller)
{
	struct Case {
		int entity_h, mark_h;
		tav::util::Point<int> offset;
	};
	const std::vector<Case> cases = {{20, 6, {1, 0}}, {6, 6, {1, 0}}, {4, 6, {1, -2}}, {0, 9, {1, -9}}};
	for (const Case &c : cases)
		EXPECT_EQ(Hit_Step::mark_offset(c.entity_h, c.mark_h), c.offset) << c.entity_h;
}
