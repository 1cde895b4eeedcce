// The pulsing darkness drawn over the whole screen through the game's darkness shader: black
// closing in and opening out from the middle, used by story scenes and by the last boss.
#pragma once

#include <memory>

#include "sprock/geometry.h"

namespace tav::gfx {
class Image;
}

// How long the darkness runs, as two halves.
constexpr unsigned darkness_ms = 5000;
constexpr unsigned darkness_half_ms = darkness_ms / 2;

// Where the darkness is elapsed ms after it began: it runs 5000 ms as two 2500 ms halves, black
// first, then swapped.
struct Darkness_Phase {
	bool running = false; // false once 5000 ms have passed
	float t = 0;
	bool dark_first = true;
};
Darkness_Phase darkness_phase(unsigned elapsed_ms);

class Darkness_Overlay {
public:
	Darkness_Overlay();
	~Darkness_Overlay();

	// Draws the darkness of that phase over the screen, through a work image twice the screen's
	// size (made again when the screen's size changed). Nothing without the game's shader.
	void draw(const Darkness_Phase &phase);
	// Frees the work image (the device was lost, or the darkness is over).
	void release();

private:
	std::unique_ptr<tav::gfx::Image> image;
	tav::util::Size<int> made_for;
};
