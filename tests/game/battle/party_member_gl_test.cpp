// The party member in a battle on the real engine, data and main loop: keys go into SDL's queue and reach
// the command menu and the member through the platform, one logic tick a loop iteration on a test clock.
// Attacking a chosen target, defending, running away for a share of the gold, the quit question,
// browsing the party's statistics, a member's fall, the Second Chance and game over after ten seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "battle/party_member.h"
#include "battle_fixture.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "platform_clock.h"
#include "skip.h"
#include "sprock/error.h"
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

namespace {

namespace fs = std::filesystem;

// The game's globals without a title screen (the battle is all there is), writing down the dialogues.
class Party_Globals : public Ferrowyn_Globals {
public:
	bool add_title_gui() override { return true; }
	void do_dialogue(std::string tag, std::string text, velk::Dialogue_Type type, velk::Dialogue_Position position,
		velk::Step *monitor) override
	{
		dialogues.push_back(text);
		Ferrowyn_Globals::do_dialogue(std::move(tag), std::move(text), type, position, monitor);
	}
	std::vector<std::string> dialogues;
};

// The game's battle with the game's party members and dummy enemies; the party always moves first and the
// wipe out only counts.
class Party_Battle : public Ferrowyn_Battle_Game {
public:
	Party_Battle(std::vector<velk_test::Dummy_Enemy *> enemies, bool boss) :
		Ferrowyn_Battle_Game("", 0), waiting(std::move(enemies))
	{
		boss_battle = boss;
	}
	~Party_Battle() override
	{
		for (velk_test::Dummy_Enemy *enemy : waiting)
			delete enemy;
	}
	bool start() override
	{
		bool started = Ferrowyn_Battle_Game::start();
		for (velk_test::Dummy_Enemy *enemy : waiting)
			add_entity(enemy);
		waiting.clear();
		turn = 0;
		next_turn_time = 0;
		tav::gfx::internal::clear_notifications();
		return started;
	}
	velk::Battle_Player *create_player(int index) override { return new Ferrowyn_Battle_Player(index); }
	void start_transition_out() override { transitions_out++; }

	int transitions_out = 0;

private:
	std::vector<velk_test::Dummy_Enemy *> waiting;
};

// The platform's loop services, keeping the colour of one virtual-screen pixel of the frame about to be shown.
class Capturing_Services : public velk::Loop_Services {
public:
	bool poll_event(SDL_Event &event) override { return real.poll_event(event); }
	WULX_Event *deliver(SDL_Event &event) override { return real.deliver(event); }
	WULX_Event *pop_pushed_event() override { return real.pop_pushed_event(); }
	bool update() override { return real.update(); }
	WULX_Event *deliver_timer_event() override { return real.deliver_timer_event(); }
	void update_animations() override { real.update_animations(); }
	bool has_screens() override { return real.has_screens(); }
	void check_work_image() override { real.check_work_image(); }
	bool controller_enabled() override { return real.controller_enabled(); }
	void enable_controller(bool on) override { real.enable_controller(on); }
	bool controller_event(SDL_Event &event) override { return real.controller_event(event); }
	void update_controller() override { real.update_controller(); }
	void clear_frame() override { real.clear_frame(); }
	void draw_screens() override { real.draw_screens(); }
	void draw_notifications() override { real.draw_notifications(); }
	void draw_controller() override { real.draw_controller(); }
	void present() override
	{
		const int x = tav::sprock::screen_offset.x + static_cast<int>(watched.x * tav::sprock::scale);
		const int y = tav::sprock::screen_offset.y + static_cast<int>(watched.y * tav::sprock::scale);
		last = test_support::target_pixel(x, y);
		frames++;
		real.present();
	}

	velk::Loop_Services &real = velk::get_platform_loop_services();
	tav::util::Point<int> watched{72, 8};
	test_support::RGBA last;
	int frames = 0;
};

struct Enemy_Spec {
	std::string name;
	int x = 20;
	int y = 20;
	bool passive = true;
	int attack = 10;
	int hp = 1000;
};

constexpr int tick_ms = 17;

class Party_Member_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::static_start_all(0);
		tav::sprock::tile_size = 12;
		tav::sprock::convert_directions_to_focus_events = true; // as the program runs
		argv = test_support::make_argv(args);
		tav::sprock::argc = static_cast<int>(args.size());
		tav::sprock::argv = argv.data();
		try {
			started = velk::start({144, 81});
		}
		catch (const tav::util::Error &e) {
			ADD_FAILURE() << e.error_message;
		}
		if (!started) {
			if (getenv("DISPLAY") == nullptr)
				SKIP_OR_FAIL("no display");
			GTEST_FAIL() << "the engine did not start";
		}
		test_support::pin_loaded_libraries();
		try {
			game = new Party_Globals();
			velk::globals = game;
			game->load_translation();
			game->instance = std::make_unique<Ferrowyn_Globals::Instance>();
		}
		catch (const tav::util::Error &e) {
			GTEST_FAIL() << e.error_message;
		}
		velk::Globals::reset_mini_pause();
		// Notices come and go on the test clock too.
		tav::gfx::internal::set_notification_clock([] { return static_cast<Uint32>(velk::real_ticks()); });
		loop = std::make_unique<velk::Main_Loop>(services);
		loop->begin();
		settle();
	}

	void TearDown() override
	{
		loop.reset();
		tav::gfx::internal::set_notification_clock(nullptr);
		if (started)
			velk::end();
		tav::sprock::static_end();
		tav::sprock::convert_directions_to_focus_events = false;
	}

	// The loop runs a burst of ticks after it begins; from then on one tick an iteration.
	void settle()
	{
		for (int i = 0; i < 200; i++) {
			std::int64_t before = loop->get_ticks_run();
			iterate();
			if (loop->get_ticks_run() == before + 1 && i > 80)
				return;
		}
	}

	void iterate()
	{
		clock.advance(tick_ms);
		platform_clock.advance(tick_ms);
		ASSERT_TRUE(loop->iterate()) << "the loop ended";
	}

	// Iterations until done holds; false after limit.
	bool run_until(const std::function<bool()> &done, int limit = 2000)
	{
		for (int i = 0; i < limit; i++) {
			if (done())
				return true;
			iterate();
			if (HasFatalFailure())
				return false;
		}
		return done();
	}

	void run_for(int iterations)
	{
		for (int i = 0; i < iterations && !HasFatalFailure(); i++)
			iterate();
	}

	velk::Player_Stats &add_brann(int hp = 100)
	{
		velk::Player_Stats brann;
		brann.name = "Brann";
		brann.base.set_name("Brann");
		brann.base.fixed.max_hp = 100;
		brann.base.fixed.max_mp = 25;
		brann.base.fixed.attack = 25;
		brann.base.fixed.defense = 25;
		brann.base.fixed.set_extra(0, 10);
		brann.base.hp = hp;
		brann.base.mp = 25;
		brann.sprite = new tav::gfx::Sprite("brann");
		game->instance->players.push_back(brann);
		return game->instance->players.back();
	}

	Party_Battle *start_battle(const std::vector<Enemy_Spec> &specs, bool boss = false)
	{
		std::vector<velk_test::Dummy_Enemy *> enemies;
		for (const Enemy_Spec &spec : specs) {
			auto *enemy = new velk_test::Dummy_Enemy(spec.name, spec.hp, spec.attack);
			enemy->passive = spec.passive;
			enemy->sprite = new tav::gfx::Sprite("dummy");
			// As lucky as the party: never a lucky miss nor a critical hit.
			enemy->get_stats()->fixed.set_extra(0, 10);
			enemy->set_position({spec.x, spec.y});
			enemies.push_back(enemy);
		}
		battle = new Party_Battle(enemies, boss);
		velk::globals->battle_game = battle;
		battle->start();
		return battle;
	}

	// The battle leaves the slot; its screens close.
	void end_battle()
	{
		if (velk::globals->battle_game == battle) {
			velk::globals->battle_game = nullptr;
			delete battle;
		}
		battle = nullptr;
		for (tav::gui::GUI *screen : tav::sprock::guis)
			if (!screen->is_transitioning_out())
				screen->exit();
		run_until([] { return tav::sprock::guis.empty(); }, 100);
		game->dialogues.clear();
		tav::gfx::internal::clear_notifications();
	}

	Ferrowyn_Battle_Player *member(int index)
	{
		return dynamic_cast<Ferrowyn_Battle_Player *>(battle->get_players().at(static_cast<size_t>(index)));
	}

	velk::Battle_Entity *enemy(const std::string &name)
	{
		for (velk::Battle_Entity *e : battle->get_all_entities())
			if (e->get_type() == velk::Battle_Entity::ENEMY && e->get_name() == name)
				return e;
		return nullptr;
	}

	// The member's command menu is the top screen.
	bool menu_open(int index = 0)
	{
		Ferrowyn_Battle_Player *m = member(index);
		return m->get_menu_gui() && !tav::sprock::guis.empty() &&
			   tav::sprock::guis.back() == static_cast<tav::gui::GUI *>(m->get_menu_gui());
	}

	// A key pressed and released, and one iteration to take it.
	void press(SDL_Keycode key)
	{
		test::push_key(key);
		iterate();
	}

	void press_all(const std::vector<SDL_Keycode> &keys)
	{
		for (SDL_Keycode key : keys)
			press(key);
	}

	// Seeds the generator so that the next rand(0, 1) gives draw.
	static void seed_next_coin(int draw)
	{
		for (unsigned long seed = 1; seed < 1000; seed++) {
			tav::util::srand(seed);
			if (tav::util::rand(0, 1) == draw) {
				tav::util::srand(seed);
				return;
			}
		}
	}

	static std::string animation_of(velk::Battle_Entity *entity)
	{
		return entity->get_sprite() ? entity->get_sprite()->get_animation() : "";
	}

	test::Fake_Clock clock{1000};
	// Screens open and close on the platform's clock: it keeps pace with the game's.
	test::Fake_Platform_Clock platform_clock{1000};
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
	test_support::Scoped_Cwd cwd{fs::path(FERROWYN_ARCHIVE).parent_path().string()};
	std::vector<std::string> args = {"ferrowyn", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"};
	std::vector<char *> argv;
	bool started = false;
	Party_Globals *game = nullptr;
	Capturing_Services services;
	std::unique_ptr<velk::Main_Loop> loop;
	Party_Battle *battle = nullptr;
};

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
