// Image drawing: each call adds quads to the vertex cache, opening and closing a batch
// on the root image's texture unless the caller holds one open.
#include "sprock/image.h"

#include <algorithm>

#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"

namespace tav::gfx {

// Every drawing call ends in one of a few workers that add quads to the Vertex_Cache singleton:
// draw_region_lit_z_range, stretch_region_tinted, stretch_region_tinted_repeat and
// draw_tinted_rotated_scaledxy_z. Sub-images share their root's texture, so source positions are
// shifted by root_offset and batches are opened on get_root. open_batch starts a batch only when
// the root has none open and reports whether it did; close_batch ends only a batch its caller
// opened, so draws inside a start_batch/end_batch pair all join that outer batch. The many
// overloads fill in white, four equal colours, z 0, the full image size or a scale of 1.
Image::Image(std::string name, bool absolute_path, bool from_filesystem) :
	Image_Base(name, absolute_path, from_filesystem)
{
}

Image::Image(unsigned char *pixels, Size<int> size, bool owns) : Image_Base(pixels, size, owns) {}

Image::Image(SDL_Surface *surface) : Image_Base(surface) {}

Image::Image(Size<int> size) : Image_Base(size) {}

Image::Image(Image *parent, Point<int> offset, Size<int> size) : Image_Base(parent, offset, size) {}

Image::~Image() {}

// Opens the batch unconditionally and marks the root, so open_batch inside finds batching set and
// leaves the batch alone. repeat is passed through to the cache.
void Image::start_batch(bool repeat)
{
	Image_Base *root = get_root();
	Vertex_Cache::instance()->start(root, repeat);
	root->batching = true;
}

// Pairs with start_batch and clears the root flag that open_batch reads.
void Image::end_batch()
{
	Vertex_Cache::instance()->end();
	get_root()->batching = false;
}

// Returns true only when this call started the batch; that result must be handed to close_batch.
bool Image::open_batch()
{
	Image_Base *root = get_root();
	if (root->batching) {
		return false;
	}
	Vertex_Cache::instance()->start(root, false);
	root->batching = true;
	return true;
}

void Image::close_batch(bool opened)
{
	if (opened) {
		Vertex_Cache::instance()->end();
		get_root()->batching = false;
	}
}

Point<float> Image::root_offset()
{
	// Offsets add up along a chain of sub-images.
	Point<float> offset(0, 0);
	// Walks parent links until an image has none. A sub-image at 16,0 inside a sub-image at 32,64
	// gives 48,64.
	for (Image_Base *image = this; image->internal != nullptr && image->internal->parent != nullptr;
		 image = image->internal->parent) {
		offset += Point<float>(image->internal->offset);
	}
	return offset;
}

void Image::draw_region_lit_z_range(SDL_Color *colours, Point<float> source, Size<int> source_size,
	Point<float> dest, float z_top, float z_bottom, int flags)
{
	bool opened = open_batch();
	Size<float> s(source_size);
	// The source moves into root texture space; the same size s is passed in both size positions.
	Vertex_Cache::instance()->cache_z_range(colours, source + root_offset(), s, dest, z_top, z_bottom, s, flags);
	close_batch(opened);
}

void Image::draw_region_lit_z(SDL_Color *colours, Point<float> source, Size<int> source_size, Point<float> dest,
	float z, int flags)
{
	draw_region_lit_z_range(colours, source, source_size, dest, z, z, flags);
}

void Image::draw_region_tinted_z_range(SDL_Color colour, Point<float> source, Size<int> source_size,
	Point<float> dest, float z_top, float z_bottom, int flags)
{
	// One colour for each of the four entries that draw_region_lit_z_range takes.
	SDL_Color colours[4] = {colour, colour, colour, colour};
	draw_region_lit_z_range(colours, source, source_size, dest, z_top, z_bottom, flags);
}

void Image::draw_region_tinted_z(SDL_Color colour, Point<float> source, Size<int> source_size, Point<float> dest,
	float z, int flags)
{
	draw_region_tinted_z_range(colour, source, source_size, dest, z, z, flags);
}

void Image::draw_region_tinted(SDL_Color colour, Point<float> source, Size<int> source_size, Point<float> dest,
	int flags)
{
	draw_region_tinted_z_range(colour, source, source_size, dest, 0, 0, flags);
}

void Image::draw_region_z_range(Point<float> source, Size<int> source_size, Point<float> dest, float z_top,
	float z_bottom, int flags)
{
	draw_region_tinted_z_range(tav::sprock::white, source, source_size, dest, z_top, z_bottom, flags);
}

void Image::draw_region_z(Point<float> source, Size<int> source_size, Point<float> dest, float z, int flags)
{
	draw_region_tinted_z_range(tav::sprock::white, source, source_size, dest, z, z, flags);
}

void Image::draw_region(Point<float> source, Size<int> source_size, Point<float> dest, int flags)
{
	draw_region_tinted_z_range(tav::sprock::white, source, source_size, dest, 0, 0, flags);
}

void Image::draw_tinted(SDL_Color colour, Point<float> dest, int flags)
{
	// The whole image: origin 0,0 and this image's own size, still shifted by root_offset for
	// sub-images.
	draw_region_tinted_z_range(colour, {0, 0}, size, dest, 0, 0, flags);
}

void Image::draw_z(Point<float> dest, float z, int flags)
{
	draw_region_tinted_z_range(tav::sprock::white, {0, 0}, size, dest, z, z, flags);
}

void Image::draw(Point<float> dest, int flags)
{
	draw_region_tinted_z_range(tav::sprock::white, {0, 0}, size, dest, 0, 0, flags);
}

void Image::stretch_region_tinted(SDL_Color colour, Point<float> source, Size<int> source_size,
	Point<float> dest, Size<int> dest_size, int flags)
{
	bool opened = open_batch();
	SDL_Color colours[4] = {colour, colour, colour, colour};
	// Unlike the region draws, the destination size here may differ from the source size, so the
	// region is stretched.
	Vertex_Cache::instance()->cache(colours, source + root_offset(), Size<float>(source_size), dest,
		Size<float>(dest_size), flags);
	close_batch(opened);
}

void Image::stretch_region(Point<float> source, Size<int> source_size, Point<float> dest, Size<int> dest_size,
	int flags)
{
	stretch_region_tinted(tav::sprock::white, source, source_size, dest, dest_size, flags);
}

void Image::stretch_region_tinted_repeat(SDL_Color colour, Point<float> source, Size<int> source_size,
	Point<float> dest, Size<int> dest_size, int flags)
{
	// A source with no width or height would tile forever.
	if (source_size.w <= 0 || source_size.h <= 0 || dest_size.w <= 0) {
		return;
	}
	// Rounding-up division: a dest width of 100 with a source width of 32 gives (100 + 31) / 32 =
	// 4 columns, the last one 4 wide.
	int columns = (dest_size.w + source_size.w - 1) / source_size.w;
	// A dest height of zero or less gives no rows; the batch is still opened and closed around
	// nothing.
	int rows = dest_size.h > 0 ? (dest_size.h + source_size.h - 1) / source_size.h : 0;
	bool opened = open_batch();
	if (rows > 0) {
		SDL_Color colours[4] = {colour, colour, colour, colour};
		Point<float> src = source + root_offset();
		for (int r = 0; r < rows; r++) {
			// The last row is the remainder: a dest height of 70 with a source height of 32 gives
			// rows 32, 32 and 6 high.
			int tile_h = std::min(source_size.h, dest_size.h - r * source_size.h);
			for (int c = 0; c < columns; c++) {
				int tile_w = std::min(source_size.w, dest_size.w - c * source_size.w);
				Size<float> tile((float)tile_w, (float)tile_h);
				Point<float> to(dest.x + c * source_size.w, dest.y + r * source_size.h);
				// Every tile starts at the same source corner, so a clipped tile shows the
				// top-left part of the region, and its size is passed for both sizes.
				Vertex_Cache::instance()->cache_z_range(colours, src, tile, to, 0, 0, tile, flags);
			}
		}
	}
	close_batch(opened);
}

void Image::draw_tinted_rotated_scaledxy_z(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
	float scale_x, float scale_y, float z, int flags)
{
	bool opened = open_batch();
	SDL_Color colours[4] = {colour, colour, colour, colour};
	Point<float> offset = root_offset();
	// Here the root offset is truncated to whole pixels, unlike the float offset used by the
	// region draws.
	Vertex_Cache::instance()->cache_z(colours, centre, Point<int>((int)offset.x, (int)offset.y), size, dest, angle,
		scale_x, scale_y, z, flags);
	close_batch(opened);
}

void Image::draw_tinted_rotated_scaledxy(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
	float scale_x, float scale_y, int flags)
{
	draw_tinted_rotated_scaledxy_z(colour, centre, dest, angle, scale_x, scale_y, 0, flags);
}

void Image::draw_tinted_rotated_scaled_z(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
	float scale, float z, int flags)
{
	draw_tinted_rotated_scaledxy_z(colour, centre, dest, angle, scale, scale, z, flags);
}

void Image::draw_tinted_rotated_scaled(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
	float scale, int flags)
{
	draw_tinted_rotated_scaledxy_z(colour, centre, dest, angle, scale, scale, 0, flags);
}

void Image::draw_rotated_scaled_z(Point<float> centre, Point<float> dest, float angle, float scale, float z,
	int flags)
{
	draw_tinted_rotated_scaledxy_z(tav::sprock::white, centre, dest, angle, scale, scale, z, flags);
}

void Image::draw_rotated_scaled(Point<float> centre, Point<float> dest, float angle, float scale, int flags)
{
	draw_tinted_rotated_scaledxy_z(tav::sprock::white, centre, dest, angle, scale, scale, 0, flags);
}

void Image::draw_tinted_rotated(SDL_Color colour, Point<float> centre, Point<float> dest, float angle, int flags)
{
	// Rotation only: scale 1 on both axes and z 0.
	draw_tinted_rotated_scaledxy_z(colour, centre, dest, angle, 1, 1, 0, flags);
}

void Image::draw_rotated(Point<float> centre, Point<float> dest, float angle, int flags)
{
	draw_tinted_rotated_scaledxy_z(tav::sprock::white, centre, dest, angle, 1, 1, 0, flags);
}

} // namespace tav::gfx
