// A box of the game's virtual screen read back from a frame.
#include "screen_box.h"

#include <algorithm>
#include <cmath>

#include "sprock/font.h"
#include "sprock/sprock.h"

namespace game_test {

test_support::RGBA Screen_Box::at(int x, int y) const
{
	return pixels.at(static_cast<size_t>((y - box.y) * box.w + (x - box.x)));
}

Screen_Box read_screen_box(tav::util::Rectangle<int> box)
{
	// Text is batched: what the last pass wrote reaches the frame when the batches end.
	tav::gfx::Font::end_batches();
	const float scale = tav::sprock::scale;
	const int x = static_cast<int>(box.x * scale) + tav::sprock::screen_offset.x;
	const int y = static_cast<int>(box.y * scale) + tav::sprock::screen_offset.y;
	const int w = static_cast<int>(box.w * scale), h = static_cast<int>(box.h * scale);
	const test_support::Read_Frame frame(x, y, w, h);
	Screen_Box read{box, {}};
	for (int row = 0; row < box.h; row++) {
		for (int column = 0; column < box.w; column++) {
			read.pixels.push_back(frame.at(x + static_cast<int>((column + 0.5f) * scale),
				y + static_cast<int>((row + 0.5f) * scale)));
		}
	}
	return read;
}

bool pulsed_shade_of(test_support::RGBA colour, SDL_Color of)
{
	auto within = [](int seen, int base) {
		const int most = std::min(255, static_cast<int>(std::ceil(base * 1.25f)));
		return seen >= base - 1 && seen <= most + 1;
	};
	return within(colour.r, of.r) && within(colour.g, of.g) && within(colour.b, of.b);
}

} // namespace game_test
