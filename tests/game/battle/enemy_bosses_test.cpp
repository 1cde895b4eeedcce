// The bosses' turns: the Fiddler's first two blows aimed by party position and always poisoning;
// Palla's sword, bite and bats and what they heal her; the Monster's whirlpool, screech and plain
// blows; Gayan's moves and its final blow, merciful once and lethal after.
#include <gtest/gtest.h>

#include <vector>

#include <functional>
#include <set>
#include <string>

#include "battle/enemy_bosses.h"
#include "battle/enemy_gayan.h"
#include "battle/enemy_monster.h"
#include "battle/enemy_palla.h"
#include "enemy_fixture.h"
#include "sprock/mt19937ar.h"
#include "velk/inventory.h"
#include "velk/special_number_step.h"
#include "velk/system.h"
#include "velk/task.h"

namespace {

using Boss_Enemy = enemy_test::Enemy_Battle_Test;

// Plays three Fiddler turns, each polled up to 200 times with sprites updated and the clock moved
// 16 ms between polls. It then checks whom hit_effects recorded on each turn (-1 leaves a turn
// unchecked), that the poison odds read before the turns are 1, 1 and 0, and the turn counter the
// Fiddler reports.
TEST_F(Boss_Enemy, fiddler_aims_its_first_two_blows_by_position)
{
	const struct {
		const char *name;
		std::vector<int> party_hp;
		std::vector<int> struck; // party index of each of three turns' target
	} cases[] = {
		// The second blow still goes to the fallen second member.
		{"both standing", {100, 100}, {0, 1, -1}},
		{"second fallen", {100, 0}, {0, 1, 0}},
		// Without a second member the second blow finds a standing one.
		{"alone", {100}, {0, 0, 0}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		for (size_t i = 0; i < c.party_hp.size(); i++) {
			add_member(i == 0 ? "Wren" : "Brann", c.party_hp[i]);
		}
		start_battle({});
		// Blows of 10 leave a 100-hp member standing, so the first member's poison can still be
		// read afterwards.
		battle->fixed_damage = 10;
		Enemy_Fiddler *fiddler = join<Enemy_Fiddler>({12, 18});
		tav::util::srand(99);
		std::vector<float> odds;
		for (int turn = 0; turn < 3; turn++) {
			odds.push_back(fiddler->get_poison_odds());
			bool done = false;
			for (int tick = 0; tick < 200 && !done; tick++) {
				done = fiddler->take_turn();
				tav::gfx::Sprite::update_all();
				clock.advance(16);
			}
			ASSERT_TRUE(done);
		}
		ASSERT_EQ(battle->hit_effects.size(), 3u);
		std::vector<velk::Battle_Entity *> party = battle->get_players();
		for (size_t turn = 0; turn < 3; turn++) {
			if (c.struck[turn] >= 0) {
				EXPECT_EQ(battle->hit_effects[turn], party[static_cast<size_t>(c.struck[turn])]) << "turn " << turn;
			}
		}
		EXPECT_EQ(odds, (std::vector<float>{1.0f, 1.0f, 0.0f}));
		EXPECT_EQ(fiddler->get_poison_odds(), 0.0f);
		EXPECT_EQ(fiddler->get_turn_counter(), 2);
		// The first blow poisoned the first member, who was left standing.
		EXPECT_EQ(party[0]->get_stats()->status, 1);
		end_battle();
	}
}

// Seeds the game's generator so that its next rand(0, 1) gives `want`.
void seed_next_draw(int want)
{
	// Tries seeds from 1 upward until rand(0, 1) gives want, then reseeds so that draw comes next.
	for (unsigned long seed = 1;; seed++) {
		tav::util::srand(seed);
		if (tav::util::rand(0, 1) == want) {
			tav::util::srand(seed);
			return;
		}
	}
}

// Boss fixture: every one of the 40 milestone flags starts false, and turns are driven to their
// end by polling, as in the game loop.
class Boss_Turns : public enemy_test::Enemy_Battle_Test {
protected:
	void SetUp() override
	{
		Enemy_Battle_Test::SetUp();
		// The story's milestones up to the last battle's.
		g().instance->milestones.assign(40, false);
	}

	// A party of two who outlast any boss's blows of 1 point (each has `hp`).
	void strong_party(int first_hp = 5000, int second_hp = 5000)
	{
		g().instance->players.clear();
		add_member("Wren", first_hp, 5000);
		add_member("Brann", second_hp, 5000);
		start_battle({});
		// Each blow is worth 1 point against 5000 hp, so both members stay standing through every
		// turn these tests play.
		battle->fixed_damage = 1;
	}

	// Polls the enemy's turn (the sprites' clocks and the game clock running 16 ms a poll) until it
	// ends; first_poll runs after the first poll. Whether it ended within the budget.
	bool play_turn(velk::Battle_Enemy *enemy, const std::function<void()> &first_poll = {}, int budget = 1200)
	{
		for (int tick = 0; tick < budget; tick++) {
			// take_turn() runs before first_poll, so the callback sees what the turn's first step
			// set up, such as the indicator naming the move.
			bool done = enemy->take_turn();
			if (tick == 0 && first_poll) {
				first_poll();
			}
			if (done) {
				return true;
			}
			// Sprites and the clock advance only while the turn goes on, so the clock stops at the
			// time of the poll on which the turn ended.
			tav::gfx::Sprite::update_all();
			clock.advance(16);
		}
		return false;
	}

	int hp_of(size_t member) { return battle->get_players()[member]->get_stats()->hp; }
};

// ---- Palla ----

TEST(Palla_Rules, a_swarm_of_bats_sets_out_a_hundred_ms_apart_and_later_behind_each_bat_on_its_target)
{
	// plan_bats() returns four plans, each saying whether the bat flies at the first member and
	// how long it waits; pick is asked once per bat only when both members stand. Bat k sets out
	// at 100 k ms, plus 500 ms for each earlier bat on the same target. In the split case the
	// second bat on the first member gets 100 + 500 = 600, and the fourth, following two on the
	// first member, gets 300 + 1000 = 1300.
	const struct {
		const char *name;
		bool first_standing, second_standing;
		std::vector<bool> picks; // bat k flies at the first member (asked only with both standing)
		std::vector<Bat_Plan> bats;
	} cases[] = {
		{"both standing, split", true, true, {true, true, false, true},
			{{true, 0}, {true, 600}, {false, 200}, {true, 1300}}},
		{"both standing, all on the second", true, true, {false, false, false, false},
			{{false, 0}, {false, 600}, {false, 1200}, {false, 1800}}},
		{"second fallen", true, false, {}, {{true, 0}, {true, 600}, {true, 1200}, {true, 1800}}},
		{"first fallen", false, true, {}, {{false, 0}, {false, 600}, {false, 1200}, {false, 1800}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		int asked = 0;
		std::vector<Bat_Plan> bats = plan_bats(c.first_standing, c.second_standing, [&](int k) {
			asked++;
			// at() makes an unexpected extra ask throw instead of reading past the picks.
			return c.picks.at(static_cast<size_t>(k));
		});
		EXPECT_EQ(bats, c.bats);
		EXPECT_EQ(asked, static_cast<int>(c.picks.size()));
	}
}

// Over four seeds and seven turns, turns 1 and 4 must name Bite or Bats and every other turn
// Sword, and the seeds together must show both. The name is read on each turn's first poll.
TEST_F(Boss_Turns, palla_throws_her_sword_on_every_turn_but_the_second_of_each_three)
{
	std::set<std::string> others_seen;
	for (unsigned long seed : {3ul, 17ul, 29ul, 101ul}) {
		SCOPED_TRACE(seed);
		strong_party();
		Enemy_Palla *palla = join<Enemy_Palla>({18, 8});
		tav::util::srand(seed);
		// Seven turns hold five swords, on turns 0, 2, 3, 5 and 6.
		for (int turn = 0; turn < 7; turn++) {
			SCOPED_TRACE(turn);
			std::string named;
			ASSERT_TRUE(play_turn(palla, [&] { named = battle->get_indicator(); }));
			if (turn % 3 == 1) {
				EXPECT_TRUE(named == "Bite" || named == "Bats") << named;
				others_seen.insert(named);
			} else {
				EXPECT_EQ(named, "Sword");
			}
			EXPECT_EQ(palla->get_mode(), Enemy_Palla::choose);
		}
		// Every sword found its mark before the turn ended.
		EXPECT_GE(battle->hit_effects.size(), 5u);
		end_battle();
	}
	EXPECT_EQ(others_seen, (std::set<std::string>{"Bite", "Bats"}));
}

// Stopping Palla's sprite on the first poll keeps the throw from ever reaching its last frame.
// Either way the turn lasts at least sword_time less one 16 ms poll, and the sword lands exactly
// once, taking 100 from the 10000 the two members hold.
TEST_F(Boss_Turns, pallas_sword_lands_once_before_her_turn_ends_even_when_the_throw_lags)
{
	const struct {
		const char *name;
		bool throw_stalls; // the throw never shows its last frame, so the sword never leaves her hand in time
	} cases[] = {
		{"a throw on time", false},
		{"a throw that never ends", true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		strong_party();
		battle->fixed_damage = 100;
		Enemy_Palla *palla = join<Enemy_Palla>({18, 8});
		tav::util::srand(7);
		const velk::Ticks start = clock.now();
		ASSERT_TRUE(play_turn(palla, [&] {
			if (c.throw_stalls)
				palla->get_sprite()->stop();
		}));
		EXPECT_GE(clock.now() - start, Enemy_Palla::sword_time - 16);
		ASSERT_EQ(battle->hit_effects.size(), 1u);
		EXPECT_EQ(hp_of(0) + hp_of(1), 10000 - 100);
		end_battle();
	}
}

// The first turn is the sword, from seed 5. Palla's hp is then set and the next draw forced to
// bite or bats. With the second member at 0, every blow falls on the first member, and Palla heals
// by what that member lost: 75 for a bite of 100 x 0.75, stopped at 1250 when she starts at 1200,
// and 133 when all four bats land as one hit.
TEST_F(Boss_Turns, palla_heals_by_what_her_bite_and_her_bats_dealt)
{
	const struct {
		const char *name;
		int draw; // 0 bite, 1 bats
		std::vector<int> party_hp;
		int palla_hp;
		int palla_after;
		int first_lost; // by the first member in this turn
	} cases[] = {
		// 100 x 0.75
		{"bite", 0, {5000, 0}, 1000, 1075, 75},
		{"bite up to her maximum", 0, {5000, 0}, 1200, 1250, 75},
		// All four bats on the one standing member: one hit of 4 x 0.333.
		{"four bats on one member", 1, {5000, 0}, 1000, 1133, 133},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		add_member("Wren", c.party_hp[0], 5000);
		add_member("Brann", c.party_hp[1], 5000);
		start_battle({});
		battle->fixed_damage = 100;
		Enemy_Palla *palla = join<Enemy_Palla>({18, 8});
		tav::util::srand(5);
		ASSERT_TRUE(play_turn(palla)); // the sword
		palla->get_stats()->hp = c.palla_hp;
		const int first_before = hp_of(0);
		seed_next_draw(c.draw);
		ASSERT_TRUE(play_turn(palla));
		EXPECT_EQ(palla->get_stats()->hp, c.palla_after);
		EXPECT_EQ(first_before - hp_of(0), c.first_lost);
		EXPECT_EQ(hp_of(1), 0);
		end_battle();
	}
}

// The numbers of heals floating in the battle now: they rise (those of blows shake).
std::vector<std::string> heal_numbers(velk::Battle_Game *battle)
{
	// Walks every system's tasks and their steps in order, keeping the text of each
	// Special_Number_Step set to rise.
	std::vector<std::string> found;
	for (velk::System *system : battle->get_systems())
		for (velk::Task *task : system->get_tasks())
			for (velk::Step *step : task->get_steps())
				if (auto *number = dynamic_cast<velk::Special_Number_Step *>(step))
					if (number->get_movement() == velk::Special_Number_Step::MOVEMENT_RISE)
						found.push_back(number->get_text());
	return found;
}

// Even a bite or bats dealing 0 must float a rising "0" over Palla. The list is checked empty
// before the turn, so only this turn's number counts, and Palla's hp must grow by exactly the
// number shown.
TEST_F(Boss_Turns, palla_shows_what_her_bite_and_her_bats_heal_her_even_when_it_is_nothing)
{
	const struct {
		const char *name;
		int draw; // 0 bite, 1 bats
		int damage;
		std::string shown;
	} cases[] = {
		{"bite", 0, 100, "75"},
		{"bite that deals nothing", 0, 0, "0"},
		{"bats", 1, 100, "133"},
		{"bats that deal nothing", 1, 0, "0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		add_member("Wren", 5000, 5000);
		add_member("Brann", 0, 5000);
		start_battle({});
		battle->fixed_damage = 100;
		Enemy_Palla *palla = join<Enemy_Palla>({18, 8});
		tav::util::srand(5);
		ASSERT_TRUE(play_turn(palla)); // the sword
		palla->get_stats()->hp = 1000;
		battle->fixed_damage = c.damage;
		ASSERT_TRUE(heal_numbers(battle).empty());
		seed_next_draw(c.draw);
		ASSERT_TRUE(play_turn(palla));
		EXPECT_EQ(heal_numbers(battle), std::vector<std::string>{c.shown}) << "no number rose over Palla";
		EXPECT_EQ(palla->get_stats()->hp, 1000 + std::stoi(c.shown));
		end_battle();
	}
}

// ---- the Monster ----

TEST(Monster_Rules, odd_turns_strike_turn_six_screeches_and_later_even_turns_draw)
{
	// monster_move() takes the turn counter and a draw it may ask for. In these cases counters 0
	// and 4 whirl and odd counters strike plainly, both without drawing, and 6 screeches without
	// drawing. Even counters from 8 ask once, with 0 giving the whirlpool and 1 the screech.
	const struct {
		int counter;
		int draw;
		Monster_Move move;
		int draws_asked;
	} cases[] = {
		{0, 1, Monster_Move::whirlpool, 0},
		{1, 1, Monster_Move::plain, 0},
		{4, 1, Monster_Move::whirlpool, 0},
		{5, 1, Monster_Move::plain, 0},
		{6, 0, Monster_Move::screech, 0},
		{7, 1, Monster_Move::plain, 0},
		{8, 0, Monster_Move::whirlpool, 1},
		{8, 1, Monster_Move::screech, 1},
		{12, 1, Monster_Move::screech, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.counter);
		int asked = 0;
		EXPECT_EQ(monster_move(c.counter, [&] {
			asked++;
			return c.draw;
		}),
			c.move);
		EXPECT_EQ(asked, c.draws_asked);
	}
}

// The picture shows one more quarter of its h rows every 125 ms, at least one row while h is above
// 0 and never more than h. 40 rows give 20 at 250 ms and still 20 at 300, 30 at 375 and 40 from
// 500 on. 3 rows give 3 x 2 / 4 = 1 at 250 ms, and 0 rows stay 0.
TEST(Monster_Rules, the_whirlpool_rises_in_quarters_and_a_tiny_picture_a_row_at_a_time)
{
	const struct {
		int h;
		velk::Ticks elapsed;
		int rows;
	} cases[] = {
		{40, 0, 1}, {40, 250, 20}, {40, 300, 20}, {40, 375, 30}, {40, 500, 40}, {40, 900, 40},
		{3, 250, 1}, {3, 500, 3}, {1, 0, 1}, {0, 250, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.h) + " rows at " + std::to_string(c.elapsed));
		EXPECT_EQ(whirlpool_visible_rows(c.h, c.elapsed), c.rows);
	}
}

// Eight turns from seed 11 must alternate whirlpool and plain, with the seventh (counter 6)
// screeching instead. The mode and, when shown, the indicator are read on each turn's first poll.
TEST_F(Boss_Turns, the_monster_whirls_and_strikes_in_turn_and_screeches_on_its_seventh)
{
	strong_party();
	Enemy_Monster *monster = join<Enemy_Monster>({-30, 6});
	tav::util::srand(11);
	const std::vector<Enemy_Monster::Mode> expected = {Enemy_Monster::whirlpool, Enemy_Monster::plain,
		Enemy_Monster::whirlpool, Enemy_Monster::plain, Enemy_Monster::whirlpool, Enemy_Monster::plain,
		Enemy_Monster::screech, Enemy_Monster::plain};
	std::vector<Enemy_Monster::Mode> seen;
	std::vector<std::string> named;
	for (size_t turn = 0; turn < expected.size(); turn++) {
		ASSERT_TRUE(play_turn(monster, [&] {
			seen.push_back(monster->get_mode());
			named.push_back(battle->is_indicator_shown() ? battle->get_indicator() : "");
		}));
	}
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(named[0], "Whirlpool");
	EXPECT_EQ(named[6], "Screech");
	EXPECT_EQ(monster->get_turn_counter(), 8);
}

TEST_F(Boss_Turns, the_screech_strikes_every_standing_member_and_the_whirlpool_one)
{
	g().instance->players.clear();
	add_member("Wren", 1000, 5000);
	add_member("Brann", 1000, 5000);
	start_battle({});
	battle->fixed_damage = 100;
	Enemy_Monster *monster = join<Enemy_Monster>({-30, 6});
	tav::util::srand(2);
	ASSERT_TRUE(play_turn(monster)); // whirlpool: 100 x 1.05 on one member (1.05 as a float is a hair under)
	// 104 rather than 105, taken by whichever member was chosen.
	EXPECT_EQ(hp_of(0) + hp_of(1), 2000 - 104);
	for (int turn = 1; turn < 6; turn++) {
		ASSERT_TRUE(play_turn(monster));
	}
	const int before[] = {hp_of(0), hp_of(1)};
	// Cleared so that only the screech's hits are counted.
	battle->hit_effects.clear();
	ASSERT_TRUE(play_turn(monster)); // the screech: 100 x 1.25 on each
	EXPECT_EQ(before[0] - hp_of(0), 125);
	EXPECT_EQ(before[1] - hp_of(1), 125);
	EXPECT_EQ(battle->hit_effects.size(), 2u);
}

// ---- Gayan ----

TEST(Gayan_Rules, moves_by_hit_points_the_final_blow_and_the_turn_counter)
{
	// gayan_move() takes Gayan's hp, whether the final blow has struck before, the turn counter
	// and a draw. Below 10000 hp, or once struck, it gives the final blow with no draw, even at
	// 15000. Counters 3 and 6 call the darkness without drawing. Otherwise one draw picks strikes
	// for 0 and tentacles for 1, and exactly 10000 is not below the line.
	const struct {
		const char *name;
		int hp;
		bool struck;
		int counter;
		int draw;
		Gayan_Move move;
		int draws_asked;
	} cases[] = {
		{"first turn, draw 0", 20000, false, 0, 0, Gayan_Move::strikes, 1},
		{"first turn, draw 1", 20000, false, 0, 1, Gayan_Move::tentacles, 1},
		{"third turn", 20000, false, 2, 1, Gayan_Move::tentacles, 1},
		{"fourth turn", 20000, false, 3, 0, Gayan_Move::darkness, 0},
		{"seventh turn", 20000, false, 6, 0, Gayan_Move::darkness, 0},
		{"below 10000", 9999, false, 3, 0, Gayan_Move::final_blow, 0},
		{"at 10000", 10000, false, 1, 1, Gayan_Move::tentacles, 1},
		{"after the final blow", 15000, true, 1, 1, Gayan_Move::final_blow, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		int asked = 0;
		EXPECT_EQ(gayan_move(c.hp, c.struck, c.counter, [&] {
			asked++;
			return c.draw;
		}),
			c.move);
		EXPECT_EQ(asked, c.draws_asked);
	}
}

// Players have 50000 hp and each turn gets 2000 polls. Turns 3 and 6 must be darkness striking
// both members. Other turns strike or send tentacles, strikes hitting one to three times, and the
// three seeds together must show every count from 1 to 3.
TEST_F(Boss_Turns, gayan_calls_the_darkness_every_third_turn_and_strikes_one_to_three_times_otherwise)
{
	std::set<size_t> strike_counts;
	for (unsigned long seed : {1ul, 8ul, 40ul}) {
		SCOPED_TRACE(seed);
		strong_party(50000, 50000);
		Enemy_Gayan *gayan = join<Enemy_Gayan>({12, 0});
		tav::util::srand(seed);
		for (int turn = 0; turn < 7; turn++) {
			SCOPED_TRACE(turn);
			Gayan_Move move{};
			// Cleared each turn so that the hit count belongs to this turn alone.
			battle->hit_effects.clear();
			ASSERT_TRUE(play_turn(gayan, [&] { move = gayan->get_move(); }, 2000));
			if (turn == 3 || turn == 6) {
				EXPECT_EQ(move, Gayan_Move::darkness);
				EXPECT_EQ(battle->hit_effects.size(), 2u) << "the darkness strikes both";
			} else {
				EXPECT_TRUE(move == Gayan_Move::strikes || move == Gayan_Move::tentacles);
			}
			if (move == Gayan_Move::strikes) {
				EXPECT_GE(battle->hit_effects.size(), 1u);
				EXPECT_LE(battle->hit_effects.size(), 3u);
				strike_counts.insert(battle->hit_effects.size());
			}
			EXPECT_FALSE(gayan->is_in_turn());
		}
		EXPECT_FALSE(g().instance->is_milestone_complete(34));
		end_battle();
	}
	EXPECT_EQ(strike_counts, (std::set<size_t>{1, 2, 3}));
}

// Gayan at 9999 hp takes the final blow. With milestone 34 unset, it sets every member to 1 hp,
// striking only those above 1, sets the milestone and hides both stat panels. With the milestone
// already set, or with a special object of id 5 in the inventory, both members drop to 0 and the
// panels stay shown; in the case with the object, milestone 34 stays unset.
TEST_F(Boss_Turns, gayans_first_final_blow_leaves_everyone_at_one_hit_point_and_a_later_one_is_lethal)
{
	const struct {
		const char *name;
		bool second_chance;
		bool struck_before;
		std::vector<int> party_hp;
		std::vector<int> after;
		std::vector<size_t> struck; // party members the blow hit
		bool milestone_after;
		bool panels_after;
	} cases[] = {
		// A member already at 1 hit point takes no blow at all.
		{"merciful", false, false, {700, 1}, {1, 1}, {0}, true, false},
		{"merciful, one fallen", false, false, {700, 0}, {1, 1}, {0}, true, false},
		{"after the first", false, true, {700, 300}, {0, 0}, {0, 1}, true, true},
		// Last: the feather stays in the bag.
		{"carrying a Second Chance", true, false, {700, 300}, {0, 0}, {0, 1}, false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g().instance->players.clear();
		// Whether the final blow has struck before is read from milestone 34.
		g().instance->set_milestone_complete(34, c.struck_before);
		add_member("Wren", c.party_hp[0], 5000);
		add_member("Brann", c.party_hp[1], 5000);
		if (c.second_chance) {
			velk::Object feather;
			feather.type = velk::OBJECT_SPECIAL;
			feather.id = 5;
			feather.quantity = 1;
			g().instance->inventory.add(feather);
		}
		start_battle({});
		Enemy_Gayan *gayan = join<Enemy_Gayan>({12, 0});
		// Just under the 10000 line at which gayan_move() turns to the final blow.
		gayan->get_stats()->hp = 9999;
		ASSERT_TRUE(play_turn(gayan, {}, 2000));
		EXPECT_EQ(gayan->get_move(), Gayan_Move::final_blow);
		std::vector<velk::Battle_Entity *> party = battle->get_players();
		EXPECT_EQ((std::vector<int>{hp_of(0), hp_of(1)}), c.after);
		std::vector<velk::Battle_Entity *> struck;
		for (size_t i : c.struck) {
			struck.push_back(party[i]);
		}
		EXPECT_EQ(battle->hit_effects, struck);
		EXPECT_EQ(g().instance->is_milestone_complete(34), c.milestone_after);
		EXPECT_EQ(battle->get_enemy_stats_shown(), c.panels_after);
		EXPECT_EQ(battle->get_player_stats_shown(), c.panels_after);
		end_battle();
	}
}

} // namespace
