// An area drawn in a window while the party walks across it: tile layers, the party in between
// them, the camera following the leader, and an upper layer covering the party.
#include <gtest/gtest.h>

#include "sprock/gfx.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "test_files.h"
#include "velk/instance.h"
#include "velk/input.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using test_support::blue;
using test_support::green;
using test_support::red;
using test_support::RGBA;
using test_support::white;
using test_support::yellow;

// A sprite of one tile-sized frame of one colour in every animation the engine asks for.
void write_solid_sprite(const test_support::Data_Folder &data, const std::string &name, RGBA colour)
{
	const std::string folder = "gfx/sprites/" + name + "/";
	std::string list = "[";
	for (const char *animation : {"stand_s", "stand_n", "stand_e", "stand_w", "walk_n", "walk_e", "walk_s", "walk_w"}) {
		list += std::string(list.size() > 1 ? ", " : "") + animation;
		data.write(folder + animation + ".json",
			"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 12, \"h\": 12}, \"duration\": 100}]}");
		data.write(folder + animation + ".tga", test_support::tga_32({12, 12}, [&](int, int) { return colour; }));
	}
	data.write(folder + "sprite.json", list + "]");
}

class Area_Walk_GL : public World {};

TEST_F(Area_Walk_GL, the_party_walks_across_a_drawn_map_under_its_roofs)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The window's start reset the settings block.
	tav::sprock::use_cwd = true;
	tav::sprock::tile_size = 12;
	tav::sprock::logic_rate = 60;
	tav::gfx::Tilemap::static_start();

	// Sheet: grass, wall, red landmark, white roof.
	const RGBA sheet_colours[] = {green, blue, red, white};
	data.write("gfx/images/tiles/tiles0.tga",
		test_support::tga_32({48, 12}, [&](int x, int) { return sheet_colours[x / 12]; }));
	tav::gfx::Tilemap map({20, 7}, 3);
	for (int y = 0; y < 7; y++) {
		for (int x = 0; x < 20; x++) {
			map.set_tile(0, {x, y}, {y == 0 ? 1 : 0, 0}, y == 0);
		}
	}
	map.set_tile(0, {10, 1}, {2, 0}, false);
	map.set_tile(2, {8, 3}, {3, 0}, false);
	std::vector<unsigned char> bytes = map.to_bytes();
	data.write("misc/maps/walk.map", std::string(bytes.begin(), bytes.end()));
	write_solid_sprite(data, "wren", red);
	write_solid_sprite(data, "tam", yellow);

	area = new velk::Area("walk");
	area->start();
	hooks = new Test_Hooks(area);
	area->set_hooks(hooks);
	game->start_area(area);
	g->instance->party_following_player = true;
	add_party({{3, 3}, {2, 3}});
	leader()->set_sprite(new tav::gfx::Sprite("wren"));
	follower()->set_sprite(new tav::gfx::Sprite("tam"));

	auto frame = [&](velk::Area::Layer_Spec spec) {
		tav::gfx::clear({0, 0, 0, 255});
		area->draw(spec);
	};
	// Map 240 x 84 pixels: the camera sits at the left edge and 1.5 pixels down.
	frame(velk::Area::LAYERS_ALL);
	EXPECT_EQ(window.pixel(41, 40), red) << "leader";
	EXPECT_EQ(window.pixel(29, 40), yellow) << "follower";
	EXPECT_EQ(window.pixel(125, 16), red) << "landmark";
	EXPECT_EQ(window.pixel(53, 40), green);
	EXPECT_EQ(window.pixel(60, 3), blue) << "wall row";

	press(g->key_r);
	tick_until([&] { return leader()->get_position() == tav::util::Point<int>{8, 3}; }, 400);
	release(g->key_r);
	tick_until([&] { return !leader()->get_input_step()->is_moving(); }, 100);
	tick(30);
	ASSERT_EQ(leader()->get_position(), (tav::util::Point<int>{8, 3}));
	ASSERT_EQ(follower()->get_position(), (tav::util::Point<int>{7, 3}));

	// The camera follows the leader: everything has moved 30 pixels to the left.
	frame(velk::Area::LAYERS_ALL);
	EXPECT_EQ(window.pixel(95, 16), red) << "landmark";
	EXPECT_EQ(window.pixel(71, 40), white) << "the roof covers the leader";
	EXPECT_EQ(window.pixel(59, 40), yellow) << "follower one tile behind";
	frame(velk::Area::LAYERS_LOWER);
	EXPECT_EQ(window.pixel(71, 40), red) << "without the upper layers the leader shows";
	frame(velk::Area::LAYERS_UPPER);
	EXPECT_EQ(window.pixel(71, 40), white);
	EXPECT_EQ(window.pixel(59, 40), (RGBA{0, 0, 0, 255})) << "the party is drawn with the lower layers";

	tav::gfx::Tilemap::release_sheets();
}

} // namespace
} // namespace world_test
