// The flame of Fire: never more particles than its budget, burning out before it ends, rising from its source
// when it stands, and as a fireball travelling to its end, swinging aside and standing up there.
#include "battle/effects/fire_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "effect_fixture.h"
#include "sprock/mt19937ar.h"

namespace {

using effect_test::Effect_Test;
constexpr float pi = std::numbers::pi_v<float>;

class Fire_Effect : public Effect_Test {};

TEST_F(Fire_Effect, makes_its_particles_and_ends_only_once_the_last_has_burnt_out)
{
	struct Case {
		bool doubled;
		int total;
	};
	for (const Case &c : std::vector<Case>{{false, 1000}, {true, 2000}}) {
		SCOPED_TRACE(c.total);
		tav::util::srand(6161);
		auto *fire = new Fire_Step({70, 60}, nullptr);
		if (c.doubled)
			fire->double_particles();
		add(fire);
		int most_live = 0;
		int ticks = 0;
		int ticks_after_last_made = 0;
		while (running(fire) && ticks < 5000) {
			const int created = fire->get_created();
			EXPECT_LE(created, c.total);
			most_live = std::max(most_live, fire->get_live_count());
			if (created == c.total) {
				// Every tick after the last particle was made, some are still burning.
				EXPECT_GT(fire->get_live_count(), 0);
				ticks_after_last_made++;
			}
			tick(16);
			ticks++;
		}
		EXPECT_FALSE(running(fire));
		EXPECT_EQ(most_live, 300);
		EXPECT_GT(ticks_after_last_made, 10);
		EXPECT_EQ(done.signals, 1);
		done.signals = 0;
	}
}

TEST_F(Fire_Effect, opening_burst_is_25_particles_a_tick)
{
	tav::util::srand(1);
	Fire_Step *fire = add(new Fire_Step({70, 60}, nullptr));
	const std::vector<int> expected = {25, 50, 75, 100};
	for (int made : expected) {
		tick(16);
		EXPECT_EQ(fire->get_created(), made);
	}
}

TEST_F(Fire_Effect, standing_flame_rises_from_its_source)
{
	tav::util::srand(2);
	Fire_Step *fire = add(new Fire_Step({70, 60}, nullptr));
	for (int t = 0; t < 60; t++) {
		tick(16);
		EXPECT_FLOAT_EQ(fire->get_angle(), pi / 2);
		for (const Fire_Step::Draw_Info &info : fire->get_draw_infos()) {
			// Above the source, at most a particle's travel, and near it across (emitter, wobble and drift).
			EXPECT_LE(info.centre.y, 60.001f);
			EXPECT_GE(info.centre.y, 60.0f - 30);
			EXPECT_NEAR(info.centre.x, 70.0f, 30);
		}
	}
	// Drawn lowest-reaching first.
	const std::vector<Fire_Step::Draw_Info> infos = fire->get_draw_infos();
	ASSERT_GT(infos.size(), 100u);
	for (size_t i = 1; i < infos.size(); i++)
		EXPECT_GE(infos[i - 1].centre.y + infos[i - 1].size / 2, infos[i].centre.y + infos[i].size / 2);
}

TEST_F(Fire_Effect, fireball_travels_two_pixels_a_tick_swings_aside_and_stands_up)
{
	struct Case {
		float end_x;
		float swing_sign; // which way the flame first swings
	};
	const std::vector<Case> cases = {{20, -1}, {120, +1}, {60, +1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.end_x);
		tav::util::srand(3);
		auto *fire = new Fire_Step({0, 0}, nullptr);
		fire->set_start_pos({60.7f, 40.2f});
		fire->set_end_pos({c.end_x, c.end_x == 60 ? 80.0f : 40.0f});
		fire->set_start_angle(0.0f);
		add(fire);
		EXPECT_EQ(fire->get_current_pos(), (tav::util::Point<float>{60, 40}));
		tick(16);
		if (c.end_x != 60) {
			EXPECT_NEAR(fire->get_current_pos().x, 60 + 2 * c.swing_sign, 1e-4f);
		}
		int ticks = 1;
		while (fire->get_current_pos() != tav::util::Point<float>{c.end_x, c.end_x == 60 ? 80.0f : 40.0f} &&
			ticks < 100) {
			tick(16);
			ticks++;
		}
		ASSERT_LT(ticks, 100);
		// Arrived: the next ticks swing the flame to its side, 225 ms on it stands straight up.
		EXPECT_FLOAT_EQ(fire->get_angle(), 0.0f);
		tick(16);
		EXPECT_GT(fire->get_angle() * c.swing_sign, 0.0f);
		for (int t = 0; t < 14; t++)
			tick(16);
		EXPECT_FLOAT_EQ(fire->get_angle(), pi / 2);
		steps.clear();
	}
}

TEST_F(Fire_Effect, emitter_close_to_its_end_snaps_onto_it)
{
	auto *fire = new Fire_Step({0, 0}, nullptr);
	fire->set_start_pos({50, 50});
	fire->set_end_pos({51.5f, 50});
	add(fire);
	tick(16);
	EXPECT_EQ(fire->get_current_pos(), (tav::util::Point<float>{51.5f, 50}));
}

} // namespace
