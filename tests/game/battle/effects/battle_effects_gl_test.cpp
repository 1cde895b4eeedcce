// Spell effects run by a battle as the spell table starts them: each in a System of its own with a callback
// step after it. The battle draws them in its foreground pass, and each target's callback runs once, when that
// target's effect has ended.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/effects/healing_effects.h"
#include "battle/effects/lightning_effect.h"
#include "battle_fixture.h"
#include "battle_view.h"
#include "effect_fixture.h"
#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/system.h"
#include "velk/task.h"

namespace {

class Spell_Effects_In_Battle_GL : public velk_test::Battle_Test {
protected:
	void SetUp() override
	{
		window.emplace();
		Battle_Test::SetUp();
		if (!window->ok())
			return;
		battle_view.emplace();
		effect_test::copy_built(data, "gfx/palettes/palette.gpl");
		effect_test::copy_built(data, std::string("gfx/images/") + Cure_Step::image_name);
		tav::gfx::load_palette("palette.gpl");
		tav::sprock::white = tav::sprock::palette[20];
		g().create_work_image();
		Bolt_Step::static_start();
		Cure_Step::static_start();
		add_member("Wren", 100);
		auto *goo = new velk_test::Dummy_Enemy("Goo", 50);
		goo->passive = true;
		start_battle({goo});
	}
	void TearDown() override
	{
		delete g().battle_game;
		g().battle_game = nullptr;
		battle_view.reset();
		Battle_Test::TearDown();
		window.reset();
	}

	// The effect step made by `make` for the new task, followed by the callback for target `index`.
	template <typename Make>
	void start_effect(Make make, int index)
	{
		auto *system = new velk::System(battle);
		auto *task = new velk::Task(system);
		system->get_tasks().push_back(task);
		battle->get_systems().push_back(system);
		task->get_steps().push_back(make(task));
		callback_data.push_back({this, index});
		task->get_steps().push_back(
			new velk::Generic_Immediate_Callback_Step(effect_done, &callback_data.back(), task));
	}

	// One tick of the battle's systems and a frame of its foreground pass.
	void frame(int ms)
	{
		clock.advance(ms);
		battle->velk::Game::run();
		tav::gfx::clear({0, 0, 0, 255});
		battle->draw_fore();
	}

	struct Callback_Data {
		Spell_Effects_In_Battle_GL *test;
		int index;
	};
	static void effect_done(void *data)
	{
		auto *d = static_cast<Callback_Data *>(data);
		d->test->finished.push_back({d->index, static_cast<int>(d->test->clock.now())});
	}

	std::optional<game_test::Battle_View_Window> window;
	std::optional<game_test::Battle_View_Sizes> battle_view;
	std::vector<Callback_Data> callback_data = std::vector<Callback_Data>();
	std::vector<std::pair<int, int>> finished; // target index, game time
};

TEST_F(Spell_Effects_In_Battle_GL, cure_on_two_targets_shows_and_reports_each_target_when_its_effect_ends)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	callback_data.reserve(2);
	// A narrow target (one sparkle, 600 ms) and a wide one (six sparkles, 1100 ms).
	start_effect([](velk::Task *task) { return new Cure_Step({8, 20}, {5, 30}, task); }, 0);
	start_effect([](velk::Task *task) { return new Cure_Step({70, 20}, {45, 30}, task); }, 1);
	std::vector<int> wide_paint;
	for (int t = 0; t < 80; t++) {
		frame(16);
		wide_paint.push_back(window->painted(62, 10, 62, 50));
	}
	// The battle starts both on its first tick, at 16 ms.
	ASSERT_EQ(finished.size(), 2u);
	EXPECT_EQ(finished[0], (std::pair<int, int>{0, 16 + 608}));
	EXPECT_EQ(finished[1], (std::pair<int, int>{1, 16 + 1104}));
	// The wide cure keeps showing after the narrow one has gone (frames at 624 .. 1040 ms).
	for (int f = 38; f < 65; f++) {
		SCOPED_TRACE((f + 1) * 16);
		EXPECT_GT(wide_paint[f], 0);
	}
	EXPECT_EQ(wide_paint.back(), 0);
	EXPECT_EQ(Cure_Step::get_count(), 0);
}

TEST_F(Spell_Effects_In_Battle_GL, bolts_on_three_targets_end_together_a_second_after_they_start)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	callback_data.reserve(3);
	const SDL_Color *p = tav::sprock::palette;
	for (int i = 0; i < 3; i++) {
		const tav::util::Point<float> end{30.0f + 40 * i, 60};
		start_effect(
			[&](velk::Task *task) {
				return new Bolt_Step(end + tav::util::Point<float>{60, -60}, end, 16, false, p[17], p[18], p[19],
					tav::sprock::white, task);
			},
			i);
	}
	int lit_frames = 0;
	for (int t = 0; t < 25; t++) {
		frame(50);
		lit_frames += window->painted(0, 0, 144, 81) > 0;
	}
	// The battle starts them on its first tick, at 50 ms.
	ASSERT_EQ(finished.size(), 3u);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(finished[i], (std::pair<int, int>{i, 1050}));
	// Lit from 150 ms (a tenth of a second in, the fading layer shows) to the frame before they end (1000 ms).
	EXPECT_EQ(lit_frames, 18);
	EXPECT_EQ(Bolt_Step::get_count(), 0);
}

} // namespace
