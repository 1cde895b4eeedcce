// Spell effects under test.
#include "effect_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "battle/effects/healing_effects.h"
#include "battle/effects/lightning_effect.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "build_paths.h"

namespace effect_test {

namespace fs = std::filesystem;

void Effect_Test::SetUp()
{
	Engine_Test::SetUp();
	battle_view.emplace();
	// Both saved here and put back in TearDown, so later tests see the sizes they had.
	saved_scale = tav::sprock::scale;
	saved_real_screen = tav::sprock::real_screen_size;
	// A window of the virtual screen's size (the window tests open exactly that).
	tav::sprock::scale = 1;
	tav::sprock::real_screen_size = {144, 81};
	copy_built("gfx/palettes/palette.gpl");
	tav::gfx::load_palette("palette.gpl");
	tav::sprock::white = tav::sprock::palette[20];
	tav::sprock::black = tav::sprock::palette[27];
	// Started here and again in TearDown, so each test begins and ends with the effect kinds as
	// static_start leaves them.
	Bolt_Step::static_start();
	Cure_Step::static_start();
	// Tests measure game time from this point, e.g. a frame drawn after one tick of 250 ms reads
	// 250.
	started_at = clock.now();
}

void Effect_Test::TearDown()
{
	// Live steps are deleted first, before the effect kinds are reset and the engine is torn down.
	steps.clear();
	Bolt_Step::static_start();
	Cure_Step::static_start();
	tav::sprock::scale = saved_scale;
	tav::sprock::real_screen_size = saved_real_screen;
	battle_view.reset();
	Engine_Test::TearDown();
}

void copy_built(const test_support::Data_Folder &data, const std::string &name)
{
	std::ifstream in(fs::path(test_support::game_data_dir()) / name, std::ios::binary);
	// A missing file fails the test and returns from this function only, writing nothing.
	ASSERT_TRUE(in) << name << " is not in the built data";
	std::ostringstream bytes;
	bytes << in.rdbuf();
	data.write(name, bytes.str());
}

void Effect_Test::copy_built(const std::string &name)
{
	effect_test::copy_built(data, name);
}

void Effect_Test::tick(int ms, bool draw)
{
	clock.advance(ms);
	for (auto &step : steps)
		if (step && !step->run())
			step.reset();
	std::erase(steps, nullptr);
	if (!draw)
		return;
	if (before_draw)
		before_draw();
	// Only steps still alive after this tick's run are drawn, so the tick on which a step ends
	// draws nothing of it.
	for (auto &step : steps)
		step->draw_fore();
	if (after_draw)
		after_draw();
}

int Effect_Test::run_out(int budget, int ms, bool draw)
{
	const velk::Ticks from = clock.now();
	while (!steps.empty()) {
		// Checked before each tick: with the defaults, steps still alive after 20000 ms give -1,
		// while a single step that ends on the tick of 600 ms gives 600; no steps at all give 0.
		if (clock.now() - from > budget)
			return -1;
		tick(ms, draw);
	}
	return static_cast<int>(clock.now() - from);
}

bool Effect_Test::running(const velk::Step *step) const
{
	return std::any_of(steps.begin(), steps.end(), [step](const auto &s) { return s.get() == step; });
}

} // namespace effect_test
