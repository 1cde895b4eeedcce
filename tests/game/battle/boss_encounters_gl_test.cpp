// The ends of the boss battles on the real engine, data and main loop, each battle made in the moment
// before its end instead of fought from its start: keys go into SDL's queue, one logic tick a loop
// iteration on the test clock, the generator seeded. The last battle ends with Gayan felled by the last
// ability whatever the caster's luck, or with the retry question once the party has fallen; any boss that
// fells the party asks the retry question, whatever the saved game says of the last ability.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/boss_encounters.h"
#include "battle/effects/vfire_effect.h"
#include "battle/enemy_factory.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "party_window.h"
#include "velk/globals.h"

using party_window::Party_Member_GL;

namespace {

constexpr int milestone_final_blow = 34;
constexpr int milestone_last_ability = 35;
// The retry question comes this long after the fall; the game's own ten seconds are checked where the
// question is tested, past the fade any wait shows the same here.
constexpr int short_gameover_delay = 3000;
// Ticks within which a row reaches its end (each takes under 1300).
constexpr int fight_limit = 2400;

// How a boss battle ended.
enum class Boss_End { none, boss_felled, retry_asked };

const char *end_name(Boss_End end)
{
	switch (end) {
	case Boss_End::boss_felled:
		return "boss felled, battle over";
	case Boss_End::retry_asked:
		return "retry asked";
	case Boss_End::none:
		break;
	}
	return "no end";
}

bool on_top(tav::gui::GUI *screen)
{
	return screen && !tav::sprock::guis.empty() && tav::sprock::guis.back() == screen;
}

bool retry_question_on_top()
{
	return !tav::sprock::guis.empty() && dynamic_cast<Yes_No_GUI *>(tav::sprock::guis.back()) != nullptr;
}

// A seed after which the next three draws of rand(0, 1000) all come below 100: a luck test made then
// misses wherever the caster's luck allows a miss at all (a chance of 0.1 or more).
unsigned long seed_of_low_draws()
{
	for (unsigned long seed = 1;; seed++) {
		tav::util::srand(seed);
		bool low = true;
		for (int i = 0; i < 3 && low; i++)
			low = tav::util::rand(0, 1000) < 100;
		if (low)
			return seed;
	}
}

class Boss_Encounters_GL : public Party_Member_GL {
protected:
	void SetUp() override
	{
		Party_Member_GL::SetUp();
		if (HasFatalFailure() || IsSkipped())
			return;
		// As the program starts them.
		static_start_enemy_kinds();
		vFire_Step::static_start();
		game->gameover_delay = short_gameover_delay;
		game->instance->milestones.assign(40, false);
		velk::Player_Stats &wren = game->instance->players[0];
		wren.base.spells.clear();
		wren.weapon = velk::Weapon_Stats(0);
		add_brann();
	}

	void TearDown() override
	{
		leave_battle();
		Party_Member_GL::TearDown();
	}

	// Both members at hp of 100 hit points with this luck, striking for nothing.
	void set_party(int hp, int luck)
	{
		for (velk::Player_Stats &member : game->instance->players) {
			member.base.fixed.max_hp = 100;
			member.base.hp = hp;
			member.base.fixed.attack = 0;
			member.base.fixed.defense = 0;
			member.base.fixed.set_extra(0, luck);
			member.base.status = 0;
		}
	}

	// The boss battle of that class, fought on its own (no map behind it): it takes the slot and starts
	// at once, the party's turn first.
	Ferrowyn_Battle_Game *open_boss_battle(const char *class_name)
	{
		auto *made = dynamic_cast<Ferrowyn_Battle_Game *>(make_boss_encounter(class_name));
		if (!made) {
			ADD_FAILURE() << "no boss battle " << class_name;
			return nullptr;
		}
		made->start_transition_in();
		boss_battle = made;
		boss = made->get_enemies().empty() ? nullptr : made->get_enemies().front();
		return made;
	}

	Ferrowyn_Battle_Player *party_member(size_t index)
	{
		velk::Battle_Game *battle = velk::globals->battle_game;
		return battle && battle->get_players().size() > index
			? dynamic_cast<Ferrowyn_Battle_Player *>(battle->get_players()[index])
			: nullptr;
	}

	// The member whose command menu is the top screen, or null.
	Ferrowyn_Battle_Player *member_choosing()
	{
		for (size_t i = 0; i < 2; i++) {
			Ferrowyn_Battle_Player *m = party_member(i);
			if (m && on_top(m->get_menu_gui()))
				return m;
		}
		return nullptr;
	}

	// Down the open command menu to the command, then the action key.
	void choose(Ferrowyn_Battle_Player *m, party_rules::Command command)
	{
		const std::vector<party_rules::Command> rows = m->get_menu_commands();
		int row = 0;
		while (row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)] != command)
			row++;
		ASSERT_LT(row, static_cast<int>(rows.size())) << "the command is not offered";
		choose_command(row);
	}

	// Iterations until done holds, false after limit; on the way the boxes are confirmed with the action
	// key and every member whose turn comes defends. every_tick runs before each iteration.
	bool fight_until(const std::function<bool()> &done, int limit, const std::function<void()> &every_tick = {})
	{
		for (int i = 0; i < limit && !HasFatalFailure(); i++) {
			if (every_tick)
				every_tick();
			if (done())
				return true;
			velk::Battle_Game *battle = velk::globals->battle_game;
			if (battle && velk::globals->dialogue_active(battle, false) && i % 10 == 0)
				test::push_key(SDLK_RETURN);
			else if (Ferrowyn_Battle_Player *m = member_choosing())
				choose(m, party_rules::COMMAND_DEFEND);
			iterate();
		}
		return done();
	}

	// The boss has fallen and the battle is over with no game over: what follows the battle begins.
	bool boss_felled()
	{
		velk::Battle_Game *battle = velk::globals->battle_game;
		return battle == boss_battle && battle && battle->is_done() && !battle->is_gameover() && boss &&
			boss->get_stats()->hp <= 0;
	}

	Boss_End end_reached()
	{
		if (retry_question_on_top())
			return Boss_End::retry_asked;
		if (boss_felled())
			return Boss_End::boss_felled;
		return Boss_End::none;
	}

	// The battle out of the slot and deleted, its screens (the retry question) closed.
	void leave_battle()
	{
		if (!boss_battle)
			return;
		if (velk::globals->battle_game == boss_battle) {
			velk::globals->battle_game = nullptr;
			delete boss_battle;
		}
		boss_battle = nullptr;
		boss = nullptr;
		end_battle();
	}

	Ferrowyn_Battle_Game *boss_battle = nullptr;
	velk::Battle_Entity *boss = nullptr;
};

// The last battle from the moment its end is decided: Gayan's first final blow has left him below 10000
// hit points and the party at 1, Wren and Brann have spoken and Wren's command menu is up, with the last
// ability the only one learnt. Cast at each difference of luck between Wren and Gayan (40), and by a blinded
// Wren, with the generator seeded so that the luck test at the cast would miss wherever luck allows one,
// it fells Gayan and the battle ends as done; chosen and then taken back at the confirm button it leaves
// milestone 35 clear, and the party falls to Gayan's next, lethal final blow and is asked to retry, as it is
// when no member casts it.
TEST_F(Boss_Encounters_GL, TheLastBattleReachesOneOfItsEndsFromEveryState)
{
	enum class Plan { cast, take_back, no_cast };
	struct Case {
		const char *what;
		int caster_luck;
		bool caster_blind;
		Plan plan;
		Boss_End expected;
	};
	const std::vector<Case> cases = {
		{"cast, luck 50 against 40", 50, false, Plan::cast, Boss_End::boss_felled},
		{"cast, luck 40 against 40", 40, false, Plan::cast, Boss_End::boss_felled},
		{"cast, luck 30 against 40", 30, false, Plan::cast, Boss_End::boss_felled},
		{"cast by a blinded caster", 40, true, Plan::cast, Boss_End::boss_felled},
		{"chosen, then taken back", 40, false, Plan::take_back, Boss_End::retry_asked},
		{"the final blow falls before any cast", 40, false, Plan::no_cast, Boss_End::retry_asked},
	};
	const unsigned long missing_seed = seed_of_low_draws();
	auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(game->instance.get());
	ASSERT_NE(saved, nullptr);
	saved->add_vampire("vFire", true);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		set_party(1, 10);
		velk::Player_Stats &wren_stats = game->instance->players[0];
		wren_stats.base.fixed.set_extra(0, c.caster_luck);
		wren_stats.base.status = c.caster_blind ? 2 : 0;
		game->instance->set_milestone_complete(milestone_final_blow, true);
		game->instance->set_milestone_complete(milestone_last_ability, false);
		tav::util::srand(1);
		ASSERT_NE(open_boss_battle("Battle_Gayan"), nullptr);
		ASSERT_NE(boss, nullptr);
		boss->get_stats()->hp = 9999;

		// Wren's and Brann's lines, then the menu.
		Ferrowyn_Battle_Player *wren = party_member(0);
		ASSERT_TRUE(run_until(
			[&] {
				if (velk::globals->dialogue_active(boss_battle, false))
					test::push_key(SDLK_RETURN);
				return on_top(wren->get_menu_gui());
			},
			300));
		bool last_ability_marked_after_back = false;
		if (c.plan != Plan::no_cast) {
			choose(wren, party_rules::COMMAND_VAMPIRE);
			ASSERT_TRUE(run_until([&] { return on_top(wren->get_vampire_gui()); }, 20));
			press(SDLK_RETURN);
			ASSERT_TRUE(run_until([&] { return on_top(wren->get_confirm_gui()); }, 20));
			press(c.plan == Plan::cast ? SDLK_RETURN : SDLK_ESCAPE);
			if (c.plan == Plan::take_back) {
				ASSERT_TRUE(run_until([&] { return on_top(wren->get_menu_gui()); }, 20));
				last_ability_marked_after_back = game->instance->is_milestone_complete(milestone_last_ability);
			}
		}
		bool game_over_seen = false;
		fight_until([&] { return end_reached() != Boss_End::none; }, fight_limit, [&] {
			game_over_seen = game_over_seen || (boss_battle && boss_battle->is_gameover());
			// The effect has played: the ability resolves on a coming tick, with low draws.
			if (wren->get_vampire_stage() == 4)
				tav::util::srand(missing_seed);
		});
		EXPECT_STREQ(end_name(end_reached()), end_name(c.expected));
		EXPECT_EQ(game_over_seen, c.expected == Boss_End::retry_asked);
		if (c.plan == Plan::take_back) {
			EXPECT_FALSE(last_ability_marked_after_back);
		}
		if (c.plan != Plan::cast) {
			EXPECT_FALSE(game->instance->is_milestone_complete(milestone_last_ability));
		}
		leave_battle();
	}
}

// Every boss fells a party at 1 hit point that only defends: the fall ends in the game over and the retry
// question, whether the saved game records the last ability as used or not.
TEST_F(Boss_Encounters_GL, APartyFelledByAnyBossIsAskedToRetry)
{
	struct Case {
		const char *boss;
		bool last_ability_marked;
	};
	std::vector<Case> cases;
	for (const char *boss : {"Battle_Fiddler", "Battle_Palla", "Battle_Monster", "Battle_Gayan"})
		for (bool marked : {false, true})
			cases.push_back({boss, marked});
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.boss) + (c.last_ability_marked ? ", last ability marked" : ""));
		// Less lucky than any boss: no blow of theirs misses.
		set_party(1, 1);
		game->instance->set_milestone_complete(milestone_final_blow, false);
		game->instance->set_milestone_complete(milestone_last_ability, c.last_ability_marked);
		tav::util::srand(1);
		ASSERT_NE(open_boss_battle(c.boss), nullptr);
		bool game_over_seen = false;
		fight_until([&] { return end_reached() != Boss_End::none; }, fight_limit,
			[&] { game_over_seen = game_over_seen || (boss_battle && boss_battle->is_gameover()); });
		EXPECT_STREQ(end_name(end_reached()), "retry asked");
		EXPECT_TRUE(game_over_seen);
		EXPECT_EQ(game->instance->players[0].base.hp, 0);
		EXPECT_EQ(game->instance->players[1].base.hp, 0);
		leave_battle();
	}
}

} // namespace
