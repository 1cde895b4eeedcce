// A battle for enemy tests: the engine's test battle with the kinds' sprites and sounds copied
// from the game's built data, the sprites' clocks ticking with the battle, and helpers to add
// enemies as an encounter does.
#pragma once

#include <string>
#include <vector>

#include "battle_fixture.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"

namespace enemy_test {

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
	// Every enemy in the battle's list, dying or not, in list order.
	std::vector<velk::Battle_Enemy *> all_enemies() const;
	// How often the score of that name was played.
	int times_played(const std::string &score) const;
	// Deletes the battle in the slot, so a table case can start another.
	void end_battle();

	tav::util::Size<int> saved_screen;
	int saved_tile = 0;
	int saved_rate = 0;
};

} // namespace enemy_test
