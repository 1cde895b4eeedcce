// A question asked during a battle on the real engine and main loop: its box paged with the action
// key through SDL's queue, then its answers coming in below it, frames read back as they are shown.
#include <gtest/gtest.h>

#include <vector>

#include "../battle/party_window.h"
#include "core/question_step.h"
#include "menus/widgets/widget.h"

using party_window::Party_Member_GL;

namespace {

using Question_GL = Party_Member_GL;

Positioned_Multiple_Choice_GUI *answers_on_top()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	return dynamic_cast<Positioned_Multiple_Choice_GUI *>(tav::sprock::guis.back());
}

} // namespace

TEST_F(Question_GL, TheAnswersFadeInWhereTheyStandInsteadOfGrowingOutOfNothing)
{
	// The screens' transitions on the fixture's platform clock, installed again after the engine's start.
	test::Fake_Platform_Clock screens_clock(platform_clock.now());
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	do_question("", "Which way?", velk::DIALOGUE_SPEECH, {"North", "South"}, nullptr);
	// Every frame from here on, the top right quarter of the view where the answers open.
	const int x0 = 72, y0 = 0, w = 72, h = 60;
	std::vector<std::vector<unsigned char>> frames;
	services.before_present = [&] {
		const float s = tav::sprock::scale;
		frames.push_back(test_support::read_target(tav::sprock::screen_offset.x + static_cast<int>(x0 * s),
			tav::sprock::screen_offset.y + static_cast<int>(y0 * s), static_cast<int>(w * s), static_cast<int>(h * s)));
	};
	for (int i = 0; i < 20 && answers_on_top() == nullptr; i++) {
		press(SDLK_RETURN);
		run_until([] { return answers_on_top() != nullptr; }, 20);
	}
	ASSERT_NE(answers_on_top(), nullptr) << "the answers never opened";
	// The first frame of the answers is the last one taken; the one before it has none.
	const size_t opened = frames.size() - 1;
	run_for(6); // a tenth of a second
	const size_t coming = frames.size() - 1;
	run_for(24);
	const size_t shown = frames.size() - 1;
	services.before_present = nullptr;
	ASSERT_GT(opened, 0u);
	const std::vector<unsigned char> &before = frames[opened - 1];
	auto pixel = [](const std::vector<unsigned char> &f, size_t i) {
		return test_support::RGBA{f[i], f[i + 1], f[i + 2], f[i + 3]};
	};
	int answer_pixels = 0, coming_in = 0, not_yet_there = 0;
	for (size_t i = 0; i + 3 < before.size(); i += 4) {
		if (pixel(frames[shown], i) == pixel(before, i))
			continue;
		answer_pixels++;
		if (pixel(frames[coming], i) != pixel(before, i))
			coming_in++;
		if (pixel(frames[coming], i) != pixel(frames[shown], i))
			not_yet_there++;
	}
	ASSERT_GT(answer_pixels, 400);
	ASSERT_GT(not_yet_there, answer_pixels / 2) << "a tenth of a second in, the answers are already at rest";
	// Fading in, every pixel of the answers shows some of them already; growing out of nothing,
	// only a small box towards the middle of the screen would.
	EXPECT_GT(coming_in, answer_pixels * 95 / 100) << coming_in << " of " << answer_pixels;
}
