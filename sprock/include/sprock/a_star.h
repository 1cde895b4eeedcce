// A* path finding over the tiles of a map: four directions, one tile per step.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "sprock/geometry.h"

namespace tav::util {

// What path finding asks of a tile map; tav::gfx::Tilemap implements it.
class Solid_Map {
public:
	virtual ~Solid_Map() = default;
	// Width and height in tiles.
	virtual Size<int> get_size() const = 0;
	// The layer is not used (-1 asks for any layer); tiles outside the map are solid.
	virtual bool is_solid(int layer, Point<int> cell) const = 0;
};

class A_Star {
public:
	// For a goal listed in goals, the path is made to pass the via tiles in order.
	struct Way_Point {
		std::vector<Point<int>> goals;
		std::vector<Point<int>> via;
	};

	struct Node {
		Node *parent = nullptr; // null for the start
		Point<int> position;
		int G = 0; // steps from the start
		int H = 0; // Manhattan distance to the goal
		int F = 0; // G + H
	};

	// map is not owned and may be null (then every tile counts as outside the map).
	A_Star(const Solid_Map *map, std::vector<Rectangle<int>> blockers, std::vector<Way_Point> way_points);
	~A_Star() = default;
	A_Star(const A_Star &) = delete;
	A_Star &operator=(const A_Star &) = delete;

	// The steps after start up to and including goal, in walking order; empty
	// when there is no path or start equals goal. The nodes' parent pointers
	// stay valid until the next search.
	std::list<Node> find_path(Point<int> start, Point<int> goal, bool check_solids = true,
	                          bool check_goal = true, bool allow_out_of_bounds = false);
	// One search, ignoring way points.
	std::list<Node> real_find_path(Point<int> start, Point<int> goal, bool check_solids, bool check_goal,
	                               bool allow_out_of_bounds);
	// True when the tile is blocked.
	bool checkcoll(Point<int> tile, bool allow_out_of_bounds) const;
	static int heuristic(Point<int> a, Point<int> b);

	// The goal node of the last successful search; null when it found nothing.
	const Node *get_last_goal() const { return last_goal; }

private:
	enum class Where { open, closed, neither };
	struct Search_Node {
		Node node;
		uint64_t order = 0; // when it was last inserted into open
		Where where = Where::neither;
	};
	// Ascending F; among equal F the latest inserted first.
	using Open_Key = std::tuple<int, uint64_t, Search_Node *>;

	// One search that keeps the nodes of earlier legs of the same path.
	std::list<Node> search(Point<int> start, Point<int> goal, bool check_solids, bool check_goal,
	                       bool allow_out_of_bounds);
	void destroy_nodes();
	void add_to_open(Search_Node *node);
	void remove_from_open(Search_Node *node);
	Search_Node *find_in_lists(Point<int> position);
	void branch(Search_Node *current, Point<int> position, Point<int> goal, bool check_solids,
	            bool check_goal, bool allow_out_of_bounds);
	bool outside_search_area(Point<int> position) const;

	const Solid_Map *map;
	std::vector<Rectangle<int>> blockers;
	const Node *last_goal = nullptr;
	std::deque<Search_Node> nodes; // owns every node of the current search
	std::set<Open_Key> open;
	std::unordered_map<uint64_t, Search_Node *> in_lists; // position -> node in open or closed
	uint64_t insertions = 0;
	std::vector<Way_Point> way_points;
	// With allow_out_of_bounds every tile off the map is free; the search
	// stays inside the map, start and goal widened by one tile, which still
	// holds every shortest path around the map.
	bool bounded = false;
	Rectangle<int> search_area;
};

} // namespace tav::util
