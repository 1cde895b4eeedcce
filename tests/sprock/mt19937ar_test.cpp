// The MT19937 generator against its published outputs, and the ranged draw.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>

#include "sprock/mt19937ar.h"

namespace {

namespace util = tav::util;

// Drawn during static initialisation, before any test can seed the generator.
const uint32_t first_draw_without_seed = util::rand();

// Seeding with 5489 must give these first five outputs, checked in order from the first draw after
// the seed.
TEST(Random, published_outputs_for_the_default_seed)
{
	util::srand(5489);
	const uint32_t expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
	for (uint32_t value : expected) {
		EXPECT_EQ(util::rand(), value);
	}
}

// The draw taken at static initialisation must equal the first output after seed 5489, so a
// generator nobody seeded behaves as if seeded with 5489.
TEST(Random, an_unseeded_generator_starts_as_seed_5489)
{
	EXPECT_EQ(first_draw_without_seed, 3499211612u);
}

// Ten thousand draws cross many regenerations of the generator's state, so this checks the refill
// as well as the first block.
TEST(Random, the_10000th_output_after_many_refills)
{
	util::srand(5489);
	uint32_t value = 0;
	for (int i = 0; i < 10000; i++) {
		value = util::rand();
	}
	EXPECT_EQ(value, 4123659995u);
}

TEST(Random, ranged_draws_for_seed_0)
{
	util::srand(0);
	const int expected[] = {4495, 4856, 5858, 6916, 4937};
	for (int value : expected) {
		// Each 32-bit output is scaled onto the 8192 values from 0 to 8191.
		EXPECT_EQ(util::rand(0, 8191), value);
	}
}

// Three ranged draws, including the one-value range 5..5, must leave the stream where three raw
// draws do.
TEST(Random, a_ranged_draw_consumes_exactly_one_output)
{
	util::srand(1234);
	util::rand(0, 1);
	util::rand(5, 5);
	util::rand(0, 1000000);
	uint32_t fourth = util::rand();
	util::srand(1234);
	util::rand();
	util::rand();
	util::rand();
	EXPECT_EQ(util::rand(), fourth);
}

// With 2000 draws, each of two values expects about 1000 and each of seven about 286. The bounds
// 800 and 150 only flag a value that is starved. The offset 100 keeps the two ranges' keys apart
// in one map.
TEST(Random, ranged_draws_stay_in_range)
{
	util::srand(99);
	std::map<int, int> seen;
	for (int i = 0; i < 2000; i++) {
		int r = util::rand(0, 1);
		ASSERT_TRUE(r == 0 || r == 1) << r;
		seen[r]++;
		ASSERT_EQ(util::rand(5, 5), 5);
		int wide = util::rand(-3, 3);
		ASSERT_GE(wide, -3);
		ASSERT_LE(wide, 3);
		seen[100 + wide]++;
	}
	EXPECT_GT(seen[0], 800);
	EXPECT_GT(seen[1], 800);
	for (int v = -3; v <= 3; v++) {
		EXPECT_GT(seen[100 + v], 150) << "value " << v << " is starved";
	}
}

// The cases fit r / 0xffffffff scaled by hi - lo + 1 counts. 0x80000000 is just over half of
// 0xffffffff, so 0..1 gives 1. INT_MIN..INT_MAX spans 2^32 values, more than an int holds, yet
// still maps end to end.
TEST(Random, range_rule_for_single_outputs)
{
	struct Case {
		uint32_t r;
		int lo, hi;
		int expected;
	};
	const Case cases[] = {
	    {0, 0, 9, 0},
	    {0xffffffffu, 0, 9, 9}, // x = 1 exactly: hi, never hi + 1
	    {0xfffffffeu, 0, 9, 9},
	    {0xffffffffu, 5, 5, 5},
	    {0xfffffffeu, 5, 5, 5},
	    {0x80000000u, 0, 1, 1},
	    {0x7fffffffu, 0, 1, 0},
	    {429496730u, 0, 9, 1}, // just above one tenth
	    {429496729u, 0, 9, 0}, // just below
	    {0, -3, 3, -3},
	    {0x7fffffffu, -3, 3, 0}, // evenly spread below zero too
	    {0xffffffffu, -3, 3, 3},
	    {0xfffffffeu, INT_MIN, INT_MAX, INT_MAX},
	    {0, INT_MIN, INT_MAX, INT_MIN},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(util::range_from_draw(c.r, c.lo, c.hi), c.expected)
		    << c.r << " in " << c.lo << ".." << c.hi;
	}
}

} // namespace
