// The spell-casting enemies: which spell they cast at whom, that they wait for the effect to end,
// and how hard it strikes then; the effects are a recording stand-in whose ends the test calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/effects/fire_effect.h"
#include "battle/enemy_casters.h"
#include "battle/spells.h"
#include "enemy_fixture.h"
#include "reused_slots.h"
#include "velk/battle_player.h"
#include "velk/spells.h"
#include "velk/system.h"
#include "velk/task.h"

namespace {

using enemy_test::seed_first_draw;

// The spell rules as far as enemies use them: every cast and every started effect is written
// down, and the effects end only when the test says so.
class Recording_Spells : public velk::Spell_Interface {
public:
	struct Effect {
		std::string name;
		std::vector<velk::Battle_Entity *> targets;
		void (*callback)(void *);
		void *data;
	};

	bool is_white_magic(std::string) override { return false; }
	bool can_cast_in_menus(std::string) override { return false; }
	bool can_multi(std::string) override { return true; }
	int get_cost(std::string) override { return 0; }
	std::vector<int> use(std::string, std::vector<velk::Base_Stats *>, float) override { return {}; }
	void play_sound(std::string name) override { sounds.push_back(name); }
	std::vector<velk::Step *> start_effect(std::string name, std::vector<velk::Battle_Entity *> targets,
	                                       void (*callback)(void *), void *data) override
	{
		effects.push_back({name, targets, callback, data});
		return {};
	}

	// Ends one target's effect of the newest cast.
	void end_one()
	{
		const Effect &e = effects.back();
		e.callback(e.data);
	}

	std::vector<std::string> sounds;
	std::vector<Effect> effects;
};

class Casting_Enemy : public enemy_test::Enemy_Battle_Test {
protected:
	void SetUp() override
	{
		Enemy_Battle_Test::SetUp();
		auto owned = std::make_unique<Recording_Spells>();
		spells = owned.get();
		g().spell_interface = std::move(owned);
	}
	void TearDown() override
	{
		g().spell_interface.reset();
		Enemy_Battle_Test::TearDown();
	}

	// A party of the given members with 1000 hp each, and a battle whose blows do 100.
	void party(int members)
	{
		g().instance->players.clear();
		for (int i = 0; i < members; i++) {
			add_member(i == 0 ? "Wren" : "Brann", 1000, 1000);
		}
		start_battle({});
		battle->fixed_damage = 100;
	}

	// Polls the turn once a tick; at end_at (game time) each remaining effect ends, one a tick.
	// Returns the game time the turn ended, or -1.
	velk::Ticks run_turn(velk::Battle_Enemy *enemy, velk::Ticks end_at, int effects_to_end)
	{
		clock.set(0);
		for (int tick = 0; tick < 400; tick++) {
			if (clock.now() >= end_at && effects_to_end > 0) {
				spells->end_one();
				effects_to_end--;
			}
			if (enemy->take_turn()) {
				return clock.now();
			}
			tav::gfx::Sprite::update_all();
			clock.advance(16);
		}
		return -1;
	}

	std::vector<int> party_hp() const
	{
		std::vector<int> hp;
		for (velk::Battle_Entity *member : battle->get_players()) {
			hp.push_back(member->get_stats()->hp);
		}
		return hp;
	}

	Recording_Spells *spells = nullptr;
};

// The Shocker's Bolt strikes (x1.333) only once its effect has ended, however long that takes.
TEST_F(Casting_Enemy, shocker_bolt_strikes_when_its_effect_ends)
{
	for (velk::Ticks end_at : {400, 2000}) {
		SCOPED_TRACE(end_at);
		party(1);
		auto *shocker = join<Enemy_Shocker>({27, 6});
		seed_first_draw(0, 1, 1);
		velk::Ticks done = run_turn(shocker, end_at, 1);
		ASSERT_EQ(spells->effects.size(), 1u);
		EXPECT_EQ(spells->effects[0].name, "Bolt");
		EXPECT_EQ(spells->effects[0].targets, battle->get_players());
		EXPECT_EQ(spells->sounds, std::vector<std::string>{"Bolt"});
		EXPECT_EQ(battle->get_indicator(), "Bolt");
		EXPECT_EQ(done, end_at);
		EXPECT_EQ(party_hp(), std::vector<int>{867});
		spells->effects.clear();
		spells->sounds.clear();
		end_battle();
	}
}

// An effect that never ends keeps the Shocker's turn open; a plain attack casts nothing.
TEST_F(Casting_Enemy, shocker_waits_for_its_bolt_and_strikes_plainly_otherwise)
{
	party(1);
	auto *shocker = join<Enemy_Shocker>({27, 6});
	seed_first_draw(0, 1, 1);
	EXPECT_EQ(run_turn(shocker, 100000, 0), -1);
	EXPECT_EQ(party_hp(), std::vector<int>{1000});
	end_battle();

	spells->effects.clear();
	party(1);
	shocker = join<Enemy_Shocker>({27, 6});
	seed_first_draw(0, 1, 0);
	// "attack" lasts 200 + 200 + 300 + 100 ms.
	EXPECT_EQ(run_turn(shocker, 0, 0), 800);
	EXPECT_TRUE(spells->effects.empty());
	EXPECT_EQ(party_hp(), std::vector<int>{900});
}

// The Flare burns the whole party only on a draw of 2 with nobody fallen, and then each member
// takes less (0.6 each of two, 1.1 alone); it strikes once every effect has ended.
TEST_F(Casting_Enemy, flare_burns_one_or_the_whole_party)
{
	const struct {
		const char *name;
		int draw;
		bool brann_down;
		size_t targets;
		std::vector<int> hp_after; // Wren, Brann
	} cases[] = {
	    {"both, draw 2", 2, false, 2, {940, 940}},
	    {"one, draw 0", 0, false, 1, {}},
	    {"one fallen, draw 2", 2, true, 1, {890, 0}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		party(2);
		if (c.brann_down) {
			battle->get_players()[1]->get_stats()->hp = 0;
		}
		auto *flare = join<Enemy_Flare>({12, 12});
		seed_first_draw(0, 2, c.draw);
		// All but one effect end early: the Flare still waits for the last.
		velk::Ticks done = run_turn(flare, 160, static_cast<int>(c.targets) - 1);
		EXPECT_EQ(done, -1);
		for (int hp : party_hp()) {
			EXPECT_TRUE(hp == 1000 || hp == 0);
		}
		spells->end_one();
		EXPECT_TRUE(flare->take_turn());
		ASSERT_EQ(spells->effects.size(), 1u);
		EXPECT_EQ(spells->effects[0].name, "Fire");
		EXPECT_EQ(spells->effects[0].targets.size(), c.targets);
		EXPECT_EQ(battle->get_indicator(), "Fire");
		std::vector<int> hp = party_hp();
		if (c.hp_after.empty()) {
			// One member, whichever was drawn, took 110.
			std::sort(hp.begin(), hp.end());
			EXPECT_EQ(hp, (std::vector<int>{890, 1000}));
		} else {
			EXPECT_EQ(hp, c.hp_after);
		}
		spells->effects.clear();
		spells->sounds.clear();
		end_battle();
	}
}

TEST(Flare_Rules, more_targets_burn_more_in_all_and_less_each)
{
	EXPECT_FLOAT_EQ(flare_multiplier(1), 1.1f);
	EXPECT_FLOAT_EQ(flare_multiplier(2), 0.6f);
	EXPECT_FLOAT_EQ(flare_multiplier(0), 0.0f);
	const struct {
		velk::Ticks now;
		float pulse;
	} cases[] = {{0, 0.5f}, {75, 0.75f}, {150, 1.0f}, {225, 0.75f}, {300, 0.5f}};
	for (const auto &c : cases) {
		EXPECT_FLOAT_EQ(flare_pulse(c.now), c.pulse) << c.now;
	}
}

// The Wraith's fireball strikes x2.0 once it has burnt out; its swing strikes at its third frame
// (350 ms) and again at its end (650 ms).
TEST_F(Casting_Enemy, wraith_casts_a_fireball_or_strikes_twice)
{
	party(1);
	auto *wraith = join<Enemy_Wraith>({26, 12});
	seed_first_draw(0, 1, 1);
	EXPECT_EQ(run_turn(wraith, 1200, 1), 1200);
	ASSERT_EQ(spells->effects.size(), 1u);
	EXPECT_EQ(spells->effects[0].name, "Fire");
	EXPECT_EQ(battle->get_indicator(), "Fireball");
	EXPECT_EQ(party_hp(), std::vector<int>{800});
	end_battle();

	spells->effects.clear();
	party(1);
	wraith = join<Enemy_Wraith>({26, 12});
	seed_first_draw(0, 1, 0);
	std::vector<velk::Ticks> hits;
	clock.set(0);
	int hp = 1000;
	velk::Ticks done = -1;
	for (int tick = 0; tick < 100 && done < 0; tick++) {
		if (wraith->take_turn()) {
			done = clock.now();
		}
		if (party_hp()[0] != hp) {
			hits.push_back(clock.now());
			hp = party_hp()[0];
		}
		tav::gfx::Sprite::update_all();
		clock.advance(16);
	}
	EXPECT_EQ(hits, (std::vector<velk::Ticks>{352, 656}));
	EXPECT_EQ(done, 656);
	EXPECT_EQ(hp, 800);
	// Both blows on one member: the second number stands above the first.
	ASSERT_EQ(battle->asked_offsets.size(), 2u);
	EXPECT_EQ(battle->asked_offsets[0], 0);
	EXPECT_LE(battle->asked_offsets[1], 0);
	EXPECT_TRUE(spells->effects.empty());
}

// Without spell rules no effect can run: the cast strikes at once instead of waiting for ever.
TEST_F(Casting_Enemy, without_spell_rules_a_cast_still_ends)
{
	g().spell_interface.reset();
	party(1);
	auto *shocker = join<Enemy_Shocker>({27, 6});
	seed_first_draw(0, 1, 1);
	clock.set(0);
	EXPECT_FALSE(shocker->take_turn());
	EXPECT_TRUE(shocker->take_turn());
	EXPECT_EQ(party_hp(), std::vector<int>{867});
}

// An effect may end after its caster has left the battle (the battle ended under it): its end then reaches
// nobody, neither the caster that was nor the one of the battle that came after, made where it was.
TEST_F(Casting_Enemy, an_effect_ending_after_its_caster_left_reaches_nobody)
{
	struct Case {
		const char *name;
		int spell_draw; // the first draw, rand(0, draw_hi), that makes the caster cast
		int draw_hi;
	};
	const Case cases[] = {{"Shocker", 1, 1}, {"Flare", 0, 2}, {"Wraith", 1, 1}};
	// Each kind's casters take one slot in turn: the next is made at the address of the one that left.
	auto join_caster = [this](const Case &c) -> velk::Battle_Enemy * {
		const std::string name = c.name;
		if (name == "Shocker")
			return join<test_support::In_Reused_Slots<Enemy_Shocker>>({27, 6});
		if (name == "Flare")
			return join<test_support::In_Reused_Slots<Enemy_Flare>>({12, 12});
		return join<test_support::In_Reused_Slots<Enemy_Wraith>>({26, 12});
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		party(1);
		velk::Battle_Enemy *caster = join_caster(c);
		const void *where = caster;
		seed_first_draw(0, c.draw_hi, c.spell_draw);
		clock.set(0);
		EXPECT_FALSE(caster->take_turn());
		ASSERT_EQ(spells->effects.size(), 1u);
		end_battle();

		party(1);
		velk::Battle_Enemy *next = join_caster(c);
		ASSERT_EQ(static_cast<const void *>(next), where) << "the next caster was not made where the first one was";
		seed_first_draw(0, c.draw_hi, c.spell_draw);
		EXPECT_FALSE(next->take_turn());
		ASSERT_EQ(spells->effects.size(), 2u);
		const Recording_Spells::Effect stale = spells->effects.front();
		stale.callback(stale.data);
		// The new caster still waits for its own effect.
		EXPECT_FALSE(next->take_turn());
		EXPECT_EQ(party_hp(), std::vector<int>{1000});
		spells->effects.clear();
		spells->sounds.clear();
		end_battle();
	}
}

// Three Shockers make their ring table once and share it; when the device is lost every one gives
// it back and it goes; when the device returns it is made once more; the last Shocker frees it.
TEST_F(Casting_Enemy, shockers_share_one_ring_table_made_again_after_a_device_loss)
{
	party(1);
	int made = Enemy_Shocker::tables_made();
	join<Enemy_Shocker>({54, 18});
	join<Enemy_Shocker>({27, 6});
	join<Enemy_Shocker>({-1, 18});
	EXPECT_EQ(Enemy_Shocker::tables_made(), made + 1);
	EXPECT_EQ(Enemy_Shocker::holders(), 3);
	const Shocker_Ring_Table *table = Enemy_Shocker::get_prerendered();
	ASSERT_NE(table, nullptr);
	// The ring's "glow" has four frames, each at six blur strengths.
	EXPECT_EQ(table->frames, 4);
	EXPECT_EQ(table->images.size(), 24u);
	EXPECT_NE(Enemy_Shocker::ring_image(5, 3), nullptr);
	EXPECT_EQ(Enemy_Shocker::ring_image(6, 0), nullptr);
	EXPECT_EQ(Enemy_Shocker::ring_image(0, 4), nullptr);

	battle->lost_device();
	EXPECT_EQ(Enemy_Shocker::holders(), 0);
	EXPECT_EQ(Enemy_Shocker::get_prerendered(), nullptr);
	battle->found_device();
	EXPECT_EQ(Enemy_Shocker::tables_made(), made + 2);
	EXPECT_EQ(Enemy_Shocker::holders(), 3);
	EXPECT_NE(Enemy_Shocker::get_prerendered(), nullptr);

	end_battle();
	EXPECT_EQ(Enemy_Shocker::holders(), 0);
	EXPECT_EQ(Enemy_Shocker::get_prerendered(), nullptr);
	EXPECT_EQ(Enemy_Shocker::tables_made(), made + 2);
}

// With the game's spell rules the Wraith's fireball leaves from its hand, 43 pixels right of and 17
// below its corner, and flies towards its target's feet.
TEST_F(Casting_Enemy, wraith_fireball_leaves_from_its_hand)
{
	g().spell_interface = std::make_unique<Ferrowyn_Spell_Interface>();
	party(1);
	auto *wraith = join<Enemy_Wraith>({26, 12});
	seed_first_draw(0, 1, 1);
	clock.set(0);
	EXPECT_FALSE(wraith->take_turn());
	Fire_Step *fire = nullptr;
	for (velk::System *system : battle->get_systems()) {
		for (velk::Task *task : system->get_tasks()) {
			for (velk::Step *step : task->get_steps()) {
				if (auto *found = dynamic_cast<Fire_Step *>(step)) {
					fire = found;
				}
			}
		}
	}
	ASSERT_NE(fire, nullptr);
	EXPECT_EQ(fire->get_current_pos(), (tav::util::Point<float>{69.0f, 29.0f}));
	// The test's member has no picture: its feet are its drawing point.
	auto *wren = static_cast<velk::Battle_Player *>(battle->get_players()[0]);
	tav::util::Point<float> feet = wren->get_draw_pos();
	EXPECT_NEAR(fire->get_angle(), std::atan2(feet.y - 29.0f, feet.x - 69.0f), 1e-5f);
}

} // namespace
