// Bytes packed by zlib and read from SDL streams, for the data source's tests.
#include "byte_streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace test_support {

std::string zlib_compress(const std::string &data)
{
	uLongf length = compressBound(data.size());
	std::string out(length, '\0');
	EXPECT_EQ(compress(reinterpret_cast<Bytef *>(out.data()), &length,
	                   reinterpret_cast<const Bytef *>(data.data()), data.size()),
	          Z_OK);
	out.resize(length);
	return out;
}

std::string read_stream(SDL_RWops *stream)
{
	std::string out;
	char buffer[4096];
	size_t got;
	while ((got = SDL_RWread(stream, buffer, 1, sizeof buffer)) > 0) {
		out.append(buffer, got);
	}
	return out;
}

} // namespace test_support
