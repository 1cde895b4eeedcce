// Tile maps on the GPU: the shared tile sheets (padded at load), drawing a layer range, and the
// tests on sheet pixels that saving a map uses.
#include <algorithm>
#include <memory>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "sprock/vertex_cache.h"

namespace tav::gfx {

std::vector<std::unique_ptr<Image>> sheets;

namespace {

const int MAX_SHEETS = 256;

bool padded = true;

// The image store's depth-buffer switch, off while a padded sheet is made.
class No_Depth_Buffer {
public:
	No_Depth_Buffer() : old(Image_Base::create_depth_buffer) { Image_Base::create_depth_buffer = false; }
	~No_Depth_Buffer() { Image_Base::create_depth_buffer = old; }
	No_Depth_Buffer(const No_Depth_Buffer &) = delete;
	No_Depth_Buffer &operator=(const No_Depth_Buffer &) = delete;

private:
	bool old;
};

// The tile itself, its four edges and its four corners.
const int quads_per_padded_tile = 9;

// Copies every tile of `source` into its cell of a new render target, each surrounded by a
// one-pixel border that repeats its edge pixels.
std::unique_ptr<Image> make_padded_sheet(Image &source, int s)
{
	int columns = source.size.w / s;
	int rows = source.size.h / s;
	std::unique_ptr<Image> padded_sheet;
	{
		No_Depth_Buffer no_depth;
		padded_sheet = std::make_unique<Image>(Size<int>{columns * (s + 2), rows * (s + 2)});
	}
	Image *previous = get_target_image();
	set_target_image(padded_sheet.get());
	source.start_batch();
	// Room for every quad at once: grown a quad at a time, the cache would be copied once per
	// 1024 vertices, the cost rising with the square of the sheet's tiles.
	Vertex_Cache::instance()->maybe_resize_cache(columns * rows * quads_per_padded_tile * 6);
	for (int r = 0; r < rows; r++) {
		for (int c = 0; c < columns; c++) {
			float sx = (float)(c * s), sy = (float)(r * s);
			float dx = (float)(c * (s + 2)), dy = (float)(r * (s + 2));
			float last = (float)(s - 1), far = (float)(s + 1);
			source.draw_region({sx, sy}, {s, s}, {dx + 1, dy + 1});
			source.draw_region({sx, sy}, {s, 1}, {dx + 1, dy});
			source.draw_region({sx, sy}, {1, s}, {dx, dy + 1});
			source.draw_region({sx, sy + last}, {s, 1}, {dx + 1, dy + far});
			source.draw_region({sx + last, sy}, {1, s}, {dx + far, dy + 1});
			source.draw_region({sx, sy}, {1, 1}, {dx, dy});
			source.draw_region({sx + last, sy}, {1, 1}, {dx + far, dy});
			source.draw_region({sx + last, sy + last}, {1, 1}, {dx + far, dy + far});
			source.draw_region({sx, sy + last}, {1, 1}, {dx, dy + far});
		}
	}
	source.end_batch();
	if (previous != nullptr) {
		set_target_image(previous);
	}
	else {
		set_target_backbuffer();
	}
	return padded_sheet;
}

// The kept pixels of tile (x, y) of the first sheet, or null when there are none to read.
const unsigned char *tile_pixels(int x, int y, int s, Size<int> &sheet_size)
{
	if (sheets.empty() || s <= 0) {
		return nullptr;
	}
	Image *sheet = sheets.front().get();
	const unsigned char *data = sheet->get_loaded_data();
	sheet_size = sheet->size;
	// Tiles named by a map may lie outside the sheet.
	if (data == nullptr || x < 0 || y < 0 || (x + 1) * s > sheet_size.w || (y + 1) * s > sheet_size.h) {
		return nullptr;
	}
	return data;
}

unsigned char tile_alpha(const unsigned char *data, Size<int> sheet, int x, int y)
{
	return data[((size_t)x + (size_t)sheet.w * (size_t)(sheet.h - 1 - y)) * 4 + 3];
}

} // namespace

void Tilemap::static_start()
{
	// The previous sheets belonged to a context that is gone: forget them without freeing.
	for (auto &sheet : sheets) {
		(void)sheet.release();
	}
	sheets.clear();
	padded = true;
	elapsed = 0.0;
}

bool Tilemap::sheets_padded()
{
	return padded;
}

void Tilemap::reload_sheets(bool from_filesystem)
{
	int s = tav::sprock::tile_size;
	padded = !from_filesystem;
	for (int i = 0; i < MAX_SHEETS; i++) {
		std::unique_ptr<Image> sheet;
		try {
			sheet = std::make_unique<Image>("tiles/tiles" + std::to_string(i) + ".tga", false, from_filesystem);
		}
		catch (tav::util::Error &e) {
			if (i == 0) {
				throw tav::util::LoadError("no tile sheets!");
			}
			break;
		}
		if (from_filesystem) {
			sheets.push_back(std::move(sheet));
			continue;
		}
		if (s <= 0 || sheet->size.w < s || sheet->size.h < s) {
			// A sheet smaller than one tile holds no tiles: the list ends as at a bad file.
			if (i == 0) {
				throw tav::util::LoadError("no tile sheets!");
			}
			break;
		}
		sheets.push_back(make_padded_sheet(*sheet, s));
	}
}

void Tilemap::release_sheets()
{
	sheets.clear();
}

// ---- drawing ----

void Tilemap::draw(int first_layer, int last_layer, Point<float> offset, bool clip)
{
	if (sheets.empty()) {
		return;
	}
	Image *sheet = sheets.front().get();
	sheet->start_batch();
	for_each_quad(first_layer, last_layer, offset, clip,
		[sheet](const Tile_Quad &q) { sheet->draw_region(q.source, q.size, q.dest); }, padded);
	sheet->end_batch();
}

void Tilemap::draw(int layer, Point<float> offset, bool clip)
{
	draw(layer, layer, offset, clip);
}

// ---- sheet pixels and saving ----

bool Tilemap::has_alpha(int x, int y) const
{
	int s = tav::sprock::tile_size;
	if (s <= 0) {
		return false;
	}
	Size<int> sheet;
	const unsigned char *data = tile_pixels(x, y, s, sheet);
	if (data == nullptr) {
		return true;
	}
	for (int py = y * s; py < (y + 1) * s; py++) {
		for (int px = x * s; px < (x + 1) * s; px++) {
			if (tile_alpha(data, sheet, px, py) != 255) {
				return true;
			}
		}
	}
	return false;
}

bool Tilemap::all_clear(int x, int y) const
{
	int s = tav::sprock::tile_size;
	if (s <= 0) {
		return true;
	}
	Size<int> sheet;
	const unsigned char *data = tile_pixels(x, y, s, sheet);
	if (data == nullptr) {
		return false;
	}
	for (int py = y * s; py < (y + 1) * s; py++) {
		for (int px = x * s; px < (x + 1) * s; px++) {
			if (tile_alpha(data, sheet, px, py) != 0) {
				return false;
			}
		}
	}
	return true;
}

bool Tilemap::save(std::string filename)
{
	struct Closer {
		void operator()(SDL_RWops *f) const { SDL_RWclose(f); }
	};
	std::unique_ptr<SDL_RWops, Closer> file(SDL_RWFromFile(filename.c_str(), "wb"));
	if (!file) {
		tav::util::errormsg("Couldn't open %s for writing\n", filename.c_str());
		return false;
	}
	size_t cells = (size_t)width * height;
	for (int layer = 0; layer < num_layers; layer++) {
		for (size_t i = 0; i < cells; i++) {
			Layer &grid = layers[layer];
			if (grid.x[i] != empty_cell && all_clear(grid.x[i], grid.y[i])) {
				grid.x[i] = empty_cell;
				grid.y[i] = 0;
			}
		}
	}
	if (num_layers >= 2) {
		for (size_t i = 0; i < cells; i++) {
			for (int layer = num_layers - 1; layer >= 1; layer--) {
				Layer &grid = layers[layer];
				if (grid.x[i] != empty_cell && !has_alpha(grid.x[i], grid.y[i])) {
					// Nothing below an opaque tile shows.
					for (int below = 0; below < layer; below++) {
						layers[below].x[i] = empty_cell;
						layers[below].y[i] = 0;
					}
					break;
				}
			}
		}
	}
	std::vector<unsigned char> bytes = to_bytes();
	if (SDL_RWwrite(file.get(), bytes.data(), 1, bytes.size()) != bytes.size()) {
		tav::util::errormsg("Write error writing to %s\n", filename.c_str());
		return false;
	}
	return true;
}

} // namespace tav::gfx
