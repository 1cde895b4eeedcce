// The party member in a battle on the real engine, data and main loop: keys go into SDL's queue and reach
// the command menu and the member through the platform, one logic tick a loop iteration on a test clock.
// Shared by the window tests of the member's commands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "battle/party_member.h"
#include "battle_fixture.h"
#include "engine_harness.h"
#include "core/globals.h"
#include "core/instance.h"
#include "fake_clock.h"
#include "game_window.h"
#include "gl_window.h"
#include "harness_map.h"
#include "menus/dialogs.h"
#include "platform_clock.h"
#include "reused_slots.h"
#include "sprock/error.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_enemy.h"
#include "velk/forwarding_loop_services.h"
#include "velk/general.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/stats.h"

namespace party_window {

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

// A party member in one of the party's two slots.
using Slot_Member = test_support::In_Reused_Slots<Ferrowyn_Battle_Player, 2>;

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
		for (velk_test::Dummy_Enemy *enemy : waiting) {
			add_gold(enemy->get_gold());
			add_experience(enemy->get_experience());
			add_entity(enemy);
		}
		waiting.clear();
		turn = 0;
		next_turn_time = 0;
		tav::gfx::internal::clear_notifications();
		return started;
	}
	// Made in the slots the last battle's members were freed from, as a plain allocator often makes them.
	velk::Battle_Player *create_player(int index) override { return new Slot_Member(index); }
	void start_transition_out() override { transitions_out++; }

	int transitions_out = 0;

private:
	std::vector<velk_test::Dummy_Enemy *> waiting;
};

// The platform's loop services, keeping the colour of one virtual-screen pixel of the frame about to be shown.
// Frames are drawn only for a check that reads them (before_present, or frames asked for) and while a screen
// opens: logic alone runs much faster under the software renderer.
class Capturing_Services : public velk::Forwarding_Loop_Services {
public:
	Capturing_Services() : Forwarding_Loop_Services(velk::get_platform_loop_services()) {}

	bool wants_frame() override { return before_present || frames_asked > 0 || test::screen_opening(); }
	void present() override
	{
		if (frames_asked > 0)
			frames_asked--;
		const int x = tav::sprock::screen_offset.x + static_cast<int>(watched.x * tav::sprock::scale);
		const int y = tav::sprock::screen_offset.y + static_cast<int>(watched.y * tav::sprock::scale);
		last = test_support::target_pixel(x, y);
		frames++;
		if (before_present)
			before_present();
		real.present();
	}

	tav::util::Point<int> watched{72, 8};
	test_support::RGBA last;
	// Runs on every finished frame before it is shown (to read more of it back).
	std::function<void()> before_present;
	int frames = 0;
	// Frames still to draw with nothing reading them in before_present.
	int frames_asked = 0;
};

struct Enemy_Spec {
	std::string name;
	int x = 20;
	int y = 20;
	bool passive = true;
	int attack = 10;
	int hp = 1000;
	int gold = 0; // what the victory gives
	int experience = 0;
};

constexpr int tick_ms = 17;

class Party_Member_GL : public game_test::Game_Window {
protected:
	Party_Member_GL() : Game_Window({"ferrowyn", "-custom-cursor", "+windowed", "+width", "288", "+height", "162"}) {}

	void SetUp() override
	{
		Game_Window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		tav::sprock::convert_directions_to_focus_events = true; // as the program runs
		game = make_globals<Party_Globals>();
		ASSERT_NE(game, nullptr);
		try {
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
		Game_Window::TearDown();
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

	// The watched pixel of the next frame drawn.
	test_support::RGBA next_frame()
	{
		const int frames = services.frames;
		services.frames_asked = 1;
		EXPECT_TRUE(run_until([&] { return services.frames > frames; }, 30)) << "no frame was drawn";
		return services.last;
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
			auto *enemy = new velk_test::Dummy_Enemy(spec.name, spec.hp, spec.attack, spec.gold, spec.experience);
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

	// The battle leaves the slot; its members close their screens, a statistics box stays until closed.
	void leave_battle()
	{
		if (velk::globals->battle_game == battle) {
			velk::globals->battle_game = nullptr;
			delete battle;
		}
		battle = nullptr;
	}

	// The battle leaves the slot; its screens close.
	void end_battle()
	{
		leave_battle();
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

	// The command menu's row of the items, the second for every member.
	static constexpr int command_item = 1;

	// Down the command menu to the row, then the action key.
	void choose_command(int row)
	{
		for (int i = 0; i < row; i++)
			press(SDLK_DOWN);
		press(SDLK_RETURN);
	}

	bool list_on_top(tav::gui::GUI *list)
	{
		return list && !tav::sprock::guis.empty() && tav::sprock::guis.back() == list;
	}

	// The battle waits for the member's turn to end with every number gone.
	void finish_turn(int index = 0)
	{
		Ferrowyn_Battle_Player *m = member(index);
		ASSERT_TRUE(run_until([&] { return !m->is_menu_shown() && battle->get_waiting_for_hit() == 0; }, 600));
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
	Party_Globals *game = nullptr;
	Capturing_Services services;
	std::unique_ptr<velk::Main_Loop> loop;
	Party_Battle *battle = nullptr;
};

} // namespace party_window
