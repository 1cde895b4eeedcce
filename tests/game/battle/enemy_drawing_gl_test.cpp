// The enemies drawn in a window and read back: a Goo where it stands, the deck flooding only while
// the Wave breaks, and every kind's three drawing layers through a whole turn.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/enemy_beasts.h"
#include "battle/enemy_bosses.h"
#include "battle/enemy_casters.h"
#include "battle/enemy_dark.h"
#include "battle/enemy_monster.h"
#include "battle/enemy_movers.h"
#include "battle/enemy_plain.h"
#include "battle/enemy_thrown.h"
#include "enemy_fixture.h"
#include "battle_view.h"
#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/mt19937ar.h"

namespace {

using test_support::RGBA;

class Enemy_Drawing_GL : public enemy_test::Enemy_Battle_Test {
protected:
	// The window first: its start resets the platform, which must not forget what the battle
	// fixture then loads.
	void SetUp() override
	{
		window.emplace(view);
		Enemy_Battle_Test::SetUp();
	}
	void TearDown() override
	{
		Enemy_Battle_Test::TearDown();
		window.reset();
	}

	std::optional<game_test::Battle_View_Window> window;
	// The virtual screen (and the window, pixel for pixel).
	tav::util::Size<int> view{144, 81};

	// The game's sizes again: the window's start resets the platform's settings.
	void set_sizes()
	{
		tav::sprock::screen_size = view;
		tav::sprock::tile_size = 12;
		tav::sprock::logic_rate = 60;
	}
	// The lowest window row with a pixel that is not the black the frame was cleared to; -1 for none.
	int lowest_painted_row() const
	{
		for (int y = view.h - 1; y >= 0; y--)
			if (window->painted(0, y, view.w, 1) > 0)
				return y;
		return -1;
	}
	void draw_layers(velk::Battle_Enemy *enemy)
	{
		tav::gfx::clear({0, 0, 0, 255});
		enemy->draw_back();
		enemy->draw();
		enemy->draw_fore();
	}
};

TEST_F(Enemy_Drawing_GL, goo_is_drawn_where_it_stands)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	set_sizes();
	add_member("Wren", 100);
	start_battle({});
	Enemy_Goo *goo = join<Enemy_Goo>({36, 18});
	draw_layers(goo);
	// The Goo's picture is 28 x 20: painted inside, nothing around it.
	EXPECT_GT(window->painted(36, 18, 28, 20), 200);
	EXPECT_EQ(window->painted(0, 0, 144, 18), 0);
	EXPECT_EQ(window->painted(0, 0, 36, 81), 0);
	EXPECT_EQ(window->painted(64, 0, 80, 81), 0);
}

TEST_F(Enemy_Drawing_GL, deck_floods_only_while_the_wave_breaks)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	set_sizes();
	add_member("Wren", 100);
	start_battle({});
	Enemy_Wave *wave = join<Enemy_Wave>({0, -16});
	ASSERT_FALSE(wave->take_turn());
	std::vector<int> flooded; // painted pixels on the right of the deck, per frame of "attack"
	for (int tick = 0; tick < 200 && wave->get_sprite()->get_animation() == "attack"; tick++) {
		int frame = wave->get_sprite()->get_current_frame();
		if (static_cast<int>(flooded.size()) <= frame) {
			tav::gfx::clear({0, 0, 0, 255});
			wave->draw_back();
			flooded.push_back(window->painted(90, 60, 54, 21));
		}
		tav::gfx::Sprite::update_all();
		clock.advance(16);
		wave->take_turn();
	}
	ASSERT_GE(flooded.size(), 11u);
	for (size_t frame = 0; frame < flooded.size(); frame++) {
		SCOPED_TRACE(frame);
		if (frame >= 7 && frame <= 10) {
			EXPECT_GT(flooded[frame], 0);
		} else if (frame < 6 || frame > 10) {
			EXPECT_EQ(flooded[frame], 0);
		}
	}
	EXPECT_EQ(times_played("sfx/big_splash.mml"), 1);
}

// Every kind drawn in all three layers on every tick of two turns, and while it dies.
TEST_F(Enemy_Drawing_GL, every_kind_draws_through_its_turns)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	set_sizes();
	add_member("Wren", 5000, 5000);
	start_battle({});
	battle->fixed_damage = 1;
	std::vector<velk::Battle_Enemy *> kinds = {join<Enemy_Goo>({12, 12}), join<Enemy_Mushroom>({12, 12}),
		join<Enemy_Tentacle>({12, 12}), join<Enemy_Wave>({0, -16}), join<Enemy_Treant>({12, 4}),
		join<Enemy_Bloated>({12, 12}), join<Enemy_Sludge>({12, 12}), join<Enemy_Werewolf>({12, 12}),
		join<Enemy_Bones>({12, 12}), join<Enemy_Knightly>({12, 12}), join<Enemy_Rocky>({6, 27}),
		join<Enemy_Cyclone>({6, 12}), join<Enemy_Shadow>({12, 30}), join<Enemy_Sandworm>({6, 12}),
		join<Enemy_Fiddler>({12, 18}), join<Enemy_Ghastly>({12, 12}), join<Enemy_Reaper>({6, 12}),
		join<Enemy_Shocker>({27, 6}), join<Enemy_Flare>({12, 12}), join<Enemy_Wraith>({26, 12})};
	// No spell effects run here: the casters' spells end at once.
	g().spell_interface.reset();
	tav::util::srand(5);
	for (velk::Battle_Enemy *enemy : kinds) {
		SCOPED_TRACE(enemy->get_name());
		int painted_ticks = 0;
		for (int turn = 0; turn < 2; turn++) {
			bool done = false;
			for (int tick = 0; tick < 400 && !done; tick++) {
				done = enemy->take_turn();
				draw_layers(enemy);
				if (window->painted(0, 0, 144, 81) > 0) {
					painted_ticks++;
				}
				tav::gfx::Sprite::update_all();
				clock.advance(16);
			}
			EXPECT_TRUE(done);
		}
		EXPECT_GT(painted_ticks, 0);
		enemy->take_damage(enemy->get_stats()->hp, velk::Battle_Entity::DAMAGE_HIT, 0);
		for (int tick = 0; tick < 120; tick++) {
			draw_layers(enemy);
			tav::gfx::Sprite::update_all();
			clock.advance(16);
		}
		EXPECT_TRUE(enemy->is_dead());
	}
}

// The Monster's whirlpool rises from the water line at the Monster's feet, on a screen of the
// battle's own height and on a taller one, where the whole battle stands lower.
// The Monster's lowest row where its battle places it; the whirlpool's picture ends one row above.
constexpr int monster_bottom_81 = 69;
constexpr int pool_above_feet = 1;

struct Screen_Height_Case {
	int height;
	int monster_bottom; // the lowest row of the Monster's picture
};

class Monster_Whirlpool_GL : public Enemy_Drawing_GL, public ::testing::WithParamInterface<Screen_Height_Case> {
protected:
	Monster_Whirlpool_GL() { view = {144, GetParam().height}; }
};

TEST_P(Monster_Whirlpool_GL, the_whirlpool_and_its_splash_rise_at_the_monsters_feet)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	set_sizes();
	add_member("Wren", 5000, 5000);
	start_battle({});
	battle->fixed_damage = 1;
	// Where the Monster's battle places it.
	Enemy_Monster *monster = join<Enemy_Monster>({-30, 6});
	ASSERT_FALSE(monster->take_turn());
	ASSERT_EQ(monster->get_mode(), Enemy_Monster::whirlpool);
	// 600 ms in: the whirlpool has risen to its full height over the splash; it leaps at 1000 ms.
	for (int tick = 0; tick < 38; tick++) {
		tav::gfx::Sprite::update_all();
		clock.advance(16);
		ASSERT_FALSE(monster->take_turn());
	}
	tav::gfx::clear({0, 0, 0, 255});
	monster->draw();
	const int monster_bottom = lowest_painted_row();
	tav::gfx::clear({0, 0, 0, 255});
	monster->draw_fore();
	const int pool_bottom = lowest_painted_row();
	EXPECT_EQ(monster_bottom, GetParam().monster_bottom);
	EXPECT_EQ(pool_bottom, GetParam().monster_bottom - pool_above_feet) << "the whirlpool is not at the Monster's feet";
}

// 144 x 108: the battle stands (108 - 81) / 2 = 13 rows lower.
INSTANTIATE_TEST_SUITE_P(Screens, Monster_Whirlpool_GL,
	::testing::Values(Screen_Height_Case{81, monster_bottom_81}, Screen_Height_Case{108, monster_bottom_81 + 13}));

} // namespace
