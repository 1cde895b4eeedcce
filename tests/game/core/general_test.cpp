// The game's shared helpers: band counts, colour arithmetic, the pulse and the ship's rocking,
// status, key and button names, and the guards on settings and walking.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <map>
#include <memory>

#include "core/general.h"
#include "recording_globals.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "sprock/translation.h"
#include "velk/area_game.h"
#include "velk/game.h"
#include "velk/step.h"
#include "velk/system.h"
#include "velk/task.h"

namespace {

// SDL_Color is a plain C struct with no ==, so all four channels are compared here, alpha
// included.
bool same(SDL_Color a, SDL_Color b)
{
	return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Multiplies a degree count into radians, so the ship cases can be written in degrees.
constexpr float degree = static_cast<float>(M_PI) / 180.0f;

} // namespace

// The expected counts fit a band height of the screen height over 16, rounded down, with the box
// height divided by it and a floor of four: 81 / 16 = 5, so a 30-pixel box gives 6, and 162 / 16 =
// 10 gives 8 for an 81-pixel box; 10 / 16 = 0 leaves the floor.
TEST(General_Look, bands_grow_with_the_box_but_never_below_four)
{
	struct Case {
		int screen_h, box_h, bands;
	};
	const Case cases[] = {
		{81, 10, 4},  // 10 / 5 = 2
		{81, 20, 4},  // exactly 4
		{81, 30, 6},  // 30 / 5
		{81, 81, 16}, // the whole screen
		{162, 81, 8}, // a taller screen has taller bands
		{10, 100, 4}, // bands less than a pixel high: the divisor is 0
	};
	// screen_size is shared by every test in the run, so it is saved here and put back after the
	// loop; the checks are EXPECTs, so a failure still reaches the restore.
	const tav::util::Size<int> old = tav::sprock::screen_size;
	for (const Case &c : cases) {
		// Only the height matters to the band count; the width stays 144.
		tav::sprock::screen_size = {144, c.screen_h};
		EXPECT_EQ(num_bands(c.box_h), c.bands) << c.screen_h << " " << c.box_h;
	}
	tav::sprock::screen_size = old;
}

TEST(General_Look, brighten_and_translucent_colours)
{
	// Each colour channel is scaled by 1 + 0.5 and clamped: 200 becomes 255, not 300, and 250
	// becomes 255, not 375. Alpha is left as it was, and a factor of 0 changes nothing.
	EXPECT_TRUE(same(brighten({100, 200, 250, 7}, 0.5f), {150, 255, 255, 7}));
	EXPECT_TRUE(same(brighten({10, 20, 30, 255}, 0.0f), {10, 20, 30, 255}));
	EXPECT_TRUE(same(make_translucent({200, 100, 51, 255}, 0.5f), {100, 50, 25, 127}));
	EXPECT_TRUE(same(make_translucent({35, 30, 60, 255}, 0.75f), {26, 22, 45, 191}));
}

// With a 500 ms period and a 0.25 rise, the brightness climbs as a square to 1.25 at 250 ms and
// falls back the same way; 1125 ms is 125 ms into its third period.
TEST(General_Look, the_pulse_rises_to_its_peak_at_half_the_period_and_falls_back)
{
	struct Case {
		Uint32 ticks;
		float brightness;
	};
	const Case cases[] = {
		{0, 1.0f},
		{125, 1.0625f}, // (125 / 250)^2 x 0.25
		{250, 1.25f},
		{375, 1.1875f}, // 1 - (125 / 250)^2 = 0.75
		{500, 1.0f},    // the next period
		{1125, 1.0625f},
	};
	for (const Case &c : cases) {
		// The arguments are the ticks, the peak rise and the period in ms.
		EXPECT_FLOAT_EQ(pulse_brightness(c.ticks, 0.25f, 500), c.brightness) << c.ticks;
	}
}

// The angle moves a quarter degree a second in a triangle wave: down to -0.5 at 2 s, back to 0 at
// 4 s, up to +0.5 at 6 s. At 10 s it is 2 s into the second 8-second period.
TEST(General_Look, the_ship_rocks_half_a_degree_each_way_every_eight_seconds)
{
	struct Case {
		velk::Ticks ms;
		float degrees;
	};
	const Case cases[] = {
		{0, 0.0f}, {1000, -0.25f}, {2000, -0.5f}, {3000, -0.25f}, {4000, 0.0f},
		{5000, 0.25f}, {6000, 0.5f}, {7000, 0.25f}, {8000, 0.0f}, {10000, -0.5f},
	};
	for (const Case &c : cases) {
		// The tolerance is in radians, a fraction of the 0.25-degree steps.
		EXPECT_NEAR(ship_angle_at(c.ms), c.degrees * degree, 1e-6f) << c.ms;
	}
}

TEST(General_Look, bander_without_a_shader_or_with_a_shared_channel_leaves_the_shader_alone)
{
	// Blue is the same in both colours: a plain gradient, nothing to end afterwards.
	SDL_Color *corners = start_bander(4, {10, 20, 30, 255}, {40, 50, 30, 255}, 1.0f);
	// Nothing is switched on here, so end_bander below has nothing to undo, and the state stays
	// off after it too.
	EXPECT_FALSE(is_bander_enabled());
	// The first two corners take the first colour and the last two take the second, a
	// top-to-bottom gradient.
	EXPECT_TRUE(same(corners[0], {10, 20, 30, 255}));
	EXPECT_TRUE(same(corners[1], {10, 20, 30, 255}));
	EXPECT_TRUE(same(corners[2], {40, 50, 30, 255}));
	EXPECT_TRUE(same(corners[3], {40, 50, 30, 255}));
	end_bander();
	EXPECT_FALSE(is_bander_enabled());
}

// Gives the names tests their own texts and a palette whose entries show their own index: entry i
// is {i, i + 100, 7}, so a colour of {9, 109, 7} can only have come from entry 9.
class General_Names : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Each line of the text is id:text. Ids 7 and 8 hold key names, in both the current and
		// the English text.
		scope->translation = std::make_unique<tav::util::Translation>(
			"1433:Ohnmacht\n1434:Gut\n1435:Vergiftet\n1641:Blind\n7:ENTREE\n8:ECHAP\n");
		scope->english_translation = std::make_unique<tav::util::Translation>(
			"1433:KO\n1434:OK\n1435:Poisoned\n1641:Blind\n7:RETURN\n8:ESCAPE\n");
		for (int i = 0; i < 30; i++) {
			tav::sprock::palette[i] = {static_cast<Uint8>(i), static_cast<Uint8>(i + 100), 7, 255};
		}
		// Black is set apart from every palette entry, so a status drawn in black can be told
		// apart from one drawn in any entry.
		tav::sprock::black = {35, 30, 60, 255};
	}

	test::Globals_Scope scope;
};

TEST_F(General_Names, status_names_and_colours)
{
	struct Case {
		int hp, status;
		std::string name;
		SDL_Color colour;
	};
	// Zero or negative HP is shown as knocked out whatever the status, in entry 9. Status 0 uses
	// entry 20, 1 uses 29 and 2 uses black; status 3 has no name and falls back to entry 20.
	const Case cases[] = {
		{0, 1, "Ohnmacht", {9, 109, 7, 255}}, // knocked out outranks poison
		{-5, 0, "Ohnmacht", {9, 109, 7, 255}},
		{10, 0, "Gut", {20, 120, 7, 255}},
		{10, 1, "Vergiftet", {29, 129, 7, 255}},
		{10, 2, "Blind", {35, 30, 60, 255}},
		{10, 3, "", {20, 120, 7, 255}},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(get_status_name(c.hp, c.status), c.name) << c.hp << " " << c.status;
		EXPECT_TRUE(same(get_status_colour(c.hp, c.status), c.colour)) << c.hp << " " << c.status;
	}
}

TEST_F(General_Names, key_names_are_upper_case_and_translated_when_the_texts_hold_them)
{
	// The English text gives RETURN and ESCAPE the ids 7 and 8, and the current text of those ids
	// is what comes back.
	EXPECT_EQ(get_key_name(SDLK_RETURN), "ENTREE");
	EXPECT_EQ(get_key_name(SDLK_ESCAPE), "ECHAP");
	EXPECT_EQ(get_key_name(SDLK_a), "A"); // no entry: SDL's name
	EXPECT_EQ(get_key_name(SDLK_F1), "F1");
	// Button 0 has a name of its own; button 7 has none and falls back to BUTTON and its number.
	EXPECT_EQ(get_joystick_button_name(0), "A");
	EXPECT_EQ(get_joystick_button_name(7), "BUTTON 7");
}

TEST_F(General_Names, mapped_keys_are_the_bindings_the_switch_the_settings_key_and_fullscreen)
{
	// The action key moves to x and the left key to j, so RETURN and LEFT are no longer mapped
	// below. The bindings left untouched keep their keys.
	scope->key_b1 = SDLK_x;
	scope->key_l = SDLK_j;
	tav::sprock::fullscreen_key = SDLK_F11;
	General_Resources resources;
	resources.key_settings = SDLK_F1;
	// The local resources are only registered here, so they are taken off again before they go out
	// of scope at the end of the test.
	set_general_resources(&resources);
	struct Case {
		int key;
		bool mapped;
	};
	const Case cases[] = {
		{SDLK_x, true}, {SDLK_RETURN, false}, // the action was moved to x
		{SDLK_ESCAPE, true}, {SDLK_e, true}, {SDLK_COMMA, true}, {SDLK_F1, true}, {SDLK_F11, true},
		{SDLK_j, true}, {SDLK_LEFT, false}, {SDLK_RIGHT, true}, {SDLK_UP, true}, {SDLK_DOWN, true},
		{SDLK_q, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_mapped_key(c.key), c.mapped) << SDL_GetKeyName(c.key);
	}
	set_general_resources(nullptr);
}

namespace {

// Answers dialogue_active from per-game flags, as the game's globals would from its steps.
class Guard_Globals : public test::Recording_Globals {
public:
	// A started dialogue counts for either question; one still waiting counts only when
	// only_started is false. count is checked before [] so that asking about a game does not add
	// it to either map.
	bool dialogue_active(velk::Game *game, bool only_started) override
	{
		if (started.count(game) && started[game]) {
			return true;
		}
		return !only_started && waiting.count(game) && waiting[game];
	}
	std::map<velk::Game *, bool> started, waiting;
};

// Screens and steps that carry only the marks the guards look for.
class Marked_Settings_Screen : public tav::gui::GUI, public Settings_Screen_Mark {};

// Takes velk::Step's constructors, so it is built with its task like any plain step.
class Marked_Inn_Step : public velk::Step, public Inn_Step_Mark {
public:
	using velk::Step::Step;
};

} // namespace

// Each test gets an empty SDL event queue, a fresh set of recording globals installed as
// velk::globals, and one area game. TearDown frees the open screens and both games before the
// globals they hang from.
class General_Guards : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The guards look at the event queue, so the events subsystem must run; a failure here
		// stops the test.
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		velk::globals = globals;
		globals->area_game = new velk::Area_Game();
	}
	void TearDown() override
	{
		for (tav::gui::GUI *screen : tav::sprock::guis) {
			delete screen;
		}
		tav::sprock::guis.clear();
		// shop_game is set by only one case, and delete on null does nothing.
		delete globals->shop_game;
		delete globals->area_game;
		delete globals;
		velk::globals = nullptr;
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		SDL_QuitSubSystem(SDL_INIT_EVENTS);
	}
	void add_inn()
	{
		auto *system = new velk::System(globals->area_game);
		auto *task = new velk::Task(system);
		// A plain step is put in front of the inn step, so the guard must look past the front step
		// of the task to find the inn.
		task->get_steps().push_back(new velk::Step(task)); // the inn is not the front step
		task->get_steps().push_back(new Marked_Inn_Step(task));
		system->get_tasks().push_back(task);
		globals->area_game->get_systems().push_back(system);
	}

	// Made with the fixture; the case loop below makes a fresh one after each TearDown, which
	// deletes it.
	Guard_Globals *globals = new Guard_Globals();
};

TEST_F(General_Guards, settings_and_walking_are_refused_while_something_else_holds_the_player)
{
	enum Setup { NOTHING, KEY_PENDING, SETTINGS_OPEN, INN, DIALOGUE_WAITING, DIALOGUE_STARTED, SHOP_WITH_AREA_DIALOGUE };
	struct Case {
		const char *name;
		Setup setup;
		// These are the argument sets for the settings-key check, the first call below, and the
		// walking check, the second.
		bool settings; // can_show_settings as the settings key asks
		bool walk;     // as the walking check asks
	};
	// A queued key press and a waiting dialogue block only the settings, while open settings, an
	// inn stay and a started dialogue block both. With a shop game present, the area's started
	// dialogue blocks neither.
	const Case cases[] = {
		{"nothing", NOTHING, true, true},
		{"a key press still queued", KEY_PENDING, false, true},
		{"the settings already open", SETTINGS_OPEN, false, false},
		{"an inn stay", INN, false, false},
		{"a dialogue not yet started", DIALOGUE_WAITING, false, true},
		{"a dialogue on screen", DIALOGUE_STARTED, false, false},
		{"in a shop, a dialogue left on the map", SHOP_WITH_AREA_DIALOGUE, true, true},
	};
	for (const Case &c : cases) {
		// The fixture is rebuilt for every case, so a pushed event, a screen, an inn or a dialogue
		// flag from one case cannot reach the next. The globals must be remade before SetUp,
		// because TearDown deleted them.
		TearDown();
		globals = new Guard_Globals();
		SetUp();
		velk::Game *area = globals->area_game;
		switch (c.setup) {
		case NOTHING:
			break;
		case KEY_PENDING: {
			// Zeroed first, so every field the key press does not set is 0.
			SDL_Event press{};
			press.type = SDL_KEYDOWN;
			press.key.keysym.sym = SDLK_F1;
			SDL_PushEvent(&press);
			break;
		}
		case SETTINGS_OPEN:
			tav::sprock::guis.push_back(new Marked_Settings_Screen());
			break;
		case INN:
			add_inn();
			break;
		case DIALOGUE_WAITING:
			globals->waiting[area] = true;
			break;
		case DIALOGUE_STARTED:
			globals->started[area] = true;
			break;
		case SHOP_WITH_AREA_DIALOGUE:
			globals->shop_game = new velk::Game();
			globals->started[area] = true;
			break;
		}
		EXPECT_EQ(can_show_settings(true, false, false, false), c.settings) << c.name;
		EXPECT_EQ(can_show_settings(false, true, true, true), c.walk) << c.name;
	}
}

TEST_F(General_Guards, no_area_game_allows_nothing)
{
	// Nulled after the delete, so TearDown's own delete of the area game does nothing.
	delete globals->area_game;
	globals->area_game = nullptr;
	EXPECT_FALSE(can_show_settings(false, true, true, true));
	EXPECT_FALSE(can_show_settings(true, false, false, false));
}

TEST_F(General_Guards, show_settings_does_nothing_while_a_key_press_waits)
{
	// Static so that the lambda passed below can count without capturing anything; it is reset
	// because a static outlives a single run.
	static int made = 0;
	made = 0;
	set_settings_maker([] { made++; });
	SDL_Event press{};
	press.type = SDL_KEYDOWN;
	press.key.keysym.sym = SDLK_RETURN;
	SDL_PushEvent(&press);
	// A key press still in the queue makes show_settings return without calling the maker. Once
	// the queue is flushed, one call makes it exactly once.
	show_settings();
	EXPECT_EQ(made, 0);
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	show_settings();
	EXPECT_EQ(made, 1);
	set_settings_maker(nullptr);
}
