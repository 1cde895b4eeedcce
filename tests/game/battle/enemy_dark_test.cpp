// The creeping tentacles and the darkness on the game clock: when the tips set out and arrive, where
// they end, which ghosts may fly together, when the blows land and how hard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/enemy_dark.h"
#include "enemy_fixture.h"
#include "sprock/image.h"

namespace {

using enemy_test::seed_first_draw;
using Dark_Enemy = enemy_test::Enemy_Battle_Test;

TEST(Creep_Rules, each_tip_sets_out_250_ms_after_the_one_before_and_crawls_two_seconds)
{
	const struct {
		velk::Ticks elapsed;
		int k;
		float p;
	} cases[] = {
	    {0, 0, -1.0f},   {499, 0, -1.0f}, {500, 0, 0.0f},   {1500, 0, 0.5f}, {2500, 0, 1.0f}, {2501, 0, 2.0f},
	    {749, 1, -1.0f}, {750, 1, 0.0f},  {2749, 9, -1.0f}, {2750, 9, 0.0f}, {4750, 9, 1.0f}, {4751, 9, 2.0f},
	};
	for (const auto &c : cases) {
		EXPECT_FLOAT_EQ(creep_progress(c.elapsed, c.k), c.p) << c.elapsed << " ms, tip " << c.k;
	}
}

// From a to b (50 pixels) and on along the 40-pixel tail: up 20 for the first member, down 20 for
// the second; the tip keeps one speed all the way.
TEST(Creep_Rules, a_tip_crawls_past_its_target_and_ends_forty_right_twenty_up_or_down)
{
	const tav::util::Point<int> a{0, 0}, b{30, 40};
	const struct {
		int tail_y;
		float p;
		tav::util::Point<int> at;
	} cases[] = {
	    {-20, 0.0f, {0, 0}},
	    {-20, 1.0f, {70, 20}},
	    {20, 1.0f, {70, 60}},
	    // Half way to b: 50 / (50 + sqrt(2000)) of the whole path, halved.
	    {20, 0.2639f, {14, 19}},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(creep_path_point(a, b, c.tail_y, c.p), c.at) << c.p;
	}
}

TEST(Creep_Rules, a_tip_fades_in_then_holds_then_fades_out)
{
	const struct {
		float p, alpha;
	} cases[] = {{0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.35f, 1.0f},
	             {0.6f, 1.0f}, {0.8f, 0.5f},  {1.0f, 0.0f}};
	for (const auto &c : cases) {
		EXPECT_NEAR(creep_alpha(c.p), c.alpha, 1e-5f) << c.p;
	}
}

// Ghosts 30 pixels high crowd each other closer than 20 rows apart and within 249 ms.
TEST(Darkness_Rules, crowding_ghosts_cannot_both_fly)
{
	const struct {
		const char *name;
		std::vector<Darkness_Ghost> ghosts;
		std::vector<Darkness_Ghost> kept;
	} cases[] = {
	    {"249 ms apart", {{10, 60, 0}, {15, 90, 249}}, {{10, 60, 0}}},
	    {"250 ms apart", {{10, 60, 0}, {15, 90, 250}}, {{10, 60, 0}, {15, 90, 250}}},
	    {"earlier second", {{10, 60, 249}, {15, 90, 0}}, {{10, 60, 249}}},
	    {"20 rows apart", {{10, 60, 0}, {30, 90, 0}}, {{10, 60, 0}, {30, 90, 0}}},
	    {"19 rows apart", {{10, 60, 0}, {29, 90, 0}}, {{10, 60, 0}}},
	    {"the visited one stays",
	     {{50, 60, 0}, {10, 60, 0}, {5, 60, 1000}, {12, 60, 1000}, {14, 60, 100}},
	     {{50, 60, 0}, {10, 60, 0}, {5, 60, 1000}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Darkness_Ghost> ghosts = c.ghosts;
		remove_crowded_ghosts(ghosts, 30);
		EXPECT_EQ(ghosts, c.kept);
	}
}

struct Dark_Turn {
	std::vector<velk::Ticks> hits; // game times a member's hp dropped
	velk::Ticks done_at = -1;
};

// Polls the enemy's turn once a logic tick from game time 0; calls each tick with the time.
template <typename Each>
Dark_Turn run_turn(velk::Battle_Enemy *enemy, velk::Battle_Game *battle, test::Fake_Clock &clock, Each each)
{
	Dark_Turn result;
	clock.set(0);
	std::vector<int> hp;
	for (velk::Battle_Entity *member : battle->get_players()) {
		hp.push_back(member->get_stats()->hp);
	}
	for (int tick = 0; tick < 600; tick++) {
		each(clock.now());
		bool done = enemy->take_turn();
		std::vector<velk::Battle_Entity *> party = battle->get_players();
		for (size_t i = 0; i < party.size(); i++) {
			if (party[i]->get_stats()->hp < hp[i]) {
				result.hits.push_back(clock.now());
			}
			hp[i] = party[i]->get_stats()->hp;
		}
		if (done) {
			result.done_at = clock.now();
			break;
		}
		tav::gfx::Sprite::update_all();
		clock.advance(16);
	}
	return result;
}

// The tentacles strike every member standing when they set out, after five seconds: one member
// twice as hard (x1.8) as each of two (x0.9).
TEST_F(Dark_Enemy, ghastly_tentacles_strike_after_five_seconds)
{
	const struct {
		int members;
		std::vector<int> hp_after;
	} cases[] = {{1, {820}}, {2, {910, 910}}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.members);
		g().instance->players.clear();
		for (int i = 0; i < c.members; i++) {
			add_member(i == 0 ? "Wren" : "Brann", 1000, 1000);
		}
		start_battle({});
		battle->fixed_damage = 100;
		auto *ghastly = join<Enemy_Ghastly>({12, 12});
		seed_first_draw(0, 1, 1);
		size_t most_creeps = 0;
		Dark_Turn t = run_turn(ghastly, battle, clock, [&](velk::Ticks) {
			most_creeps = std::max(most_creeps, ghastly->creep_count());
		});
		EXPECT_EQ(most_creeps, static_cast<size_t>(10 * c.members));
		EXPECT_EQ(t.done_at, 5008);
		EXPECT_EQ(t.hits, std::vector<velk::Ticks>(static_cast<size_t>(c.members), 5008));
		for (size_t i = 0; i < c.hp_after.size(); i++) {
			EXPECT_EQ(battle->get_players()[i]->get_stats()->hp, c.hp_after[i]);
		}
		EXPECT_EQ(battle->get_indicator(), "Creeping tentacles");
		EXPECT_EQ(times_played("sfx/creepy.mml"), 1);
		EXPECT_EQ(ghastly->creep_count(), 0u);
		end_battle();
	}
}

// Half the time the Ghastly only swipes: a plain attack at the end of its "attack".
TEST_F(Dark_Enemy, ghastly_swipes_the_other_half)
{
	add_member("Wren", 1000, 1000);
	start_battle({});
	battle->fixed_damage = 100;
	auto *ghastly = join<Enemy_Ghastly>({12, 12});
	seed_first_draw(0, 1, 0);
	Dark_Turn t = run_turn(ghastly, battle, clock, [](velk::Ticks) {});
	EXPECT_EQ(t.hits, std::vector<velk::Ticks>{t.done_at});
	// "attack" lasts 200 + 150 + 200 + 100 ms.
	EXPECT_EQ(t.done_at, 656);
	EXPECT_EQ(battle->get_players()[0]->get_stats()->hp, 900);
	EXPECT_EQ(times_played("sfx/creepy.mml"), 0);
}

// A tip aimed at the first member ends 40 right of and 20 above the point it crawls to, one aimed
// at the second 40 right and 20 below: both tips of one index are compared at the end of the way.
TEST_F(Dark_Enemy, the_tips_of_each_member_curl_away_on_their_own_side)
{
	add_member("Wren", 1000, 1000);
	add_member("Brann", 1000, 1000);
	start_battle({});
	auto *ghastly = join<Enemy_Ghastly>({12, 12});
	seed_first_draw(0, 1, 1);
	clock.set(0);
	ghastly->take_turn();
	ASSERT_EQ(ghastly->creep_count(), 20u);
	// The first tip of each member has crawled its whole way at 2500 ms.
	clock.set(2500);
	tav::util::Point<int> wren_end = ghastly->creep_pos(0);
	tav::util::Point<int> brann_end = ghastly->creep_pos(10);
	// Where each tip crosses its member: the start of the tail.
	std::vector<velk::Battle_Entity *> party = battle->get_players();
	// The test's members have no picture: their size counts as 0 x 0.
	auto crossing = [](velk::Battle_Entity *member) {
		EXPECT_EQ(member->get_sprite(), nullptr);
		return member->get_decoration_offset(0, {-5, 0}, nullptr);
	};
	tav::util::Point<int> wren_b = crossing(party[0]);
	tav::util::Point<int> brann_b = crossing(party[1]);
	EXPECT_EQ(wren_end, (tav::util::Point<int>{wren_b.x + 40, wren_b.y - 20}));
	EXPECT_EQ(brann_end, (tav::util::Point<int>{brann_b.x + 40, brann_b.y + 20}));
	EXPECT_FALSE(ghastly->creep_visible(9));
	clock.set(2750);
	EXPECT_TRUE(ghastly->creep_visible(9));
}

// The Reaper raises its scythe, the darkness falls at 800 ms and, five seconds later, strikes
// every member still standing (x0.75); one who fell in the dark is spared.
TEST_F(Dark_Enemy, reaper_darkness_strikes_whoever_still_stands)
{
	const struct {
		const char *name;
		bool brann_falls;
		std::vector<int> hp_after;
		size_t hits;
	} cases[] = {{"both stand", false, {925, 925}, 2}, {"Brann falls in the dark", true, {925, 0}, 1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		add_member("Wren", 1000, 1000);
		add_member("Brann", 1000, 1000);
		start_battle({});
		battle->fixed_damage = 100;
		auto *reaper = join<Enemy_Reaper>({6, 12});
		seed_first_draw(0, 1, 1);
		velk::Ticks announced_at = -1;
		Dark_Turn t = run_turn(reaper, battle, clock, [&](velk::Ticks now) {
			if (announced_at < 0 && battle->get_indicator() == "Darkness") {
				announced_at = now;
			}
			if (c.brann_falls && now == 2992) {
				battle->get_players()[1]->get_stats()->hp = 0;
			}
		});
		// The indicator shows from the tick of 800 ms on; it is seen before the next tick.
		EXPECT_EQ(announced_at, 816);
		EXPECT_EQ(t.done_at, 5808);
		EXPECT_EQ(static_cast<size_t>(std::count(t.hits.begin(), t.hits.end(), 5808)), c.hits);
		for (size_t i = 0; i < c.hp_after.size(); i++) {
			EXPECT_EQ(battle->get_players()[i]->get_stats()->hp, c.hp_after[i]);
		}
		EXPECT_EQ(times_played("sfx/reaper_cast.mml"), 1);
		EXPECT_EQ(times_played("sfx/darkness.mml"), 1);
		EXPECT_FALSE(reaper->get_darkness().in_darkness());
		// Fifty ghosts are drawn, and the crowded ones taken out.
		EXPECT_GT(reaper->get_darkness().get_ghosts().size(), 0u);
		EXPECT_LE(reaper->get_darkness().get_ghosts().size(), 50u);
		end_battle();
	}
}

// Two Ghastlies share their tips' pictures and sound, loaded once; the last one frees them.
TEST_F(Dark_Enemy, creeping_enemies_share_their_tips)
{
	add_member("Wren", 100);
	start_battle({});
	join<Enemy_Ghastly>({56, 18});
	join<Enemy_Ghastly>({12, 12});
	EXPECT_EQ(Enemy_Does_Creepy::shared_resources().live(), 2);
	const Creepy_Shared *loaded = Enemy_Does_Creepy::shared_resources().get();
	ASSERT_NE(loaded, nullptr);
	EXPECT_NE(loaded->creep_images[0], nullptr);
	EXPECT_NE(loaded->creep_images[1], nullptr);
	end_battle();
	EXPECT_EQ(Enemy_Does_Creepy::shared_resources().live(), 0);
	EXPECT_EQ(Enemy_Does_Creepy::shared_resources().get(), nullptr);
}

} // namespace
