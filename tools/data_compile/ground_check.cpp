// Checking that the things on the maps stand on the ground beneath them.
#include "ground_check.h"

#include <vector>

namespace data_compile {

namespace {

class Ground_Check {
public:
	Ground_Check(const Source &source, const Map_Source &map, const Tile_Sheet &sheet)
		: source(source), map(map), sheet(sheet)
	{
	}

	void run() const
	{
		for (int layer = 0; layer < map.layers; layer++)
			for (int y = 0; y < map.height; y++)
				for (int x = 0; x < map.width; x++)
					check_cell(layer, x, y);
	}

private:
	const std::vector<Tile_Pixels> &pictures_of(const std::string &name) const { return sheet.pictures.at(name); }

	void check_cell(int layer, int x, int y) const
	{
		const std::string &name = map.tile_at(layer, x, y);
		if (name.empty())
			return;
		const std::vector<Tile_Pixels> &pictures = pictures_of(name);
		if (layer == 0) {
			for (const Tile_Pixels &picture : pictures)
				for (int p : picture)
					if (p == clear_pixel)
						fail(layer, x, y, name + " leaves its ground clear, but nothing lies beneath layer 0: "
						                         "put the ground on layer 0 and the thing above it");
			return;
		}
		if (map.tile_at(0, x, y).empty())
			fail(layer, x, y, name + " stands over a cell that layer 0 leaves empty: put the ground beneath it "
			                         "on layer 0");
		if (sheet.own_ground.count(name))
			return;
		for (const Tile_Pixels &picture : pictures)
			check_ground_of(picture, name, layer, x, y);
	}

	// A thing that leaves its ground clear shows it clear along the tile's edges, but where the
	// thing itself reaches them; ground opaque along most of the edges is a square of ground of the
	// tile's own, and each of its opaque pixels must be what the layers beneath show.
	void check_ground_of(const Tile_Pixels &tile, const std::string &name, int layer, int x, int y) const
	{
		const std::vector<bool> ground = own_ground(tile, x, y);
		if (!mostly_opaque_along_edges(tile, ground))
			return;
		for (int i = 0; i < tile_size * tile_size; i++)
			if (ground[i] && tile[i] != clear_pixel && !beneath_always_shows(layer, x, y, i, tile[i]))
				fail(layer, x, y, name + " stands on a ground of its own that differs from the ground beneath "
				                         "it: clear the tile's ground, or name it under own_ground in the "
				                         "tile sheet if it is meant to cover what lies beneath");
	}

	// Whether more of the ground on the tile's edges is opaque than clear.
	static bool mostly_opaque_along_edges(const Tile_Pixels &tile, const std::vector<bool> &ground)
	{
		int opaque = 0, clear = 0;
		const int last = tile_size - 1;
		for (int py = 0; py < tile_size; py++)
			for (int px = 0; px < tile_size; px++) {
				const int i = py * tile_size + px;
				const bool on_edge = px == 0 || py == 0 || px == last || py == last;
				if (on_edge && ground[i])
					(tile[i] == clear_pixel ? clear : opaque)++;
			}
		return opaque > clear;
	}

	// Whether the layers beneath `layer` show `value` at the pixel of the cell in every picture of
	// their animated tiles: the topmost tile drawn there shows it in each of its pictures, or shows
	// it where it is drawn and lets the layers beneath it show it where it is clear.
	bool beneath_always_shows(int layer, int x, int y, int pixel, int value) const
	{
		for (int below = layer - 1; below >= 0; below--) {
			const std::string &name = map.tile_at(below, x, y);
			if (name.empty())
				continue;
			bool clear_in_some = false;
			for (const Tile_Pixels &picture : pictures_of(name)) {
				if (picture[pixel] == clear_pixel)
					clear_in_some = true;
				else if (picture[pixel] != value)
					return false;
			}
			if (!clear_in_some)
				return true;
		}
		return false;
	}

	// Whether the cell (x, y) shows a thing (an opaque pixel on a layer above 0) at its pixel
	// (px, py); false off the map.
	bool thing_at(int x, int y, int px, int py) const
	{
		if (x < 0 || y < 0 || x >= map.width || y >= map.height)
			return false;
		for (int layer = 1; layer < map.layers; layer++) {
			const std::string &name = map.tile_at(layer, x, y);
			if (!name.empty() && pictures_of(name).front()[py * tile_size + px] != clear_pixel)
				return true;
		}
		return false;
	}

	// The tile's pixels outside its outline, reached from its edge.
	std::vector<bool> own_ground(const Tile_Pixels &tile, int x, int y) const
	{
		const int last = tile_size - 1;
		std::vector<bool> reached(tile_size * tile_size, false);
		std::vector<int> open;
		auto seed = [&](int px, int py, int nx, int ny, int qx, int qy) {
			const int p = tile[py * tile_size + px];
			if (p == outline_colour)
				return;
			if (p != clear_pixel && thing_at(nx, ny, qx, qy))
				return; // the thing goes on into the next cell
			open.push_back(py * tile_size + px);
		};
		for (int i = 0; i < tile_size; i++) {
			seed(i, 0, x, y - 1, i, last);
			seed(i, last, x, y + 1, i, 0);
			seed(0, i, x - 1, y, last, i);
			seed(last, i, x + 1, y, 0, i);
		}
		while (!open.empty()) {
			const int i = open.back();
			open.pop_back();
			if (reached[i] || tile[i] == outline_colour)
				continue;
			reached[i] = true;
			const int px = i % tile_size, py = i / tile_size;
			if (px > 0)
				open.push_back(i - 1);
			if (px < last)
				open.push_back(i + 1);
			if (py > 0)
				open.push_back(i - tile_size);
			if (py < last)
				open.push_back(i + tile_size);
		}
		return reached;
	}

	[[noreturn]] void fail(int layer, int x, int y, const std::string &reason) const
	{
		throw map.cell_error(source, layer, x, y, reason);
	}

	const Source &source;
	const Map_Source &map;
	const Tile_Sheet &sheet;
};

} // namespace

void check_grounds(const Source &source, const Map_Source &map, const Tile_Sheet &sheet)
{
	Ground_Check(source, map, sheet).run();
}

} // namespace data_compile
