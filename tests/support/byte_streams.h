// Bytes packed by zlib and read from SDL streams, for the data source's tests.
#pragma once

#include <SDL.h>

#include <string>

namespace test_support {

// data compressed by zlib at its default level (a failure fails the test).
std::string zlib_compress(const std::string &data);
// Everything left in the stream.
std::string read_stream(SDL_RWops *stream);

} // namespace test_support
