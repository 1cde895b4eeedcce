// The rules of the vampire abilities' effects that need no window: when the icicle breaks and how its shards
// fade, the storm god's fade and the box he is copied through, the shift under an on-screen controller.
#include <gtest/gtest.h>

#include "battle/effects/vbolt_effect.h"
#include "battle/effects/vice_effect.h"
#include "sprock/model.h"
#include "sprock/mt19937ar.h"

namespace {

struct Release_Case {
	const char *name;
	float p;
	int released;
};

TEST(vIce_Rules, triangles_come_loose_after_the_impact_and_all_by_two_thirds_of_the_rest)
{
	// The icicle reaches its target halfway; 30 triangles.
	const Release_Case cases[] = {
	    {"on its way", 0.4f, 0},
	    {"at the target", 0.5f, 0},
	    {"a fifth of the rest", 0.6f, 8},
	    {"two fifths of the rest", 0.7f, 17},
	    {"just past two thirds", 0.84f, 30},
	    {"at the end", 1.0f, 30},
	    {"after the end", 1.3f, 30},
	};
	for (const Release_Case &c : cases)
		EXPECT_EQ(vIce_Step::released_triangles(c.p, 0.5f, 30), c.released) << c.name;
}

TEST(vIce_Rules, an_icicle_that_never_reaches_its_target_keeps_whole)
{
	EXPECT_EQ(vIce_Step::released_triangles(2.0f, 1.0f, 30), 0);
	EXPECT_EQ(vIce_Step::released_triangles(0.9f, 0.5f, 0), 0);
}

struct Fade_Case {
	float p;
	int triangle;
	float fade;
};

TEST(vIce_Rules, each_shard_fades_over_a_third_of_the_rest_from_when_it_came_loose)
{
	const Fade_Case cases[] = {
	    {0.6f, 0, 0.3994f},  // the first shard, a fifth of the rest after the impact
	    {0.7f, 0, 0.0f},     // ... and gone at two fifths
	    {0.7f, 15, 0.7998f}, // the middle one came loose at a third
	    {1.0f, 29, 0.0f},    // every shard gone at the end
	};
	for (const Fade_Case &c : cases)
		EXPECT_NEAR(vIce_Step::shard_fade(c.p, 0.5f, c.triangle, 30), c.fade, 1e-3f)
		    << c.p << " " << c.triangle;
}

TEST(vIce_Rules, the_impact_comes_where_the_flight_has_covered_its_way_to_the_target)
{
	// 75 pixels right and 75 up at scale 2, then 50 pixels of icicle beyond.
	EXPECT_NEAR(vIce_Step::impact_fraction(2.0f, 50.0f), 0.80926f, 1e-4f);
	EXPECT_NEAR(vIce_Step::impact_fraction(1.0f, 0.0f), 1.0f, 1e-6f);
}

TEST(vIce_Rules, every_triangle_of_the_icicle_gets_a_drift_and_nothing_else_does)
{
	tav::gfx::Model model;
	EXPECT_TRUE(vIce_Step::gen_icicle_particles(&model).empty()) << "no node Model";
	EXPECT_TRUE(vIce_Step::gen_icicle_particles(nullptr).empty());

	auto node = std::make_unique<tav::gfx::Model::Node>();
	node->name = "Model";
	node->vertices.assign(12 * 3 * 7 + 12, 0.0f); // seven triangles and a stray vertex
	model.add_node(std::move(node));
	tav::util::srand(11);
	const std::vector<vIce_Step::Icicle_Particle> drifts = vIce_Step::gen_icicle_particles(&model);
	ASSERT_EQ(drifts.size(), 7u);
	for (const vIce_Step::Icicle_Particle &d : drifts) {
		EXPECT_GE(d.vx, 0.005f);
		EXPECT_LE(d.vx, 0.025f);
		EXPECT_GE(d.vy, 0.015f);
		EXPECT_LE(d.vy, 0.025f);
		EXPECT_GE(d.vz, 0.005f);
		EXPECT_LE(d.vz, 0.025f);
	}
}

struct Brightness_Case {
	int e;
	float brightness;
};

TEST(vBolt_Rules, the_god_fades_in_over_the_third_second_and_out_over_the_sixth)
{
	const Brightness_Case cases[] = {
	    {0, 0},    {1999, 0}, {2000, 0},    {2500, 0.5f}, {3000, 1},
	    {4999, 1}, {5000, 1}, {5500, 0.5f}, {6000, 0},    {6500, 0},
	};
	for (const Brightness_Case &c : cases)
		EXPECT_NEAR(vBolt_Step::figure_brightness(c.e), c.brightness, 1e-5f) << c.e << " ms";
}

struct Box_Case {
	int x0;
	int y0;
	tav::util::Rectangle<int> box;
};

TEST(vBolt_Rules, the_box_the_god_is_copied_through_starts_at_the_screen_edge)
{
	const Box_Case cases[] = {
	    {10, 20, {10, 20, 70, 80}},
	    {-10, 5, {0, 5, 80, 80}},
	    {5, -20, {5, 0, 70, 100}},
	    {-3, -4, {0, 0, 73, 84}},
	};
	for (const Box_Case &c : cases)
		EXPECT_EQ(vBolt_Step::figure_box(c.x0, c.y0), c.box) << c.x0 << ", " << c.y0;
}

TEST(vBolt_Rules, the_god_moves_up_for_a_controller_below_unless_the_picture_has_no_room)
{
	// A window 300 high around a picture 162 high, 10 pixels from the top: 59 pixels of room.
	EXPECT_NEAR(vBolt_Step::dpad_shift(300, 162, 10), 150.0f / 59.0f, 1e-4f);
	// Centred in a window 200 high: no room, no shift (and no division by nothing).
	EXPECT_EQ(vBolt_Step::dpad_shift(200, 162, 19), 0.0f);
}

} // namespace
