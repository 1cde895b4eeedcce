// Tests of A* path finding on in-memory grids.
#include "sprock/a_star.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tav::util::A_Star;
using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;

namespace {

// A map drawn as text: '#' is solid, anything else free; outside is solid.
class Grid : public tav::util::Solid_Map {
public:
	explicit Grid(std::vector<std::string> rows) : rows(std::move(rows)) {}
	// Width comes from the first row, so every row is taken to be as long as the first; with no
	// rows the size is 0 by 0 and every cell falls outside and is solid.
	Size<int> get_size() const override
	{
		return {rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size())};
	}
	bool is_solid(int layer, Point<int> cell) const override
	{
		// The search in these tests always asks with layer -1, so any other layer fails the test
		// at once.
		EXPECT_EQ(layer, -1);
		Size<int> size = get_size();
		// Cells off the grid are solid here, so any path that leaves the map shows the search's
		// own out_of_bounds handling, not this map's answer.
		if (cell.x < 0 || cell.y < 0 || cell.x >= size.w || cell.y >= size.h)
			return true;
		return rows[cell.y][cell.x] == '#';
	}

private:
	std::vector<std::string> rows;
};

using Path = std::vector<Point<int>>;

// Keeps only the positions, in the order find_path returned them; the tests show that the start is
// not in that list.
Path positions(const std::list<A_Star::Node> &nodes)
{
	Path path;
	for (const A_Star::Node &n : nodes)
		path.push_back(n.position);
	return path;
}

// Formats a path for failure messages; {(1,1),(2,1)} gives "(1,1)(2,1)" and an empty path gives an
// empty string.
std::string show(const Path &path)
{
	std::string text;
	for (Point<int> p : path)
		text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
	return text;
}

// Each step is one tile up, down, left or right of the one before.
bool is_walk(Point<int> start, const Path &path)
{
	Point<int> at = start;
	for (Point<int> p : path) {
		if (A_Star::heuristic(at, p) != 1)
			return false;
		at = p;
	}
	return true;
}

// An open 3x3 grid shared by several tests; it is const, so the tests can't change it.
const Grid open_3x3({"...", "...", "..."});

} // namespace

TEST(A_Star, StraightPathWithNodesAsFound)
{
	A_Star a_star(&open_3x3, {}, {});
	// From (0,1) to (2,1) the list holds (1,1) and (2,1): the start itself is not returned.
	auto nodes = a_star.find_path({0, 1}, {2, 1});
	ASSERT_EQ(positions(nodes), (Path{{1, 1}, {2, 1}}));
	// The first node is one step from the start (G 1) and one from the goal (H 1), so F = G + H =
	// 2.
	EXPECT_EQ(nodes.front().G, 1);
	EXPECT_EQ(nodes.front().H, 1);
	EXPECT_EQ(nodes.front().F, 2);
	EXPECT_EQ(nodes.back().G, 2);
	EXPECT_EQ(nodes.back().H, 0);
	// The parent link leads back to the start, so the search holds a node for the start even
	// though it is left out of the list.
	ASSERT_NE(nodes.front().parent, nullptr);
	EXPECT_EQ(nodes.front().parent->position, (Point<int>{0, 1}));
	ASSERT_NE(a_star.get_last_goal(), nullptr);
	EXPECT_EQ(a_star.get_last_goal()->position, (Point<int>{2, 1}));
}

TEST(A_Star, Cases)
{
	const Grid wall({".#...", ".#.#.", "...#."});
	const Grid goal_walled({".....", ".###.", ".#.#.", ".###.", "....."});
	const Grid column({".#.", ".#.", ".#."});
	struct Case {
		const char *what;
		const Grid *map;
		std::vector<Rectangle<int>> blockers;
		Point<int> start, goal;
		bool check_solids, check_goal, out_of_bounds;
		Path expect;
	};
	// clang-format off
	const Case cases[] = {
		{"start equal to goal", &open_3x3, {}, {1, 1}, {1, 1}, true, true, false, {}},
		// Ties: up, left, right, down, and among equal F the newest first.
		{"equal routes: down before right", &open_3x3, {}, {0, 0}, {1, 1}, true, true, false,
		 {{0, 1}, {1, 1}}},
		{"equal routes: left before up", &open_3x3, {}, {1, 1}, {0, 0}, true, true, false, {{0, 1}, {0, 0}}},
		{"the one way round the walls", &wall, {}, {0, 0}, {4, 0}, true, true, false,
		 {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {3, 0}, {4, 0}}},
		{"a blocker closes the way", &wall, {{2, 2, 1, 1}}, {0, 0}, {4, 0}, true, true, false, {}},
		{"a blocker of width 0 blocks nothing", &open_3x3, {{1, 0, 0, 3}}, {0, 0}, {2, 0}, true, true, false,
		 {{1, 0}, {2, 0}}},
		{"a blocker of height 0 blocks nothing", &open_3x3, {{0, 1, 3, 0}}, {0, 0}, {0, 2}, true, true, false,
		 {{0, 1}, {0, 2}}},
		{"solid goal with the goal test", &wall, {}, {0, 0}, {1, 0}, true, true, false, {}},
		{"solid goal without the goal test", &wall, {}, {0, 0}, {1, 0}, true, false, false, {{1, 0}}},
		{"through walls without solid checks", &wall, {{2, 0, 1, 1}}, {0, 0}, {2, 0}, false, true, false,
		 {{1, 0}, {2, 0}}},
		{"a wall across the map", &column, {}, {0, 1}, {2, 1}, true, true, false, {}},
		{"around a wall outside the map", &column, {}, {0, 1}, {2, 1}, true, true, true,
		 {{0, 0}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}}},
		{"to a goal outside the map", &open_3x3, {}, {2, 1}, {4, 1}, true, true, true, {{3, 1}, {4, 1}}},
		{"no goal outside the map without leave", &open_3x3, {}, {2, 1}, {4, 1}, true, true, false, {}},
		// The search is bounded, so an enclosed goal ends with no path.
		{"walled-in goal", &goal_walled, {}, {0, 0}, {2, 2}, true, true, false, {}},
		{"walled-in goal, leaving the map allowed", &goal_walled, {}, {0, 0}, {2, 2}, true, true, true, {}},
		{"walled-in goal far off, leaving the map allowed", &goal_walled, {{-50, -50, 200, 200}}, {0, 0},
		 {2, 2}, true, false, true, {}},
		{"from outside back onto the map", &open_3x3, {}, {-2, 0}, {0, 0}, true, true, true,
		 {{-1, 0}, {0, 0}}},
	};
	// clang-format on
	for (const Case &c : cases) {
		// A new A_Star for each case, so no search state carries from one case into the next.
		A_Star a_star(c.map, c.blockers, {});
		Path path =
		    positions(a_star.find_path(c.start, c.goal, c.check_solids, c.check_goal, c.out_of_bounds));
		// Paths are compared as text so that a failure prints both routes readably.
		EXPECT_EQ(show(path), show(c.expect)) << c.what;
	}
}

TEST(A_Star, WayPointsForceARoute)
{
	// Only (4,4) is solid, and it is also the second way point's second goal.
	const Grid map({".....", ".....", ".....", ".....", "....#"});
	std::vector<A_Star::Way_Point> way_points = {
	    {{{9, 9}}, {}},                       // no via: passed over
	    {{{4, 0}, {4, 4}}, {{0, 4}, {2, 4}}}, // goals (4,0) and the solid (4,4)
	};
	A_Star a_star(&map, {}, way_points);

	// Through the vias: (0,0) to (0,4) is 4 steps, on to (2,4) is 2, then to (4,0) is 2 + 4 = 6,
	// so 12 in all, with the vias at indices 3 and 5.
	Path to_top = positions(a_star.find_path({0, 0}, {4, 0}));
	EXPECT_TRUE(is_walk({0, 0}, to_top)) << show(to_top);
	EXPECT_EQ(to_top.size(), 4u + 2u + 6u) << show(to_top);
	EXPECT_EQ(to_top[3], (Point<int>{0, 4}));
	EXPECT_EQ(to_top[5], (Point<int>{2, 4}));
	EXPECT_EQ(to_top.back(), (Point<int>{4, 0}));

	// A way point's goal is reached even when it is solid.
	Path to_solid = positions(a_star.find_path({0, 0}, {4, 4}));
	EXPECT_EQ(to_solid.back(), (Point<int>{4, 4})) << show(to_solid);
	// Starting on the first via tile: that leg is simply done.
	Path from_via = positions(a_star.find_path({0, 4}, {4, 0}));
	// The first leg is empty, so the path is the 2 steps to (2,4) plus the 6 to (4,0).
	EXPECT_EQ(from_via.front(), (Point<int>{1, 4})) << show(from_via);
	EXPECT_EQ(from_via.size(), 2u + 6u) << show(from_via);
	// Other goals search directly.
	EXPECT_EQ(a_star.find_path({0, 0}, {1, 0}).size(), 1u);
}

TEST(A_Star, UnreachableViaGivesNoPath)
{
	const Grid map({"...#.", "..#.#", "...#."});
	// The via (3,1) has walls at (3,0), (2,1), (4,1) and (3,2), so it can't be reached, even
	// though (0,2) is open straight down from the start.
	A_Star a_star(&map, {}, {{{{0, 2}}, {{3, 1}}}});
	EXPECT_TRUE(a_star.find_path({0, 0}, {0, 2}).empty());
}

TEST(A_Star, WithoutAMapNothingIsWalkableUnlessLeaving)
{
	// With no map, checkcoll reports every tile as a collision unless its second argument allows
	// leaving the map.
	A_Star a_star(nullptr, {}, {});
	EXPECT_TRUE(a_star.find_path({0, 0}, {2, 0}).empty());
	EXPECT_EQ(positions(a_star.find_path({0, 0}, {2, 0}, true, true, true)), (Path{{1, 0}, {2, 0}}));
	EXPECT_TRUE(a_star.checkcoll({0, 0}, false));
	EXPECT_FALSE(a_star.checkcoll({0, 0}, true));
}

TEST(A_Star, CheckcollAndHeuristic)
{
	const Grid map({".#", ".."});
	// The map makes (1,0) solid and the blocker {0, 1, 1, 1} covers (0,1); (0,0) is the only free
	// tile on the map.
	A_Star a_star(&map, {{0, 1, 1, 1}}, {});
	EXPECT_FALSE(a_star.checkcoll({0, 0}, false));
	EXPECT_TRUE(a_star.checkcoll({1, 0}, false));
	EXPECT_TRUE(a_star.checkcoll({0, 1}, false));
	EXPECT_TRUE(a_star.checkcoll({-1, 0}, false));
	EXPECT_FALSE(a_star.checkcoll({-1, 0}, true));
	EXPECT_FALSE(a_star.checkcoll({2, 1}, true));
	// |1 - -2| + |-1 - 3| = 3 + 4 = 7.
	EXPECT_EQ(A_Star::heuristic({-2, 3}, {1, -1}), 7);
}

TEST(A_Star, LongWindingPath)
{
	// A serpentine: walls with a gap at alternating ends.
	std::vector<std::string> rows;
	for (int y = 0; y < 41; y++) {
		if (y % 2 == 0) {
			rows.push_back(std::string(41, '.'));
		} else {
			std::string wall(41, '#');
			// Odd rows are walls with one gap: column 40 when y / 2 is even (y = 1, 5, ...) and
			// column 0 otherwise (y = 3, 7, ...), so the only way runs back and forth across every
			// open row.
			wall[(y / 2) % 2 == 0 ? 40 : 0] = '.';
			rows.push_back(wall);
		}
	}
	Grid map(rows);
	A_Star a_star(&map, {}, {});
	Path path = positions(a_star.find_path({0, 0}, {0, 40}));
	EXPECT_TRUE(is_walk({0, 0}, path));
	// 20 open rows are crossed at 40 steps each, plus 40 steps down; after an even number of
	// crossings the walk ends at column 0, which is the goal (0,40).
	EXPECT_EQ(path.size(), 20u * 40u + 40u);
	// A second search on the same object starts afresh.
	EXPECT_EQ(a_star.find_path({0, 0}, {3, 0}).size(), 3u);
}
