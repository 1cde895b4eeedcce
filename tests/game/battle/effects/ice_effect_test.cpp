// The snow of Ice: the numbered flake pictures up to the first missing one, 100 flakes blowing in from the right
// edge and clearing out faster towards the end, the step ending with its last flake, and a missing first
// picture reported as a load error while the step still ends.
#include "battle/effects/ice_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "effect_fixture.h"
#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/mt19937ar.h"
#include "test_files.h"

namespace {

using effect_test::Effect_Test;

class Ice_Effect : public Effect_Test {
protected:
	// Flake pictures 1 .. count, picture n being 2n + 1 pixels wide.
	void write_flakes(int count)
	{
		for (int n = 1; n <= count; n++)
			data.write("gfx/images/battle/snowflake" + std::to_string(n) + ".tga",
				test_support::tga_32({2 * n + 1, 3}, [](int, int) { return test_support::white; }));
	}
};

TEST_F(Ice_Effect, loads_the_numbered_pictures_up_to_the_first_missing_one)
{
	write_flakes(3);
	// A picture past the gap is never loaded.
	data.write("gfx/images/battle/snowflake5.tga",
		test_support::tga_32({2, 2}, [](int, int) { return test_support::white; }));
	tav::util::srand(172);
	Ice_Step *ice = add(new Ice_Step(nullptr));
	EXPECT_EQ(ice->get_image_count(), 3);
	ASSERT_EQ(ice->get_particles().size(), 100u);
	int used[3] = {0, 0, 0};
	for (const Ice_Step::Ice_Particle &f : ice->get_particles()) {
		ASSERT_GE(f.image, 0);
		ASSERT_LT(f.image, 3);
		used[f.image]++;
		// 3 to 10 pixels wide whatever the picture's width.
		const float drawn = f.size_scale * (2 * (f.image + 1) + 1);
		EXPECT_GE(drawn, 2.999f);
		EXPECT_LE(drawn, 10.001f);
		EXPECT_GE(f.start, 0);
		EXPECT_LE(f.start, 3000);
		EXPECT_GE(f.duration, 1000);
		EXPECT_LE(f.duration, 2000);
		EXPECT_GE(f.flips, 2);
		EXPECT_LE(f.flips, 4);
	}
	EXPECT_GT(used[0], 0);
	EXPECT_GT(used[1], 0);
	EXPECT_GT(used[2], 0);
}

TEST_F(Ice_Effect, ends_with_its_last_flake)
{
	write_flakes(2);
	tav::util::srand(9);
	Ice_Step *ice = add(new Ice_Step(nullptr));
	int last = 0;
	for (const Ice_Step::Ice_Particle &f : ice->get_particles())
		last = std::max(last, f.start + f.duration);
	EXPECT_EQ(ice->get_end_time() - ice->get_start_time(), last);
	EXPECT_LE(last, 5000);
	EXPECT_EQ(run_out(), last);
	EXPECT_EQ(done.signals, 1);
}

TEST_F(Ice_Effect, flakes_blow_in_from_the_right_edge_and_clear_out_towards_the_end)
{
	write_flakes(1);
	tav::util::srand(31);
	Ice_Step *ice = add(new Ice_Step(nullptr));
	const velk::Ticks t0 = ice->get_start_time();
	const velk::Ticks span = ice->get_end_time() - t0;
	int checked_entries = 0, checked_clearing = 0;
	for (int i = 0; i < static_cast<int>(ice->get_particles().size()); i++) {
		const Ice_Step::Ice_Particle &f = ice->get_particles()[i];
		tav::util::Point<float> p;
		// It comes into view at the top, just beyond the right edge (144 wide).
		if (f.start < 0.7 * span) {
			ASSERT_TRUE(ice->flake_position(t0 + f.start, i, p));
			EXPECT_NEAR(p.x, 144 + f.x_offset, 1e-3f);
			EXPECT_NEAR(p.y, -5, 1e-3f);
			checked_entries++;
		}
		// At 90 % of the effect a flake two thirds through its own life is already gone, one a quarter
		// through it is still there.
		const velk::Ticks late = t0 + static_cast<velk::Ticks>(0.9 * span);
		const double own = static_cast<double>(late - t0 - f.start) / f.duration;
		if (own > 0.7 && own < 1) {
			EXPECT_FALSE(ice->flake_position(late, i, p)) << own;
			checked_clearing++;
		}
		if (own > 0 && own < 0.6) {
			EXPECT_TRUE(ice->flake_position(late, i, p)) << own;
		}
	}
	EXPECT_GT(checked_entries, 10);
	EXPECT_GT(checked_clearing, 0);
}

TEST_F(Ice_Effect, missing_first_picture_is_a_load_error_and_the_step_still_ends)
{
	// Only the second exists: the list is empty, for the numbering starts at 1.
	data.write("gfx/images/battle/snowflake2.tga",
		test_support::tga_32({3, 3}, [](int, int) { return test_support::white; }));
	try {
		Ice_Step::load_snowflakes();
		ADD_FAILURE() << "no load error";
	} catch (const tav::util::LoadError &e) {
		EXPECT_NE(e.error_message.find("battle/snowflake1.tga"), std::string::npos) << e.error_message;
	}
	Ice_Step *ice = add(new Ice_Step(nullptr));
	EXPECT_EQ(ice->get_image_count(), 0);
	EXPECT_TRUE(ice->get_particles().empty());
	EXPECT_EQ(run_out(), 1);
	EXPECT_EQ(done.signals, 1);
}

TEST(Ice_Effect_Curves, easing_keeps_the_ends_and_moves_the_middle)
{
	EXPECT_NEAR(Ice_Step::lessen_mids(0.0f, 2), 0.0f, 1e-6f);
	EXPECT_NEAR(Ice_Step::lessen_mids(1.0f, 2), 1.0f, 1e-6f);
	EXPECT_NEAR(Ice_Step::lessen_mids(0.5f, 3), 0.5f, 1e-6f);
	EXPECT_NEAR(Ice_Step::lessen_mids(0.25f, 1), (1 - std::sqrt(0.5f)) / 2, 1e-6f);
	EXPECT_NEAR(Ice_Step::increase_mids(0.0f, 2), 0.0f, 1e-6f);
	EXPECT_NEAR(Ice_Step::increase_mids(0.5f, 2), 0.5f, 1e-6f);
	EXPECT_NEAR(Ice_Step::increase_mids(0.25f, 1), 0.25f + 0.25f * std::sqrt(0.5f), 1e-6f);
}

} // namespace
