// A battle for enemy tests: the engine's test battle with the kinds' sprites and sounds copied
// from the game's built data, the sprites' clocks ticking with the battle, and helpers to add
// enemies as an encounter does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "battle_view.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"

namespace enemy_test {

// Seeds the generator so that its first rand(lo, hi) comes out as value.
void seed_first_draw(int lo, int hi, int value);

// When one enemy turn's blow landed and the turn ended.
struct Timed_Turn {
	velk::Ticks hit_at = -1;  // game time the member's hp first dropped
	velk::Ticks done_at = -1; // game time take_turn returned true
	int hp_after = 0;
};

class Enemy_Battle_Test : public velk_test::Battle_Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Starts the kind, places it and adds it to the battle as an encounter does.
	template <typename Kind>
	Kind *join(tav::util::Point<int> at)
	{
		auto *enemy = new Kind();
		enemy->start();
		enemy->set_position(at);
		battle->add_gold(enemy->get_gold());
		battle->add_experience(enemy->get_experience());
		battle->add_entity(enemy);
		return enemy;
	}

	// Ticks until done() holds or the tick budget runs out; whether it holds.
	template <typename Done>
	bool tick_until(Done done, int budget = 600)
	{
		for (int i = 0; i < budget; i++) {
			if (done()) {
				return true;
			}
			step();
		}
		return done();
	}

	// One logic tick: the sprites' clocks, then the battle in the slot.
	void step();
	// Polls the enemy's turn once a logic tick, with the sprites' clocks, from game time 0, watching
	// the member's hp.
	Timed_Turn time_turn(velk::Battle_Enemy *enemy, velk::Battle_Entity *member);
	// Every enemy in the battle's list, dying or not, in list order.
	std::vector<velk::Battle_Enemy *> all_enemies() const;
	// How often the score of that name was played.
	int times_played(const std::string &score) const;
	// Deletes the battle in the slot, so a table case can start another.
	void end_battle();

	std::optional<game_test::Battle_View_Sizes> battle_view;
};

} // namespace enemy_test
