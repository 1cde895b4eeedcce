// Drawable images: every draw becomes textured quads in the vertex cache, batched per
// texture when a batch is open on the image.
#pragma once

#include "sprock/image_base.h"

namespace tav::gfx {

// Its five constructors take the same arguments as Image_Base's five, one for one, and the
// destructor overrides the base's virtual one. Everything it adds is drawing: each draw method
// turns the call into textured quads.
class Image : public Image_Base {
public:
	Image(std::string name, bool absolute_path = false, bool from_filesystem = false);
	Image(unsigned char *pixels, Size<int> size, bool owns);
	Image(SDL_Surface *surface);
	Image(Size<int> size);
	Image(Image *parent, Point<int> offset, Size<int> size);
	~Image() override;

	// Opens a batch on this image, so the quads of the draws that follow collect together for its
	// texture instead of going out one draw at a time. Close it with end_batch.
	void start_batch(bool repeat = false);
	void end_batch();

	// flags defaults to 0 here and in every other draw variant. The suffixes combine: _z gives the
	// quad one depth, and _z_range gives it z_top at its top edge and z_bottom at its bottom.
	// _tinted adds a single colour.
	void draw(Point<float> dest, int flags = 0);
	void draw_z(Point<float> dest, float z, int flags = 0);
	void draw_tinted(SDL_Color colour, Point<float> dest, int flags = 0);
	// The region forms draw only source_size pixels of the image starting at source. The stretch
	// forms below also take dest_size, so the region can be drawn at another size.
	void draw_region(Point<float> source, Size<int> source_size, Point<float> dest, int flags = 0);
	void draw_region_z(Point<float> source, Size<int> source_size, Point<float> dest, float z, int flags = 0);
	void draw_region_z_range(Point<float> source, Size<int> source_size, Point<float> dest, float z_top,
		float z_bottom, int flags = 0);
	void draw_region_tinted(SDL_Color colour, Point<float> source, Size<int> source_size, Point<float> dest,
		int flags = 0);
	void draw_region_tinted_z(SDL_Color colour, Point<float> source, Size<int> source_size, Point<float> dest,
		float z, int flags = 0);
	void draw_region_tinted_z_range(SDL_Color colour, Point<float> source, Size<int> source_size,
		Point<float> dest, float z_top, float z_bottom, int flags = 0);
	// The lit forms take a pointer to colours rather than the single colour of the tinted forms.
	void draw_region_lit_z(SDL_Color *colours, Point<float> source, Size<int> source_size, Point<float> dest,
		float z, int flags = 0);
	void draw_region_lit_z_range(SDL_Color *colours, Point<float> source, Size<int> source_size,
		Point<float> dest, float z_top, float z_bottom, int flags = 0);
	void stretch_region(Point<float> source, Size<int> source_size, Point<float> dest, Size<int> dest_size,
		int flags = 0);
	void stretch_region_tinted(SDL_Color colour, Point<float> source, Size<int> source_size, Point<float> dest,
		Size<int> dest_size, int flags = 0);
	void stretch_region_tinted_repeat(SDL_Color colour, Point<float> source, Size<int> source_size,
		Point<float> dest, Size<int> dest_size, int flags = 0);
	// These forms turn the image by angle about centre. scale enlarges both axes alike, while the
	// scaledxy forms take scale_x and scale_y separately.
	void draw_rotated(Point<float> centre, Point<float> dest, float angle, int flags = 0);
	void draw_tinted_rotated(SDL_Color colour, Point<float> centre, Point<float> dest, float angle, int flags = 0);
	void draw_rotated_scaled(Point<float> centre, Point<float> dest, float angle, float scale, int flags = 0);
	void draw_rotated_scaled_z(Point<float> centre, Point<float> dest, float angle, float scale, float z,
		int flags = 0);
	void draw_tinted_rotated_scaled(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
		float scale, int flags = 0);
	void draw_tinted_rotated_scaled_z(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
		float scale, float z, int flags = 0);
	void draw_tinted_rotated_scaledxy(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
		float scale_x, float scale_y, int flags = 0);
	void draw_tinted_rotated_scaledxy_z(SDL_Color colour, Point<float> centre, Point<float> dest, float angle,
		float scale_x, float scale_y, float z, int flags = 0);

private:
	// Opens a batch on the root unless one is open; true when this call opened it.
	bool open_batch();
	// Its argument is the value open_batch returned.
	void close_batch(bool opened);
	Point<float> root_offset();
};

} // namespace tav::gfx
