// Map entities drawn in a window: the image stands on the entity's tile row, and a party member's
// status shows over it (the poison mark on the middle of its opaque bounds, or the game's mark).
#include <gtest/gtest.h>

#include <memory>

#include "recording_globals.h"
#include "sprock/gfx.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "test_files.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/map_entity.h"

namespace {

using test_support::RGBA;
using test_support::sprite_frame_colour;
using tav::util::Point;

class Status_Globals : public test::Recording_Globals {
public:
	void draw_custom_status(velk::Map_Entity *entity, int status, Point<float> pos) override
	{
		custom.push_back({entity, status, pos});
	}
	struct Call {
		velk::Map_Entity *entity;
		int status;
		Point<float> pos;
	};
	std::vector<Call> custom;
};

TEST(Map_Entity_GL, the_image_stands_on_its_tile_and_a_status_shows_over_it)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	test_support::Data_Folder data;
	tav::sprock::tile_size = 12;
	// The hero shows its second frame (green) once the clock has moved; the mark stays red.
	test_support::write_sprite(data, "hero", {{"stand_s", {{0, 0, 12, 20, 16}, {12, 0, 12, 20, 1000}}}});
	test_support::write_sprite(data, "poison", {{"mark", {{0, 0, 4, 4, 1000}}}});

	auto *g = new Status_Globals();
	velk::globals = g;
	g->start_new_game();
	velk::Player_Stats member;
	member.name = "Wren";
	member.base.hp = 10;
	member.base.status = 1;
	g->instance->players.push_back(member);
	g->poison_sprite = std::make_unique<tav::gfx::Sprite>("poison");
	auto *game = new velk::Area_Game();
	g->area_game = game;

	velk::Map_Entity hero("Wren");
	hero.set_sprite(new tav::gfx::Sprite("hero"));
	hero.set_position({2, 3});
	game->set_player(0, &hero);
	tav::gfx::Sprite::update_all();

	const RGBA black{0, 0, 0, 255};
	const RGBA body = sprite_frame_colour(1);
	const RGBA mark = sprite_frame_colour(0);
	tav::gfx::clear({0, 0, 0, 255});
	hero.draw({10, 5});
	// Top-left (10 + 24, 5 + 36 - 8): the 20-pixel image rises 8 pixels above its tile.
	EXPECT_EQ(window.pixel(34, 33), body);
	EXPECT_EQ(window.pixel(34, 32), black);
	EXPECT_EQ(window.pixel(45, 52), body);
	EXPECT_EQ(window.pixel(46, 52), black);
	EXPECT_EQ(window.pixel(45, 53), black);
	// The mark's 4 x 4 pixels centred on the opaque middle (5, 9) of the image.
	EXPECT_EQ(window.pixel(37, 40), mark);
	EXPECT_EQ(window.pixel(40, 43), mark);
	EXPECT_EQ(window.pixel(36, 40), body);
	EXPECT_EQ(window.pixel(41, 43), body);

	// Another status is the game's to draw; none draws nothing more.
	g->instance->players[0].base.status = 2;
	tav::gfx::clear({0, 0, 0, 255});
	hero.draw({10, 5});
	EXPECT_EQ(window.pixel(37, 40), body);
	ASSERT_EQ(g->custom.size(), 1u);
	EXPECT_EQ(g->custom[0].status, 2);
	EXPECT_EQ(g->custom[0].pos, (Point<float>{34, 33}));
	g->instance->players[0].base.status = 0;
	hero.draw({10, 5});
	EXPECT_EQ(g->custom.size(), 1u);

	// Hidden, it draws nothing.
	hero.set_visible(false);
	tav::gfx::clear({0, 0, 0, 255});
	hero.draw({10, 5});
	EXPECT_EQ(window.pixel(34, 33), black);

	game->set_players({});
	g->area_game = nullptr;
	delete game;
	velk::globals = nullptr;
	delete g;
}

} // namespace
