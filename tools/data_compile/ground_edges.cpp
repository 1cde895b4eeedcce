// Checking that the open ground of the maps runs on from tile to tile.
#include "ground_edges.h"

#include <set>
#include <vector>

namespace data_compile {

namespace {

// The palette's picture colours come in ramps of eight shades, dark to light, from index 32
// (gfx/palettes/palette.gpl); each colour below that has a role of its own.
constexpr int first_ramp_colour = 32;
constexpr int ramp_shades = 8;
// How deep into each tile from the edge, and how many positions either way along it, the
// grounds are compared; and how many positions in a row may break.
constexpr int edge_depth = 3;
constexpr int edge_reach = 1;
constexpr int longest_allowed_break = 2;

// The ground a colour shows: its ramp, or the colour itself below the ramps.
int ground_of(int colour)
{
	return colour < first_ramp_colour ? colour : 256 + (colour - first_ramp_colour) / ramp_shades;
}

// The side of a tile that touches its neighbour.
enum class Side { north, east, south, west };

// The tile's pixel `along` its side (from the top or the left) and `depth` in from it.
int edge_pixel(const Tile_Pixels &tile, Side side, int along, int depth)
{
	const int last = tile_size - 1;
	switch (side) {
	case Side::north:
		return tile[depth * tile_size + along];
	case Side::south:
		return tile[(last - depth) * tile_size + along];
	case Side::west:
		return tile[along * tile_size + depth];
	case Side::east:
		return tile[along * tile_size + last - depth];
	}
	return clear_pixel;
}

// The grounds the tile shows near position `along` of its side.
std::set<int> grounds_near(const Tile_Pixels &tile, Side side, int along)
{
	std::set<int> out;
	for (int a = along - edge_reach; a <= along + edge_reach; a++)
		if (a >= 0 && a < tile_size)
			for (int depth = 0; depth < edge_depth; depth++)
				out.insert(ground_of(edge_pixel(tile, side, a, depth)));
	return out;
}

// Whether the two tiles show nothing of one ground near position `along` of the edge they share.
bool breaks_at(const Tile_Pixels &first, Side first_side, const Tile_Pixels &second, Side second_side, int along)
{
	const std::set<int> near_first = grounds_near(first, first_side, along);
	for (int ground : grounds_near(second, second_side, along))
		if (near_first.count(ground))
			return false;
	return true;
}

// The first and last positions of the longest run along the edge where the ground breaks;
// {0, -1} where it never does.
std::pair<int, int> longest_break(const Tile_Pixels &first, Side first_side, const Tile_Pixels &second,
                                  Side second_side)
{
	std::pair<int, int> longest{0, -1};
	int run = 0;
	for (int along = 0; along < tile_size; along++) {
		run = breaks_at(first, first_side, second, second_side, along) ? run + 1 : 0;
		if (run > longest.second - longest.first + 1)
			longest = {along - run + 1, along};
	}
	return longest;
}

class Edge_Check {
public:
	Edge_Check(const Source &source, const Map_Source &map, const Tile_Sheet &sheet)
		: source(source), map(map), sheet(sheet)
	{
	}

	void run() const
	{
		for (int y = 0; y < map.height; y++)
			for (int x = 0; x < map.width; x++) {
				if (x + 1 < map.width)
					check_edge(x, y, x + 1, y, Side::east, Side::west, "east");
				if (y + 1 < map.height)
					check_edge(x, y, x, y + 1, Side::south, Side::north, "south");
			}
	}

private:
	const std::vector<Tile_Pixels> &pictures_of(const std::string &name) const { return sheet.pictures.at(name); }

	// Whether a tile above layer 0 hides the cell's ground whole, in every picture.
	bool covered(int x, int y) const
	{
		for (int layer = 1; layer < map.layers; layer++) {
			const std::string &name = map.tile_at(layer, x, y);
			if (name.empty())
				continue;
			bool opaque = true;
			for (const Tile_Pixels &picture : pictures_of(name))
				for (int p : picture)
					opaque = opaque && p != clear_pixel;
			if (opaque)
				return true;
		}
		return false;
	}

	bool open_ground(int x, int y) const
	{
		return sheet.open_ground.count(map.tile_at(0, x, y)) && !covered(x, y);
	}

	void check_edge(int x, int y, int nx, int ny, Side side, Side other_side, const char *where) const
	{
		if (!open_ground(x, y) || !open_ground(nx, ny))
			return;
		const std::string &name = map.tile_at(0, x, y);
		const std::string &next = map.tile_at(0, nx, ny);
		for (const Tile_Pixels &first : pictures_of(name))
			for (const Tile_Pixels &second : pictures_of(next)) {
				const auto [from, to] = longest_break(first, side, second, other_side);
				if (to - from + 1 > longest_allowed_break)
					fail(x, y, name + " does not run on into " + next + " " + where + " of it (tile " +
					               std::to_string(nx) + "," + std::to_string(ny) + "): along their edge, pixels " +
					               std::to_string(from) + " to " + std::to_string(to) +
					               " show another ground on either side; put a tile between them that borders the "
					               "one ground on the other");
			}
	}

	[[noreturn]] void fail(int x, int y, const std::string &reason) const
	{
		throw map.cell_error(source, 0, x, y, reason);
	}

	const Source &source;
	const Map_Source &map;
	const Tile_Sheet &sheet;
};

} // namespace

void check_ground_edges(const Source &source, const Map_Source &map, const Tile_Sheet &sheet)
{
	Edge_Check(source, map, sheet).run();
}

} // namespace data_compile
