// Copying the part of an image that shows inside a box back to its own place on the screen.
#include "core/image_part.h"

#include <algorithm>
#include <cmath>

#include "sprock/image.h"

using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;

Image_Part image_part_in_place(Size<int> image_size, Point<float> texel_at_origin, float texels_per_pixel,
                               Rectangle<int> box)
{
	Image_Part part;
	// A scale of zero or below would divide by zero or flip the bounds, so it gives an empty part.
	if (texels_per_pixel <= 0)
		return part;
	const float t = texels_per_pixel;
	// The leftmost whole virtual pixel whose texel lies at or right of the image's left edge,
	// where texel_at_origin.x + x * t >= 0, rounded up. For example, an origin texel of -10.5 at t
	// = 1 gives 11, which is then clamped to the box.
	const int left = std::max(box.x, static_cast<int>(std::ceil(-texel_at_origin.x / t)));
	const int top = std::max(box.y, static_cast<int>(std::ceil(-texel_at_origin.y / t)));
	// One past the last pixel that ends inside the image: floor((w - origin) / t). For example, w
	// = 320 with origin -10.5 and t = 1 gives floor(330.5) = 330, so a pixel hanging past the edge
	// is dropped rather than stretched.
	const int right =
	    std::min(box.x + box.w, static_cast<int>(std::floor((image_size.w - texel_at_origin.x) / t)));
	const int bottom =
	    std::min(box.y + box.h, static_cast<int>(std::floor((image_size.h - texel_at_origin.y) / t)));
	if (right <= left || bottom <= top)
		return part;
	part.dest = {left, top, right - left, bottom - top};
	part.source = {std::floor(texel_at_origin.x + left * t), std::floor(texel_at_origin.y + top * t)};
	// The texel span is the pixel span times t, truncated. At t = 1 it equals the dest size, so
	// the draw copies texel for texel.
	part.source_size = {static_cast<int>(part.dest.w * t), static_cast<int>(part.dest.h * t)};
	return part;
}

void draw_image_part(tav::gfx::Image *image, const Image_Part &part, SDL_Color tint)
{
	if (image == nullptr || part.empty())
		return;
	image->stretch_region_tinted(tint, part.source, part.source_size, Point<float>(part.dest.pos()),
	                             part.dest.size(), 0);
}
