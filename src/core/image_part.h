// Copying the part of an image that shows inside a box back to its own place on the screen: the heat haze
// takes the battle picture under it, the storm god's figure the window-sized image it was drawn into.
#pragma once

#include <SDL.h>

#include "sprock/geometry.h"

namespace tav::gfx {
class Image;
}

// Where a part of an image comes from (texels) and where it goes (virtual pixels), texel for texel in its
// own place, so that it shows exactly what the whole image would show there.
struct Image_Part {
	tav::util::Point<float> source;
	tav::util::Size<int> source_size;
	tav::util::Rectangle<int> dest;

	bool empty() const { return dest.w <= 0 || dest.h <= 0; }
};

// The part inside box (virtual pixels) of an image of image_size texels laid over the screen with the
// virtual point (0, 0) on texel texel_at_origin and texels_per_pixel texels to a virtual pixel (the battle
// picture: minus its top-left corner and 1; an image of the window: the screen offset and the scale). The
// part holds the whole virtual pixels the image covers: a box reaching past the image is cut where the
// image ends rather than the image being stretched over it. Source texels are whole (rounded down).
Image_Part image_part_in_place(tav::util::Size<int> image_size, tav::util::Point<float> texel_at_origin,
                               float texels_per_pixel, tav::util::Rectangle<int> box);

// Draws the part tinted (nothing when it is empty), through whatever shader is in use.
void draw_image_part(tav::gfx::Image *image, const Image_Part &part, SDL_Color tint);
