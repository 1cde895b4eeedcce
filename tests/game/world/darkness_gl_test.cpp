// Darkness and torchlight drawn in a window and read back: a torch keeps its tile lit in the
// dark room and in the colour wash of the cellars while the rest of the screen darkens, a room
// without torches is dark all over, and the darkness covers the screen from its left edge
// wherever the map lies.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "world/area_hooks.h"
#include "world/darkness.h"

namespace {

using tav::util::Point;
using tav::util::Size;

constexpr int tile = 16;
const Size<int> screen{160, 120};

// A script with nothing but the base's lighting.
class Lit_Room : public Area_Hooks_Ferrowyn {
public:
	Lit_Room() : Area_Hooks_Ferrowyn(nullptr) {}
};

class Darkness_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		window.emplace(screen, screen);
		old_tile_size = tav::sprock::tile_size;
		old_wash = tav::sprock::palette[11];
		tav::sprock::tile_size = tile;
		tav::sprock::palette[11] = {200, 150, 100, 255};
		tav::util::srand(4);
	}
	void TearDown() override
	{
		tav::sprock::tile_size = old_tile_size;
		tav::sprock::palette[11] = old_wash;
		window.reset();
	}

	// Whether the pixel is darker than the white the frame was cleared to.
	bool darkened(int x, int y) const
	{
		const test_support::RGBA p = window->pixel(x, y);
		return p.r < 245 && p.g < 245 && p.b < 245;
	}

	std::optional<test_support::GL_Window> window;
	int old_tile_size = 0;
	SDL_Color old_wash{};
};

struct Torch_Case {
	const char *name;
	bool use_darkness;
	std::vector<Point<float>> torches;
	Point<float> offset;
	std::vector<Point<int>> lit;  // screen pixels the light keeps white
	std::vector<Point<int>> dark; // screen pixels under the darkness or wash
};

TEST_F(Darkness_GL, torches_keep_their_tiles_lit_and_the_rest_darkens)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	// A torch on tile (t) lights round (16 t.x + 7.5, 16 t.y + 5) on a map drawn at (0, 0); its
	// light reaches at least 11 pixels out whatever the flicker.
	const std::vector<Torch_Case> cases = {
	    {"dark room, one torch", true, {{4, 3}}, {0, 0}, {{71, 53}, {75, 53}, {71, 57}}, {{71, 75}, {150, 110}, {5, 5}}},
	    {"dark room, two torches, map scrolled", true, {{1, 1}, {6, 5}}, {-8, 16},
	     {{15, 37}, {95, 101}}, {{55, 70}, {150, 10}}},
	    {"cellar wash, one torch", false, {{4, 3}}, {0, 0}, {{71, 53}, {68, 50}}, {{71, 80}, {150, 110}, {5, 5}}},
	    {"dark room without torches", true, {}, {0, 0}, {}, {{71, 53}, {5, 5}, {150, 110}}},
	};
	for (const Torch_Case &c : cases) {
		Lit_Room room;
		room.make_darkness(13, 14, {0, 0, 0, 255});
		for (int frame = 0; frame < 3; frame++) { // the flicker differs from frame to frame
			tav::gfx::clear({255, 255, 255, 255});
			room.draw_torches(tav::sprock::palette[11], c.offset, c.torches, {}, c.use_darkness, 0, false);
			for (const Point<int> &p : c.lit) {
				EXPECT_EQ(window->pixel(p.x, p.y), test_support::white) << c.name << " at " << p.x << "," << p.y;
			}
			for (const Point<int> &p : c.dark) {
				EXPECT_TRUE(darkened(p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
			}
		}
	}
}

TEST_F(Darkness_GL, darkness_covers_the_screen_from_its_left_edge_wherever_the_map_lies)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	for (float map_x : {0.0f, -37.0f, 30.0f, 700.0f}) {
		Lit_Room room;
		room.make_darkness(1, 2, {0, 0, 0, 255});
		for (int tick = 0; tick < 50; tick++) {
			room.drift_darkness();
		}
		tav::gfx::clear({255, 255, 255, 255});
		room.draw_darkness({map_x, 12.0f}, 1.0f);
		for (int x = 0; x < screen.w; x += 3) {
			for (int y : {0, 60, 119}) {
				ASSERT_TRUE(darkened(x, y)) << "map at " << map_x << ": pixel " << x << "," << y;
			}
		}
	}
}

TEST_F(Darkness_GL, drift_moves_the_two_images_apart)
{
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	Lit_Room room;
	room.make_darkness(9, 10, {0, 0, 0, 255});
	EXPECT_EQ(room.get_darkness_offset(0), (Point<float>{0.0f, 0.0f}));
	EXPECT_EQ(room.get_darkness_offset(1), (Point<float>{128.0f, 64.0f}));
	for (int tick = 0; tick < 100; tick++) {
		room.drift_darkness();
	}
	EXPECT_NEAR(room.get_darkness_offset(0).x, 4.0f, 0.01f);
	EXPECT_NEAR(room.get_darkness_offset(0).y, 2.0f, 0.01f);
	EXPECT_NEAR(room.get_darkness_offset(1).x, 124.0f, 0.01f);
	EXPECT_NEAR(room.get_darkness_offset(1).y, 62.0f, 0.01f);
	// A lost context takes the images; a found one makes them again and keeps the drift.
	room.lost_device();
	EXPECT_FALSE(room.has_darkness());
	room.found_device();
	EXPECT_TRUE(room.has_darkness());
	EXPECT_NEAR(room.get_darkness_offset(1).x, 124.0f, 0.01f);
}

} // namespace
