// A* path finding over the tiles of a map.
#include "sprock/a_star.h"

#include <algorithm>
#include <cstdlib>

namespace tav::util {

namespace {

// Up, left, right, down: the order decides between equally short routes.
constexpr Point<int> neighbours[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

// Packs x into the high 32 bits and y into the low 32 bits through unsigned casts. Negative tiles,
// which occur when out-of-bounds steps are allowed, still get distinct keys. For example, (-1, 2)
// becomes 0xFFFFFFFF00000002.
uint64_t position_key(Point<int> p)
{
	return static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32 | static_cast<uint32_t>(p.y);
}

bool contains(const std::vector<Point<int>> &points, Point<int> p)
{
	return std::find(points.begin(), points.end(), p) != points.end();
}

} // namespace

A_Star::A_Star(const Solid_Map *map, std::vector<Rectangle<int>> blockers, std::vector<Way_Point> way_points)
    : map(map), blockers(std::move(blockers)), way_points(std::move(way_points))
{
}

// This is the Manhattan distance. It equals the true cost of unit steps in four directions when
// nothing blocks the way, so it never overestimates. For example, (1,1) to (4,3) gives 3 + 2 = 5.
int A_Star::heuristic(Point<int> a, Point<int> b)
{
	return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// When out-of-bounds tiles are allowed, any tile outside the map counts as free before solids and
// blockers are checked. With no map the size is 0x0, so every tile is outside and counts as solid
// unless out-of-bounds tiles are allowed. Blocker rectangles are half-open, so x + w and y + h are
// already free.
bool A_Star::checkcoll(Point<int> tile, bool allow_out_of_bounds) const
{
	Size<int> size = map != nullptr ? map->get_size() : Size<int>{0, 0};
	bool outside = tile.x < 0 || tile.y < 0 || tile.x >= size.w || tile.y >= size.h;
	if (allow_out_of_bounds && outside)
		return false;
	if (map != nullptr ? map->is_solid(-1, tile) : outside)
		return true;
	for (const Rectangle<int> &r : blockers) {
		if (tile.x >= r.x && tile.x < r.x + r.w && tile.y >= r.y && tile.y < r.y + r.h)
			return true;
	}
	return false;
}

// The first way point whose goals contain this goal and whose via list is non-empty routes the
// path through each via tile in order, then to the goal. A missing leg makes the whole result
// empty. If no way point matches, a single search runs. When start equals goal the result is
// empty.
std::list<A_Star::Node> A_Star::find_path(Point<int> start, Point<int> goal, bool check_solids,
                                          bool check_goal, bool allow_out_of_bounds)
{
	if (start == goal) {
		destroy_nodes();
		return {};
	}
	for (const Way_Point &way_point : way_points) {
		if (way_point.via.empty() || !contains(way_point.goals, goal))
			continue;
		// Every leg's nodes are kept until the next call, so the parents of
		// the whole path stay valid.
		destroy_nodes();
		std::list<Node> path;
		Point<int> from = start;
		// Copied so that appending the goal leaves the stored way point untouched.
		std::vector<Point<int>> legs = way_point.via;
		legs.push_back(goal);
		for (Point<int> to : legs) {
			// Standing on a via tile already: that leg is done.
			if (from == to)
				continue;
			std::list<Node> leg = search(from, to, check_solids, check_goal, allow_out_of_bounds);
			if (leg.empty()) {
				destroy_nodes();
				return {};
			}
			// Moves the leg's nodes onto the end of the path without copying. Their parent
			// pointers still point into nodes, which stays alive across legs.
			path.splice(path.end(), leg);
			from = to;
		}
		return path;
	}
	return real_find_path(start, goal, check_solids, check_goal, allow_out_of_bounds);
}

std::list<A_Star::Node> A_Star::real_find_path(Point<int> start, Point<int> goal, bool check_solids,
                                               bool check_goal, bool allow_out_of_bounds)
{
	destroy_nodes();
	return search(start, goal, check_solids, check_goal, allow_out_of_bounds);
}

// Resets open and in_lists but not nodes, so nodes made by earlier legs of the same find_path call
// survive. The returned path starts after start and ends on goal.
std::list<A_Star::Node> A_Star::search(Point<int> start, Point<int> goal, bool check_solids, bool check_goal,
                                       bool allow_out_of_bounds)
{
	open.clear();
	in_lists.clear();
	last_goal = nullptr;

	// A goal listed by any way point skips the solidity check here and in branch, so a solid goal
	// tile can still be entered. Any other solid goal gives an empty path at once.
	if (check_goal) {
		bool way_point_goal = std::any_of(way_points.begin(), way_points.end(),
		                                  [&](const Way_Point &w) { return contains(w.goals, goal); });
		if (way_point_goal)
			check_goal = false;
		else if (check_solids && checkcoll(goal, allow_out_of_bounds))
			return {};
	}

	// Allowing out-of-bounds tiles would leave the search unbounded, so it is limited to a
	// rectangle that covers the map, start and goal, plus a one-tile margin. For example, a 10x8
	// map with start (2,3) and goal (-3,5) gives left -4, top -1, right 10, bottom 8, which is the
	// area {-4, -1, 15, 10}.
	bounded = check_solids && allow_out_of_bounds;
	if (bounded) {
		Size<int> size = map != nullptr ? map->get_size() : Size<int>{0, 0};
		int left = std::min({0, start.x, goal.x}) - 1;
		int top = std::min({0, start.y, goal.y}) - 1;
		int right = std::max({size.w - 1, start.x, goal.x}) + 1;
		int bottom = std::max({size.h - 1, start.y, goal.y}) + 1;
		search_area = {left, top, right - left + 1, bottom - top + 1};
	}

	// The root node keeps a null parent. Path rebuilding stops there, so start itself is never
	// part of the returned path.
	Search_Node &first = nodes.emplace_back();
	first.node.position = start;
	first.node.H = heuristic(start, goal);
	first.node.F = first.node.H;
	add_to_open(&first);
	in_lists[position_key(start)] = &first;

	while (!open.empty()) {
		// Takes the smallest entry: the lowest F, and among equal F the node inserted most
		// recently, because add_to_open stores UINT64_MAX minus the insertion order.
		Search_Node *current = std::get<2>(*open.begin());
		open.erase(open.begin());
		current->where = Where::neither;
		if (current->node.position == goal) {
			last_goal = &current->node;
			std::list<Node> path;
			// Walks parent links back from the goal and pushes each node to the front, which
			// yields start-to-goal order.
			for (const Node *n = last_goal; n->parent != nullptr; n = n->parent)
				path.push_front(*n);
			return path;
		}
		for (Point<int> step : neighbours)
			branch(current, current->node.position + step, goal, check_solids, check_goal,
			       allow_out_of_bounds);
		current->where = Where::closed;
	}
	return {};
}

bool A_Star::outside_search_area(Point<int> p) const
{
	return p.x < search_area.x || p.y < search_area.y || p.x >= search_area.x + search_area.w ||
	       p.y >= search_area.y + search_area.h;
}

void A_Star::branch(Search_Node *current, Point<int> position, Point<int> goal, bool check_solids,
                    bool check_goal, bool allow_out_of_bounds)
{
	int G = current->node.G + 1;
	// With check_goal false the goal tile is entered even if it is solid or blocked. Every other
	// tile is tested, and while bounded it must also lie inside the search area.
	if (check_solids && (check_goal || position != goal)) {
		if (checkcoll(position, allow_out_of_bounds) || (bounded && outside_search_area(position)))
			return;
	}

	uint64_t key = position_key(position);
	auto found = in_lists.find(key);
	if (found == in_lists.end()) {
		Search_Node &added = nodes.emplace_back();
		added.node.parent = &current->node;
		added.node.position = position;
		added.node.G = G;
		added.node.H = heuristic(position, goal);
		added.node.F = G + added.node.H;
		add_to_open(&added);
		in_lists[key] = &added;
		return;
	}

	Search_Node *existing = found->second;
	// Only a strictly shorter route re-parents a tile it has already reached. Equal costs keep the
	// first route found.
	if (G >= existing->node.G)
		return;
	// The open key contains F and the insertion order, so the node must leave open before F
	// changes. Re-adding it gives it a fresh order.
	bool was_open = existing->where == Where::open;
	if (was_open)
		remove_from_open(existing);
	existing->node.parent = &current->node;
	existing->node.G = G;
	existing->node.H = heuristic(position, goal);
	existing->node.F = G + existing->node.H;
	if (was_open) {
		add_to_open(existing);
	} else if (existing->where == Where::closed) {
		// Taken out of closed and not opened again.
		existing->where = Where::neither;
		// Dropping its key means the next branch onto this tile creates a new node instead of
		// comparing against this one.
		in_lists.erase(found);
	}
}

// Every insertion takes a larger order. Subtracting it from UINT64_MAX makes newer nodes sort
// first among equal F.
void A_Star::add_to_open(Search_Node *node)
{
	node->order = ++insertions;
	node->where = Where::open;
	open.emplace(node->node.F, UINT64_MAX - node->order, node);
}

void A_Star::remove_from_open(Search_Node *node)
{
	// Erasing by value finds the entry only if F and order are unchanged since add_to_open, which
	// is why branch removes a node before updating it.
	open.erase({node->node.F, UINT64_MAX - node->order, node});
	node->where = Where::neither;
}

// Runs at the start of each top-level search. Parent pointers inside paths returned earlier point
// into nodes and are only meaningful until this call.
void A_Star::destroy_nodes()
{
	last_goal = nullptr;
	open.clear();
	in_lists.clear();
	nodes.clear();
}

} // namespace tav::util
