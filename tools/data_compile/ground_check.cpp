// Checking that the things on the maps stand on the ground beneath them.
#include "ground_check.h"

#include <array>
#include <vector>

namespace data_compile {

namespace {

using Tile_Pixels = std::array<int, tile_size * tile_size>;

Tile_Pixels pixels_of(const Tile_Sheet &sheet, const std::string &name)
{
	Tile_Pixels out;
	const Tile_Place &place = sheet.tiles.at(name);
	for (int y = 0; y < tile_size; y++)
		for (int x = 0; x < tile_size; x++)
			out[y * tile_size + x] = sheet.picture.at(place.column * tile_size + x, place.row * tile_size + y);
	return out;
}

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
	const std::string &tile_at(int layer, int x, int y) const
	{
		return map.layer_tiles[layer][(size_t)y * map.width + x];
	}

	void check_cell(int layer, int x, int y) const
	{
		const std::string &name = tile_at(layer, x, y);
		if (name.empty())
			return;
		const Tile_Pixels tile = pixels_of(sheet, name);
		if (layer == 0) {
			for (int p : tile)
				if (p == clear_pixel)
					fail(layer, x, y, name + " leaves its ground clear, but nothing lies beneath layer 0: "
					                         "put the ground on layer 0 and the thing above it");
			return;
		}
		if (sheet.own_ground.count(name))
			return;
		const Tile_Pixels beneath = picture_beneath(layer, x, y);
		std::vector<bool> ground = own_ground(tile, x, y);
		bool any = false;
		for (int i = 0; i < tile_size * tile_size; i++) {
			if (!ground[i])
				continue;
			if (tile[i] == clear_pixel)
				return; // its ground is clear: the ground beneath shows through
			any = true;
		}
		if (!any)
			return;
		for (int i = 0; i < tile_size * tile_size; i++)
			if (ground[i] && beneath[i] != clear_pixel && tile[i] != beneath[i])
				fail(layer, x, y, name + " stands on a ground of its own that differs from the ground beneath "
				                         "it: clear the tile's ground, or name it under own_ground in the "
				                         "tile sheet if it is meant to cover what lies beneath");
	}

	// What layers 0 to layer - 1 show at the cell.
	Tile_Pixels picture_beneath(int layer, int x, int y) const
	{
		Tile_Pixels out;
		out.fill(clear_pixel);
		for (int below = 0; below < layer; below++) {
			const std::string &name = tile_at(below, x, y);
			if (name.empty())
				continue;
			const Tile_Pixels tile = pixels_of(sheet, name);
			for (int i = 0; i < tile_size * tile_size; i++)
				if (tile[i] != clear_pixel)
					out[i] = tile[i];
		}
		return out;
	}

	// Whether the cell (x, y) shows a thing (an opaque pixel on a layer above 0) at its pixel
	// (px, py); false off the map.
	bool thing_at(int x, int y, int px, int py) const
	{
		if (x < 0 || y < 0 || x >= map.width || y >= map.height)
			return false;
		for (int layer = 1; layer < map.layers; layer++) {
			const std::string &name = tile_at(layer, x, y);
			if (!name.empty() && pixels_of(sheet, name)[py * tile_size + px] != clear_pixel)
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
		throw Source_Error(source.path(), map.layer_lines[layer] + y,
		                   "layer " + std::to_string(layer) + ", tile " + std::to_string(x) + "," +
		                       std::to_string(y) + ": " + reason);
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
