// A party member using the vampire abilities in a battle on the real engine: keys go into SDL's queue,
// through the command menu, the ability list and the confirm button, to the member walking up, casting,
// walking home while the effect plays, the ability's damage, and the partner paying its cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "party_window.h"
#include "velk/globals.h"

using party_window::Party_Member_GL;

namespace {

constexpr int command_vampire = 2; // attack, item, then the abilities for a member without spells
constexpr int ability_rows_limit = 3000;

class Party_Vampire_GL : public Party_Member_GL {
protected:
	// Wren knows no spell; the party holds vBolt, vIce and vFire in that order.
	void learn_abilities()
	{
		auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(game->instance.get());
		ASSERT_NE(saved, nullptr);
		for (const char *ability : {"vBolt", "vIce", "vFire"})
			saved->add_vampire(ability, true);
		velk::Base_Stats &wren = game->instance->players[0].base;
		wren.spells.clear();
		wren.fixed.max_hp = 100;
		wren.hp = 100;
		wren.fixed.set_extra(0, 10); // as lucky as the enemies: an ability never misses
		game->instance->players[0].weapon = velk::Weapon_Stats(0);
		game->instance->milestones.assign(40, false);
	}

	// Reads any lines the party speaks before the menu opens; true once Wren's menu is open.
	bool reach_menu()
	{
		for (int i = 0; i < 60 && !menu_open(); i++) {
			if (velk::globals->dialogue_active(battle, false))
				press(SDLK_RETURN);
			run_for(10);
		}
		return run_until([&] { return menu_open(); });
	}

	// The ability list's row chosen with the keys.
	void choose_ability(int row)
	{
		choose_command(command_vampire);
		Ferrowyn_Battle_Player *wren = member(0);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_vampire_gui()); }, 20));
		for (int i = 0; i < row; i++)
			press(SDLK_DOWN);
		press(SDLK_RETURN);
	}
};

} // namespace

TEST_F(Party_Vampire_GL, AnAbilityIsCastOnItsTargetAndThePartnerPaysOnlyOnceItsEffectHasPlayed)
{
	struct Case {
		const char *what;
		int row;
		bool last_blow_done; // milestone 34
		int brann_hp, brann_max_hp, brann_mp;
		int enemy_hp_after;
		int brann_hp_after, brann_mp_after;
		int wren_hp_after;
		bool enemy_falls;
	};
	const std::vector<Case> cases = {
		{"vBolt", 0, false, 100, 100, 25, 700, 50, 15, 100, false},
		{"vIce", 1, false, 300, 300, 60, 200, 100, 10, 100, false},
		// After the final blow the first row is open whatever the partner has; magic points stop at 0.
		{"vBolt paid from too little", 0, true, 100, 100, 4, 700, 50, 0, 100, false},
		// The last ability fells the enemy, its user and the partner; outside the last battle nothing would end a
		// battle with its whole party down, so the fall ends the game.
		{"vFire", 2, true, 100, 100, 9999, 0, 0, 0, 0, true},
	};
	learn_abilities();
	add_brann();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		velk::Base_Stats &brann = game->instance->players[1].base;
		brann.fixed.max_hp = c.brann_max_hp;
		brann.hp = c.brann_hp;
		brann.fixed.max_mp = std::max(c.brann_mp, 25);
		brann.mp = c.brann_mp;
		game->instance->players[0].base.hp = 100;
		game->instance->set_milestone_complete(34, c.last_blow_done);
		game->instance->set_milestone_complete(35, false);
		start_battle({{"Goo", 20, 20, true, 10, 1000}});
		ASSERT_TRUE(reach_menu());
		Ferrowyn_Battle_Player *wren = member(0);
		ASSERT_EQ(wren->get_menu_commands()[command_vampire], party_rules::COMMAND_VAMPIRE);

		choose_ability(c.row);
		ASSERT_TRUE(run_until([&] { return wren->get_vampire_stage() == 1; }, 10));
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
		EXPECT_EQ(wren->get_vampire_targets(), std::vector<velk::Battle_Entity *>{enemy("Goo")});
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return wren->get_vampire_stage() == 2; }, 10));
		// Nothing is paid while the member walks up and casts.
		EXPECT_EQ(brann.hp, c.brann_hp);
		EXPECT_EQ(brann.mp, c.brann_mp);
		ASSERT_TRUE(run_until([&] { return wren->get_vampire_stage() == 5; }, 600));
		EXPECT_EQ(brann.mp, c.brann_mp);
		EXPECT_EQ(enemy("Goo")->get_stats()->hp, 1000);

		ASSERT_TRUE(run_until([&] { return wren->is_turn_done() || !wren->is_menu_shown(); }, ability_rows_limit));
		EXPECT_EQ(enemy("Goo")->get_stats()->hp, c.enemy_hp_after);
		EXPECT_EQ(brann.hp, c.brann_hp_after);
		EXPECT_EQ(brann.mp, c.brann_mp_after);
		EXPECT_EQ(game->instance->players[0].base.hp, c.wren_hp_after);
		EXPECT_EQ(game->instance->is_milestone_complete(35), c.row == 2);
		run_for(30);
		EXPECT_EQ(battle->is_gameover(), c.enemy_falls);
		if (c.enemy_falls) {
			EXPECT_TRUE(battle->get_enemies().empty());
			EXPECT_EQ(animation_of(wren), "dead");
			EXPECT_EQ(animation_of(member(1)), "dead");
		}
		end_battle();
	}
}

TEST_F(Party_Vampire_GL, TheLastAbilityBeforeTheFinalBlowIsRefusedByThePartnerAndTheMenuReturns)
{
	learn_abilities();
	velk::Player_Stats &brann = add_brann();
	brann.base.fixed.max_mp = 9999;
	brann.base.mp = 9999;
	start_battle({{"Goo", 20, 20, true, 10, 1000}});
	ASSERT_TRUE(reach_menu());
	Ferrowyn_Battle_Player *wren = member(0);
	choose_ability(2);
	// Brann speaks; nothing else happens until the box is closed.
	ASSERT_TRUE(run_until([&] { return velk::globals->dialogue_active(battle, false); }, 30));
	ASSERT_FALSE(game->dialogues.empty());
	EXPECT_EQ(game->dialogues.back(), velk::translate(1708));
	EXPECT_EQ(wren->get_vampire_stage(), 0);
	EXPECT_FALSE(menu_open());
	run_for(30);
	EXPECT_FALSE(menu_open());
	ASSERT_TRUE(run_until(
		[&] {
			if (velk::globals->dialogue_active(battle, false))
				press(SDLK_RETURN);
			return menu_open();
		},
		200));
	EXPECT_EQ(game->instance->players[1].base.hp, 100);
	EXPECT_EQ(game->instance->players[1].base.mp, 9999);
	EXPECT_EQ(enemy("Goo")->get_stats()->hp, 1000);
	EXPECT_FALSE(game->instance->is_milestone_complete(35));
	EXPECT_EQ(battle->get_waiting_for_hit(), 0);
	end_battle();
}
