// Fuzz target: the save text inside a well-formed save file, read into a saved game.
#include <zlib.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "save_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	uLongf packed_size = compressBound(size);
	std::vector<uint8_t> file(4 + packed_size);
	file[0] = size & 0xff;
	file[1] = (size >> 8) & 0xff;
	file[2] = (size >> 16) & 0xff;
	file[3] = (size >> 24) & 0xff;
	if (compress2(file.data() + 4, &packed_size, data, size, 1) != Z_OK) {
		return 0;
	}
	file.resize(4 + packed_size);
	const std::string path = fuzz::temp_path("save.dat");
	fuzz::write_file(path, file.data(), file.size());
	fuzz::fuzz_save_file(path);
	return 0;
}
