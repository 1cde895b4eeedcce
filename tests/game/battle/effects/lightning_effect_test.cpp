// The lightning of Bolt: the same shape for the same arguments whenever it is cast, mirrored for party
// members, without disturbing the game's random sequence; the whole cast drawn and flashed while any bolt
// lives, and every bolt ending after one second.
#include "battle/effects/lightning_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect_fixture.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"

namespace {

using Bolt_Point = Bolt_Step::Point;
using effect_test::Effect_Test;

class Bolt_Effect : public Effect_Test {
protected:
	Bolt_Step *bolt_to(Bolt_Point end, bool mirror = false, int segments = 16)
	{
		const SDL_Color *p = tav::sprock::palette;
		return new Bolt_Step(end + Bolt_Point{60, -60}, end, segments, mirror, p[17], p[18], p[19], tav::sprock::white,
			nullptr);
	}
};

TEST_F(Bolt_Effect, same_arguments_give_the_same_shape_whenever_it_is_cast)
{
	std::unique_ptr<Bolt_Step> first(bolt_to({40, 60}));
	// The game goes on drawing numbers and time passes before the second cast.
	tav::util::srand(1234);
	for (int i = 0; i < 50; i++)
		tav::util::rand(0, 1000);
	clock.advance(1500);
	std::unique_ptr<Bolt_Step> second(bolt_to({40, 60}));
	ASSERT_GT(first->get_points().size(), 2u);
	EXPECT_EQ(first->get_points(), second->get_points());
	EXPECT_EQ(first->get_branches(), second->get_branches());
	EXPECT_EQ(first->get_branch_starts(), second->get_branch_starts());
	EXPECT_EQ(first->get_branch_sides(), second->get_branch_sides());
	EXPECT_FALSE(first->get_branches().empty());

	// Another target gives another shape, not merely a moved one.
	std::unique_ptr<Bolt_Step> elsewhere(bolt_to({40, 20}, false, 10));
	EXPECT_NE(first->get_points().size() * 1000 + first->get_branches().size(),
		elsewhere->get_points().size() * 1000 + elsewhere->get_branches().size());
}

TEST_F(Bolt_Effect, leaves_the_games_random_sequence_alone)
{
	tav::util::srand(77);
	int expected[3];
	for (int &n : expected)
		n = tav::util::rand(0, 1000000);
	tav::util::srand(77);
	const int first = tav::util::rand(0, 1000000);
	std::unique_ptr<Bolt_Step> bolt(bolt_to({40, 60}));
	const int second = tav::util::rand(0, 1000000);
	std::unique_ptr<Bolt_Step> mirrored(bolt_to({90, 50}, true));
	const int third = tav::util::rand(0, 1000000);
	EXPECT_EQ(first, expected[0]);
	EXPECT_EQ(second, expected[1]);
	EXPECT_EQ(third, expected[2]);
}

TEST_F(Bolt_Effect, runs_from_the_sky_to_the_target_and_comes_from_the_left_for_party_members)
{
	struct Case {
		bool mirror;
		Bolt_Point end;
		Bolt_Point first_point;
	};
	const std::vector<Case> cases = {
		{false, {40, 60}, {100, 0}},
		{true, {40, 60}, {-20, 0}},
		{true, {100, 70}, {40, 10}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mirror);
		std::unique_ptr<Bolt_Step> bolt(bolt_to(c.end, c.mirror));
		const Bolt_Step::Polyline &points = bolt->get_points();
		EXPECT_EQ(points.front(), c.first_point);
		EXPECT_EQ(points.back(), c.end);
		// Every branch leaves from a point of the bolt and reaches at most 15 pixels (its length) plus the last
		// step's overshoot from it.
		ASSERT_EQ(bolt->get_branches().size(), bolt->get_branch_starts().size());
		for (size_t j = 0; j < bolt->get_branches().size(); j++) {
			const Bolt_Step::Polyline &branch = bolt->get_branches()[j];
			const int k = bolt->get_branch_starts()[j];
			ASSERT_LT(k + 1, static_cast<int>(points.size()));
			EXPECT_EQ(branch.front(), points[k]);
			const Bolt_Point reach = branch.back() - branch.front();
			EXPECT_LE(std::hypot(reach.x, reach.y), 15.01f);
		}
	}
}

TEST_F(Bolt_Effect, struck_from_within_ten_pixels_is_a_single_stroke)
{
	std::unique_ptr<Bolt_Step> bolt(new Bolt_Step({46, 58}, {40, 60}, 16, false, {}, {}, {}, {}, nullptr));
	EXPECT_EQ(bolt->get_points(), (Bolt_Step::Polyline{{46, 58}, {40, 60}}));
	EXPECT_TRUE(bolt->get_branches().empty());
}

TEST_F(Bolt_Effect, a_bolt_of_few_segments_never_looks_past_its_end_for_branches)
{
	// Few points: the crossing test of a branch attempt near the end has fewer segments to look at.
	for (int segments : {1, 2, 3, 4, 5}) {
		SCOPED_TRACE(segments);
		std::unique_ptr<Bolt_Step> bolt(bolt_to({40, 60}, false, segments));
		EXPECT_GE(bolt->get_points().size(), 2u);
		for (int k : bolt->get_branch_starts())
			EXPECT_LT(k + 1, static_cast<int>(bolt->get_points().size()));
	}
}

TEST(Bolt_Effect_Drawing, grows_holds_and_withdraws)
{
	struct Case {
		float x;
		int n;
		int head;
	};
	// Half a second grows the head to the end; it stays until 0.85 s and withdraws to the start by 1 s.
	const std::vector<Case> heads = {{0.0f, 20, 0}, {0.25f, 20, 10}, {0.49f, 20, 19}, {0.6f, 20, 19},
		{0.85f, 20, 19}, {0.9f, 20, 13}, {1.0f, 20, 0}, {0.25f, 2, 1}};
	for (const Case &c : heads) {
		SCOPED_TRACE(c.x);
		EXPECT_EQ(Bolt_Step::head_index(c.x, c.n), c.head);
	}
	struct Brightness {
		float x;
		int k;
		float p;
	};
	// At a quarter second with 20 points segments up to 8 are lit, 9 just lit, the head 10 still dark; in the
	// second half everything fades together.
	const std::vector<Brightness> lit = {{0.25f, 3, 1.0f}, {0.25f, 9, 1.0f}, {0.25f, 10, 0.0f}, {0.25f, 15, 0.0f},
		{0.2375f, 9, 0.5f}, {0.5f, 0, 1.0f}, {0.75f, 19, 0.5f}, {1.0f, 5, 0.0f}};
	for (const Brightness &c : lit) {
		SCOPED_TRACE(testing::Message() << c.x << " " << c.k);
		EXPECT_NEAR(Bolt_Step::get_p(c.x, c.k, 20), c.p, 1e-4f);
	}
	const std::vector<std::pair<float, float>> layer = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 1.0f}, {0.75f, 0.5f},
		{1.0f, 0.0f}};
	for (const auto &[x, c] : layer)
		EXPECT_NEAR(Bolt_Step::layer_strength(x), c, 1e-5f);
}

TEST_F(Bolt_Effect, a_cast_flashes_at_the_middle_of_its_live_strikes_and_every_bolt_ends_after_a_second)
{
	Bolt_Step *a = add(bolt_to({20, 60}));
	Bolt_Step *b = add(bolt_to({50, 30}));
	Bolt_Step *c = add(bolt_to({80, 60}, true));
	EXPECT_EQ(a->get_index(), 0);
	EXPECT_EQ(b->get_index(), 1);
	EXPECT_EQ(c->get_index(), 2);
	EXPECT_EQ(Bolt_Step::get_count(), 3);
	Bolt_Point centre;
	ASSERT_TRUE(Bolt_Step::flash_centre(centre));
	EXPECT_NEAR(centre.x, 50, 1e-4f);
	EXPECT_NEAR(centre.y, 50, 1e-4f);

	tick(999);
	EXPECT_EQ(steps.size(), 3u);
	EXPECT_EQ(done.signals, 0);
	tick(1);
	EXPECT_TRUE(steps.empty());
	EXPECT_EQ(done.signals, 3);
	EXPECT_EQ(Bolt_Step::get_count(), 0);
	EXPECT_FALSE(Bolt_Step::flash_centre(centre));
}

TEST_F(Bolt_Effect, first_bolt_gone_leaves_the_others_flashing_where_they_strike)
{
	// A bolt cast a moment later outlives the first one of the screen.
	Bolt_Step *first = add(bolt_to({20, 60}));
	tick(400);
	Bolt_Step *later = add(bolt_to({100, 40}));
	tick(600);
	EXPECT_FALSE(running(first));
	ASSERT_TRUE(running(later));
	Bolt_Point centre;
	ASSERT_TRUE(Bolt_Step::flash_centre(centre));
	EXPECT_EQ(centre, (Bolt_Point{100, 40}));
	EXPECT_EQ(Bolt_Step::get_count(), 1);
	EXPECT_EQ(run_out(), 400);
}

} // namespace
