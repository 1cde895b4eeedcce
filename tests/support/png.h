// A minimal PNG reader for tests: 8-bit greyscale, RGB, RGBA, grey+alpha and palette
// images without interlacing, decoded to rows from the top, 4 bytes R, G, B, A each.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct Png {
	int width = 0;
	int height = 0;
	std::vector<unsigned char> rgba;
};

// Throws std::runtime_error for a file it cannot read.
Png read_png(const std::string &path);

} // namespace test_support
