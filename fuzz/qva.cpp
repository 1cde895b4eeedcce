// Fuzz target: the data archive read from memory, then every entry it lists opened and read whole.
#include <SDL.h>

#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/qva.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	std::vector<unsigned char> bytes(data, data + size);
	try {
		tav::util::QVA archive(bytes.data(), static_cast<int>(bytes.size()));
		for (const std::string &name : archive.get_all_filenames()) {
			for (bool whole : {false, true}) {
				int entry_size = 0;
				SDL_RWops *file = nullptr;
				try {
					file = archive.open(name, &entry_size, whole);
				} catch (const tav::util::Error &) {
					continue;
				}
				if (file == nullptr) {
					continue;
				}
				if (whole) {
					// Not a stream: the entry's bytes as a block of their own.
					std::unique_ptr<unsigned char[]> block(reinterpret_cast<unsigned char *>(file));
					if (entry_size > 0) {
						volatile unsigned char last = block[entry_size - 1];
						(void)last;
					}
					continue;
				}
				char buffer[4096];
				while (SDL_RWread(file, buffer, 1, sizeof buffer) > 0) {
				}
				archive.close(file);
			}
			archive.exists(name);
		}
	} catch (const tav::util::Error &) {
	}
	return 0;
}
