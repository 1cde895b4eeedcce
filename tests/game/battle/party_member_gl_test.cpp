// The party member in a battle on the real engine, data and main loop: keys go into SDL's queue and reach
// the command menu and the member through the platform, one logic tick a loop iteration on a test clock.
// Attacking a chosen target, the arrow pointing at the target, defending, running away for a share of the
// gold, the quit question, browsing the party's statistics, a member's fall, the Second Chance and game over
// after ten seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arrow_ink.h"
#include "battle/battle_game.h"
#include "battle/party_member.h"
#include "battle_fixture.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "area_play.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "platform_clock.h"
#include "skip.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/battle_enemy.h"
#include "velk/general.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/omnipresent.h"
#include "velk/stats.h"
#include "velk/yes_no_gui.h"
#include "wulx3/event.h"

#include "party_window.h"

using game_test::top;
using party_window::Party_Member_GL;
using party_window::tick_ms;

namespace {

TEST_F(Party_Member_GL, AttackWalksUpAndStrikesTheTargetChosenWithTheArrows)
{
	struct Case {
		int weapon;
		const char *strike;
	};
	const std::vector<Case> cases = {{0, "punch"}, {4, "stab"}, {8, "reap"}, {1, "attack"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.strike);
		game->instance->players[0].weapon = velk::Weapon_Stats(c.weapon);
		game->instance->players[0].base.hp = 100;
		start_battle({{"Near", 10, 20}, {"Far", 40, 20}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		EXPECT_EQ(wren->get_menu_commands(),
			(std::vector<party_rules::Command>{party_rules::COMMAND_ATTACK, party_rules::COMMAND_ITEM,
				party_rules::COMMAND_DEFEND, party_rules::COMMAND_RUN}));

		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return wren->get_action() == Ferrowyn_Battle_Player::ACTION_ATTACK; }, 10));
		EXPECT_EQ(wren->get_target_index(), 0);
		// Right to left: the enemy whose right edge is further right comes first.
		press(SDLK_LEFT);
		EXPECT_EQ(wren->get_target_index(), 1);
		ASSERT_EQ(battle->get_highlighted_entities().size(), 1u);
		EXPECT_EQ(battle->get_highlighted_entities()[0], enemy("Near"));
		press(SDLK_LEFT);
		EXPECT_EQ(battle->get_highlighted_entities()[0], enemy("Far"));
		press(SDLK_RIGHT);
		EXPECT_EQ(battle->get_highlighted_entities()[0], enemy("Near"));

		press(SDLK_RETURN);
		EXPECT_EQ(wren->get_attack_stage(), 1);
		EXPECT_EQ(animation_of(wren), "walk_w");
		int walked = 0;
		ASSERT_TRUE(run_until([&] { return wren->get_attack_stage() == 2 || (walked++, false); }, 100));
		EXPECT_EQ(walked, 19); // the press's own tick was the first step
		EXPECT_EQ(wren->get_walk_offset().x, -1.0f);
		EXPECT_EQ(animation_of(wren), c.strike);
		ASSERT_TRUE(run_until([&] { return wren->get_attack_stage() == 3; }, 200));
		EXPECT_LT(enemy("Near")->get_stats()->hp, 1000);
		EXPECT_EQ(enemy("Far")->get_stats()->hp, 1000);
		EXPECT_EQ(animation_of(wren), "walk_e");
		ASSERT_TRUE(run_until([&] { return battle->get_turn() != 0; }, 200));
		EXPECT_EQ(wren->get_walk_offset().x, 0.0f);
		EXPECT_EQ(animation_of(wren), "stand_w");
		end_battle();
	}
}

// The arrow beside the chosen target points at it: to the right of an enemy pointing left, to the
// left of a party member pointing right, level with the fighter's top. Read from the frame while the
// target is chosen against the frame of the command menu before it, which has no arrow.
TEST_F(Party_Member_GL, TheTargetArrowPointsAtTheChosenFighter)
{
	for (int milestone : {0, 1, 2}) // the notices of the menu, the attack and the items are read
		game->instance->set_milestone_complete(milestone, true);
	velk::Object potion;
	potion.type = velk::OBJECT_ITEM;
	potion.id = 1;
	potion.quantity = 1;
	game->instance->inventory.add(potion);
	struct Case {
		const char *target;
		std::vector<SDL_Keycode> keys; // from the command menu to the target's choice
		tav::util::Rectangle<int> around;
		tav::util::Rectangle<int> arrow;
		const char *pointing;
	};
	const std::vector<Case> cases = {
		// The Goo stands at (40, 20), its picture's right edge at 68 and its top at 21.
		{"an enemy", {SDLK_RETURN}, {50, 10, 40, 20}, {74, 21, 9, 8}, "left"},
		// Wren stands at (120, 18), her picture's left edge at 121 and its top at 18; her own picture
		// changes meanwhile, right of the box read.
		{"Wren, with a potion", {SDLK_DOWN, SDLK_RETURN, SDLK_RETURN}, {95, 15, 25, 15}, {106, 18, 9, 8},
			"right"},
	};
	auto next_frame_box = [this](tav::util::Rectangle<int> box) {
		std::optional<game_test::Screen_Box> read;
		services.before_present = [&] { read = game_test::read_screen_box(box); };
		services.frames_asked = 1;
		EXPECT_TRUE(run_until([&] { return read.has_value(); }, 30)) << "no frame was drawn";
		services.before_present = nullptr;
		return read.value_or(game_test::Screen_Box{box, {}});
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.target);
		start_battle({{"Goo", 40, 20}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		const game_test::Screen_Box without = next_frame_box(c.around);
		for (SDL_Keycode key : c.keys) {
			press(key);
			run_for(5);
		}
		const game_test::Screen_Box with = next_frame_box(c.around);
		const game_test::Arrow_Ink arrow = game_test::arrow_ink(with, without);
		EXPECT_EQ(arrow.bounds, c.arrow);
		EXPECT_EQ(arrow.pointing, c.pointing);
		end_battle();
	}
}

// A won battle pays its gold and experience, and the experience levels Wren up by the game's table once it
// reaches a level's mark (250 for level 2, 1000 for level 3), each level adding that row's numbers.
TEST_F(Party_Member_GL, AWonBattleGivesItsGoldAndExperienceAndLevelsUpAtTheMark)
{
	struct Stats {
		int level, max_hp, max_mp, attack, defense, luck;
		bool operator==(const Stats &) const = default;
	};
	struct Case {
		int experience_before;
		Stats after;
		std::vector<std::string> messages;
	};
	const std::vector<std::string> rewards = {"Found 15 gold.", "Gained 12 experience."};
	const std::vector<Case> cases = {
		{237, {1, 100, 20, 10, 0, 10}, rewards},
		{238, {2, 125, 30, 15, 0, 15}, {rewards[0], rewards[1], "Wren gained a level!"}},
		{990, {3, 150, 45, 20, 5, 20}, {rewards[0], rewards[1], "Wren gained 2 levels!"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.experience_before);
		velk::Player_Stats &wren = game->instance->players[0];
		wren.level = 1;
		wren.experience = c.experience_before;
		wren.base.fixed.max_hp = 100;
		wren.base.fixed.max_mp = 20;
		wren.base.fixed.attack = 10;
		wren.base.fixed.defense = 0;
		wren.base.fixed.set_extra(0, 10);
		wren.base.hp = 100;
		wren.weapon = velk::Weapon_Stats(0);
		game->instance->gold = 100;
		start_battle({{.name = "Goo", .hp = 1, .gold = 15, .experience = 12}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return member(0)->get_action() == Ferrowyn_Battle_Player::ACTION_ATTACK; }, 10));
		press(SDLK_RETURN);
		// The closing messages, read as they come.
		int ticks = 0;
		ASSERT_TRUE(run_until(
			[&] {
				if (velk::globals->dialogue_active(battle, false) && ++ticks % 8 == 0)
					test::push_key(SDLK_RETURN);
				return battle->transitions_out > 0;
			},
			2000));
		EXPECT_EQ(game->dialogues, c.messages);
		EXPECT_EQ(game->instance->gold, 115);
		EXPECT_EQ(wren.experience, c.experience_before + 12);
		const velk::Fixed_Stats &f = wren.base.fixed;
		EXPECT_EQ((Stats{wren.level, f.max_hp, f.max_mp, f.attack, f.defense, f.get_extra(0)}), c.after);
		end_battle();
	}
}

// The menu offers what the member can do: abilities only with a partner to pay for them, no escape from a boss.
TEST_F(Party_Member_GL, TheMenuOffersAbilitiesOnlyWithAPartnerAndNoEscapeFromABoss)
{
	using party_rules::Command;
	struct Case {
		bool with_brann;
		bool boss;
		std::vector<Command> rows;
	};
	const std::vector<Case> cases = {
		{false, false,
			{party_rules::COMMAND_ATTACK, party_rules::COMMAND_ITEM, party_rules::COMMAND_DEFEND,
				party_rules::COMMAND_RUN}},
		{true, false,
			{party_rules::COMMAND_ATTACK, party_rules::COMMAND_ITEM, party_rules::COMMAND_VAMPIRE,
				party_rules::COMMAND_DEFEND, party_rules::COMMAND_RUN}},
		{true, true,
			{party_rules::COMMAND_ATTACK, party_rules::COMMAND_ITEM, party_rules::COMMAND_VAMPIRE,
				party_rules::COMMAND_DEFEND}},
	};
	auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(game->instance.get());
	ASSERT_NE(saved, nullptr);
	saved->add_vampire("vBolt", true);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "brann " << c.with_brann << " boss " << c.boss);
		if (c.with_brann && game->instance->players.size() == 1)
			add_brann();
		start_battle({{"Goo"}}, c.boss);
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		EXPECT_EQ(member(0)->get_menu_commands(), c.rows);
		end_battle();
	}
}

// The enemies' order on screen may change while the member walks up: the blow still lands on the one chosen.
TEST_F(Party_Member_GL, TheStrikeHitsTheConfirmedTargetEvenWhenTheEnemiesMoved)
{
	start_battle({{"Near", 10, 20}, {"Far", 40, 20}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	press(SDLK_RETURN);
	press(SDLK_LEFT);
	ASSERT_EQ(wren->get_target_index(), 1);
	press(SDLK_RETURN);
	ASSERT_EQ(wren->get_attack_stage(), 1);
	// Far steps behind Near: Near now comes first among the enemies.
	static_cast<velk::Battle_Enemy *>(enemy("Far"))->set_position({0, 20});
	ASSERT_EQ(wren->get_entities_that_can_be_selected().at(0), enemy("Near"));
	ASSERT_TRUE(run_until([&] { return wren->get_attack_stage() == 3; }, 200));
	EXPECT_LT(enemy("Near")->get_stats()->hp, 1000);
	EXPECT_EQ(enemy("Far")->get_stats()->hp, 1000);
}

// Once the last blow was struck, Wren and Brann speak before her first turn and the menu waits for them.
TEST_F(Party_Member_GL, BeforeTheLastFightWrenAndBrannSpeakOnceThenTheMenuOpens)
{
	add_brann();
	game->instance->set_milestone_complete(34, true);
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return find_steps<Dialogue_Step>(battle).size() == 2; }, 30));
	run_for(30);
	EXPECT_FALSE(menu_open()) << "the menu waits for the talk";
	for (int page = 0; page < 2; page++) {
		ASSERT_TRUE(run_until([&] { return velk::globals->dialogue_active(battle, true); }, 100));
		run_for(120); // every letter shown
		press(SDLK_RETURN);
		run_for(30);
	}
	ASSERT_TRUE(run_until([&] { return menu_open(); }, 200));
	EXPECT_TRUE(find_steps<Dialogue_Step>(battle).empty());
	// Defending hands the turn on; at her next turn nobody speaks again.
	press_all({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
	ASSERT_TRUE(run_until([&] { return menu_open(1); }, 200));
	press_all({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
	ASSERT_TRUE(run_until([&] { return menu_open(0); }, 300));
	EXPECT_TRUE(find_steps<Dialogue_Step>(battle).empty());
}

TEST_F(Party_Member_GL, DefendingHoldsTheTurnASecondAndLastsUntilTheNextMenu)
{
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	press_all({SDLK_DOWN, SDLK_DOWN});
	velk::Ticks chosen = velk::Globals::get_ticks();
	press(SDLK_RETURN);
	EXPECT_EQ(wren->get_action(), Ferrowyn_Battle_Player::ACTION_DEFEND);
	EXPECT_TRUE(wren->is_defending());
	EXPECT_EQ(tav::gfx::get_current_notification(), "Bracing for the next blow.");
	ASSERT_TRUE(run_until([&] { return battle->get_turn() != 0; }, 200));
	velk::Ticks passed = velk::Globals::get_ticks() - chosen;
	EXPECT_GE(passed, 1000);
	EXPECT_LE(passed, 1000 + 3 * tick_ms);
	EXPECT_TRUE(wren->is_defending());
	ASSERT_TRUE(run_until([&] { return menu_open(); }, 400));
	EXPECT_FALSE(wren->is_defending());
}

TEST_F(Party_Member_GL, RunningAwayCostsFivePercentOfTheGold)
{
	struct Case {
		int gold;
		int coin; // 0 gets away
		const char *message;
		int gold_after;
	};
	const std::vector<Case> cases = {
		{19, 0, "", 19}, // loses nothing: the battle ends at once
		{20, 0, "Got away, but dropped 1 gold.", 19},
		{1000, 0, "Got away, but dropped 50 gold.", 950},
		{1000, 1, "", 1000}, // the escape fails
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gold);
		SCOPED_TRACE(c.coin);
		game->instance->gold = c.gold;
		start_battle({{"Goo"}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		press_all({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN});
		seed_next_coin(c.coin);
		press(SDLK_RETURN);
		if (c.coin == 1) {
			EXPECT_EQ(tav::gfx::get_current_notification(), "Couldn't get away!");
			EXPECT_FALSE(wren->is_running());
			ASSERT_TRUE(run_until([&] { return battle->get_turn() != 0; }, 200));
			EXPECT_EQ(battle->transitions_out, 0);
		} else {
			EXPECT_TRUE(wren->is_running());
			EXPECT_EQ(animation_of(wren), "walk_e");
			ASSERT_TRUE(run_until([&] { return battle->transitions_out > 0 || !game->dialogues.empty(); }, 100));
			if (c.message[0] == '\0') {
				EXPECT_TRUE(game->dialogues.empty());
				EXPECT_EQ(battle->transitions_out, 1);
			} else {
				ASSERT_EQ(game->dialogues.size(), 1u);
				EXPECT_EQ(game->dialogues[0], c.message);
				EXPECT_EQ(battle->transitions_out, 0) << "the battle waits for the message";
				ASSERT_TRUE(run_until([&] { return velk::globals->dialogue_active(battle, true); }, 100));
				run_for(30);
				press(SDLK_RETURN);
				ASSERT_TRUE(run_until([&] { return battle->transitions_out > 0; }, 200));
			}
		}
		EXPECT_EQ(game->instance->get_gold(), c.gold_after);
		end_battle();
	}
}

TEST_F(Party_Member_GL, BackAsksToQuitOnlyFromTheMenuAndLeavesTargetChoosing)
{
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	press(SDLK_ESCAPE);
	ASSERT_TRUE(velk::globals->is_mini_paused());
	ASSERT_FALSE(tav::sprock::guis.empty());
	EXPECT_NE(dynamic_cast<velk::Yes_No_GUI *>(tav::sprock::guis.back()), nullptr);
	velk::Ticks frozen = velk::Globals::get_ticks();
	run_for(30);
	EXPECT_EQ(velk::Globals::get_ticks(), frozen) << "the game clock stands still under the quit question";
	// Back cancels the question; the menu is still there.
	ASSERT_TRUE(run_until([] { return !tav::sprock::guis.back()->is_transitioning_in(); }, 60));
	press(SDLK_ESCAPE);
	ASSERT_TRUE(run_until([&] { return !velk::globals->is_mini_paused() && menu_open(); }, 60));
	EXPECT_GT(velk::Globals::get_ticks(), frozen);

	// Choosing a target, back returns to the menu and asks nothing.
	run_for(10); // the question's lockout
	press(SDLK_RETURN);
	ASSERT_TRUE(run_until([&] { return wren->get_action() == Ferrowyn_Battle_Player::ACTION_ATTACK; }, 10));
	press(SDLK_ESCAPE);
	EXPECT_FALSE(velk::globals->is_mini_paused());
	EXPECT_EQ(wren->get_action(), Ferrowyn_Battle_Player::ACTION_CHOOSING);
	EXPECT_TRUE(menu_open());
}

TEST_F(Party_Member_GL, UpOnTheTopRowBrowsesThePartyAndOpensTheirStatistics)
{
	add_brann();
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	press(SDLK_UP);
	ASSERT_EQ(wren->get_action(), Ferrowyn_Battle_Player::ACTION_BROWSE);
	EXPECT_EQ(wren->get_browse_index(), 1);
	EXPECT_EQ(wren->get_menu_gui(), nullptr);
	press(SDLK_RETURN);
	ASSERT_FALSE(tav::sprock::guis.empty());
	auto *stats = dynamic_cast<Player_Stats_GUI *>(tav::sprock::guis.back());
	ASSERT_NE(stats, nullptr);
	EXPECT_EQ(wren->get_stats_gui(), stats);
	ASSERT_TRUE(run_until([&] { return !stats->is_transitioning_in(); }, 60));
	// Back closes the statistics without asking to quit.
	press(SDLK_ESCAPE);
	EXPECT_FALSE(velk::globals->is_mini_paused());
	EXPECT_EQ(wren->get_stats_gui(), nullptr);
	ASSERT_TRUE(run_until([] { return tav::sprock::guis.empty(); }, 60));

	struct Move {
		SDL_Keycode key;
		int browse;
	};
	for (Move move : {Move{SDLK_LEFT, 0}, Move{SDLK_UP, 0}, Move{SDLK_RIGHT, 1}}) {
		press(move.key);
		EXPECT_EQ(wren->get_browse_index(), move.browse);
	}
	press(SDLK_DOWN);
	EXPECT_EQ(wren->get_action(), Ferrowyn_Battle_Player::ACTION_CHOOSING);
	EXPECT_TRUE(menu_open());
}

// A statistics box still open when its battle ended answers no member of the next battle, not even the one
// made where its own member was: its Back lets no member's Back in the menu pass without the quit question.
TEST_F(Party_Member_GL, AStatisticsBoxLeftByAnEndedBattleAnswersNoMemberOfTheNext)
{
	add_brann();
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	const void *box_opener = member(0);
	press_all({SDLK_UP, SDLK_RETURN});
	ASSERT_TRUE(run_until([] { return top<Player_Stats_GUI>() != nullptr; }, 60));
	Player_Stats_GUI *old_box = top<Player_Stats_GUI>();
	leave_battle();

	// The members of the next battle take the slots of the last one's: one of them the box's member's.
	start_battle({{"Goo"}});
	int heir = -1;
	for (int i = 0; i < 2; i++)
		if (member(i) == box_opener)
			heir = i;
	ASSERT_GE(heir, 0) << "no member of the next battle was made where the box's member was";
	for (int i = 0; i < heir; i++) {
		ASSERT_TRUE(run_until([&] { return menu_open(i); }, 600));
		choose_command(2); // defend
	}
	ASSERT_TRUE(run_until([&] { return menu_open(heir); }, 600));
	// The old box, under the menu, answers Back; then Back is pressed in the menu.
	WULX_Event back;
	back.type = WULX_KEY_DOWN;
	back.keyboard.code = velk::globals->key_b2;
	old_box->handle_event(&back);
	press(SDLK_ESCAPE);
	EXPECT_TRUE(velk::globals->is_mini_paused()) << "Back in the menu asked nothing";
	ASSERT_FALSE(tav::sprock::guis.empty());
	EXPECT_NE(dynamic_cast<velk::Yes_No_GUI *>(tav::sprock::guis.back()), nullptr);
}

TEST_F(Party_Member_GL, AClickAnywhereOnAMembersPictureInTheMenuOpensTheirStatistics)
{
	add_brann();
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	struct Click {
		const char *where;
		int member;
		bool on_picture; // a clear column at the picture's edge, else the column just past it
	};
	const std::vector<Click> clicks = {
		{"a clear edge of Wren's picture", 0, true},
		{"just off Wren's picture", 0, false},
		{"a clear edge of Brann's picture", 1, true},
		{"just off Brann's picture", 1, false},
	};
	for (const Click &c : clicks) {
		SCOPED_TRACE(c.where);
		ASSERT_TRUE(menu_open());
		Ferrowyn_Battle_Player *clicked = member(c.member);
		tav::gfx::Sprite *sprite = clicked->get_sprite();
		ASSERT_NE(sprite, nullptr);
		tav::gfx::Image *picture = sprite->get_current_image();
		ASSERT_NE(picture, nullptr);
		const int w = picture->size.w, h = picture->size.h;
		tav::util::Point<int> opaque_tl, opaque_br;
		sprite->get_bounds(opaque_tl, opaque_br);
		// The side of the picture with clear columns beside the figure.
		const bool left = opaque_tl.x > 0;
		ASSERT_TRUE(left || opaque_br.x < w - 1) << "the figure fills the picture's width";
		int column = left ? 0 : w - 1;
		if (!c.on_picture)
			column += left ? -1 : 1;
		// Drawn centred in the member's tile.
		const tav::util::Point<float> at = clicked->get_draw_pos();
		const float x = at.x + static_cast<float>((12 - w) / 2 + column) + 0.5f;
		const float y = at.y + static_cast<float>((12 - h) / 2 + h / 2) + 0.5f;
		test::push_click(x, y);
		iterate();
		auto *stats = tav::sprock::guis.empty() ? nullptr : dynamic_cast<Player_Stats_GUI *>(tav::sprock::guis.back());
		EXPECT_EQ(stats != nullptr, c.on_picture);
		if (stats == nullptr)
			continue;
		EXPECT_EQ(wren->get_stats_gui(), stats);
		ASSERT_TRUE(run_until([&] { return !stats->is_transitioning_in(); }, 60));
		press(SDLK_ESCAPE);
		ASSERT_TRUE(run_until([&] { return menu_open(); }, 60));
	}
}

TEST_F(Party_Member_GL, AFallLiesDownRevivesWithASecondChanceOrEndsTheGameAfterTenSeconds)
{
	struct Case {
		const char *name;
		bool with_brann;
		int second_chances;
	};
	const std::vector<Case> cases = {
		{"one of two falls", true, 0},
		{"second chance", false, 2},
		{"game over", false, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (size_t i = 1; i < game->instance->players.size(); i++)
			delete game->instance->players[i].sprite;
		game->instance->players.resize(1);
		game->instance->players[0].base.hp = 100;
		game->instance->players[0].base.mp = 3;
		if (c.with_brann)
			add_brann();
		game->instance->inventory = velk::Inventory();
		if (c.second_chances > 0) {
			velk::Object chance;
			chance.type = velk::OBJECT_SPECIAL;
			chance.id = 5;
			chance.quantity = c.second_chances;
			game->instance->inventory.add(chance);
		}
		start_battle({{"Brute", 20, 20, false, 99999}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		press_all({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}); // defend: the brute's blow still fells anyone
		if (c.with_brann) {
			ASSERT_TRUE(run_until([&] { return menu_open(1); }, 200));
			press_all({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
		}
		auto someone_fell = [&] {
			for (const velk::Player_Stats &m : game->instance->players)
				if (m.base.hp <= 0)
					return true;
			return game->instance->inventory.get_all()[0].quantity < c.second_chances;
		};
		ASSERT_TRUE(run_until(someone_fell, 600));
		if (c.with_brann) {
			int down = 0;
			for (velk::Battle_Entity *m : battle->get_players()) {
				if (m->get_stats()->hp <= 0) {
					down++;
					EXPECT_EQ(animation_of(m), "dead");
					EXPECT_EQ(m->get_stats()->status, 0);
				}
			}
			EXPECT_EQ(down, 1);
			EXPECT_FALSE(battle->is_gameover());
		} else if (c.second_chances > 0) {
			const velk::Player_Stats &wren = game->instance->players[0];
			EXPECT_EQ(wren.base.hp, 100);
			EXPECT_EQ(wren.base.mp, 25);
			EXPECT_TRUE(run_until([&] { return animation_of(member(0)) == "stand_w"; }, 60))
				<< "back on her feet once the blow's flinch is over";
			EXPECT_EQ(game->instance->inventory.get_all()[0].quantity, c.second_chances - 1);
			EXPECT_FALSE(battle->is_gameover());
			EXPECT_TRUE(run_until(
				[] {
					return tav::gfx::get_current_notification() ==
						   "The Second Chance glows: everyone stands again!";
				},
				400));
		} else {
			ASSERT_TRUE(battle->is_gameover());
			EXPECT_EQ(animation_of(member(0)), "dead");
			EXPECT_EQ(tav::gfx::get_current_notification(), "The party has fallen...");
			EXPECT_TRUE(velk::globals->omnipresent_game->is_fading());
			velk::Ticks fell = velk::Globals::get_ticks();
			ASSERT_TRUE(run_until([&] { return velk::Globals::get_ticks() >= fell + 9950; }, 1000));
			EXPECT_EQ(velk::globals->battle_game, battle) << "still there before ten seconds";
			ASSERT_TRUE(run_until([&] { return velk::globals->battle_game == nullptr; }, 20));
			velk::Ticks ended = velk::Globals::get_ticks();
			EXPECT_GE(ended - fell, 10000);
			EXPECT_LE(ended - fell, 10000 + 2 * tick_ms);
			battle = nullptr; // the loop deleted it
		}
		end_battle();
	}
}

// What the player sees of a lost battle: the picture stays for most of the ten seconds and fades over the
// last two and a half to the fade colour.
TEST_F(Party_Member_GL, ALostBattleFadesTheScreenOverItsLastSeconds)
{
	const SDL_Color fade = {200, 0, 0, 255};
	velk::globals->gameover_fade_colour = fade;
	game->instance->players[0].base.hp = 1;
	start_battle({{"Brute", 20, 50, false, 99999}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	press_all({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
	ASSERT_TRUE(run_until([&] { return battle->is_gameover(); }, 600));
	const velk::Ticks fell = velk::Globals::get_ticks();
	struct Moment {
		velk::Ticks after;
		const char *what;
		int min_red, max_red; // of the fade colour's 200
	};
	const std::vector<Moment> moments = {{1000, "the battle still shows", 0, 99},
		{7000, "the fade has not begun", 0, 99}, {8750, "halfway through the fade", 61, 159},
		{9900, "all but faded", 190, 200}};
	for (const Moment &m : moments) {
		SCOPED_TRACE(m.what);
		ASSERT_TRUE(run_until([&] { return velk::Globals::get_ticks() >= fell + m.after; }, 1000));
		const int frames = services.frames;
		services.frames_asked = 1;
		ASSERT_TRUE(run_until([&] { return services.frames > frames; }, 30)) << "no frame was drawn";
		const test_support::RGBA seen = services.last;
		EXPECT_GE(seen.r, m.min_red);
		EXPECT_LE(seen.r, m.max_red);
		if (m.after > 9000) {
			EXPECT_EQ(seen.g, 0);
			EXPECT_EQ(seen.b, 0);
		}
	}
}

} // namespace
