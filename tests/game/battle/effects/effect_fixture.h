// Spell effects under test: the game's palette and effect pictures from its built data, the battle screen's
// sizes, a controllable clock, and a runner that starts, runs and draws steps as their tasks would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_view.h"
#include "data_folder.h"
#include "probe_step.h"
#include "velk/step.h"
#include "velk_fixture.h"

namespace effect_test {

// Copies a file of the game's built data into a test's data folder.
void copy_built(const test_support::Data_Folder &data, const std::string &name);

class Effect_Test : public velk_test::Engine_Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Copies a file of the game's built data into the test's data folder.
	void copy_built(const std::string &name);

	// Takes over a step as its task would: it is started now and watched by `done`.
	template <typename S>
	S *add(S *step)
	{
		step->add_monitor(&done);
		step->start();
		steps.emplace_back(step);
		return step;
	}
	// One tick: the clock moves on, every step runs (a finished one is deleted), then every live step is drawn
	// when draw is set (before_draw runs first, e.g. to clear the frame).
	void tick(int ms = 16, bool draw = false);
	// Ticks of ms until no step is left; the game time it took, or -1 when they still run after `budget` ms.
	int run_out(int budget = 20000, int ms = 1, bool draw = false);
	bool running(const velk::Step *step) const;

	test_support::Data_Folder data;
	test::Done_Counter done{nullptr}; // counts the done signals of the steps it watches
	std::vector<std::unique_ptr<velk::Step>> steps;
	std::function<void()> before_draw;
	std::function<void()> after_draw;
	velk::Ticks started_at = 0;

private:
	std::optional<game_test::Battle_View_Sizes> battle_view;
	float saved_scale = 1;
	tav::util::Size<int> saved_real_screen;
};

} // namespace effect_test
