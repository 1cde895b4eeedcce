// What stands over what in the areas' pictures, read back from the frames the game draws: the
// party and the crew on the ship's deck, the party before an open chest, and the things that
// stand on the village's paving. Places come from the areas' tables in the game's data.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/globals.h"
#include "core/instance.h"
#include "gl_window.h"
#include "harness_map.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "world/regions/beaches.h"
#include "world/regions/opening.h"

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::current_area;
using game_test::dialogues;
using game_test::in_area;
using game_test::leader;
using game_test::saved;
using game_test::table_place;
using tav::util::Point;

// The whole window as the area game draws the area now.
std::vector<unsigned char> area_picture()
{
	velk::globals->area_game->draw();
	const tav::util::Size<int> window = tav::sprock::real_screen_size;
	return test_support::read_target(0, 0, window.w, window.h);
}

// How much of the entity the area's picture shows: the window pixels that change when the
// entity is left out of it.
int pixels_showing(velk::Map_Entity *entity)
{
	const std::vector<unsigned char> with = area_picture();
	const bool visible = entity->is_visible();
	entity->set_visible(false);
	const std::vector<unsigned char> without = area_picture();
	entity->set_visible(visible);
	int changed = 0;
	for (size_t i = 0; i + 4 <= with.size(); i += 4)
		if (!std::equal(with.begin() + i, with.begin() + i + 4, without.begin() + i))
			changed++;
	return changed;
}

// The same with these entities moved off the map, put back afterwards.
int pixels_showing_without(velk::Map_Entity *entity, const std::vector<velk::Map_Entity *> &moved)
{
	std::vector<Point<int>> places;
	for (velk::Map_Entity *other : moved) {
		places.push_back(other->get_position());
		other->set_position({-40, -40});
	}
	const int showing = pixels_showing(entity);
	for (size_t i = 0; i < moved.size(); i++)
		moved[i]->set_position(places[i]);
	return showing;
}

struct Showing {
	std::string who;
	int with = -1;    // in the area as it is
	int without = -1; // with the things it stands before moved away
};

// Area mode plays in that area and no box is up.
Beat settled_in(const std::string &area)
{
	return {[area] { return area_plays() && in_area(area) && dialogues().empty(); }, [] {}};
}

// Each entity, measured in the next frame the game draws; ready once that frame was read.
struct Frame_Measure {
	std::vector<std::string> names;
	std::vector<std::string> moved;
	bool asked = false;
	bool done = false;
	std::vector<Showing> results;

	void on_frame()
	{
		if (!asked || done)
			return;
		std::vector<velk::Map_Entity *> away;
		for (const std::string &name : moved)
			if (velk::Map_Entity *e = current_area()->find_entity(name))
				away.push_back(e);
		for (const std::string &name : names) {
			velk::Map_Entity *e = name == "leader" ? leader() : current_area()->find_entity(name);
			if (e == nullptr) {
				ADD_FAILURE() << "no " << name << " in " << current_area()->get_name();
				continue;
			}
			results.push_back({name, pixels_showing(e), pixels_showing_without(e, away)});
		}
		area_picture(); // the frame shown is the area as it is
		done = true;
	}
	Beat ask()
	{
		return {[] { return true; }, [this] { asked = true; }};
	}
	Beat wait()
	{
		return {[this] { return done; }, [] {}};
	}
};

class Drawing_Order_GL : public game_test::Play_Window {
protected:
	static std::vector<Beat> new_game()
	{
		return {game_test::start_new_game(), game_test::close_boxes(), game_test::opening_over()};
	}
	static Beat go_to(const std::string &area, Point<int> leader_tile, Point<int> follower_tile, velk::Direction facing)
	{
		return {area_plays, [area, leader_tile, follower_tile, facing] {
					current_area()->set_next_area(area, {leader_tile, follower_tile}, {facing, facing});
				}};
	}
};

// The ship's hull is drawn under everyone who stands on its deck: the party beside the captain
// and the captain himself show as whole as they would with no ship there (only the sails,
// above everyone, may cover a little of them), on the western beach and on the open sea.
TEST_F(Drawing_Order_GL, ThePartyAndTheCaptainStandOnTheShipsDeck)
{
	const struct {
		const char *area;
		bool voyage;
	} cases[] = {{"beach_w", false}, {"at_sea", true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.area);
		const Point<int> captain = table_place(c.area, "captain");
		Frame_Measure measure;
		measure.names = {"leader", "captain"};
		measure.moved = {"sailship_low", "sailship_high"};
		std::vector<Beat> beats = new_game();
		beats.push_back({area_plays, [&c] {
							 saved().set_milestone_complete(beaches::milestone_ship_at_west_beach, true);
							 saved().set_milestone_complete(beaches::milestone_captain_met, true);
							 saved().boatin = c.voyage;
						 }});
		// The leader stands east of the captain on the deck, the partner one further east.
		beats.push_back(go_to(c.area, {captain.x + 1, captain.y}, {captain.x + 2, captain.y}, velk::DIRECTION_WEST));
		beats.push_back(settled_in(c.area));
		beats.push_back(game_test::wait_ticks(5));
		beats.push_back(measure.ask());
		beats.push_back(measure.wait());
		const size_t expected = beats.size();
		ASSERT_EQ(game_test::run_beats(beats, 4000, [&] { measure.on_frame(); }), expected);
		for (const Showing &s : measure.results) {
			SCOPED_TRACE(s.who);
			EXPECT_GT(s.without, 100) << "with no ship the figure shows";
			EXPECT_GE(s.with * 10, s.without * 9) << "the ship hides " << s.with << " of " << s.without << " pixels";
		}
		TearDown();
		SetUp();
	}
}

// In the glade the leader opens the chest north of him: the open chest, a row further up, is
// drawn before him, so his head shows in front of it as it would with no chest there.
TEST_F(Drawing_Order_GL, AnOpenedChestStandsBehindTheLeaderBelowIt)
{
	const Point<int> chest = table_place("fiddler", "chest1");
	const Point<int> below = {chest.x, chest.y + 1};
	Frame_Measure measure;
	measure.names = {"leader"};
	measure.moved = {"chest1"};
	std::vector<Beat> beats = new_game();
	// The Fiddler is gone: standing before the chest starts no scene.
	beats.push_back({area_plays, [] {
						 saved().set_milestone_complete(opening::milestone_glade_entered, true);
						 saved().set_milestone_complete(opening::milestone_fiddler_beaten, true);
					 }});
	beats.push_back(go_to("fiddler", below, {below.x, below.y + 1}, velk::DIRECTION_NORTH));
	beats.push_back({[] { return area_plays() && in_area("fiddler"); },
		[below] {
			game_test::place_leader(below, velk::DIRECTION_NORTH);
			test::push_key(SDLK_RETURN);
		}});
	beats.push_back(game_test::close_boxes());
	bool opened = false;
	beats.push_back({[] { return area_plays() && in_area("fiddler") && dialogues().empty(); },
		[&] {
			tav::gfx::Sprite *sprite = current_area()->find_entity("chest1")->get_sprite();
			opened = sprite != nullptr && sprite->get_animation() == "open";
		}});
	beats.push_back(measure.ask());
	beats.push_back(measure.wait());
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 4000, [&] { measure.on_frame(); }), expected);
	EXPECT_TRUE(opened) << "the chest did not open";
	ASSERT_EQ(measure.results.size(), 1u);
	const Showing &s = measure.results.front();
	EXPECT_GT(s.without, 100);
	// A few of the leader's outline pixels lie on the chest's own black outline and so do not
	// change when he is left out; a chest drawn over him would hide his head, a quarter of him.
	EXPECT_GE(s.with * 100, s.without * 95) << "the chest hides " << s.without - s.with << " pixels of the leader";
}

// The crates, the well and the bush on the village square stand on its paving: no pixel of
// their tiles is one of the grass colours.
TEST_F(Drawing_Order_GL, TheThingsOnTheVillageSquareStandOnItsPaving)
{
	struct Thing {
		const char *name;
		Point<int> tile;
		int grass_pixels = -1;
	};
	std::vector<Thing> things = {{"crates", {26, 23}}, {"crates", {27, 23}}, {"well", {19, 24}}, {"bush", {18, 26}}};
	bool read = false;
	auto on_frame = [&] {
		if (read || !area_plays() || !in_area("riverside") || !dialogues().empty())
			return;
		area_picture();
		const Point<float> camera = current_area()->get_camera_offset(leader());
		const int t = tav::sprock::tile_size;
		const float scale = tav::sprock::scale;
		const int side = static_cast<int>(t * scale);
		for (Thing &thing : things) {
			const int x = tav::sprock::screen_offset.x + static_cast<int>((camera.x + thing.tile.x * t) * scale);
			const int y = tav::sprock::screen_offset.y + static_cast<int>((camera.y + thing.tile.y * t) * scale);
			const std::vector<unsigned char> px = test_support::read_target(x, y, side, side);
			thing.grass_pixels = 0;
			for (size_t i = 0; i + 4 <= px.size(); i += 4)
				for (int grass = 130; grass <= 134; grass++) {
					const SDL_Color g = tav::sprock::palette[grass];
					if (px[i] == g.r && px[i + 1] == g.g && px[i + 2] == g.b)
						thing.grass_pixels++;
				}
		}
		read = true;
	};
	std::vector<Beat> beats = new_game();
	beats.push_back(go_to("riverside", {22, 24}, {23, 24}, velk::DIRECTION_SOUTH));
	beats.push_back(game_test::close_boxes());
	beats.push_back({[&] { return read; }, [] {}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 4000, on_frame), expected);
	for (const Thing &thing : things) {
		SCOPED_TRACE(testing::Message() << thing.name << " at " << thing.tile.x << "," << thing.tile.y);
		EXPECT_EQ(thing.grass_pixels, 0);
	}
}

} // namespace
