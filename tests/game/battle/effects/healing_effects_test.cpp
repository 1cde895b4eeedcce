// The healing effects: the heal's curtain sweeping in and out in one second, the cure's sparkle count and
// timing from the target's width, the picture shared while any cure lives, and a missing picture reported as a
// load error while the cure still ends.
#include "battle/effects/healing_effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "sprock/error.h"

namespace {

using effect_test::Effect_Test;

class Healing_Effects : public Effect_Test {
protected:
	void SetUp() override
	{
		Effect_Test::SetUp();
		copy_built(std::string("gfx/images/") + Cure_Step::image_name);
	}
	Cure_Step *cure(int x, int w) { return add(new Cure_Step({x, 20}, {w, 30}, nullptr)); }
};

TEST_F(Healing_Effects, heal_ends_after_one_second_whatever_its_pulse)
{
	for (int pulse : {250, 100, 50}) {
		SCOPED_TRACE(pulse);
		const int before = done.signals;
		add(new Heal_Step({10, 20}, {24, 30}, pulse, nullptr));
		tick(999);
		EXPECT_EQ(steps.size(), 1u);
		tick(1);
		EXPECT_TRUE(steps.empty());
		EXPECT_EQ(done.signals, before + 1);
	}
}

TEST(Heal_Curtain_Rules, sweeps_in_for_half_a_second_and_out_for_the_other_half)
{
	const std::vector<std::pair<int, float>> extents = {{0, 0.0f}, {250, 0.5f}, {499, 0.998f}, {500, 1.0f},
		{750, 0.5f}, {1000, 0.0f}, {1200, 0.0f}};
	for (const auto &[d, s] : extents) {
		SCOPED_TRACE(d);
		EXPECT_NEAR(Heal_Step::extent(d), s, 1e-4f);
	}
	// The glow pulses between a quarter and three quarters once a second of game time.
	const std::vector<std::pair<int, float>> glows = {{0, 0.25f}, {250, 0.5f}, {500, 0.75f}, {750, 0.5f},
		{1000, 0.25f}, {3250, 0.5f}};
	for (const auto &[now, g] : glows) {
		SCOPED_TRACE(now);
		EXPECT_NEAR(Heal_Step::glow(now), g, 1e-4f);
	}
}

TEST_F(Healing_Effects, heal_curtain_never_draws_more_columns_than_the_target_is_wide)
{
	struct Case {
		int w, edge;
		float s;
		int columns;
	};
	// Columns = (w + edge + tile / 2) * s with tiles of 12, at most w.
	const std::vector<Case> cases = {{30, 12, 1.0f, 30}, {30, 12, 0.5f, 24}, {30, 12, 0.1f, 4}, {8, 8, 1.0f, 8},
		{8, 8, 0.2f, 4}, {30, 12, 0.0f, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " " << c.s);
		EXPECT_EQ(Heal_Step::columns(c.w, c.edge, c.s), c.columns);
	}
}

TEST_F(Healing_Effects, heal_over_a_narrow_target_tapers_along_all_of_it)
{
	Heal_Step narrow({10, 20}, {8, 30}, 250, nullptr);
	EXPECT_EQ(narrow.get_edge_width(), 8);
	EXPECT_EQ(narrow.get_edge_height(), 8);
	Heal_Step low({10, 20}, {30, 5}, 250, nullptr);
	EXPECT_EQ(low.get_edge_width(), 12);
	EXPECT_EQ(low.get_edge_height(), 5);
}

TEST_F(Healing_Effects, cure_has_a_sparkle_per_picture_width_plus_one_and_lasts_accordingly)
{
	// The cure picture is 9 pixels wide.
	struct Case {
		int w;
		int sparkles;
		int total;
	};
	const std::vector<Case> cases = {{5, 1, 600}, {9, 2, 700}, {26, 3, 800}, {27, 4, 900}, {45, 6, 1100}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.w);
		Cure_Step *step = cure(30, c.w);
		EXPECT_EQ(step->get_sparkle_count(), c.sparkles);
		EXPECT_EQ(step->get_total_time(), c.total);
		EXPECT_EQ(run_out(), c.total);
	}
	EXPECT_EQ(done.signals, static_cast<int>(cases.size()));
}

TEST(Cure_Sparkle_Rules, appear_slowly_then_faster_and_glow_in_a_travelling_wave)
{
	// a = 4: u = d / 50 / 4; u * u * 4 of them show, all 4 from 200 ms on.
	const std::vector<std::pair<int, int>> showing = {{0, 0}, {99, 0}, {100, 1}, {150, 2}, {199, 3}, {200, 4},
		{5000, 4}};
	for (const auto &[d, n] : showing) {
		SCOPED_TRACE(d);
		EXPECT_EQ(Cure_Step::sparkles_showing(d, 4), n);
	}
	// The brightest sparkle moves along the row: at d = 0 it is the first (1 - 1 / 2 = 0.5 of 1.5), a quarter
	// of the way through the second.
	EXPECT_NEAR(Cure_Step::sparkle_brightness(0, 900, 4, 0), 0.75f, 1e-5f);
	EXPECT_NEAR(Cure_Step::sparkle_brightness(0, 900, 4, 1), 0.0f, 1e-5f);
	EXPECT_NEAR(Cure_Step::sparkle_brightness(225, 900, 4, 1), 0.75f, 1e-5f);
	EXPECT_NEAR(Cure_Step::sparkle_brightness(225, 900, 4, 3), 0.0f, 1e-5f);
}

TEST_F(Healing_Effects, cures_share_one_picture_until_the_last_of_them_ends)
{
	Cure_Step *narrow = cure(10, 5);
	Cure_Step *wide = cure(60, 45);
	EXPECT_EQ(Cure_Step::get_count(), 2);
	EXPECT_TRUE(Cure_Step::has_image());
	tick(600);
	EXPECT_FALSE(running(narrow));
	ASSERT_TRUE(running(wide));
	EXPECT_EQ(Cure_Step::get_count(), 1);
	EXPECT_TRUE(Cure_Step::has_image());
	// A device loss and return while it lives gives it its work images back.
	wide->lost_device();
	EXPECT_FALSE(Cure_Step::has_work_images());
	wide->found_device();
	EXPECT_TRUE(Cure_Step::has_work_images());
	EXPECT_EQ(run_out(), 500);
	EXPECT_EQ(Cure_Step::get_count(), 0);
	EXPECT_FALSE(Cure_Step::has_image());
	EXPECT_FALSE(Cure_Step::has_work_images());
	// A new cure loads the picture again.
	cure(10, 5);
	EXPECT_TRUE(Cure_Step::has_image());
}

TEST_F(Healing_Effects, missing_cure_picture_is_a_load_error_and_the_cure_still_ends)
{
	std::remove(data.path(std::string("gfx/images/") + Cure_Step::image_name).c_str());
	try {
		Cure_Step::load_image();
		ADD_FAILURE() << "no load error";
	} catch (const tav::util::LoadError &e) {
		EXPECT_NE(e.error_message.find("battle/cure.tga"), std::string::npos) << e.error_message;
	}
	cure(10, 20);
	EXPECT_FALSE(Cure_Step::has_image());
	EXPECT_GT(run_out(), 0);
	EXPECT_EQ(done.signals, 1);
}

} // namespace
