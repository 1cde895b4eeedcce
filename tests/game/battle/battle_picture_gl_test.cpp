// The battle picture on windows of other shapes than its own: the bar beside it stays black
// whatever the fighters and their effects draw, read back from the frames the game shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/encounters_battle.h"
#include "battle/enemy_casters.h"
#include "party_window.h"

namespace {

using party_window::Party_Member_GL;

class Battle_Picture_GL : public Party_Member_GL {
protected:
	// The engine again in a window of that size.
	void reopen(int w, int h)
	{
		TearDown();
		args = {"ferrowyn", "-custom-cursor", "+windowed", "+width", std::to_string(w), "+height", std::to_string(h)};
		SetUp();
	}
};

struct Bar_Pixels {
	int lit = 0;    // pixels of the bar that are not black
	int looked = 0; // pixels of the bar looked at
};

// The window's pixels in the bar above the battle picture, over the columns of the Flares, that
// are not black (the screens over the battle, such as the command menu, draw elsewhere).
Bar_Pixels lit_above_flares(velk::Battle_Game *battle)
{
	Bar_Pixels bar;
	const float s = tav::sprock::scale;
	const tav::util::Point<int> o = tav::sprock::screen_offset;
	const int top = static_cast<int>(battle->get_offset().y * s);
	if (top <= 0)
		return bar;
	const int screen_w = static_cast<int>(tav::sprock::screen_size.w * s);
	const std::vector<unsigned char> px = test_support::read_target(o.x, o.y, screen_w, top);
	for (velk::Battle_Entity *entity : battle->get_enemies()) {
		auto *flare = dynamic_cast<Enemy_Flare *>(entity);
		if (flare == nullptr)
			continue;
		// The haze rises from 5 pixels left of the Flare, 24 pixels wide; its columns from the
		// Flare's own on, clear of the mark the screens draw in the window's top-left corner.
		const int from = std::max(0, static_cast<int>(flare->get_position().x * s));
		const int to = std::min(screen_w, static_cast<int>((flare->get_position().x + 19) * s));
		for (int y = 0; y < top; y++)
			for (int x = from; x < to; x++) {
				const size_t i = (static_cast<size_t>(y) * screen_w + x) * 4;
				bar.looked++;
				if (px[i] != 0 || px[i + 1] != 0 || px[i + 2] != 0)
					bar.lit++;
			}
	}
	return bar;
}

// Two Flares in the desert ripple the air over their heads (their heat haze); on a 5:4 and a
// 4:3 window the virtual screen is taller than the picture and a black bar lies above it: the
// haze stays inside the picture.
TEST_F(Battle_Picture_GL, TheFlaresHeatHazeStaysInsideTheBattlePicture)
{
	const struct {
		int w, h;
	} windows[] = {{360, 288}, {288, 216}};
	for (const auto &window : windows) {
		SCOPED_TRACE(testing::Message() << window.w << "x" << window.h);
		reopen(window.w, window.h);
		ASSERT_TRUE(started);
		add_brann();
		game->instance->set_milestone_complete(0, true); // no command-menu notice over the bar
		auto *desert = new Battle_1Bones2Flare();
		velk::globals->battle_game = desert;
		desert->start();
		Bar_Pixels worst;
		int frames = 0;
		services.before_present = [&] {
			const Bar_Pixels seen = lit_above_flares(desert);
			frames++;
			if (seen.lit > worst.lit || worst.looked == 0)
				worst = seen;
		};
		run_for(60);
		services.before_present = nullptr;
		velk::globals->battle_game = nullptr;
		delete desert;
		EXPECT_GT(frames, 30);
		EXPECT_GT(tav::sprock::screen_size.h, 81) << "the window gives no bar";
		EXPECT_GT(worst.looked, 0);
		EXPECT_EQ(worst.lit, 0) << "of " << worst.looked << " bar pixels";
	}
}

} // namespace
