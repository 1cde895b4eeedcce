// The Fiddler: its first two blows aimed by party position and always poisoning, then blows at
// random standing members.
#include <gtest/gtest.h>

#include <vector>

#include "battle/enemy_bosses.h"
#include "enemy_fixture.h"
#include "sprock/mt19937ar.h"

namespace {

using Boss_Enemy = enemy_test::Enemy_Battle_Test;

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

} // namespace
