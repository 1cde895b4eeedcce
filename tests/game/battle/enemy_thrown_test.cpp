// The throwing and biting kinds on the game clock: when their blows land, how hard, and the
// resources each kind shares among its live members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/encounters.h"
#include "battle/enemy_beasts.h"
#include "battle/enemy_thrown.h"
#include "enemy_fixture.h"

namespace {

using enemy_test::seed_first_draw;

enum class Kind { treant, bloated, sludge, werewolf, bones };

class Thrown_Enemy : public enemy_test::Enemy_Battle_Test {
protected:
	velk::Battle_Enemy *add(Kind kind)
	{
		switch (kind) {
		case Kind::treant:
			return join<Enemy_Treant>({12, 12});
		case Kind::bloated:
			return join<Enemy_Bloated>({12, 12});
		case Kind::sludge:
			return join<Enemy_Sludge>({12, 12});
		case Kind::werewolf:
			return join<Enemy_Werewolf>({12, 12});
		case Kind::bones:
			return join<Enemy_Bones>({12, 12});
		}
		return nullptr;
	}
};

struct Turn_Case {
	const char *name;
	Kind kind;
	int draw_hi; // the kind's first draw is rand(0, draw_hi); -1 when it draws none
	int draw;	 // and comes out as this
	const char *indicator;
	velk::Ticks hit_at;
	velk::Ticks done_at;
	int hp_after; // from 100, with every blow worth 10 before its multiplier
};

TEST_F(Thrown_Enemy, blows_land_on_time_with_their_multiplier)
{
	const Turn_Case cases[] = {
		// The acorn drops for 500 ms, bounces and hits (x1.25) on the first tick past 650 ms.
		{"treant acorn", Kind::treant, 1, 1, "Acorn", 656, 960, 88},
		{"treant plain", Kind::treant, 1, 0, "", 656, 656, 90},
		// Spit flies a second.
		{"bloated", Kind::bloated, -1, 0, "Spit", 1008, 1008, 90},
		// Gunk leaves only when the 650 ms wind-up is over, and flies a second.
		{"sludge", Kind::sludge, -1, 0, "Gunk", 1664, 1664, 90},
		// The bite lands (x1.25) when its 800 ms animation ends.
		{"werewolf bite", Kind::werewolf, 2, 0, "Bite", 800, 800, 88},
		{"werewolf plain", Kind::werewolf, 2, 2, "", 656, 656, 90},
		// A bone lands a second after the throw begins, the big one harder; 1.5 seconds a turn.
		{"bones big", Kind::bones, 1, 0, "", 1008, 1504, 88},
		{"bones small", Kind::bones, 1, 1, "", 1008, 1504, 90},
	};
	for (const Turn_Case &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		add_member("Wren", 100);
		start_battle({});
		battle->fixed_damage = 10;
		velk::Battle_Enemy *enemy = add(c.kind);
		clock.set(0);
		if (c.draw_hi >= 0) {
			seed_first_draw(0, c.draw_hi, c.draw);
		}
		enemy_test::Timed_Turn turn = time_turn(enemy, battle->get_players()[0]);
		EXPECT_EQ(turn.hit_at, c.hit_at);
		EXPECT_EQ(turn.done_at, c.done_at);
		EXPECT_EQ(turn.hp_after, c.hp_after);
		EXPECT_EQ(battle->get_indicator(), c.indicator);
		EXPECT_EQ(enemy->get_sprite()->get_animation(), "idle");
		end_battle();
	}
}

// The first turn throws the head at once (released at frame 2 of "throw", 300 ms in) and it
// lands 1200 ms later; every later turn first spins the head back for 2 seconds. Its armour is
// unbreakable only until the first throw.
TEST_F(Thrown_Enemy, knightly_throws_its_head_and_spins_it_back)
{
	add_member("Wren", 100);
	start_battle({});
	battle->fixed_damage = 10;
	auto *knight = join<Enemy_Knightly>({56, 12});
	EXPECT_EQ(knight->get_stats()->fixed.defense, 2147483647);
	velk::Battle_Entity *wren = battle->get_players()[0];
	const struct {
		velk::Ticks from;
		velk::Ticks hit_at;
		int hp_after;
		int spins_heard;
	} turns[] = {{0, 1504, 90, 0}, {10000, 13504, 80, 1}};
	for (const auto &t : turns) {
		SCOPED_TRACE(t.from);
		clock.set(t.from);
		velk::Ticks hit_at = -1;
		int hp = wren->get_stats()->hp;
		bool done = false;
		for (int tick = 0; tick < 400 && !done; tick++) {
			done = knight->take_turn();
			if (hit_at < 0 && wren->get_stats()->hp != hp) {
				hit_at = clock.now();
			}
			if (!done) {
				tav::gfx::Sprite::update_all();
				clock.advance(16);
			}
		}
		EXPECT_TRUE(done);
		EXPECT_EQ(hit_at, t.hit_at);
		EXPECT_EQ(clock.now(), t.hit_at);
		EXPECT_EQ(wren->get_stats()->hp, t.hp_after);
		EXPECT_EQ(knight->get_stats()->fixed.defense, 10);
		EXPECT_EQ(times_played("sfx/knightly_head_spin.mml"), t.spins_heard);
	}
	EXPECT_EQ(times_played("sfx/throw.mml"), 2);
}

TEST_F(Thrown_Enemy, sludge_hits_poison_one_time_in_thirty)
{
	add_member("Wren", 100);
	start_battle({});
	EXPECT_FLOAT_EQ(join<Enemy_Sludge>({12, 12})->get_poison_odds(), 0.033333335f);
	EXPECT_FLOAT_EQ(join<Enemy_Bloated>({40, 12})->get_poison_odds(), 0.0f);
}

// Every live Bloated shares one spit and one sound, and every Sludge one gunk; the last of
// each kind to go frees them.
TEST_F(Thrown_Enemy, kind_wide_resources_live_as_long_as_the_kind)
{
	add_member("Wren", 100);
	start_battle({});
	join<Enemy_Bloated>({12, 12});
	join<Enemy_Bloated>({40, 12});
	join<Enemy_Sludge>({70, 12});
	join<Enemy_Werewolf>({90, 12});
	join<Enemy_Bones>({100, 12});
	join<Enemy_Bones>({110, 12});
	EXPECT_EQ(Enemy_Bloated::shared_resources().live(), 2);
	ASSERT_NE(Enemy_Bloated::shared_resources().get(), nullptr);
	EXPECT_NE(Enemy_Bloated::shared_resources().get()->spit, nullptr);
	EXPECT_EQ(Enemy_Sludge::shared_resources().live(), 1);
	EXPECT_NE(Enemy_Sludge::shared_resources().get()->gunk, nullptr);
	EXPECT_EQ(Enemy_Werewolf::shared_resources().live(), 1);
	EXPECT_EQ(Enemy_Bones::shared_resources().live(), 2);
	EXPECT_NE(Enemy_Bones::shared_resources().get()->big_bone, nullptr);
	end_battle();
	EXPECT_EQ(Enemy_Bones::shared_resources().get(), nullptr);
	EXPECT_EQ(Enemy_Bloated::shared_resources().live(), 0);
	EXPECT_EQ(Enemy_Bloated::shared_resources().get(), nullptr);
	EXPECT_EQ(Enemy_Sludge::shared_resources().get(), nullptr);
	EXPECT_EQ(Enemy_Werewolf::shared_resources().get(), nullptr);
}

TEST(Thrown_Paths, lobbed_objects_arc_24_pixels_over_the_middle)
{
	const struct {
		float progress;
		float x, y;
	} cases[] = {{0.0f, 10.0f, 20.0f}, {0.5f, 60.0f, 6.0f}, {1.0f, 110.0f, 40.0f}, {0.25f, 35.0f, 8.03f}};
	for (const auto &c : cases) {
		tav::util::Point<float> p = lob_point({10.0f, 20.0f}, {110.0f, 40.0f}, c.progress);
		EXPECT_NEAR(p.x, c.x, 0.01f) << c.progress;
		EXPECT_NEAR(p.y, c.y, 0.02f) << c.progress;
	}
}

TEST(Thrown_Paths, acorn_falls_bounces_and_drops_below)
{
	const struct {
		int phase;
		velk::Ticks elapsed;
		float y;
	} cases[] = {{0, 0, -10.0f}, {0, 250, 5.0f}, {0, 500, 50.0f}, {1, 500, 50.0f}, {1, 575, 47.0f},
		{1, 650, 38.0f}, {2, 650, 38.0f}, {2, 800, 44.0f}, {2, 950, 62.0f}, {2, 2000, 62.0f}};
	for (const auto &c : cases) {
		EXPECT_NEAR(acorn_y(c.phase, c.elapsed, 50.0f, 12), c.y, 0.01f) << c.phase << " " << c.elapsed;
	}
}

} // namespace
