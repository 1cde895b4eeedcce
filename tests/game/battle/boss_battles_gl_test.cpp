// The boss battles in the whole game, driven through SDL's queue on the test's clock: each opened
// as "+encounter" opens it and won with the action key (the boss music, no running away, the
// Monster's three opening lines before its roar, Gayan's opening message); and each lost from the
// map, where the retry question comes 10 seconds after the fall and "yes" brings back the game as
// it was stored before the battle; Gayan's final blow darkens the whole screen and the last ability ends its battle.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "battle/boss_encounters.h"
#include "battle/encounter_launch.h"
#include "battle/enemy_gayan.h"
#include "battle/party_member.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "game_window.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/title_gui.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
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

std::string text(int id)
{
	return velk::translate(id);
}

bool title_on_top()
{
	return velk::globals->title_gui_is_top() && !velk::globals->battle_game && !velk::globals->area_game;
}

std::string music_name()
{
	return tav::sprock::music ? tav::sprock::music->get_name() : "";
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

// ---- the last battle always reaches one of its ends ----

// How a fight ended: Gayan fell and the battle ended as done, the retry question came, or neither
// had come when the test stopped waiting.
enum class Fight_End { none, won, retry_asked, no_end };

const char *end_name(Fight_End end)
{
	switch (end) {
	case Fight_End::won:
		return "won";
	case Fight_End::retry_asked:
		return "retry asked";
	case Fight_End::no_end:
		return "no end";
	case Fight_End::none:
		break;
	}
	return "none";
}

bool retry_question_on_top()
{
	return !tav::sprock::guis.empty() && dynamic_cast<Yes_No_GUI *>(tav::sprock::guis.back());
}

Ferrowyn_Battle_Player *party_member(size_t index)
{
	velk::Battle_Game *battle = velk::globals->battle_game;
	return battle && battle->get_players().size() > index
		? dynamic_cast<Ferrowyn_Battle_Player *>(battle->get_players()[index])
		: nullptr;
}

bool screen_on_top(tav::gui::GUI *screen)
{
	return screen && !tav::sprock::guis.empty() && tav::sprock::guis.back() == screen;
}

// A seed whose first draws of rand(0, 1000) all come below limit: a luck test made right after
// seeding misses whenever the caster's luck allows any miss at all.
uint32_t seed_of_low_draws(int draws, int limit)
{
	for (uint32_t seed = 1;; seed++) {
		tav::util::srand(seed);
		bool low = true;
		for (int i = 0; i < draws && low; i++)
			low = tav::util::rand(0, 1000) < limit;
		if (low)
			return seed;
	}
}

// The retry question comes this long after the fall (the game's own wait is covered above; past the fade
// of 2500 ms any wait shows the same).
constexpr int short_gameover_delay = 3000;
// Ticks a fight of these tests may last before it counts as one without an end (each takes well under).
constexpr std::int64_t fight_budget = 2400;

// Beats that leave the title for the next fight of the pending encounter.
Beat next_fight(const std::string &encounter)
{
	return {title_on_top, [encounter] {
				set_pending_encounter(encounter);
				tav::sprock::guis.back()->exit();
			}};
}

// Waits, within budget ticks of the fight's start, for its end: the boss battle done with the boss
// fallen and no game over, or the retry question. A fight with no end by then is ended from outside so
// the next can begin; the retry question is answered "no". press_keys: the action key now and then,
// until the game is over (the party's blows, the dialogue boxes). every_tick runs first on each tick.
Beat wait_for_end(Fight_End &end, std::shared_ptr<std::int64_t> start, std::int64_t budget, bool press_keys,
	std::function<void()> every_tick = {})
{
	auto presses = std::make_shared<int>(0);
	return {[&end, start, budget, press_keys, presses, every_tick] {
				if (every_tick)
					every_tick();
				velk::Battle_Game *battle = velk::globals->battle_game;
				if (retry_question_on_top()) {
					end = Fight_End::retry_asked;
					return true;
				}
				if (battle && battle->is_done() && !battle->is_gameover()) {
					bool boss_standing = false;
					for (velk::Battle_Entity *enemy : battle->get_all_entities())
						if (enemy->get_type() == velk::Battle_Entity::ENEMY && enemy->get_stats()->hp > 0)
							boss_standing = true;
					end = boss_standing ? Fight_End::none : Fight_End::won;
					return true;
				}
				if (game_test::ticks_run() - *start > budget) {
					end = Fight_End::no_end;
					return true;
				}
				if (press_keys && battle && !battle->is_gameover() && ++*presses % 12 == 0)
					test::push_key(SDLK_RETURN);
				return false;
			},
		[&end] {
			if (end == Fight_End::retry_asked)
				test::push_key(SDLK_ESCAPE);
			else if (end == Fight_End::no_end && velk::globals->battle_game)
				velk::globals->battle_game->set_done(true);
		}};
}

// The last battle from every state a player can bring it to once Gayan's first final blow has struck (the
// party at 1 hit point, Wren and Brann talk on Wren's turn): the last ability cast at each difference of luck between its caster and Gayan (40)
// and by a blinded caster, with a generator that makes every luck test at the cast come out as a miss
// whenever the luck allows one; the last ability chosen and then taken back at the confirm button; and no
// last ability at all. Each run ends: Gayan falls and the battle ends as done, or the party falls to
// Gayan's next, lethal final blow and the retry question comes.
TEST_F(Boss_Battles_GL, TheLastBattleReachesOneOfItsEndsFromEveryState)
{
	if (!started)
		return;
	enum class Plan { cast, take_back, no_cast };
	struct Case {
		const char *what;
		int caster_luck;
		bool caster_blind;
		Plan plan;
		Fight_End expected;
	};
	const std::vector<Case> cases = {
		{"cast, luck 40 against 40", 40, false, Plan::cast, Fight_End::won},
		{"cast, luck 50 against 40", 50, false, Plan::cast, Fight_End::won},
		{"cast by a new party at level 4, luck 30 against 40", 30, false, Plan::cast, Fight_End::won},
		{"cast by a blinded caster", 40, true, Plan::cast, Fight_End::won},
		{"chosen, then taken back", 40, false, Plan::take_back, Fight_End::retry_asked},
		{"the final blow falls before any cast", 40, false, Plan::no_cast, Fight_End::retry_asked},
	};
	struct Outcome {
		Fight_End end = Fight_End::none;
		bool game_over_seen = false;
		int last_ability_marked = -1; // milestone 35 once the menu is back after taking the choice back
	};
	std::vector<Outcome> outcomes(cases.size());
	const uint32_t missing_seed = seed_of_low_draws(3, 100);
	std::vector<Beat> beats;
	set_pending_encounter("Battle_Gayan");
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		Outcome &o = outcomes[i];
		auto start = std::make_shared<std::int64_t>(0);
		if (i > 0)
			beats.push_back(next_fight("Battle_Gayan"));
		beats.push_back({[] { return velk::globals->area_game != nullptr && velk::globals->instance != nullptr; },
			[&c, start] {
				*start = game_test::ticks_run();
				// Blows of 1 point: the party cannot end the battle by striking.
				set_party(1, 1, 100000, 40);
				velk::globals->instance->set_milestone_complete(34, true);
				velk::globals->gameover_delay = short_gameover_delay;
				for (velk::Player_Stats &member : velk::globals->instance->players)
					member.weapon = velk::Weapon_Stats(0);
				velk::globals->instance->players[0].base.fixed.set_extra(0, c.caster_luck);
				auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get());
				ASSERT_NE(saved, nullptr);
				saved->add_vampire("vFire", true);
			}});
		// Through the opening message and the two lines, until Wren's menu is open.
		auto presses = std::make_shared<int>(0);
		beats.push_back({[presses] {
							 Ferrowyn_Battle_Player *wren = party_member(0);
							 if (velk::globals->instance->is_milestone_complete(34) && wren &&
								 screen_on_top(wren->get_menu_gui()))
								 return true;
							 if (++*presses % 12 == 0)
								 test::push_key(SDLK_RETURN);
							 return false;
						 },
			[&c] {
				if (c.caster_blind)
					velk::globals->instance->players[0].base.status = 2;
				if (c.plan != Plan::no_cast) {
					test::push_key(SDLK_DOWN);
					test::push_key(SDLK_DOWN);
					test::push_key(SDLK_RETURN);
				}
			}});
		if (c.plan != Plan::no_cast) {
			beats.push_back({[] { return party_member(0) && screen_on_top(party_member(0)->get_vampire_gui()); },
				[] { test::push_key(SDLK_RETURN); }});
			beats.push_back({[] { return party_member(0) && screen_on_top(party_member(0)->get_confirm_gui()); },
				[&c] { test::push_key(c.plan == Plan::cast ? SDLK_RETURN : SDLK_ESCAPE); }});
		}
		beats.push_back(wait_for_end(o.end, start, fight_budget, c.plan != Plan::cast, [&c, &o, missing_seed] {
			velk::Battle_Game *battle = velk::globals->battle_game;
			o.game_over_seen = o.game_over_seen || (battle && battle->is_gameover());
			Ferrowyn_Battle_Player *wren = party_member(0);
			// The effect has played and the ability resolves on the coming tick.
			if (wren && wren->get_vampire_stage() == 4)
				tav::util::srand(missing_seed);
			if (c.plan == Plan::take_back && o.last_ability_marked < 0 && wren && screen_on_top(wren->get_menu_gui()))
				o.last_ability_marked = velk::globals->instance->is_milestone_complete(35);
		}));
	}
	beats.push_back({title_on_top, [] {}});
	const size_t done = game_test::run_beats(beats, static_cast<std::int64_t>(cases.size()) * (fight_budget + 600));
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(cases[i].what);
		const Outcome &o = outcomes[i];
		EXPECT_STREQ(end_name(o.end), end_name(cases[i].expected));
		EXPECT_EQ(o.game_over_seen, cases[i].expected == Fight_End::retry_asked);
		if (cases[i].plan == Plan::take_back) {
			EXPECT_EQ(o.last_ability_marked, 0);
		}
	}
	EXPECT_EQ(done, beats.size()) << "the runs did not all come back to the title";
}

// Any boss battle whose whole party falls while the boss stands ends in the game over and the retry
// question, whatever the saved game says: also when it records the last ability as already used.
TEST_F(Boss_Battles_GL, APartyFelledByAnyBossIsAskedToRetry)
{
	if (!started)
		return;
	struct Case {
		const char *boss;
		bool last_ability_marked;
	};
	std::vector<Case> cases;
	for (const char *boss : {"Battle_Fiddler", "Battle_Palla", "Battle_Monster", "Battle_Gayan"})
		for (bool marked : {false, true})
			cases.push_back({boss, marked});
	std::vector<Fight_End> ends(cases.size(), Fight_End::none);
	std::vector<Beat> beats;
	set_pending_encounter(cases.front().boss);
	for (size_t i = 0; i < cases.size(); i++) {
		auto start = std::make_shared<std::int64_t>(0);
		if (i > 0)
			beats.push_back(next_fight(cases[i].boss));
		beats.push_back({[] { return velk::globals->area_game != nullptr && velk::globals->instance != nullptr; },
			[marked = cases[i].last_ability_marked, start] {
				*start = game_test::ticks_run();
				set_party(1, 0, 0, 10);
				velk::globals->instance->set_milestone_complete(35, marked);
				velk::globals->gameover_delay = short_gameover_delay;
			}});
		beats.push_back(wait_for_end(ends[i], start, fight_budget, true));
	}
	beats.push_back({title_on_top, [] {}});
	const size_t done = game_test::run_beats(beats, static_cast<std::int64_t>(cases.size()) * (fight_budget + 600));
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(std::string(cases[i].boss) + (cases[i].last_ability_marked ? ", last ability marked" : ""));
		EXPECT_STREQ(end_name(ends[i]), "retry asked");
	}
	EXPECT_EQ(done, beats.size()) << "the fights did not all come back to the title";
}

} // namespace
