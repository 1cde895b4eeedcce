// Fuzz target: a save file as it lies on disk (length word and zlib stream), then its content.
#include "fuzz_support.h"
#include "save_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	const std::string path = fuzz::temp_path("save.dat");
	fuzz::write_file(path, data, size);
	fuzz::fuzz_save_file(path);
	return 0;
}
