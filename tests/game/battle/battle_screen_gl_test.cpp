// The battle screen read back from a window: the two stat panels with their borders, the rows' colours (the
// targeted enemy, the member whose turn it is, a member at low health), the indicator box, nothing before the
// wipe has shown the panels, and the fade colour only once a lost battle's whole delay has passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "battle/transitions.h"
#include "battle_fixture.h"
#include "battle_view.h"
#include "data_folder.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "recording_globals.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "test_files.h"
#include "velk/instance.h"

namespace {

using test_support::RGBA;

RGBA entry(int i)
{
	const SDL_Color c = tav::sprock::palette[i];
	return {c.r, c.g, c.b, 255};
}

// A battle whose panels are up from the start (as after the wipe in).
class Shown_Battle : public Ferrowyn_Battle_Game {
public:
	Shown_Battle() : Ferrowyn_Battle_Game("", 0) {}
	void show_panels() { panels_seen = true; }
	void set_turn(int index) { turn = index; }
};

// Pixels of one colour in a rectangle.
int count(const test_support::GL_Window &window, RGBA colour, int x, int y, int w, int h)
{
	std::vector<unsigned char> px = window.read(x, y, w, h);
	int n = 0;
	for (size_t i = 0; i + 3 < px.size(); i += 4)
		if (RGBA{px[i], px[i + 1], px[i + 2], px[i + 3]} == colour)
			n++;
	return n;
}

class Battle_Screen_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string glyphs = " /";
		for (char c = 'A'; c <= 'Z'; c++)
			glyphs += c;
		for (char c = '0'; c <= '9'; c++)
			glyphs += c;
		test_support::write_font(data, "font", 8, glyphs, std::vector<int>(glyphs.size(), 3));
		std::copy(std::begin(tav::sprock::palette), std::end(tav::sprock::palette), saved_palette);
		// The window after the font: its start loads it.
		window.emplace();
		GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	}
	void TearDown() override
	{
		window.reset();
		std::copy(std::begin(saved_palette), std::end(saved_palette), tav::sprock::palette);
	}

	// Distinct colours for the entries the screen uses.
	void paint_palette()
	{
		for (int i = 0; i < 32; i++)
			tav::sprock::palette[i] = {static_cast<Uint8>(40 + i * 6), static_cast<Uint8>(250 - i * 7),
				static_cast<Uint8>((i * 53) % 256), 255};
	}

	test_support::Data_Folder data;
	SDL_Color saved_palette[256];
	std::optional<game_test::Battle_View_Window> window;
};

} // namespace

TEST_F(Battle_Screen_GL, panels_show_names_counts_and_health_in_their_colours_inside_two_bordered_boxes)
{
	ASSERT_NE(tav::sprock::font, nullptr);
	ASSERT_EQ(tav::sprock::font->get_height(), 8);
	test::Fake_Clock clock{5000};
	test::Globals_Scope globals;
	globals->start_new_game();
	paint_palette();
	for (int hp : {80, 15}) {
		velk::Player_Stats member;
		member.name = "WREN";
		member.base.hp = hp;
		member.base.fixed.max_hp = 100;
		globals->instance->players.push_back(member);
	}

	Shown_Battle battle;
	globals->battle_game = &battle;
	battle.add_entity(new velk_test::Test_Fighter("WREN", 0));
	battle.add_entity(new velk_test::Test_Fighter("BRANN", 1));
	auto *bat = new velk_test::Dummy_Enemy("BAT", 10);
	auto *goo = new velk_test::Dummy_Enemy("GOO", 10);
	battle.add_entity(bat);
	battle.add_entity(goo);
	battle.add_entity(new velk_test::Dummy_Enemy("GOO", 10));
	battle.set_turn(0);
	battle.set_highlighted_entities({goo});

	// Before the wipe has shown them, no panel.
	const RGBA ground{0, 0, 0, 255};
	tav::gfx::clear({0, 0, 0, 255});
	battle.draw_fore();
	EXPECT_EQ(window->pixel(4, 52), ground);
	EXPECT_EQ(window->pixel(100, 60), ground);

	battle.show_panels();
	tav::gfx::clear({0, 0, 0, 255});
	battle.draw_fore();
	// Font 8 high: panels 26 high from row 52 down to row 77; the enemy panel from x 4, the party's from 71.
	EXPECT_EQ(window->pixel(4, 52), entry(27));
	EXPECT_EQ(window->pixel(40, 52), entry(27));
	EXPECT_EQ(window->pixel(4, 70), entry(27));
	EXPECT_EQ(window->pixel(40, 77), entry(27));
	EXPECT_EQ(window->pixel(40, 53), entry(24));
	EXPECT_EQ(window->pixel(5, 70), entry(24));
	EXPECT_EQ(window->pixel(71, 52), entry(27));
	EXPECT_EQ(window->pixel(139, 60), entry(27));
	EXPECT_EQ(window->pixel(72, 60), entry(24));
	EXPECT_EQ(window->pixel(3, 60), ground);
	EXPECT_EQ(window->pixel(40, 78), ground);

	// Enemy rows: "BAT" (line 0, rows 55-62) plain white-ish 20; "GOO" (line 1, rows 64-71) targeted: 13.
	EXPECT_GT(count(*window, entry(20), 7, 55, 30, 8), 0);
	EXPECT_EQ(count(*window, entry(13), 7, 55, 30, 8), 0);
	EXPECT_GT(count(*window, entry(13), 7, 64, 30, 8), 0);
	// The counts at the right edge of the enemy panel, "1" then "2", in their row's colour.
	EXPECT_GT(count(*window, entry(20), 60, 55, 8, 8), 0);
	EXPECT_GT(count(*window, entry(13), 60, 64, 8, 8), 0);
	EXPECT_EQ(count(*window, entry(20), 60, 64, 8, 8), 0);
	// Party rows: member 0 has the turn (11); member 1 at 15 % shows 9.
	EXPECT_GT(count(*window, entry(11), 80, 55, 58, 8), 0);
	EXPECT_EQ(count(*window, entry(9), 80, 55, 58, 8), 0);
	EXPECT_GT(count(*window, entry(9), 80, 64, 58, 8), 0);
	EXPECT_EQ(count(*window, entry(11), 80, 64, 58, 8), 0);

	globals->battle_game = nullptr;
}

TEST_F(Battle_Screen_GL, indicator_box_stands_on_the_flagged_side_for_its_time)
{
	test::Fake_Clock clock{5000};
	test::Globals_Scope globals;
	globals->start_new_game();
	paint_palette();
	Shown_Battle battle;
	globals->battle_game = &battle;
	battle.show_panels();
	battle.show_enemy_stats(false);
	battle.show_player_stats(false);

	struct Case {
		bool flag;
		velk::Ticks after;
		bool shown_left, shown_right;
	};
	// "FIRE" is 15 wide (four 4-pixel glyphs, the last without its gap): the box 22 wide, at x 4 or at
	// 144 - 22 - 4 = 118, rows 2 to 15.
	const std::vector<Case> cases = {{true, 0, true, false}, {false, 0, false, true}, {true, 1499, true, false},
		{true, 1500, false, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.after);
		clock.set(5000);
		battle.set_indicator("FIRE", c.flag);
		clock.set(5000 + c.after);
		tav::gfx::clear({0, 0, 0, 255});
		battle.draw_fore();
		EXPECT_EQ(window->pixel(4, 2) == entry(27), c.shown_left);
		EXPECT_EQ(window->pixel(118, 2) == entry(27), c.shown_right);
		EXPECT_EQ(count(*window, entry(20), 0, 2, 144, 14) > 0, c.shown_left || c.shown_right);
	}
	globals->battle_game = nullptr;
}

TEST_F(Battle_Screen_GL, lost_battle_turns_to_the_fade_colour_once_the_whole_delay_has_passed)
{
	test::Fake_Clock clock{5000};
	test::Globals_Scope globals;
	globals->start_new_game();
	paint_palette();
	globals->gameover_fade_colour = {10, 200, 30, 255};
	Shown_Battle battle;
	globals->battle_game = &battle;
	battle.show_panels();
	battle.set_gameover(true);

	clock.set(5000 + 9999);
	tav::gfx::clear({0, 0, 0, 255});
	battle.draw_fore();
	EXPECT_EQ(window->pixel(72, 20), (RGBA{0, 0, 0, 255}));

	clock.set(5000 + 10000);
	tav::gfx::clear({0, 0, 0, 255});
	battle.draw_fore();
	EXPECT_EQ(window->pixel(72, 20), (RGBA{10, 200, 30, 255}));
	EXPECT_EQ(window->pixel(0, 0), (RGBA{10, 200, 30, 255}));
	EXPECT_EQ(window->pixel(143, 80), (RGBA{10, 200, 30, 255}));
	globals->battle_game = nullptr;
}

TEST_F(Battle_Screen_GL, wipe_covers_from_the_left_and_uncovers_towards_the_right)
{
	test::Fake_Clock clock{1000};
	const SDL_Color saved_black = tav::sprock::black;
	tav::sprock::black = {0, 0, 0, 255};
	const RGBA black{0, 0, 0, 255};
	const RGBA ground{200, 200, 200, 255};

	struct Case {
		bool out;
		velk::Ticks elapsed;
		std::vector<int> black_columns, clear_columns;
	};
	// Edge at 166 ms: 11. Covering: black left of it, fading over 11..42, untouched from 43. Uncovering: the
	// mirror, black from 43 on.
	const std::vector<Case> cases = {
		{true, 0, {}, {0, 1, 72, 143}},
		{true, 166, {0, 5, 10}, {43, 72, 143}},
		{false, 0, {0, 1, 72, 143}, {}},
		{false, 166, {43, 72, 143}, {0, 5, 10}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.out) + " " + std::to_string(c.elapsed));
		clock.set(1000);
		Transition_Step wipe(c.out, nullptr);
		wipe.start();
		clock.set(1000 + c.elapsed);
		tav::gfx::clear({200, 200, 200, 255});
		wipe.draw_fore();
		for (int x : c.black_columns)
			EXPECT_EQ(window->pixel(x, 40), black) << x;
		for (int x : c.clear_columns)
			EXPECT_EQ(window->pixel(x, 40), ground) << x;
	}
	tav::sprock::black = saved_black;
}

TEST_F(Battle_Screen_GL, poisoned_fighter_wears_the_poison_mark_in_its_middle)
{
	test::Fake_Clock clock{5000};
	test::Globals_Scope globals;
	globals->start_new_game();
	tav::sprock::logic_rate = 60;
	tav::gfx::Sprite::static_start();
	// A 12 x 8 fighter in frame 0's colour; a 4 x 4 mark whose first frame passes at once, so it shows
	// frame 1's colour.
	test_support::write_sprite(data, "goo", {{"idle", {{0, 0, 12, 8, 1000}}}});
	test_support::write_sprite(data, "poison", {{"bubble", {{0, 0, 4, 4, 10}, {4, 0, 4, 4, 1000}}}});
	globals->poison_sprite = std::make_unique<tav::gfx::Sprite>("poison");
	tav::gfx::Sprite::update_all();

	Shown_Battle battle;
	globals->battle_game = &battle;
	auto *goo = new velk_test::Dummy_Enemy("GOO", 10);
	goo->sprite = new tav::gfx::Sprite("goo");
	goo->set_position({20, 10});
	battle.add_entity(goo);
	const test_support::RGBA body = test_support::sprite_frame_colour(0);
	const test_support::RGBA mark = test_support::sprite_frame_colour(1);

	struct Case {
		int status;
		bool marked;
	};
	for (const Case &c : std::vector<Case>{{0, false}, {1, true}, {2, false}}) {
		SCOPED_TRACE(c.status);
		goo->get_stats()->status = c.status;
		tav::gfx::clear({0, 0, 0, 255});
		battle.draw();
		// The fighter covers (20..31, 10..17); the mark its middle, (24..27, 12..15).
		EXPECT_EQ(window->pixel(25, 13) == mark, c.marked);
		EXPECT_EQ(window->pixel(25, 13) == body, !c.marked);
		EXPECT_EQ(window->pixel(21, 11), body);
		EXPECT_EQ(window->pixel(30, 16), body);
	}
	globals->battle_game = nullptr;
	globals->poison_sprite.reset();
}
