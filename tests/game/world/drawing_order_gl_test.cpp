// What stands over what in the areas' pictures, read back from the frames the game draws: the
// party and the crew on the ship's deck, the party before an open chest, and the things that
// stand on the village's paving. Places come from the areas' tables in the game's data.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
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

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::confirming_boxes;
using game_test::current_area;
using game_test::dialogues;
using game_test::in_area;
using game_test::leader;
using game_test::saved;
using game_test::table_place;
using tav::util::Point;

using Box = tav::util::Rectangle<int>;

// The whole window.
Box whole_window()
{
	return {{0, 0}, tav::sprock::real_screen_size};
}

// Where the tile of the current area lies in the window as the leader's camera shows it.
Box tile_on_window(Point<int> tile)
{
	const Point<float> camera = current_area()->get_camera_offset(leader());
	const int t = tav::sprock::tile_size;
	const float scale = tav::sprock::scale;
	const int side = static_cast<int>(t * scale);
	return {tav::sprock::screen_offset.x + static_cast<int>((camera.x + tile.x * t) * scale),
		tav::sprock::screen_offset.y + static_cast<int>((camera.y + tile.y * t) * scale), side, side};
}

// That part of the window as the area game draws the area now.
std::vector<unsigned char> area_picture(Box box = whole_window())
{
	velk::globals->area_game->draw();
	return test_support::read_target(box.x, box.y, box.w, box.h);
}

// How much of the entity the area's picture shows in the box: the pixels there that change when
// the entity is left out of it.
int pixels_showing(velk::Map_Entity *entity, Box box = whole_window())
{
	const std::vector<unsigned char> with = area_picture(box);
	const bool visible = entity->is_visible();
	entity->set_visible(false);
	const std::vector<unsigned char> without = area_picture(box);
	entity->set_visible(visible);
	int changed = 0;
	for (size_t i = 0; i + 4 <= with.size(); i += 4)
		if (!std::equal(with.begin() + i, with.begin() + i + 4, without.begin() + i))
			changed++;
	return changed;
}

// The same with these entities moved off the map, put back afterwards.
int pixels_showing_without(velk::Map_Entity *entity, const std::vector<velk::Map_Entity *> &moved,
	Box box = whole_window())
{
	std::vector<Point<int>> places;
	for (velk::Map_Entity *other : moved) {
		places.push_back(other->get_position());
		other->set_position({-40, -40});
	}
	const int showing = pixels_showing(entity, box);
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

// The party stands still on whole tiles, no box showing and the keys free; a box that shows is
// confirmed meanwhile.
bool party_settled()
{
	if (confirming_boxes())
		return false;
	velk::Map_Entity *partner = game_test::follower();
	return game_test::scene_settled() && (partner == nullptr || partner->get_offset() == Point<float>{0, 0});
}

// Keys pressed as a player presses them, each press once the party has settled: an arrow key
// walks the leader one tile (or turns it to face what stands in the way).
struct Presses {
	SDL_Keycode key;
	int times;
};
std::vector<Beat> pressed(const std::vector<Presses> &keys)
{
	std::vector<Beat> beats;
	for (const Presses &p : keys)
		for (int i = 0; i < p.times; i++)
			beats.push_back({party_settled, [key = p.key] { test::push_key(key); }});
	return beats;
}

// Each entity, measured in the next frame the game draws; ready once that frame was read.
struct Frame_Measure {
	std::vector<std::string> names; // "leader" and "follower" name the party's members
	std::vector<std::string> moved;
	// The part of the window where each is measured.
	std::function<Box(velk::Map_Entity *)> within = [](velk::Map_Entity *) { return whole_window(); };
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
			velk::Map_Entity *e = name == "leader"     ? leader()
			                      : name == "follower" ? game_test::follower()
			                                           : current_area()->find_entity(name);
			if (e == nullptr) {
				ADD_FAILURE() << "no " << name << " in " << current_area()->get_name();
				continue;
			}
			const Box box = within(e);
			results.push_back({name, pixels_showing(e, box), pixels_showing_without(e, away, box)});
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

// In the glade, the Fiddler beaten in his battle, the party walks to the two chests on the row
// below them and the leader opens both with the action key. Each chest, a row further up, is drawn
// before the member below it: in the chest's tile both heads show in front of the open chest as
// they would with no chest there. So too once the party has left the glade and come back, the
// glade made again from what it kept of itself.
TEST_F(Drawing_Order_GL, TheGladesOpenedChestsStandBehindBothMembersBelowThem)
{
	const Point<int> chest1 = table_place("fiddler", "chest1");
	const Point<int> chest2 = table_place("fiddler", "chest2");
	const struct {
		const char *what;
		Point<int> leader_below, follower_below; // the chests they stand under
	} moments[] = {{"both chests just opened", chest2, chest1}, {"back in the glade", chest1, chest2}};
	struct Seen {
		Frame_Measure measure;
		Point<int> leader_at{-1, -1}, follower_at{-1, -1};
		std::vector<std::string> chests_shown;
	};
	Seen seen[2];
	std::vector<Beat> measuring[2];
	for (int i = 0; i < 2; i++) {
		Seen &m = seen[i];
		m.measure.names = {"leader", "follower"};
		m.measure.moved = {"chest1", "chest2"};
		// The member's head, in the tile above the one it stands on.
		m.measure.within = [](velk::Map_Entity *member) {
			const Point<int> at = member->get_position();
			return tile_on_window({at.x, at.y - 1});
		};
		const Beat note_places = {party_settled, [&m] {
									  m.leader_at = leader()->get_position();
									  m.follower_at = game_test::follower()->get_position();
									  for (const char *name : {"chest1", "chest2"}) {
										  velk::Map_Entity *chest = current_area()->find_entity(name);
										  tav::gfx::Sprite *sprite = chest->get_sprite();
										  m.chests_shown.push_back(sprite ? sprite->get_animation() : "");
									  }
								  }};
		measuring[i] = {note_places, m.measure.ask(), m.measure.wait()};
	}
	// East and north through the clearing and off its northern edge into the glade; north onto
	// its warning rows and on to the boss rows.
	std::vector<Beat> beats = game_test::then(new_game(),
		pressed({{SDLK_RIGHT, 6}, {SDLK_UP, 11}, {SDLK_UP, 3}, {SDLK_LEFT, 1}, {SDLK_UP, 6}}));
	// The boss scene read up to the Fiddler's battle; the battle won, the darkness over, the closing
	// lines read and the keys free again.
	beats.push_back({[] {
						 if (velk::globals->battle_game != nullptr)
							 return true;
						 confirming_boxes();
						 return false;
					 },
		[] {}});
	beats.push_back({[] {
						 return !game_test::win_battle() && party_settled() && in_area("fiddler") &&
						        current_area()->find_entity("fiddler") == nullptr;
					 },
		[] {}});
	// From before the Fiddler's seat to the row below the chests, under the first, which is opened;
	// one step east, the follower taking the leader's tile, and the second opened.
	beats = game_test::then(beats, pressed({{SDLK_LEFT, 3}, {SDLK_UP, 3}, {SDLK_LEFT, 1}, {SDLK_UP, 1},
									   {SDLK_RETURN, 1}, {SDLK_RIGHT, 1}, {SDLK_UP, 1}, {SDLK_RETURN, 1}}));
	beats = game_test::then(beats, measuring[0]);
	// South off the glade's edge into the clearing, a step on and back north into the glade, and
	// on to the row below the chests, the leader now under the first.
	beats = game_test::then(beats, pressed({{SDLK_DOWN, 3}, {SDLK_RIGHT, 1}, {SDLK_DOWN, 10}, {SDLK_DOWN, 1},
									   {SDLK_UP, 1}, {SDLK_UP, 10}, {SDLK_LEFT, 1}, {SDLK_UP, 3},
									   {SDLK_LEFT, 1}}));
	beats = game_test::then(beats, measuring[1]);
	const size_t expected = beats.size();
	auto on_frame = [&] {
		for (Seen &m : seen)
			m.measure.on_frame();
	};
	ASSERT_EQ(game_test::run_beats(beats, 16000, on_frame), expected);
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(moments[i].what);
		const Point<int> leader_below = moments[i].leader_below, follower_below = moments[i].follower_below;
		ASSERT_EQ(seen[i].leader_at, (Point<int>{leader_below.x, leader_below.y + 1}));
		ASSERT_EQ(seen[i].follower_at, (Point<int>{follower_below.x, follower_below.y + 1}));
		EXPECT_EQ(seen[i].chests_shown, (std::vector<std::string>{"open", "open"}));
		ASSERT_EQ(seen[i].measure.results.size(), 2u);
		for (const Showing &s : seen[i].measure.results) {
			SCOPED_TRACE(s.who);
			// The top of the head reaches into the chest's tile: some 26 pixels of the picture,
			// four window pixels each.
			EXPECT_GT(s.without, 60) << "with no chest the head shows";
			// Two of them lie on the chest's own black outline and so do not change when the member
			// is left out; a chest drawn over the head would hide nearly all of them.
			EXPECT_GE(s.with * 10, s.without * 9)
				<< "the chest hides " << s.without - s.with << " of " << s.without << " pixels of the head";
		}
	}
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
		for (Thing &thing : things) {
			const Box box = tile_on_window(thing.tile);
			const std::vector<unsigned char> px = test_support::read_target(box.x, box.y, box.w, box.h);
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
