// The boss battles in the whole game, driven through SDL's queue on the test's clock: each opened
// as "+encounter" opens it and won with the action key (the boss music, no running away, the
// Monster's three opening lines before its roar, Gayan's opening message); and each lost from the
// map, where the retry question comes 10 seconds after the fall and "yes" brings back the game as
// it was stored before the battle; Gayan's final blow darkens the whole screen and the last ability ends its battle.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "area_beats.h"
#include "battle/battle_game.h"
#include "battle/boss_encounters.h"
#include "battle/enemy_gayan.h"
#include "battle/party_member.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "driven/encounter_launch.h"
#include "driven_hooks_scope.h"
#include "game_window.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/title_gui.h"
#include "playing_music.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_entity.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/save.h"
#include "velk/stats.h"

namespace {

using game_test::Beat;
using game_test::music_name;
using game_test::text;

bool title_on_top()
{
	return velk::globals->title_gui_is_top() && !velk::globals->battle_game && !velk::globals->area_game;
}

// The party's members in the battle offer no way to run.
bool any_member_may_run(velk::Battle_Game *battle)
{
	for (velk::Battle_Entity *entity : battle->get_players()) {
		auto *member = dynamic_cast<Ferrowyn_Battle_Player *>(entity);
		if (!member)
			continue;
		std::vector<party_rules::Command> rows = member->get_menu_commands();
		if (std::find(rows.begin(), rows.end(), party_rules::COMMAND_RUN) != rows.end())
			return true;
	}
	return false;
}

void set_party(int hp, int attack, int defense, int luck)
{
	for (velk::Player_Stats &member : velk::globals->instance->players) {
		member.base.fixed.max_hp = hp;
		member.base.hp = hp;
		member.base.fixed.attack = attack;
		member.base.fixed.defense = defense;
		member.base.fixed.set_extra(0, luck);
	}
}

class Boss_Battles_GL : public game_test::Game_Window {
protected:
	Boss_Battles_GL() : Game_Window({"ferrowyn", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"}) {}

	void SetUp() override
	{
		Game_Window::SetUp();
		if (!started)
			return;
		ASSERT_NE(make_globals(), nullptr);
		velk::globals->load_translation();
		tav::sprock::convert_directions_to_focus_events = true;
	}

	void TearDown() override
	{
		set_pending_encounter("");
		tav::sprock::convert_directions_to_focus_events = false;
		Game_Window::TearDown();
	}

	// The pending encounter opens in place of the title through them.
	game_test::Driven_Hooks_Scope hooks;
};

// What one boss battle showed while it was fought.
struct Fought {
	bool boss = false;
	std::string music;
	bool may_run = true;
	std::vector<std::string> lines; // the opening boxes' texts, in the order they showed
	bool roar_before_last_line = false;
	bool roar_played = false;
	bool won = false;
};

TEST_F(Boss_Battles_GL, EachBossBattleOpenedFromTheCommandLineIsWonWithItsOpeningAndTheBossMusic)
{
	if (!started)
		return;
	const std::vector<std::string> bosses = {"Battle_Fiddler", "Battle_Palla", "Battle_Monster", "Battle_Gayan"};
	std::vector<Fought> fought(bosses.size());
	std::vector<Beat> beats;
	set_pending_encounter(bosses.front());
	for (size_t i = 0; i < bosses.size(); i++) {
		Fought &f = fought[i];
		if (i > 0) {
			beats.push_back({title_on_top, [name = bosses[i]] {
								 // Leaving the title lets the next battle open in its place.
								 set_pending_encounter(name);
								 tav::sprock::guis.back()->exit();
							 }});
		}
		// A party that fells any boss in a few blows and cannot be felled.
		beats.push_back({[] { return velk::globals->area_game != nullptr && velk::globals->instance != nullptr; },
			[] { set_party(99999, 20000, 100000, 1000); }});
		beats.push_back({[] { return velk::globals->battle_game != nullptr; },
			[&f] {
				velk::Battle_Game *battle = velk::globals->battle_game;
				f.boss = battle->is_boss_battle();
				f.music = music_name();
			}});
		auto presses = std::make_shared<int>(0);
		beats.push_back({[&f, presses] {
							 velk::Battle_Game *battle = velk::globals->battle_game;
							 // The lines shown before the first blow falls (the closing messages come after the last).
							 if (battle && !battle->get_enemies().empty()) {
								 for (Dialogue_Step *box : game_test::dialogues_of(battle))
									 if (std::find(f.lines.begin(), f.lines.end(), box->get_text()) == f.lines.end())
										 f.lines.push_back(box->get_text());
							 }
							 if (battle) {
								 if (auto *monster = dynamic_cast<Battle_Monster *>(battle)) {
									 if (monster->is_intro_sound_played() && !f.roar_played)
										 f.roar_before_last_line = f.lines.size() < 3;
									 f.roar_played = monster->is_intro_sound_played();
								 }
								 if (battle->get_players().size() > 0 && battle->get_enemies().empty())
									 f.won = true;
								 f.may_run = any_member_may_run(battle);
							 }
							 if (++*presses % 12 == 0 && !velk::globals->title_gui_is_top())
								 test::push_key(SDLK_RETURN);
							 return title_on_top();
						 },
			[] {}});
	}
	const size_t done = game_test::run_beats(beats, 60000);
	ASSERT_EQ(done, beats.size()) << "a boss battle did not end";
	for (size_t i = 0; i < bosses.size(); i++) {
		SCOPED_TRACE(bosses[i]);
		const Fought &f = fought[i];
		EXPECT_TRUE(f.boss);
		EXPECT_EQ(f.music, "music/boss.mml");
		EXPECT_FALSE(f.may_run);
		EXPECT_TRUE(f.won);
	}
	EXPECT_EQ(fought[2].lines, (std::vector<std::string>{text(1357), text(1359), text(1361)}));
	EXPECT_TRUE(fought[2].roar_played);
	EXPECT_FALSE(fought[2].roar_before_last_line);
	ASSERT_FALSE(fought[3].lines.empty());
	EXPECT_EQ(fought[3].lines.front(), text(1663));
	EXPECT_TRUE(fought[0].lines.empty());
	EXPECT_TRUE(fought[1].lines.empty());
}

// A lost boss battle started from the map: the game is stored before the battle (as the boss scenes do), the
// party falls, the retry question shows 10 seconds after the fall, and "yes" brings the stored game back on
// the map: the gold spent after storing is there again, and the leader has stepped one tile back in the
// direction stored with the game (off the spot that started the battle).
TEST_F(Boss_Battles_GL, ALostBossBattleAsksToRetryAfterTenSecondsAndYesReloadsTheStoredGame)
{
	if (!started)
		return;
	struct Case {
		const char *name;
		velk::Battle_Game *(*make)();
		int direction; // stored with the game
		tav::util::Point<int> step;
	};
	const std::vector<Case> cases = {
		{"Palla", [] { return static_cast<velk::Battle_Game *>(new Battle_Palla()); }, velk::DIRECTION_NORTH, {0, -1}},
		{"Monster", [] { return static_cast<velk::Battle_Game *>(new Battle_Monster()); }, velk::DIRECTION_EAST,
			{1, 0}},
		{"Gayan", [] { return static_cast<velk::Battle_Game *>(new Battle_Gayan()); }, velk::DIRECTION_NONE, {0, 0}},
	};
	struct Outcome {
		std::int64_t fell_at = -1;
		std::int64_t asked_at = -1;
		bool retry_asked = false;
		int gold_after = -1;
		std::string area_after;
		tav::util::Point<int> stored_at{-1, -1};
		tav::util::Point<int> back_at{-1, -1};
	};
	std::vector<Outcome> outcomes(cases.size());
	constexpr int stored_gold = 123;
	auto area_plays = [] {
		velk::Area_Game *game = velk::globals->area_game;
		return game && game->get_current_area() && tav::sprock::guis.empty() && !game->changing_areas() &&
			!velk::globals->battle_game;
	};
	std::vector<Beat> beats = {
		{[] { return velk::globals->title_gui_is_top(); },
			[] {
				auto *title = dynamic_cast<Title_GUI *>(tav::sprock::guis.back());
				ASSERT_NE(title, nullptr);
				title->go(-1, false, false);
			}},
		{area_plays, [] {}},
		game_test::close_boxes(),
	};
	for (size_t i = 0; i < cases.size(); i++) {
		Outcome &o = outcomes[i];
		beats.push_back({area_plays, [&o, make = cases[i].make, direction = cases[i].direction] {
							 velk::Globals &g = *velk::globals;
							 g.instance->gold = stored_gold;
							 g.retry_boss_save = velk::save();
							 g.retry_boss_direction = direction;
							 o.stored_at = g.area_game->get_player(0)->get_position();
							 // Spent after the game was stored: a retry brings it back.
							 g.instance->gold = 5;
							 set_party(1, 0, 0, 10);
							 make()->start_transition_in();
						 }});
		auto presses = std::make_shared<int>(0);
		// The members swing at the boss until it fells them; the opening lines are confirmed on the way.
		beats.push_back({[&o, presses] {
							 velk::Battle_Game *battle = velk::globals->battle_game;
							 if (battle && battle->is_gameover()) {
								 o.fell_at = velk::Globals::get_ticks();
								 return true;
							 }
							 if (++*presses % 12 == 0)
								 test::push_key(SDLK_RETURN);
							 return false;
						 },
			[] {}});
		beats.push_back({[] { return !tav::sprock::guis.empty() && dynamic_cast<Yes_No_GUI *>(tav::sprock::guis.back()); },
			[&o] {
				o.asked_at = velk::Globals::get_ticks();
				o.retry_asked = true;
			}});
		// The confirm key on "yes" (the question takes keys once it has opened).
		beats.push_back({[presses] {
							 const bool asking =
								 !tav::sprock::guis.empty() && dynamic_cast<Yes_No_GUI *>(tav::sprock::guis.back());
							 if (asking && ++*presses % 12 == 0)
								 test::push_key(SDLK_RETURN);
							 return !asking;
						 },
			[] {}});
		beats.push_back({area_plays, [&o] {
							 o.gold_after = velk::globals->instance->gold;
							 o.area_after = velk::globals->area_game->get_current_area()->get_name();
						 }});
		// The step back is a walk: read where it ends.
		auto waited = std::make_shared<int>(0);
		beats.push_back({[waited] {
							 velk::Map_Entity *leader = velk::globals->area_game->get_player(0);
							 return ++*waited > 60 && !leader->is_moving();
						 },
			[&o] { o.back_at = velk::globals->area_game->get_player(0)->get_position(); }});
	}
	const size_t done = game_test::run_beats(beats, 40000);
	ASSERT_EQ(done, beats.size()) << "a lost boss battle did not come back";
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		const Outcome &o = outcomes[i];
		EXPECT_TRUE(o.retry_asked);
		// The fall is seen up to a beat (three ticks) late, the question shows once the 10 seconds are over.
		EXPECT_GE(o.asked_at - o.fell_at, 10000 - 3 * 17);
		EXPECT_LE(o.asked_at - o.fell_at, 10000 + 200);
		EXPECT_EQ(o.gold_after, stored_gold);
		EXPECT_EQ(o.area_after, "start");
		EXPECT_EQ(o.back_at.x, o.stored_at.x + cases[i].step.x);
		EXPECT_EQ(o.back_at.y, o.stored_at.y + cases[i].step.y);
	}
}

// The end of the story's last battle as a player fights it: Gayan, below 10000 hit points, strikes its
// final blow and leaves the party at 1 hit point; Wren and Brann speak; Wren uses the last ability through
// the menu, the list and the confirm button; Gayan, Wren and Brann all fall, and with no game over the
// panels hide and the battle ends as done 4 seconds later.
TEST_F(Boss_Battles_GL, TheLastAbilityEndsGayansBattleFourSecondsAfterEveryoneHasFallen)
{
	if (!started)
		return;
	set_pending_encounter("Battle_Gayan");
	bool game_over_seen = false;
	std::int64_t end_wait_at = -1, done_at = -1;
	bool panels_hidden_in_wait = false;
	auto wren = [] {
		velk::Battle_Game *battle = velk::globals->battle_game;
		return battle && !battle->get_players().empty()
			? dynamic_cast<Ferrowyn_Battle_Player *>(battle->get_players().front())
			: nullptr;
	};
	auto on_top = [](tav::gui::GUI *screen) {
		return screen && !tav::sprock::guis.empty() && tav::sprock::guis.back() == screen;
	};
	auto presses = std::make_shared<int>(0);
	const std::vector<Beat> beats = {
		{[] { return velk::globals->area_game != nullptr && velk::globals->instance != nullptr; },
			[] {
				// Blows of 1 point: the party cannot end the battle by striking.
				set_party(5000, 1, 100000, 40);
				auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get());
				ASSERT_NE(saved, nullptr);
				saved->add_vampire("vFire", true);
			}},
		{[] { return velk::globals->battle_game && !velk::globals->battle_game->get_enemies().empty(); },
			[] { velk::globals->battle_game->get_enemies().front()->get_stats()->hp = 9999; }},
		// Through the opening message and the party's first blows to the final blow and the two lines after it.
		{[&, presses] {
			 velk::Battle_Game *battle = velk::globals->battle_game;
			 game_over_seen = game_over_seen || (battle && battle->is_gameover());
			 Ferrowyn_Battle_Player *w = wren();
			 if (velk::globals->instance->is_milestone_complete(34) && w && on_top(w->get_menu_gui()))
				 return true;
			 if (++*presses % 12 == 0)
				 test::push_key(SDLK_RETURN);
			 return false;
		 },
			[] {
				test::push_key(SDLK_DOWN);
				test::push_key(SDLK_DOWN);
				test::push_key(SDLK_RETURN);
			}},
		{[&] { return wren() && on_top(wren()->get_vampire_gui()); }, [] { test::push_key(SDLK_RETURN); }},
		{[&] { return wren() && on_top(wren()->get_confirm_gui()); }, [] { test::push_key(SDLK_RETURN); }},
		{[&] {
			 auto *battle = dynamic_cast<Battle_Gayan *>(velk::globals->battle_game);
			 game_over_seen = game_over_seen || (battle && battle->is_gameover());
			 return battle && battle->is_end_wait_started();
		 },
			[&] {
				end_wait_at = velk::Globals::get_ticks();
				velk::Battle_Game *battle = velk::globals->battle_game;
				panels_hidden_in_wait = !battle->get_enemy_stats_shown() && !battle->get_player_stats_shown();
			}},
		{[&] {
			 velk::Battle_Game *battle = velk::globals->battle_game;
			 game_over_seen = game_over_seen || (battle && battle->is_gameover());
			 return battle && battle->is_done();
		 },
			[&] { done_at = velk::Globals::get_ticks(); }},
		{title_on_top, [] {}},
	};
	const size_t done = game_test::run_beats(beats, 20000);
	ASSERT_EQ(done, beats.size()) << "the last battle did not end";
	EXPECT_FALSE(game_over_seen);
	EXPECT_TRUE(panels_hidden_in_wait);
	// The end is seen up to a beat late (three ticks); it comes on the first tick past 4000 ms.
	EXPECT_GT(done_at - end_wait_at, 4000 - 3 * 17);
	EXPECT_LE(done_at - end_wait_at, 4000 + 3 * 17 + 17);
}

// How bright the frame about to be shown is: the mean of red, green and blue over a grid of its
// virtual-screen pixels (0 black to 255 white).
int frame_brightness()
{
	int sum = 0, n = 0;
	for (int y = 4; y < tav::sprock::screen_size.h; y += 8) {
		for (int x = 4; x < tav::sprock::screen_size.w; x += 8) {
			const test_support::RGBA p = test_support::target_pixel(
				tav::sprock::screen_offset.x + static_cast<int>(static_cast<float>(x) * tav::sprock::scale),
				tav::sprock::screen_offset.y + static_cast<int>(static_cast<float>(y) * tav::sprock::scale));
			sum += (p.r + p.g + p.b) / 3;
			n++;
		}
	}
	return n ? sum / n : 0;
}

// Gayan's final blow darkens the whole screen for its five seconds, the stat panels too.
TEST_F(Boss_Battles_GL, GayansFinalBlowDarkensTheWholeScreen)
{
	if (!started)
		return;
	set_pending_encounter("Battle_Gayan");
	auto gayan = [] {
		velk::Battle_Game *battle = velk::globals->battle_game;
		return battle && !battle->get_enemies().empty() ? dynamic_cast<Enemy_Gayan *>(battle->get_enemies().front())
														: nullptr;
	};
	int brightest_before = -1;
	int darkest_in_blow = 256;
	int frames_in_blow = 0;
	auto presses = std::make_shared<int>(0);
	const std::vector<Beat> beats = {
		{[] { return velk::globals->area_game != nullptr && velk::globals->instance != nullptr; },
			[] { set_party(5000, 1, 100000, 40); }},
		{[&] { return gayan() != nullptr; }, [&] { gayan()->get_stats()->hp = 9999; }},
		{[&, presses] {
			 if (++*presses % 12 == 0)
				 test::push_key(SDLK_RETURN);
			 return velk::globals->instance->is_milestone_complete(34) && gayan() && !gayan()->is_in_turn();
		 },
			[] {}},
	};
	int frame = 0;
	const size_t done = game_test::run_beats(beats, 6000, [&] {
		Enemy_Gayan *g = gayan();
		Ferrowyn_Battle_Game *battle = current_battle();
		if (!g || !battle || !battle->are_panels_seen() || ++frame % 3 != 0)
			return;
		if (g->is_in_turn() && g->get_move() == Gayan_Move::final_blow) {
			darkest_in_blow = std::min(darkest_in_blow, frame_brightness());
			frames_in_blow++;
		} else if (!velk::globals->instance->is_milestone_complete(34)) {
			brightest_before = std::max(brightest_before, frame_brightness());
		}
	});
	ASSERT_EQ(done, beats.size()) << "the final blow did not come";
	ASSERT_GT(frames_in_blow, 0);
	EXPECT_GT(brightest_before, 40);
	EXPECT_LT(darkest_in_blow, brightest_before / 4);
}

} // namespace
