// Tile maps without the GPU: the tile-map file, the solidity grid, tiles, animated blocks and
// the tiles a draw emits.
#include "sprock/tilemap.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

// Milliseconds of game time shared by every tile map, advanced by update_all and read by
// get_animated_tile.
double Tilemap::elapsed = 0.0;

namespace {

// Width and height as little-endian 16-bit values, then one byte for the layer count.
const size_t HEADER_SIZE = 5;

std::vector<unsigned char> read_stream(SDL_RWops *file, Sint64 size, const std::string &name)
{
	// SDL_RWsize gives a negative size on error.
	if (size < 0) {
		throw tav::util::LoadError(name + ": cannot tell the file's size");
	}
	std::vector<unsigned char> bytes((size_t)size);
	// Exactly size bytes must arrive; a short read is an error rather than a truncated map.
	if (size > 0 && SDL_RWread(file, bytes.data(), 1, (size_t)size) != (size_t)size) {
		throw tav::util::LoadError(name + ": read error");
	}
	return bytes;
}

// Lets unique_ptr close the stream on every path, thrown errors included.
struct RW_Closer {
	void operator()(SDL_RWops *file) const { SDL_RWclose(file); }
};

} // namespace

Tilemap::Tilemap(std::string name, bool from_filesystem)
{
	std::vector<unsigned char> bytes;
	if (from_filesystem) {
		std::unique_ptr<SDL_RWops, RW_Closer> file(SDL_RWFromFile(name.c_str(), "rb"));
		if (!file) {
			throw tav::util::FileNotFoundError(name);
		}
		bytes = read_stream(file.get(), SDL_RWsize(file.get()), name);
	}
	else {
		// Maps in the game data live under misc/maps/; the changed name also appears in error
		// messages.
		name = "misc/maps/" + name;
		// A missing map is this map's failure alone: the shared tile sheets stay.
		int size = 0;
		tav::util::Data_File file(tav::util::open_file(name, &size));
		bytes = read_stream(file.get(), size, name);
	}
	parse(bytes.data(), bytes.size(), name);
	// Tile sheets are loaded only once graphics are ready, and only when none are loaded yet.
	if (sheets.empty() && internal::gfx_context.inited) {
		reload_sheets(from_filesystem);
	}
}

Tilemap::Tilemap(const std::vector<unsigned char> &bytes, const std::string &name)
{
	// Builds a map from bytes in memory; no tile sheets are loaded here.
	parse(bytes.data(), bytes.size(), name);
}

Tilemap::Tilemap(Size<int> size, int num_layers_)
{
	// Rejects negative or too-large sizes before any allocation.
	if (size.w < 0 || size.h < 0 || size.w > max_side || size.h > max_side || num_layers_ < 0 ||
		num_layers_ > max_layers) {
		throw tav::util::Error(tav::util::string_printf("Tilemap of %dx%d tiles and %d layers", size.w, size.h,
			num_layers_));
	}
	width = size.w;
	height = size.h;
	num_layers = num_layers_;
	size_t cells = (size_t)width * height;
	solid.assign(cells, 0);
	// Every cell of every layer starts empty, and every cell starts non-solid.
	layers.assign(num_layers, Layer{std::vector<int>(cells, empty_cell), std::vector<int>(cells, 0)});
}

void Tilemap::parse(const unsigned char *data, size_t size, const std::string &name)
{
	if (size < HEADER_SIZE) {
		throw tav::util::LoadError(tav::util::string_printf("%s: a map file starts with 5 bytes, this one has %zu",
			name.c_str(), size));
	}
	// Width and height reach 65535 at most, the layer count 255.
	int w = data[0] | (data[1] << 8);
	int h = data[2] | (data[3] << 8);
	int l = data[4];
	// The dimensions come from the file: they must be backed by cells before anything is
	// allocated for them.
	uint64_t cells = (uint64_t)w * (uint64_t)h;
	// Example: 100×50 tiles in 3 layers need 5 + 2 × 5000 × 3 = 30005 bytes, and bytes beyond that
	// are ignored. 64-bit arithmetic keeps the largest case, 65535² × 2 × 255, from overflowing.
	uint64_t needed = HEADER_SIZE + 2 * cells * (uint64_t)l;
	if ((uint64_t)size < needed) {
		throw tav::util::LoadError(tav::util::string_printf(
			"%s: a map of %dx%d tiles in %d layers needs %llu bytes, the file has %zu", name.c_str(), w, h, l,
			(unsigned long long)needed, size));
	}
	// The solidity grid is stored in layer 0: without layers a large map would be allocated
	// from a five-byte file.
	if (cells > 0 && l == 0) {
		throw tav::util::LoadError(tav::util::string_printf(
			"%s: a map of %dx%d tiles needs at least one layer", name.c_str(), w, h));
	}
	width = w;
	height = h;
	num_layers = l;
	solid.assign((size_t)cells, 0);
	layers.assign(num_layers, Layer{std::vector<int>((size_t)cells), std::vector<int>((size_t)cells)});
	const unsigned char *p = data + HEADER_SIZE;
	for (int layer = 0; layer < num_layers; layer++) {
		Layer &grid = layers[layer];
		// Each cell is two bytes, tile column then tile row. In layer 0, bit 7 of the row byte is
		// the cell's solidity, leaving seven bits for the row.
		for (size_t i = 0; i < cells; i++, p += 2) {
			grid.x[i] = p[0];
			if (layer == 0) {
				solid[i] = (p[1] & 0x80) ? 1 : 0;
				grid.y[i] = p[1] & 0x7f;
			}
			else {
				grid.y[i] = p[1];
			}
		}
	}
}

std::vector<unsigned char> Tilemap::to_bytes() const
{
	// The inverse of parse: values keep their low eight bits (sixteen for width and height), and
	// the solid flag is folded into bit 7 of layer 0's second byte.
	size_t cells = (size_t)width * height;
	std::vector<unsigned char> out;
	out.reserve(HEADER_SIZE + 2 * cells * num_layers);
	out.push_back(width & 0xff);
	out.push_back((width >> 8) & 0xff);
	out.push_back(height & 0xff);
	out.push_back((height >> 8) & 0xff);
	out.push_back(num_layers & 0xff);
	for (int layer = 0; layer < num_layers; layer++) {
		for (size_t i = 0; i < cells; i++) {
			out.push_back(layers[layer].x[i] & 0xff);
			int b = layers[layer].y[i] & 0xff;
			if (layer == 0 && solid[i]) {
				b |= 0x80;
			}
			out.push_back(b);
		}
	}
	return out;
}

// ---- solidity ----

bool Tilemap::is_solid(int, Point<int> cell) const
{
	// Cells off the map count as solid; the layer argument is not used.
	return !on_map(cell) || solid[index(cell)] != 0;
}

void Tilemap::set_solid(int, Point<int> cell, Size<int> size, bool value)
{
	// Sets a rectangle of cells, skipping those off the map.
	for (int y = cell.y; y < cell.y + size.h; y++) {
		for (int x = cell.x; x < cell.x + size.w; x++) {
			if (on_map({x, y})) {
				solid[index({x, y})] = value ? 1 : 0;
			}
		}
	}
}

bool Tilemap::collides(int, Point<int> topleft, Point<int> bottomright) const
{
	int s = tav::sprock::tile_size;
	// An empty map or a non-positive tile size never collides.
	if (s <= 0 || width == 0 || height == 0) {
		return false;
	}
	// Pixel corners become cells by dividing by the tile size and are clamped onto the map, so a
	// box past an edge tests the edge cells. With s = 16, a top-left of (20, 300) on a map 10 high
	// gives column 1 and row 9.
	int left = std::clamp(topleft.x / s, 0, width - 1);
	int right = std::clamp(bottomright.x / s, 0, width - 1);
	int top = std::clamp(topleft.y / s, 0, height - 1);
	int bottom = std::clamp(bottomright.y / s, 0, height - 1);
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++) {
			if (solid[index({x, y})]) {
				return true;
			}
		}
	}
	return false;
}

// ---- tiles ----

bool Tilemap::get_tile(int layer, Point<int> cell, Point<int> &tile, bool &is_solid_cell) const
{
	// When out of range, the result is false and the outputs keep their values.
	if (layer < 0 || layer >= num_layers || !on_map(cell)) {
		return false;
	}
	size_t i = index(cell);
	tile = {layers[layer].x[i], layers[layer].y[i]};
	is_solid_cell = solid[i] != 0;
	return true;
}

bool Tilemap::set_tile(int layer, Point<int> cell, Point<int> tile, bool is_solid_cell)
{
	if (layer < 0 || layer >= num_layers || !on_map(cell)) {
		return false;
	}
	size_t i = index(cell);
	layers[layer].x[i] = tile.x;
	layers[layer].y[i] = tile.y;
	// Solidity is one grid for all layers, so setting a tile in any layer overwrites it.
	solid[i] = is_solid_cell ? 1 : 0;
	return true;
}

void Tilemap::swap_tiles(int layer_a, int layer_b, Point<int> cell, Size<int> size)
{
	if (layer_a < 0 || layer_a >= num_layers || layer_b < 0 || layer_b >= num_layers) {
		return;
	}
	Layer &a = layers[layer_a];
	Layer &b = layers[layer_b];
	for (int y = cell.y; y < cell.y + size.h; y++) {
		for (int x = cell.x; x < cell.x + size.w; x++) {
			// Only tile coordinates move; solidity stays with the cell.
			if (on_map({x, y})) {
				size_t i = index({x, y});
				std::swap(a.x[i], b.x[i]);
				std::swap(a.y[i], b.y[i]);
			}
		}
	}
}

// ---- animated blocks ----

void Tilemap::add_animation_data(Animation_Data data)
{
	// Blocks are searched in the order they were added.
	animation_data.push_back(std::move(data));
}

const Tilemap::Animation_Data *Tilemap::get_animation_data(Point<int> tile) const
{
	// The first block whose rectangle holds the tile wins. The returned pointer points into the
	// vector, so a later add may invalidate it.
	for (const Animation_Data &data : animation_data) {
		if (tile.x >= data.topleft.x && tile.y >= data.topleft.y && tile.x < data.topleft.x + data.size.w &&
			tile.y < data.topleft.y + data.size.h) {
			return &data;
		}
	}
	return nullptr;
}

Point<int> Tilemap::get_animated_tile(Point<int> tile) const
{
	const Animation_Data *data = get_animation_data(tile);
	if (data == nullptr) {
		return tile;
	}
	// Negative time counts as 0.
	uint64_t ms = elapsed > 0.0 ? (uint64_t)elapsed : 0;
	int frame = internal::animation_frame(*data, ms);
	if (frame == 0) {
		return tile;
	}
	// Frame k > 0 uses alternative k − 1 and keeps the tile's offset inside the block: topleft (4,
	// 2), tile (5, 2) and alternative (10, 2) give (11, 2).
	return tile - data->topleft + data->alternatives[frame - 1];
}

int internal::animation_frame(const Tilemap::Animation_Data &data, uint64_t ms)
{
	// A block without a positive delay never animates.
	if (data.delay <= 0) {
		return 0;
	}
	uint64_t frames = data.alternatives.size() + 1;
	uint64_t period = (uint64_t)data.delay * frames;
	// Frames cycle with a period of delay × (alternatives + 1). A delay of 100 ms with two
	// alternatives gives a period of 300, and at 250 ms the frame is 250 / 100 = 2.
	return (int)((ms % period) / (uint64_t)data.delay);
}


void Tilemap::update_all()
{
	if (tav::sprock::logic_rate > 0) {
		// One logic tick in milliseconds: a rate of 60 adds about 16.67.
		elapsed += 1000.0 / tav::sprock::logic_rate;
	}
}

// ---- what a draw emits ----

void internal::visible_cells(int count, float offset, int screen, int tile, int &first, int &last)
{
	// Gives the inclusive range of cells along one axis that can show on screen. An empty range is
	// first 0 and last −1, so loops over it do nothing.
	if (count <= 0 || tile <= 0) {
		first = 0;
		last = -1;
		return;
	}
	float s = (float)tile;
	float away = std::fabs(offset);
	// Example: 20 cells of 16 pixels, offset −40, screen 100. first is 40 / 16 = 2, and since 20 ×
	// 16 − 40 = 280 exceeds 100, last is (40 + 100) / 16 = 8.
	first = offset >= 0.0f ? 0 : std::min(count - 1, (int)(away / s));
	last = count - 1;
	if ((float)count * s + offset > (float)screen) {
		last = std::min(count - 1, (int)((away + (float)screen) / s));
	}
}

namespace {

// Cuts a tile to the band [start, start + length) along one axis; false when nothing is left.
bool clip_to_band(float &dest, float &source, int &extent, int tile, int start, int length)
{
	int end = start + length;
	if (dest < (float)start) {
		// Example: band start 8, dest 2, tile 16. d = 6 moves dest to 8 and source by 6, leaving
		// an extent of 10; a gap of a whole tile or more drops the tile.
		int d = (int)((float)start - dest);
		if (d >= tile) {
			return false;
		}
		dest += (float)d;
		source += (float)d;
		extent -= d;
	}
	if (dest + (float)extent > (float)end) {
		// The far edge only shortens the extent; dest and source stay.
		int d = (int)(dest + (float)extent - (float)end);
		if (d >= tile) {
			return false;
		}
		extent -= d;
	}
	return true;
}

} // namespace

// Calls emit with one quad for each non-empty cell of the chosen layers that can show, layer by
// layer, then row by row, then column by column.
void Tilemap::for_each_quad(int first_layer, int last_layer, Point<float> offset, bool clip,
	const std::function<void(const Tile_Quad &)> &emit, bool padded) const
{
	int s = tav::sprock::tile_size;
	if (num_layers == 0 || s <= 0) {
		return;
	}
	// Out-of-range layers are clamped onto the map's layers.
	first_layer = std::clamp(first_layer, 0, num_layers - 1);
	last_layer = std::clamp(last_layer, 0, num_layers - 1);
	Size<int> screen = tav::sprock::screen_size;
	int first_col, last_col, first_row, last_row;
	internal::visible_cells(width, offset.x, screen.w, s, first_col, last_col);
	internal::visible_cells(height, offset.y, screen.h, s, first_row, last_row);
	// The spare screen space when the map is smaller than the screen. Clipping keeps tiles inside
	// a band of the map's size that starts at half the spare space, where a centred map sits.
	int ew = screen.w - width * s;
	int eh = screen.h - height * s;

	for (int layer = first_layer; layer <= last_layer; layer++) {
		const Layer &grid = layers[layer];
		for (int row = first_row; row <= last_row; row++) {
			for (int col = first_col; col <= last_col; col++) {
				size_t i = index({col, row});
				if (grid.x[i] == empty_cell) {
					continue;
				}
				Point<int> tile = get_animated_tile({grid.x[i], grid.y[i]});
				Tile_Quad quad;
				if (padded) {
					// Padded sheets space tiles s + 2 apart with a one-pixel border: s = 16 and
					// tile (2, 1) give source (37, 19).
					quad.source = {(float)(tile.x * (s + 2) + 1), (float)(tile.y * (s + 2) + 1)};
				}
				else {
					quad.source = {(float)(tile.x * s), (float)(tile.y * s)};
				}
				quad.size = {s, s};
				quad.dest = {(float)(col * s) + offset.x, (float)(row * s) + offset.y};
				if (clip) {
					// Clipping applies only along an axis with at least 2 pixels to spare.
					if (ew >= 2 &&
						!clip_to_band(quad.dest.x, quad.source.x, quad.size.w, s, ew / 2, width * s)) {
						continue;
					}
					if (eh >= 2 &&
						!clip_to_band(quad.dest.y, quad.source.y, quad.size.h, s, eh / 2, height * s)) {
						continue;
					}
				}
				emit(quad);
			}
		}
	}
}

} // namespace tav::gfx
