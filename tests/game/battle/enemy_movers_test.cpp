// The Rocky's leap and slam and the Cyclone's whirl on the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/enemy_movers.h"
#include "enemy_fixture.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"

namespace {

using enemy_test::seed_first_draw;
using Moving_Enemy = enemy_test::Enemy_Battle_Test;

// The slam animation is 500 ms long: the Rocky lands and hits (x1.333) at 500 + 750 ms and its
// turn ends at 2 x 500 + 1500 ms; the plain attack lands at the end of "attack".
TEST_F(Moving_Enemy, rocky_slams_once_when_it_lands)
{
	const struct {
		int draw;
		const char *indicator;
		velk::Ticks hit_at, done_at;
		int hp_after;
		int slams_heard;
	} cases[] = {{1, "Slam", 1264, 2512, 87, 2}, {0, "", 656, 656, 90, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.draw);
		g().instance->players.clear();
		add_member("Wren", 100);
		start_battle({});
		battle->fixed_damage = 10;
		Enemy_Rocky *rocky = join<Enemy_Rocky>({6, 27});
		seed_first_draw(0, 1, c.draw);
		enemy_test::Timed_Turn t = time_turn(rocky, battle->get_players()[0]);
		EXPECT_EQ(t.hit_at, c.hit_at);
		EXPECT_EQ(t.done_at, c.done_at);
		EXPECT_EQ(battle->get_players()[0]->get_stats()->hp, c.hp_after);
		EXPECT_EQ(battle->get_indicator(), c.indicator);
		EXPECT_EQ(times_played("sfx/slam.mml"), c.slams_heard);
		EXPECT_EQ(rocky->get_position(), (tav::util::Point<int>{6, 27}));
		end_battle();
	}
}

TEST(Moving_Paths, a_leap_arcs_fifty_pixels_high)
{
	const struct {
		float p, x, y;
	} cases[] = {{0.0f, 0.0f, 10.0f}, {0.5f, 50.0f, -30.0f}, {1.0f, 100.0f, 30.0f}};
	for (const auto &c : cases) {
		tav::util::Point<float> at = jump_point({0.0f, 10.0f}, {100.0f, 30.0f}, c.p);
		EXPECT_NEAR(at.x, c.x, 0.01f);
		EXPECT_NEAR(at.y, c.y, 0.01f);
	}
}

// The Cyclone hits on the first tick from 2250 ms and is home again after 3000 ms; only a hit
// that does damage and leaves the member standing may blind, about one time in two.
TEST_F(Moving_Enemy, cyclone_blinds_only_standing_members_it_hurt)
{
	const struct {
		int hp;
		int damage;
		int min_blinded, max_blinded; // of 40 turns
	} cases[] = {{1000, 10, 10, 30}, {5, 10, 0, 0}, {1000, 0, 0, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.hp) + " hp, " + std::to_string(c.damage) + " damage");
		g().instance->players.clear();
		add_member("Wren", c.hp, 1000);
		start_battle({});
		battle->fixed_damage = c.damage;
		Enemy_Cyclone *cyclone = join<Enemy_Cyclone>({6, 12});
		velk::Battle_Entity *wren = battle->get_players()[0];
		int blinded = 0;
		tav::util::srand(1234);
		for (int turn = 0; turn < 40; turn++) {
			wren->get_stats()->hp = c.hp;
			wren->get_stats()->status = 0;
			enemy_test::Timed_Turn t = time_turn(cyclone, wren);
			if (c.damage > 0) {
				EXPECT_EQ(t.hit_at, 2256);
			}
			EXPECT_EQ(t.done_at, 3008);
			EXPECT_EQ(cyclone->get_position(), (tav::util::Point<int>{6, 12}));
			if (wren->get_stats()->status == 2) {
				blinded++;
			}
		}
		EXPECT_GE(blinded, c.min_blinded);
		EXPECT_LE(blinded, c.max_blinded);
		end_battle();
	}
}

// One strike lands at the end of the attack begun on arrival (1000 ms); of two, the first lands
// on arrival and the second 500 ms later; a first strike that fells the member ends the turn
// 500 ms sooner.
TEST_F(Moving_Enemy, shadow_walks_up_strikes_and_walks_back)
{
	const struct {
		const char *name;
		int draw; // rand(0, 4): below 2 means two strikes
		int hp;
		std::vector<velk::Ticks> hits;
		velk::Ticks done_at;
		int hp_after;
	} cases[] = {
		{"one strike", 3, 100, {1408}, 2512, 90},
		{"two strikes", 0, 100, {1008, 1904}, 3008, 80},
		{"first of two fells", 1, 10, {1008}, 2512, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		add_member("Wren", c.hp);
		start_battle({});
		battle->fixed_damage = 10;
		Enemy_Shadow *shadow = join<Enemy_Shadow>({12, 30});
		velk::Battle_Entity *wren = battle->get_players()[0];
		seed_first_draw(0, 4, c.draw);
		clock.set(0);
		std::vector<velk::Ticks> hits;
		velk::Ticks done_at = -1;
		int hp = wren->get_stats()->hp;
		bool moved = false;
		for (int tick = 0; tick < 400 && done_at < 0; tick++) {
			bool done = shadow->take_turn();
			if (wren->get_stats()->hp != hp) {
				hits.push_back(clock.now());
				hp = wren->get_stats()->hp;
			}
			moved = moved || shadow->get_position() != tav::util::Point<int>{12, 30};
			if (done) {
				done_at = clock.now();
			}
			tav::gfx::Sprite::update_all();
			clock.advance(16);
		}
		EXPECT_EQ(hits, c.hits);
		EXPECT_EQ(done_at, c.done_at);
		EXPECT_EQ(wren->get_stats()->hp, c.hp_after);
		EXPECT_TRUE(moved);
		EXPECT_EQ(shadow->get_position(), (tav::util::Point<int>{12, 30}));
		end_battle();
	}
}

TEST(Moving_Paths, a_walk_of_three_hops_lands_on_each_third)
{
	const struct {
		float f, h;
	} cases[] = {{0.0f, 0.0f}, {0.1665f, 0.25f}, {0.333f, 0.333f}, {0.5f, 0.583f}, {0.667f, 0.667f}, {1.0f, 1.0f}};
	for (const auto &c : cases) {
		EXPECT_NEAR(hop_progress(c.f), c.h, 0.002f) << c.f;
	}
}

// A third of the time the Sandworm burrows for its 1300 ms "hide" and comes back with 500 hp
// more, beyond its most; the battle waits for the rising number.
TEST_F(Moving_Enemy, sandworm_burrows_and_heals_beyond_its_most)
{
	const struct {
		int draw;
		const char *indicator;
		velk::Ticks done_at;
		int worm_hp;
		int member_hp;
	} cases[] = {{0, "Burrow", 1312, 1300, 100}, {1, "", 656, 800, 90}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.draw);
		g().instance->players.clear();
		add_member("Wren", 100);
		start_battle({});
		battle->fixed_damage = 10;
		Enemy_Sandworm *worm = join<Enemy_Sandworm>({6, 12});
		int waiting = battle->get_waiting_for_hit();
		seed_first_draw(0, 2, c.draw);
		enemy_test::Timed_Turn t = time_turn(worm, battle->get_players()[0]);
		EXPECT_EQ(t.done_at, c.done_at);
		EXPECT_EQ(worm->get_stats()->hp, c.worm_hp);
		EXPECT_EQ(battle->get_players()[0]->get_stats()->hp, c.member_hp);
		EXPECT_EQ(battle->get_indicator(), c.indicator);
		// The heal's number, or the hit's, holds the next turn back.
		EXPECT_EQ(battle->get_waiting_for_hit() - waiting, 1);
		end_battle();
	}
}

// Three Cyclones start their howling wind once, looping; it goes with the last of them.
TEST_F(Moving_Enemy, cyclones_share_one_looping_wind)
{
	add_member("Wren", 100);
	start_battle({});
	join<Enemy_Cyclone>({6, 12});
	join<Enemy_Cyclone>({42, 6});
	join<Enemy_Cyclone>({24, 9});
	int loops = 0;
	for (const auto &p : sounds.played) {
		auto *mml = dynamic_cast<tav::audio::MML *>(p.sound);
		if (mml && mml->get_name() == "sfx/cyclone.mml") {
			loops++;
			EXPECT_TRUE(p.loop);
		}
	}
	EXPECT_EQ(loops, 1);
	EXPECT_EQ(Enemy_Cyclone::shared_resources().live(), 3);
	end_battle();
	EXPECT_EQ(Enemy_Cyclone::shared_resources().live(), 0);
	EXPECT_EQ(Enemy_Cyclone::shared_resources().get(), nullptr);
}

} // namespace
