// Maps of square tiles in layers with one solidity grid, read from the tile-map file, and
// the animated tile blocks whose clock all maps share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sprock/a_star.h"
#include "sprock/geometry.h"

namespace tav::gfx {

class Image;

using tav::util::Point;
using tav::util::Size;

// The tile sheets every map draws from (the first one): "tiles/tiles0.tga", "tiles1.tga", ...
// each copied into a padded sheet whose tiles have a one-pixel border repeating their edges,
// so scaled drawing never bleeds a neighbour into a tile.
extern std::vector<std::unique_ptr<Image>> sheets;

// Path finding reads the solidity grid through tav::util::Solid_Map.
class Tilemap : public tav::util::Solid_Map {
public:
	// A block of sheet tiles that cycles through further blocks of the same size.
	struct Animation_Data {
		Point<int> topleft;                   // sheet tile coordinates of the block
		Size<int> size;                       // in tiles
		int delay = 0;                        // milliseconds per frame
		std::vector<Point<int>> alternatives; // top-left sheet tile of each further frame
	};

	// One tile as drawing emits it: a region of the padded sheet and where it lands.
	struct Tile_Quad {
		Point<float> source;
		Size<int> size;
		Point<float> dest;
	};

	// The largest map accepted, per side in tiles and in layers (the file's own limits).
	static constexpr int max_side = 65535;
	static constexpr int max_layers = 255;

	// Reads "misc/maps/" + name through the data archive or data folder, or with
	// from_filesystem the path name itself. Throws FileNotFoundError when the file is
	// missing and LoadError when it is shorter than its dimensions need. While graphics
	// run, the tile sheets are loaded first if none are.
	explicit Tilemap(std::string name, bool from_filesystem = false);
	// A map from the bytes of a tile-map file; `name` only labels errors.
	Tilemap(const std::vector<unsigned char> &bytes, const std::string &name);
	// An empty map: every cell empty and free.
	Tilemap(Size<int> size, int num_layers);
	~Tilemap() override = default;
	Tilemap(const Tilemap &) = delete;
	Tilemap &operator=(const Tilemap &) = delete;

	int get_num_layers() const { return num_layers; }
	// Width and height in tiles.
	Size<int> get_size() const override { return {width, height}; }

	// The layer is not used by the solidity calls: the map has one solidity grid.
	// Cells outside the map are solid.
	bool is_solid(int layer, Point<int> cell) const override;
	// Sets the cells of the rectangle that lie on the map.
	void set_solid(int layer, Point<int> cell, Size<int> size, bool solid);
	// True when a solid cell lies in the rectangle of pixels, clamped to the map.
	bool collides(int layer, Point<int> topleft, Point<int> bottomright) const;

	// False when the layer or cell is out of range.
	bool get_tile(int layer, Point<int> cell, Point<int> &tile, bool &solid) const;
	bool set_tile(int layer, Point<int> cell, Point<int> tile, bool solid);
	// Exchanges the sheet tiles of two layers over a rectangle; solidity stays.
	void swap_tiles(int layer_a, int layer_b, Point<int> cell, Size<int> size);

	void add_animation_data(Animation_Data data);
	// The first block added whose rectangle holds the sheet tile, or null.
	const Animation_Data *get_animation_data(Point<int> tile) const;
	// The sheet tile to show now for `tile` on the shared clock.
	Point<int> get_animated_tile(Point<int> tile) const;

	// Draws the layers (clamped to the map's) at `offset` in one draw call; with clip only the
	// map rectangle centred on the screen is covered.
	void draw(int first_layer, int last_layer, Point<float> offset, bool clip = false);
	void draw(int layer, Point<float> offset, bool clip = false);
	// Every tile such a draw emits, in drawing order; sources lie in a padded sheet unless
	// `padded` is false.
	void for_each_quad(int first_layer, int last_layer, Point<float> offset, bool clip,
		const std::function<void(const Tile_Quad &)> &emit, bool padded = true) const;

	// Tests on the kept pixels of tile (x, y) of the first sheet: any alpha below 255 (true
	// when no pixels are kept), and every alpha 0 (false when none are kept).
	bool has_alpha(int x, int y) const;
	bool all_clear(int x, int y) const;
	// Writes the map file after emptying invisible cells: fully clear tiles, and tiles under
	// an opaque tile of a higher layer. False when the file cannot be written.
	bool save(std::string filename);

	// The map in the tile-map file format, as it stands.
	std::vector<unsigned char> to_bytes() const;

	// ---- class-wide ----
	// Empties the sheet list (without freeing) and sets the animation clock to 0.
	static void static_start();
	// Loads sheets 0, 1, 2 ... until one is missing or unreadable. From the data archive or
	// folder they are padded (needs the OpenGL context); from the filesystem kept as they
	// are. Throws LoadError "no tile sheets!" when there is no sheet 0.
	static void reload_sheets(bool from_filesystem);
	static void release_sheets();
	// Whether the sheets in the list are padded (they are unless read from the filesystem).
	static bool sheets_padded();
	// One logic tick of the animation clock.
	static void update_all();
	// The animation clock in milliseconds. Kept in double precision: a float's steps would
	// shrink to nothing after a few days of play and the tiles would stop.
	static double elapsed;

private:
	// The sheet column of an empty cell, as the file stores it.
	static constexpr int empty_cell = 255;

	struct Layer {
		std::vector<int> x; // sheet column, empty_cell when empty
		std::vector<int> y; // sheet row
	};

	void parse(const unsigned char *data, size_t size, const std::string &name);
	bool on_map(Point<int> cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height; }
	size_t index(Point<int> cell) const { return (size_t)cell.y * width + cell.x; }

	std::vector<unsigned char> solid;
	int width = 0;
	int height = 0;
	int num_layers = 0;
	std::vector<Layer> layers;
	std::vector<Animation_Data> animation_data;
};

namespace internal {
// The first and last visible cell along one axis for a map of `count` cells of `tile` pixels
// drawn at `offset` on a screen of `screen` pixels; last < first when none is visible.
void visible_cells(int count, float offset, int screen, int tile, int &first, int &last);
// The frame of an animated block at `ms` on the clock (0 = the block itself).
int animation_frame(const Tilemap::Animation_Data &data, uint64_t ms);
} // namespace internal

} // namespace tav::gfx
