// The switches that change the game, reaching it through its hooks as the program installs them,
// in the whole engine with the game's data, driven through SDL's queue on the test's clock: with
// "+strong-party" each member joins ten times as strong; with "+b-for-battle" the key b starts a
// test battle in plain play only, and without the switch it does nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "area_play.h"
#include "battle/transitions.h"
#include "beat_loop.h"
#include "driven_hooks_scope.h"
#include "harness_map.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/stats.h"

namespace {

using game_test::Beat;

// What a member joins with: maximum hit points, attack and defence.
struct Strength {
	int max_hp = 0, hp = 0, attack = 0, defense = 0;
	bool operator==(const Strength &) const = default;
};

Strength strength_of(const velk::Player_Stats &member)
{
	return {member.base.fixed.max_hp, member.base.hp, member.base.fixed.attack, member.base.fixed.defense};
}

// Wren as a new game from the title makes her, and Brann as he joins the party.
struct Party_Strength {
	std::optional<Strength> first, second;
};

Party_Strength party_strength_of_a_new_game()
{
	Party_Strength seen;
	game_test::run_beats({
		game_test::start_new_game(),
		{[] { return velk::globals->instance != nullptr && !velk::globals->instance->players.empty(); },
			[&] {
				seen.first = strength_of(velk::globals->instance->players[0]);
				velk::Player_Stats brann = new_second_member();
				seen.second = strength_of(brann);
				// Only a party that takes the member in owns its sprite; this one never joins.
				delete brann.sprite;
			}},
	});
	return seen;
}

class Strong_Party_GL : public game_test::Play_Window {
protected:
	Strong_Party_GL() : Play_Window({"+strong-party"}) {}
	game_test::Driven_Hooks_Scope hooks;
};

class Plain_Party_GL : public game_test::Play_Window {
protected:
	game_test::Driven_Hooks_Scope hooks;
};

TEST_F(Strong_Party_GL, EachMemberJoinsWithTenTimesTheHitPointsAttackAndDefence)
{
	const Party_Strength seen = party_strength_of_a_new_game();
	EXPECT_EQ(seen.first, (Strength{1000, 1000, 250, 250}));
	EXPECT_EQ(seen.second, (Strength{1000, 1000, 250, 250}));
}

TEST_F(Plain_Party_GL, WithoutTheSwitchEachMemberJoinsAsTheStoryMakesIt)
{
	const Party_Strength seen = party_strength_of_a_new_game();
	EXPECT_EQ(seen.first, (Strength{100, 100, 25, 25}));
	EXPECT_EQ(seen.second, (Strength{100, 100, 25, 25}));
}

// Ticks after the test-battle key by which its battle has long begun (its transition has
// started the battle's game within a few ticks); a battle not there by then never comes.
constexpr std::int64_t ticks_for_a_battle = 300;

class Test_Battle_Key_GL : public game_test::Play_Window {
protected:
	Test_Battle_Key_GL() : Play_Window({"+b-for-battle", "+logging"}) {}

	// The times the log says the test battle was asked for but its enemies are not there yet.
	int unmade_test_battles() const
	{
		const std::string log =
		    test_support::read_file(tav::util::get_appdata_dir() + "/log.txt").value_or("");
		const std::string line = "The test battle Battle_1Reaper1Wraith cannot be made";
		int n = 0;
		for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
			n++;
		return n;
	}

	game_test::Driven_Hooks_Scope hooks;

	// Once ready() holds the test battle's key is pressed; the beat after is ready once a battle is up
	// (battle_seen set) or the ticks a battle takes have passed without one.
	static std::vector<Beat> press_for_battle(std::function<bool()> ready, bool &battle_seen)
	{
		auto pressed_at = std::make_shared<std::int64_t>(-1);
		return {{std::move(ready),
		            [pressed_at] {
			            test::push_key(SDLK_b);
			            *pressed_at = game_test::ticks_run();
		            }},
		    {[&battle_seen, pressed_at] {
			     battle_seen = battle_seen || velk::globals->battle_game != nullptr;
			     return battle_seen || game_test::ticks_run() - *pressed_at > ticks_for_a_battle;
		     },
		        [] {}}};
	}
};

// The test battle is a debugging aid: it starts in plain play and never cuts into a scene or
// the menu.
TEST_F(Test_Battle_Key_GL, TheTestBattleKeyStartsABattleOnlyInPlainPlay)
{
	struct Case {
		const char *name;
		std::function<void()> before; // what is going on when b is pressed
		std::function<bool()> ready;
		bool battle;
	};
	const Case cases[] = {
	    {"plain play", [] {}, game_test::area_plays, true},
	    {"a scene holds the presses", [] { velk::pause_presses(true, false); }, [] { return true; }, false},
	    {"the menu is open", [] { test::push_key(SDLK_ESCAPE); },
	     [] { return velk::globals->menu_game != nullptr && !tav::sprock::guis.empty(); }, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool battle_seen = false;
		const int unmade_before = unmade_test_battles();
		std::vector<Beat> script = {game_test::start_new_game(), game_test::close_boxes(),
		    game_test::opening_over(), {game_test::area_plays, c.before}};
		for (const Beat &beat : press_for_battle(c.ready, battle_seen))
			script.push_back(beat);
		const size_t beats = game_test::run_beats(script, 3000);
		EXPECT_EQ(beats, 6u) << "the script stopped early";
		const bool asked = battle_seen || unmade_test_battles() > unmade_before;
		EXPECT_EQ(asked, c.battle);
		EXPECT_EQ(battle_seen, c.battle);
		TearDown();
		SetUp();
	}
}

class Test_Battle_Key_Without_Switch_GL : public Test_Battle_Key_GL {
protected:
	Test_Battle_Key_Without_Switch_GL() { args.push_back("-b-for-battle"); }
};

TEST_F(Test_Battle_Key_Without_Switch_GL, WithoutTheSwitchTheTestBattleKeyDoesNothing)
{
	bool battle_seen = false;
	std::vector<Beat> script = {game_test::start_new_game(), game_test::close_boxes(), game_test::opening_over()};
	for (const Beat &beat : press_for_battle(game_test::area_plays, battle_seen))
		script.push_back(beat);
	const size_t beats = game_test::run_beats(script, 3000);
	EXPECT_EQ(beats, 5u);
	EXPECT_FALSE(battle_seen);
	EXPECT_EQ(unmade_test_battles(), 0) << "the key was taken as asking for the battle";
}

} // namespace
