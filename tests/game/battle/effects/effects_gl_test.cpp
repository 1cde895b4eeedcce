// The spell effects drawn in a window and read back: cures over targets of different widths keep drawing until
// each has ended, a bolt cast later keeps its flash after the first bolt has gone, and the flame and the snow
// paint where they should.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/effects/fire_effect.h"
#include "battle/effects/healing_effects.h"
#include "battle/effects/ice_effect.h"
#include "battle/effects/lightning_effect.h"
#include "battle_view.h"
#include "effect_fixture.h"
#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"

namespace {

class Spell_Effects_GL : public effect_test::Effect_Test {
protected:
	void SetUp() override
	{
		window.emplace();
		Effect_Test::SetUp();
		if (!window->ok())
			return;
		copy_built(std::string("gfx/images/") + Cure_Step::image_name);
		for (const char *flake : {"battle/snowflake1.tga", "battle/snowflake2.tga", "battle/snowflake3.tga"})
			copy_built(std::string("gfx/images/") + flake);
		g().create_work_image();
		before_draw = [] { tav::gfx::clear({0, 0, 0, 255}); };
	}
	void TearDown() override
	{
		Effect_Test::TearDown();
		window.reset();
	}

	std::optional<game_test::Battle_View_Window> window;
};

TEST_F(Spell_Effects_GL, cures_of_different_widths_each_draw_their_sparkles_to_their_end)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	// One sparkle over the narrow target (600 ms), six over the wide one (1100 ms).
	Cure_Step *narrow = add(new Cure_Step({8, 20}, {5, 30}, nullptr));
	Cure_Step *wide = add(new Cure_Step({70, 20}, {45, 30}, nullptr));
	ASSERT_EQ(narrow->get_total_time(), 600);
	ASSERT_EQ(wide->get_total_time(), 1100);
	std::vector<int> narrow_paint, wide_paint;
	after_draw = [&] {
		narrow_paint.push_back(window->painted(0, 10, 30, 50));
		wide_paint.push_back(window->painted(62, 10, 62, 50));
	};
	int frames = 0;
	while (!steps.empty() && frames < 200) {
		tick(16, true);
		frames++;
	}
	ASSERT_TRUE(steps.empty());
	// Frame f is drawn at (f + 1) * 16 ms; the wide cure ends on the tick of 1104 ms, whose frame is empty.
	ASSERT_EQ(static_cast<int>(wide_paint.size()), 1104 / 16);
	EXPECT_EQ(wide_paint.back(), 0);
	for (int f = 0; f < static_cast<int>(wide_paint.size()); f++) {
		const int ms = (f + 1) * 16;
		SCOPED_TRACE(ms);
		// The narrow one's sparkle appears at 50 ms, the wide one's first at 123 ms; the last sparkle of each
		// reaches the top edge, where it is no longer drawn, at 580 ms and 1063 ms.
		if (ms >= 150 && ms < 1050) {
			EXPECT_GT(wide_paint[f], 0);
		}
		if (ms >= 64 && ms < 580) {
			EXPECT_GT(narrow_paint[f], 0);
		}
		if (ms >= 600) {
			EXPECT_EQ(narrow_paint[f], 0);
		}
	}
}

TEST_F(Spell_Effects_GL, heal_curtain_sweeps_in_from_the_left_and_withdraws_to_the_right)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	// 40 x 30 at (30, 20): a quarter second in, the curtain covers the left 29 columns, x 30 to 58 (tapering over
	// its last 12); three quarters in, the right 29, x 41 to 69.
	add(new Heal_Step({30, 20}, {40, 30}, 250, nullptr));
	struct Frame {
		int ms;
		int left, right; // painted pixels in x 30..40 and 59..69
	};
	std::vector<Frame> frames;
	after_draw = [&] {
		const int ms = static_cast<int>(clock.now() - started_at);
		frames.push_back({ms, window->painted(30, 20, 11, 30), window->painted(59, 20, 11, 30)});
	};
	while (!steps.empty())
		tick(250, true);
	ASSERT_EQ(frames.size(), 4u);
	EXPECT_EQ(frames[0].ms, 250);
	EXPECT_GT(frames[0].left, 11 * 20);
	EXPECT_EQ(frames[0].right, 0);
	// Full extent: both sides covered.
	EXPECT_GT(frames[1].left, 0);
	EXPECT_GT(frames[1].right, 0);
	EXPECT_EQ(frames[2].left, 0);
	EXPECT_GT(frames[2].right, 11 * 20);
	// Ended at one second: nothing drawn.
	EXPECT_EQ(frames[3].left + frames[3].right, 0);
}

TEST_F(Spell_Effects_GL, bolt_cast_later_keeps_flashing_after_the_first_has_gone)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	const SDL_Color *p = tav::sprock::palette;
	auto bolt_to = [&](tav::util::Point<float> end) {
		return add(new Bolt_Step(end + tav::util::Point<float>{60, -60}, end, 16, false, p[17], p[18], p[19],
			tav::sprock::white, nullptr));
	};
	bolt_to({20, 70});
	clock.advance(300);
	bolt_to({120, 70});
	std::vector<int> near_second, far_corner;
	after_draw = [&] {
		near_second.push_back(window->painted(110, 60, 20, 15));
		far_corner.push_back(window->painted(0, 0, 6, 6));
	};
	// Ticks of 50 ms: the first bolt ends at 1000 ms, the second at 1300 ms.
	while (!steps.empty())
		tick(50, true);
	// Frames at 350 .. 1300 ms; once the first has ended (from 1050 ms) the second and its flash still show,
	// until the second ends on the tick of 1300 ms.
	ASSERT_EQ(near_second.size(), 20u);
	EXPECT_EQ(near_second.back(), 0);
	for (size_t f = 14; f < 19; f++) {
		SCOPED_TRACE(350 + 50 * static_cast<int>(f));
		EXPECT_GT(near_second[f], 0);
	}
	// Late on the flash is small and centred on the second strike: the far corner stays dark.
	EXPECT_EQ(far_corner[18], 0);
}

TEST_F(Spell_Effects_GL, bolt_waiting_in_its_task_does_not_keep_a_started_one_from_being_drawn)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	const SDL_Color *p = tav::sprock::palette;
	// Built first but behind another step in its task: never started, never drawn yet.
	std::unique_ptr<Bolt_Step> waiting(new Bolt_Step({80, 0}, {20, 60}, 16, false, p[17], p[18], p[19],
		tav::sprock::white, nullptr));
	add(new Bolt_Step({180, 10}, {120, 70}, 16, false, p[17], p[18], p[19], tav::sprock::white, nullptr));
	std::vector<int> near_strike;
	after_draw = [&] { near_strike.push_back(window->painted(110, 60, 20, 15)); };
	for (int t = 0; t < 10; t++)
		tick(50, true);
	// At 500 ms the bolt has reached its target and flashes at full strength.
	ASSERT_EQ(near_strike.size(), 10u);
	EXPECT_GT(near_strike[9], 100);
	EXPECT_EQ(Bolt_Step::get_count(), 2);
}

TEST_F(Spell_Effects_GL, flame_is_drawn_above_its_source)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	tav::util::srand(4);
	add(new Fire_Step({70, 60}, nullptr));
	for (int t = 0; t < 30; t++)
		tick(16, t == 29);
	EXPECT_GT(window->painted(55, 32, 30, 29), 50);
	EXPECT_EQ(window->painted(0, 64, 144, 17), 0);
	EXPECT_EQ(window->painted(0, 0, 40, 81), 0);
}

TEST_F(Spell_Effects_GL, snow_is_drawn_until_it_has_blown_away)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	tav::util::srand(5);
	Ice_Step *ice = add(new Ice_Step(nullptr));
	ASSERT_EQ(ice->get_image_count(), 3);
	std::vector<int> paint;
	after_draw = [&] { paint.push_back(window->painted(0, 0, 144, 81)); };
	while (!steps.empty())
		tick(100, true);
	ASSERT_GE(paint.size(), 30u);
	// Flakes come into view from the first moments and fill the middle of the effect.
	EXPECT_GT(paint[paint.size() / 2], 20);
	int frames_with_snow = 0;
	for (int n : paint)
		frames_with_snow += n > 0;
	EXPECT_GT(frames_with_snow, static_cast<int>(paint.size()) * 3 / 4);
}

} // namespace
