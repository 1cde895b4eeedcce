// The darkness pictures of the dark rooms, without a window: a seed always gives the same
// picture and different seeds different ones, the alpha keeps to its three levels above the
// base, the colour is premultiplied, copies laid side by side continue each other, and making
// a picture leaves the game's random sequence where it was.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "sprock/mt19937ar.h"
#include "world/darkness.h"

namespace {

constexpr int width = 512;
constexpr int height = 256;

SDL_Color black() { return {0, 0, 0, 255}; }

int alpha_at(const std::vector<unsigned char> &px, int x, int y) { return px[static_cast<size_t>(y * width + x) * 4 + 3]; }

TEST(Darkness_Pixels, a_seed_gives_the_same_picture_and_other_seeds_other_pictures)
{
	const std::vector<unsigned char> first = world::darkness_pixels(13, 0.25f, black());
	ASSERT_EQ(first.size(), static_cast<size_t>(width * height * 4));
	EXPECT_EQ(world::darkness_pixels(13, 0.25f, black()), first);
	for (int other : {1, 2, 14, 1000}) {
		EXPECT_NE(world::darkness_pixels(other, 0.25f, black()), first) << "seed " << other;
	}
}

struct Alpha_Case {
	float base;
	std::set<int> levels;
};

TEST(Darkness_Pixels, alpha_takes_three_levels_above_the_base_and_all_of_them_show)
{
	// Base 0.25 of 255 is 63.75: the levels are 63, 63 + 63.75 and 127 + 63.75 cut to whole numbers.
	const std::vector<Alpha_Case> cases = {{0.0f, {0, 63, 127}}, {0.25f, {63, 126, 190}}};
	for (const Alpha_Case &c : cases) {
		for (int seed : {1, 2, 9}) {
			const std::vector<unsigned char> px = world::darkness_pixels(seed, c.base, black());
			std::set<int> seen;
			for (size_t i = 3; i < px.size(); i += 4) {
				seen.insert(px[i]);
			}
			EXPECT_EQ(seen, c.levels) << "base " << c.base << " seed " << seed;
		}
	}
}

TEST(Darkness_Pixels, colour_is_premultiplied_by_alpha)
{
	const SDL_Color colours[] = {{200, 100, 50, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {37, 211, 90, 12}};
	for (const SDL_Color &colour : colours) {
		const std::vector<unsigned char> px = world::darkness_pixels(5, 0.25f, colour);
		for (size_t i = 0; i < px.size(); i += 4 * 97) {
			const int a = px[i + 3];
			// Whole numbers cut down; float rounding may land one below an exact product.
			EXPECT_NEAR(px[i + 0], a * colour.r / 255, 1) << "pixel " << i / 4;
			EXPECT_NEAR(px[i + 1], a * colour.g / 255, 1) << "pixel " << i / 4;
			EXPECT_NEAR(px[i + 2], a * colour.b / 255, 1) << "pixel " << i / 4;
			EXPECT_LE(px[i + 0], a * colour.r / 255) << "pixel " << i / 4;
		}
	}
}

TEST(Darkness_Pixels, copies_side_by_side_meet_as_smoothly_as_neighbours_inside)
{
	// Where copies meet (last column beside the first, last row above the first) alpha steps no
	// further than between any two neighbours inside one copy.
	for (int seed : {3, 4, 11}) {
		const std::vector<unsigned char> px = world::darkness_pixels(seed, 0.0f, black());
		auto step = [&](int ax, int ay, int bx, int by) { return std::abs(alpha_at(px, ax, ay) - alpha_at(px, bx, by)); };
		int inside = 0;
		for (int y = 0; y + 1 < height; y++) {
			for (int x = 0; x + 1 < width; x++) {
				inside = std::max({inside, step(x, y, x + 1, y), step(x, y, x, y + 1)});
			}
		}
		ASSERT_GT(inside, 0) << "seed " << seed << " gives a flat picture";
		for (int y = 0; y < height; y++) {
			EXPECT_LE(step(width - 1, y, 0, y), inside) << "seed " << seed << " row " << y;
		}
		for (int x = 0; x < width; x++) {
			EXPECT_LE(step(x, height - 1, x, 0), inside) << "seed " << seed << " column " << x;
		}
	}
}

TEST(Darkness_Pixels, the_games_random_sequence_goes_on_as_if_no_picture_was_made)
{
	tav::util::srand(777);
	std::vector<uint32_t> undisturbed;
	for (int i = 0; i < 8; i++) {
		undisturbed.push_back(tav::util::rand());
	}
	tav::util::srand(1);
	std::vector<uint32_t> seed_sequence;
	for (int i = 0; i < 8; i++) {
		seed_sequence.push_back(tav::util::rand());
	}

	tav::util::srand(777);
	world::darkness_pixels(1, 0.25f, black());
	std::vector<uint32_t> after;
	for (int i = 0; i < 8; i++) {
		after.push_back(tav::util::rand());
	}
	EXPECT_EQ(after, undisturbed);
	EXPECT_NE(after, seed_sequence);
}

struct Start_Case {
	float drift;
	float offset;
	int expected;
};

TEST(Darkness_Pixels, copies_start_so_that_the_screen_is_covered_from_its_left_edge)
{
	// The first copy starts at -start: it moves with the map and against the drift, and a map
	// drawn right of the screen's edge still leaves no strip uncovered.
	const std::vector<Start_Case> cases = {
	    {0.0f, 0.0f, 0},      {0.0f, -10.0f, 10},  {5.5f, 0.0f, 507},     {128.0f, 0.0f, 384},
	    {0.0f, -600.0f, 88},  {0.0f, 30.0f, 482},  {0.0f, 520.0f, 504}, {-3.0f, 0.0f, 3},      {600.0f, -20.0f, 444},
	};
	for (const Start_Case &c : cases) {
		EXPECT_EQ(world::darkness_tile_start(c.drift, c.offset, 512), c.expected)
		    << "drift " << c.drift << " offset " << c.offset;
	}
}

} // namespace
