// Darkness and torchlight of the dark rooms and the torch-lit cellars.
//
// A dark room is drawn under two tileable darkness images that drift against each other;
// torches and window beams cut flickering holes of light into it. The palace cellars use the
// same torchlight over a plain colour wash instead of the darkness.
//
// What a script uses (all members of Area_Hooks_Ferrowyn, world/area_hooks.h):
//   make_darkness(seed_a, seed_b, colour)  in `start` (fresh or restored): both images, drifts
//                                          at (0, 0) and (128, 64); remade after a lost device;
//   drift_darkness()                       once a tick in `run`;
//   draw_darkness(offset, 1)               in `post_draw` of layer 3 for a plain dark room;
//   draw_torches(colour, offset, torches, beams, use_darkness, 0, light_band)
//                                          in `post_draw` for a lit room (torch and beam tiles
//                                          in map tiles; light_band for the third floor only);
//   set_torch_light(radius, flicker)       the torches' light, set before draw_torches;
//   get_post_draw_layers                   add layer 3 to the base's answer.
// gen_hh_darkness makes one darkness image; darkness_pixels is its picture without a window.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "sprock/geometry.h"

namespace tav::gfx {
class Image;
}

namespace world {

// The size of a darkness image in pixels.
constexpr tav::util::Size<int> darkness_image_size{512, 256};

// The RGBA pixels (row 0 first, colour premultiplied by alpha) of the darkness image for a
// seed: the same seed always gives the same picture. Its alpha takes three levels above the
// base (base x 255, then 63 and 127 more), and copies laid side by side continue each other.
// It draws from a generator of its own, so the game's random sequence is left as it was.
std::vector<unsigned char> darkness_pixels(int seed, float base_alpha, SDL_Color colour);

// Where the light of a torch on a map tile is centred, for a map drawn at offset.
tav::util::Point<float> torch_centre(tav::util::Point<float> offset, tav::util::Point<float> tile, int tile_size);
// Where a beam falling onto a map tile ends, for a map drawn at offset.
tav::util::Point<float> beam_end(tav::util::Point<float> offset, tav::util::Point<float> tile, int tile_size);

// The first column of a darkness image's copies on the screen (in [0, size)): the image moves
// with the map (offset) and against it (drift).
int darkness_tile_start(float drift, float offset, int size);

} // namespace world

// A darkness image for the seed (see world::darkness_pixels); the caller owns it.
std::unique_ptr<tav::gfx::Image> gen_hh_darkness(int seed, float base_alpha, SDL_Color colour);
