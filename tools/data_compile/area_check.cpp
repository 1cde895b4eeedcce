// Checking the areas' tables against their compiled maps with the engine's own tile map and
// path finding.
#include "area_check.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "source.h"
#include "sprock/a_star.h"
#include "sprock/tilemap.h"

namespace data_compile {

using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;
using world::Area_Exit;
using world::Area_Place;
using world::Area_Table;

namespace {

std::string at(Point<int> p)
{
	return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

class Checker {
public:
	Checker(const std::string &path, const std::string &area, const Area_Tables &tables,
	        const Compiled_Maps &maps, const std::vector<Animated_Tile> &animated,
	        const std::vector<std::string> &asked, const std::vector<Arrival_Apart> &apart)
	    : path(path), area(area), tables(tables), maps(maps), animated(animated), asked(asked), apart(apart),
	      apart_seen(apart.size(), false)
	{
	}

	void run()
	{
		const Area_Table &table = tables.at(area);
		for (const std::string &name : asked)
			if (!table.find(name))
				fail(0, "the script of " + area + " asks for the place " + name + ", which the table of " +
				            area + " lacks");
		map = load(area, 0);
		if (!map)
			fail(0, "the area " + area + " has no map misc/maps/" + area + ".tilemap");
		for (const Area_Place &p : table.places)
			check_place(table, p);
		for (const Area_Exit &exit : table.exits)
			check_exit(exit);
		for (const Area_Exit &exit : table.script_exits)
			check_exit(exit);
		check_ways_back(table);
		for (const Rectangle<int> &calm : table.calm)
			for (int y = calm.y; y < calm.y + calm.h; y++)
				for (int x = calm.x; x < calm.x + calm.w; x++)
					if (!on_map(*map, {x, y}))
						fail(0, "the calm place " + at(calm.pos()) + " reaches " + at({x, y}) +
						            ", off the map of " + area);
		check_entities_reachable(table);
		check_animated_tiles(table);
	}

private:
	[[noreturn]] void fail(int line, const std::string &reason) const
	{
		throw Source_Error(path, line, reason);
	}

	std::unique_ptr<tav::gfx::Tilemap> load(const std::string &name, int line) const
	{
		auto found = maps.find(name);
		if (found == maps.end())
			return nullptr;
		std::vector<unsigned char> bytes(found->second.begin(), found->second.end());
		try {
			return std::make_unique<tav::gfx::Tilemap>(bytes, name + ".map");
		} catch (...) {
			fail(line, "the map of " + name + " cannot be read");
		}
	}

	static bool on_map(const tav::gfx::Tilemap &m, Point<int> p)
	{
		Size<int> s = m.get_size();
		return p.x >= 0 && p.y >= 0 && p.x < s.w && p.y < s.h;
	}

	// Each tile of the place, with what its ground must be.
	void check_place(const Area_Table &table, const Area_Place &p)
	{
		const std::string what = p.name + " " + at(p.position) + " of " + area;
		if (p.kind == Area_Place::walk) {
			check_walk(table, p);
			return;
		}
		for (int y = p.position.y; y < p.position.y + p.size.h; y++) {
			for (int x = p.position.x; x < p.position.x + p.size.w; x++) {
				const Point<int> tile{x, y};
				const bool on = on_map(*map, tile);
				if (p.ground == Area_Place::off) {
					if (on)
						fail(p.line, what + " is said to lie off the map, but the map holds it");
					continue;
				}
				if (!on)
					fail(p.line, what + ": " + at(tile) + " lies off the map");
				const bool solid = map->is_solid(0, tile);
				const bool must_be_free = p.ground == Area_Place::free || p.kind == Area_Place::entity;
				if (must_be_free && solid)
					fail(p.line, what + ": " + at(tile) + " is solid, and must be walkable");
				if (p.ground == Area_Place::solid && !solid)
					fail(p.line, what + ": " + at(tile) + " is walkable, and must be solid");
			}
		}
	}

	// The table's entities block paths, except those named in `except`.
	std::vector<Rectangle<int>> blockers(const Area_Table &table,
	                                     const std::vector<std::string> &except) const
	{
		std::vector<Rectangle<int>> out;
		for (const Area_Place &p : table.places) {
			if (p.kind != Area_Place::entity)
				continue;
			bool skipped = false;
			for (const std::string &name : except)
				skipped = skipped || name == p.name;
			if (!skipped)
				out.push_back({p.position, p.size});
		}
		return out;
	}

	void check_walk(const Area_Table &table, const Area_Place &p)
	{
		const bool off = p.ground == Area_Place::off;
		const std::string what = "the walk " + p.name + " to " + at(p.position) + " in " + area;
		if (off && on_map(*map, p.position))
			fail(p.line, what + " is said to leave the map, but the map holds its goal");
		if (!off && !on_map(*map, p.position))
			fail(p.line, what + ": the goal lies off the map");
		if (!off && map->is_solid(0, p.position))
			fail(p.line, what + ": the goal is solid");
		for (const std::string &name : p.from) {
			const Area_Place &start = *table.find(name);
			tav::util::A_Star paths(map.get(), blockers(table, {name}), {});
			if (start.position == p.position)
				continue;
			if (paths.find_path(start.position, p.position, true, true, off).empty())
				fail(p.line, what + " finds no path from " + name + " " + at(start.position));
		}
	}

	void check_exit(const Area_Exit &exit)
	{
		const std::string what = std::string(exit.scroll ? "the edge " : "the door ") + at(exit.position) +
		                         " of " + area + " to " + exit.area;
		std::vector<Point<int>> free_tiles;
		for (int y = exit.position.y; y < exit.position.y + exit.size.h; y++) {
			for (int x = exit.position.x; x < exit.position.x + exit.size.w; x++) {
				if (!on_map(*map, {x, y}))
					fail(exit.line, what + ": " + at({x, y}) + " lies off the map");
				if (!map->is_solid(0, {x, y}))
					free_tiles.push_back({x, y});
			}
		}
		if (free_tiles.empty())
			fail(exit.line, what + ": no tile of it is walkable");
		std::unique_ptr<tav::gfx::Tilemap> there = load(exit.area, exit.line);
		if (!there)
			fail(exit.line, what + ": there is no map named " + exit.area);
		auto land = [&](Point<int> tile) {
			if (!on_map(*there, tile))
				fail(exit.line, what + " lands on " + at(tile) + ", off the map of " + exit.area);
			if (there->is_solid(0, tile))
				fail(exit.line, what + " lands on " + at(tile) + ", a solid tile of " + exit.area);
		};
		if (exit.scroll) {
			for (Point<int> tile : free_tiles)
				land(exit.destinations.front() + (tile - exit.position));
		} else {
			for (Point<int> tile : exit.destinations)
				land(tile);
		}
	}

	// How many tiles the tile lies from the exit's zone, diagonal steps counting one: 0 on it.
	static int steps_from(const Area_Exit &exit, Point<int> tile)
	{
		const int dx = std::max({exit.position.x - tile.x, 0, tile.x - (exit.position.x + exit.size.w - 1)});
		const int dy = std::max({exit.position.y - tile.y, 0, tile.y - (exit.position.y + exit.size.h - 1)});
		return std::max(dx, dy);
	}

	// The doors' arrivals lie on the way back, unless set apart; each arrival set apart is a door's.
	void check_ways_back(const Area_Table &table)
	{
		for (const std::vector<Area_Exit> *exits : {&table.exits, &table.script_exits})
			for (const Area_Exit &exit : *exits)
				if (!exit.scroll)
					check_way_back(exit);
		for (size_t i = 0; i < apart.size(); i++)
			if (apart[i].area == area && !apart_seen[i])
				fail(0, "the arrival " + at(apart[i].tile) + " of the doors of " + area + " to " + apart[i].to +
				            " is set apart from the way back, but no such door sets the party down there off it");
	}

	// The exits of `table` that lead into `to`, the script's own among them.
	static std::vector<const Area_Exit *> exits_into(const Area_Table &table, const std::string &to)
	{
		std::vector<const Area_Exit *> out;
		for (const std::vector<Area_Exit> *exits : {&table.exits, &table.script_exits})
			for (const Area_Exit &exit : *exits)
				if (exit.area == to)
					out.push_back(&exit);
		return out;
	}

	// The exit of `exits` nearest the tile (the first of those as near); `exits` is not empty.
	static const Area_Exit &nearest(const std::vector<const Area_Exit *> &exits, Point<int> tile)
	{
		const Area_Exit *found = exits.front();
		for (const Area_Exit *exit : exits)
			if (steps_from(*exit, tile) < steps_from(*found, tile))
				found = exit;
		return *found;
	}

	// "the door (x,y) wxh of <area>" or "the edge ...".
	static std::string named(const Area_Exit &exit, const std::string &of)
	{
		return std::string(exit.scroll ? "the edge " : "the door ") + at(exit.position) + " " +
		       std::to_string(exit.size.w) + "x" + std::to_string(exit.size.h) + " of " + of;
	}

	// Where the other area has exits leading back here, the door sets the party down on one of them:
	// it stands in the doorway it came through, and walks back the way it came.
	void check_way_back(const Area_Exit &door)
	{
		auto there = tables.find(door.area);
		if (there == tables.end())
			return;
		const std::vector<const Area_Exit *> back = exits_into(there->second, area);
		if (back.empty())
			return;
		for (Point<int> tile : door.destinations) {
			const Area_Exit &way_back = nearest(back, tile);
			if (steps_from(way_back, tile) != 0 && !set_apart(door.area, tile))
				fail(door.line, "the door " + at(door.position) + " of " + area + " to " + door.area +
				                    " sets the party down at " + at(tile) + ", off the way back: " +
				                    named(way_back, door.area) + " to " + area);
			check_round_trip(door, tile, way_back);
		}
	}

	// The way back from an arrival of the door (the exit it lies on, or the nearest one for an
	// arrival set apart) leads into the same door: a party that came in by one doorway does not
	// walk out of another.
	void check_round_trip(const Area_Exit &door, Point<int> tile, const Area_Exit &way_back) const
	{
		const std::vector<const Area_Exit *> doors_here = exits_into(tables.at(area), door.area);
		for (Point<int> landing : landings(way_back, tile)) {
			const Area_Exit &reached = nearest(doors_here, landing);
			if (steps_from(door, landing) <= steps_from(reached, landing))
				continue;
			fail(door.line, "the door " + at(door.position) + " of " + area + " to " + door.area +
			                    " sets the party down at " + at(tile) + ", and the way back from there, " +
			                    named(way_back, door.area) + ", leads to " + at(landing) + " by " +
			                    named(reached, area) + ": the party would leave by another doorway than it "
			                                           "came in by");
		}
	}

	// Where the exit sets the party down when it leaves by the exit from `from` (or, off the exit,
	// from its nearest tile): an edge the tile as far along its landing, a door all its arrivals.
	static std::vector<Point<int>> landings(const Area_Exit &exit, Point<int> from)
	{
		if (!exit.scroll)
			return exit.destinations;
		const Point<int> on{std::clamp(from.x, exit.position.x, exit.position.x + exit.size.w - 1),
		                    std::clamp(from.y, exit.position.y, exit.position.y + exit.size.h - 1)};
		return {exit.destinations.front() + (on - exit.position)};
	}

	// Whether `apart` sets this area's arrival at the tile of its doors into `to` apart (noting it seen).
	bool set_apart(const std::string &to, Point<int> tile)
	{
		bool found = false;
		for (size_t i = 0; i < apart.size(); i++) {
			if (apart[i].area == area && apart[i].to == to && apart[i].tile == tile) {
				apart_seen[i] = true;
				found = true;
			}
		}
		return found;
	}

	// Where the party arrives in this area: the landing tiles of every exit leading here (the
	// tables' own and those the scripts open) and the tiles where scripts set it down.
	std::vector<Point<int>> arrivals(const Area_Table &table) const
	{
		std::vector<Point<int>> out;
		auto add = [&](Point<int> tile) {
			if (on_map(*map, tile) && !map->is_solid(0, tile))
				out.push_back(tile);
		};
		for (const auto &[name, other] : tables)
			for (const std::vector<Area_Exit> *exits : {&other.exits, &other.script_exits})
				for (const Area_Exit &exit : *exits)
					if (exit.area == area)
						for (Point<int> tile : exit.destinations)
							add(tile);
		for (const Area_Place &p : table.places)
			if (p.arrival)
				add(p.position);
		return out;
	}

	void check_entities_reachable(const Area_Table &table)
	{
		const std::vector<Point<int>> from = arrivals(table);
		if (from.empty())
			return;
		tav::util::A_Star paths(map.get(), blockers(table, {}), {});
		auto reachable = [&](Point<int> goal) {
			if (!on_map(*map, goal) || paths.checkcoll(goal, false))
				return false;
			for (Point<int> start : from)
				if (start == goal || !paths.find_path(start, goal).empty())
					return true;
			return false;
		};
		for (const Area_Place &p : table.places) {
			if (p.kind != Area_Place::entity)
				continue;
			bool beside = false;
			for (int y = p.position.y - 1; y <= p.position.y + p.size.h && !beside; y++) {
				for (int x = p.position.x - 1; x <= p.position.x + p.size.w && !beside; x++) {
					const bool inside = x >= p.position.x && x < p.position.x + p.size.w &&
					                    y >= p.position.y && y < p.position.y + p.size.h;
					const bool corner = (x == p.position.x - 1 || x == p.position.x + p.size.w) &&
					                    (y == p.position.y - 1 || y == p.position.y + p.size.h);
					beside = !inside && !corner && reachable({x, y});
				}
			}
			if (!beside)
				fail(p.line, "the party can reach no tile beside " + p.name + " " + at(p.position) + " of " +
				                 area + " from where it arrives");
		}
	}

	// Without animated_tiles the script leaves the sheet's animations off the map, so every
	// animated tile the map draws would stand still.
	void check_animated_tiles(const Area_Table &table) const
	{
		if (table.animated_tiles)
			return;
		const Size<int> size = map->get_size();
		for (int layer = 0; layer < map->get_num_layers(); layer++) {
			for (int y = 0; y < size.h; y++) {
				for (int x = 0; x < size.w; x++) {
					Point<int> tile;
					bool solid = false;
					if (!map->get_tile(layer, {x, y}, tile, solid))
						continue;
					for (const Animated_Tile &a : animated)
						if (a.sheet == tile)
							fail(0, "the map of " + area + " draws the animated tile " + a.name + " at " +
							            at({x, y}) + " (layer " + std::to_string(layer) +
							            "), which stands still unless the table says animated_tiles");
				}
			}
		}
	}

	const std::string &path;
	const std::string &area;
	const Area_Tables &tables;
	const Compiled_Maps &maps;
	const std::vector<Animated_Tile> &animated;
	const std::vector<std::string> &asked;
	const std::vector<Arrival_Apart> &apart;
	std::vector<bool> apart_seen; // by index into apart: an off-the-way-back arrival it excused
	std::unique_ptr<tav::gfx::Tilemap> map;
};

} // namespace

void check_area_table(const std::string &path, const std::string &area, const Area_Tables &tables,
                      const Compiled_Maps &maps, const std::vector<Animated_Tile> &animated,
                      const std::vector<std::string> &asked, const std::vector<Arrival_Apart> &apart)
{
	Checker(path, area, tables, maps, animated, asked, apart).run();
}

} // namespace data_compile
