// The whole engine under Xvfb: the party walks across a small map, one tile per key press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_harness.h"
#include "harness_map.h"
#include "sprock/sprock.h"
#include "velk/globals.h"

namespace {

using tav::util::Point;

const SDL_Color follower_colour = {0, 0, 255, 255};

// Where the party stood once it had stopped, and the frame drawn then.
struct Rest {
	Point<int> leader, follower;
	velk::Direction facing;
	Point<float> camera;
	std::int64_t tick;
};

} // namespace

TEST(Walk_GL, the_party_walks_across_a_small_map_one_tile_per_key_press)
{
	// Smaller than the view, so the map stays centred and the squares move on the screen.
	const std::vector<std::string> rows = {
		"........",
		"........",
		"....#...",
		"........",
	};
	struct Move {
		SDL_Keycode key;
		Point<int> leader, follower;
		velk::Direction facing;
	};
	const std::vector<Move> moves = {
		{SDLK_RIGHT, {2, 1}, {1, 1}, velk::DIRECTION_EAST},
		{SDLK_RIGHT, {3, 1}, {2, 1}, velk::DIRECTION_EAST},
		{SDLK_DOWN, {3, 2}, {3, 1}, velk::DIRECTION_SOUTH},
		{SDLK_RIGHT, {3, 2}, {3, 1}, velk::DIRECTION_EAST}, // into the wall: only a turn
		{SDLK_DOWN, {3, 3}, {3, 2}, velk::DIRECTION_SOUTH},
		{SDLK_LEFT, {2, 3}, {3, 3}, velk::DIRECTION_WEST},
	};

	test::Engine_Harness harness;
	test::Square_Area_Game *game = nullptr;
	harness.at_tick(5, [&] {
		game = test::start_square_game(
		    rows, {{"Wren", {1, 1}, test::harness_leader}, {"Tam", {0, 1}, follower_colour}});
	});
	std::vector<Rest> rests;
	bool walking = true;
	std::int64_t pressed_at = -1000;
	std::int64_t frames_when_shown = -1;
	test::drive(harness, 6, [&]() -> bool {
		if (!game) {
			return true; // the start map did not start
		}
		if (!tav::sprock::guis.empty()) {
			return false; // the title screen is still closing
		}
		// The camera is set as the area is drawn: a slow first iteration may run many ticks first.
		std::int64_t frames = harness.get_globals()->last_frames_drawn;
		if (frames_when_shown < 0) {
			frames_when_shown = frames;
		}
		if (frames == frames_when_shown) {
			return false;
		}
		velk::Map_Entity *leader = game->get_player(0);
		velk::Map_Entity *follower = game->get_player(1);
		std::int64_t now = harness.get_globals()->last_ticks_run;
		if (walking) {
			// A move takes a fixed number of logic ticks; 40 is well past one tile's.
			if (now < pressed_at + 40 || leader->is_moving() || follower->is_moving()) {
				return false;
			}
			rests.push_back({leader->get_position(), follower->get_position(), leader->get_direction(), game->camera, now});
			harness.capture_after_tick(now);
			walking = false;
			return false;
		}
		if (!harness.has_frame(rests.back().tick)) {
			return false;
		}
		if (rests.size() > moves.size()) {
			return true;
		}
		test::push_key(moves[rests.size() - 1].key);
		pressed_at = now;
		walking = true;
		return false;
	});
	RUN_HARNESS_OR_SKIP(harness, 3600);
	ASSERT_NE(game, nullptr) << "the start map did not start";
	ASSERT_EQ(rests.size(), moves.size() + 1) << "the walk stopped after " << rests.size() << " rests";

	const Point<float> camera = rests[0].camera;
	// The centred 8 x 4 map in the 144 x 81 view.
	EXPECT_EQ(camera.x, 24.0f);
	EXPECT_NEAR(camera.y, 16.5f, 0.5f);
	auto tile_pixel = [&](const test::Captured_Frame &frame, Point<int> tile) {
		return frame.view_pixel(static_cast<int>(camera.x) + tile.x * 12 + 6, static_cast<int>(camera.y) + tile.y * 12 + 6);
	};
	for (size_t i = 0; i < rests.size(); i++) {
		const Rest &rest = rests[i];
		Point<int> leader = i == 0 ? Point<int>{1, 1} : moves[i - 1].leader;
		Point<int> follower = i == 0 ? Point<int>{0, 1} : moves[i - 1].follower;
		velk::Direction facing = i == 0 ? velk::DIRECTION_EAST : moves[i - 1].facing;
		SCOPED_TRACE("after move " + std::to_string(i));
		EXPECT_EQ(rest.leader, leader);
		EXPECT_EQ(rest.follower, follower);
		EXPECT_EQ(rest.facing, facing);
		EXPECT_EQ(rest.camera.x, camera.x) << "a small map does not scroll";
		EXPECT_EQ(rest.camera.y, camera.y);

		const test::Captured_Frame &frame = harness.frame(rest.tick);
		EXPECT_EQ(tile_pixel(frame, leader), test::rgba(test::harness_leader));
		EXPECT_EQ(tile_pixel(frame, follower), test::rgba(follower_colour));
		EXPECT_EQ(tile_pixel(frame, {4, 2}), test::rgba(test::harness_wall));
		if (i > 0 && moves[i - 1].leader != rests[i - 1].leader) {
			EXPECT_EQ(tile_pixel(frame, rests[i - 1].follower), test::rgba(test::harness_floor))
				<< "the tile the follower left is bare floor";
		}
	}
}
