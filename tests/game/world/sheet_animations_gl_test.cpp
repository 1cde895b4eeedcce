// The sheet's animated tiles on a real area's map, read back from the frames the game draws: in
// the clearing where a new game starts, the pond's water and the flowers in the grass change
// their pictures at the times the sheet gives them, and the bank and the grass beside them stay.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "area_play.h"
#include "beat_loop.h"
#include "gl_window.h"
#include "sprock/sprock.h"
#include "velk/area.h"

namespace {

using game_test::Beat;
using tav::util::Point;

// What one tile of the map looked like in the frames, one picture a logic tick.
struct Tile_Film {
	const char *what;
	Point<int> tile;
	std::vector<std::int64_t> ticks = {};
	std::vector<std::vector<unsigned char>> pictures = {};

	// The tile's pixels in the frame about to be shown.
	void shoot(std::int64_t tick)
	{
		if (!ticks.empty() && ticks.back() == tick)
			return;
		const Point<float> camera = game_test::current_area()->get_camera_offset(game_test::leader());
		const int t = tav::sprock::tile_size;
		const float scale = tav::sprock::scale;
		const int x = tav::sprock::screen_offset.x + static_cast<int>((camera.x + tile.x * t) * scale);
		const int y = tav::sprock::screen_offset.y + static_cast<int>((camera.y + tile.y * t) * scale);
		const int side = static_cast<int>(t * scale);
		ticks.push_back(tick);
		pictures.push_back(test_support::read_target(x, y, side, side));
	}
	// The ticks whose picture differs from the one before.
	std::vector<std::int64_t> changes() const
	{
		std::vector<std::int64_t> found;
		for (size_t i = 1; i < pictures.size(); i++)
			if (pictures[i] != pictures[i - 1])
				found.push_back(ticks[i]);
		return found;
	}
	size_t different_pictures() const
	{
		return std::set<std::vector<unsigned char>>(pictures.begin(), pictures.end()).size();
	}
};

class Sheet_Animations_GL : public game_test::Play_Window {};

// Sixty logic ticks a second: the water shows each of its three pictures for 400 ms (24 ticks),
// the flowers each of their two for 700 ms (42 ticks).
TEST_F(Sheet_Animations_GL, ThePondAndTheFlowersOfTheClearingMoveAtTheirOwnPaceAndTheirNeighboursStayStill)
{
	const size_t filmed_ticks = 240;
	std::vector<Tile_Film> films = {
		{"water", {3, 5}},
		{"bank west of the water", {2, 5}},
		{"flowers", {11, 5}},
		{"grass west of the flowers", {10, 5}},
	};
	bool filming = false;
	auto on_frame = [&] {
		if (!filming)
			return;
		for (Tile_Film &film : films)
			film.shoot(game_test::ticks_run());
	};
	const std::vector<Beat> beats = {
		game_test::start_new_game(),
		game_test::close_boxes(),
		game_test::opening_over(),
		// On the path between the pond and the flowers, both in sight and neither under the leader.
		{[] { return game_test::area_plays() && game_test::in_area("start"); },
			[] { game_test::place_leader({7, 5}, velk::DIRECTION_SOUTH); }},
		game_test::wait_ticks(5),
		{[] { return true; }, [&] { filming = true; }},
		{[&] { return films.front().pictures.size() >= filmed_ticks; }, [] {}},
	};
	ASSERT_EQ(game_test::run_beats(beats, 6000, on_frame), beats.size()) << "the script stopped early";

	struct Expected {
		size_t pictures;
		int ticks_each;
	};
	const Expected expected[] = {{3, 24}, {1, 0}, {2, 42}, {1, 0}};
	for (size_t i = 0; i < films.size(); i++) {
		const Tile_Film &film = films[i];
		SCOPED_TRACE(film.what);
		ASSERT_GE(film.pictures.size(), filmed_ticks);
		// The pictures are looked up by tick below: one missing would shift every one after it.
		ASSERT_EQ(film.ticks.back() - film.ticks.front() + 1, static_cast<std::int64_t>(film.ticks.size()))
			<< "a tick was not drawn";
		EXPECT_EQ(film.different_pictures(), expected[i].pictures);
		const std::vector<std::int64_t> changes = film.changes();
		if (expected[i].pictures == 1) {
			EXPECT_TRUE(changes.empty()) << changes.size() << " changes";
			continue;
		}
		ASSERT_GE(changes.size(), 4u);
		// Each picture stays its time (the clock adds 1000 / 60 ms a tick, so a change may come a
		// tick late), and over the whole film the changes keep to it exactly.
		for (size_t c = 1; c < changes.size(); c++) {
			EXPECT_GE(changes[c] - changes[c - 1], expected[i].ticks_each - 1) << "change " << c;
			EXPECT_LE(changes[c] - changes[c - 1], expected[i].ticks_each + 1) << "change " << c;
		}
		const double average = static_cast<double>(changes.back() - changes.front()) / (changes.size() - 1);
		EXPECT_NEAR(average, expected[i].ticks_each, 0.5);
		// The pictures come round in turn: each one again after all the others.
		const size_t n = expected[i].pictures;
		for (size_t c = 0; c + n < changes.size(); c++) {
			const auto at = [&](std::int64_t tick) -> const std::vector<unsigned char> & {
				return film.pictures[static_cast<size_t>(tick - film.ticks.front())];
			};
			EXPECT_TRUE(at(changes[c]) == at(changes[c + n])) << "change " << c;
			EXPECT_TRUE(at(changes[c]) != at(changes[c + 1])) << "change " << c;
		}
	}
}

} // namespace
