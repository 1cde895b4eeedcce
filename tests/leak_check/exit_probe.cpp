// Loads a library, touches its thread-local block (placed in the first chunk of a fresh page,
// 16 bytes in), then exits: the leak check at exit must finish, so the status is 0.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The block's size: the allocator serves it from the same size class as a malloc of this size.
constexpr std::size_t block_size = 40;
constexpr std::uintptr_t page = 4096;
constexpr std::uintptr_t chunk = 64; // the size class of block_size and the allocator's header

// Start-up code (dlopen's own bookkeeping, whose size follows the library's path) may already
// have taken the first chunks of that class's fresh page. Take chunks until the last one of a
// page is gone, so the block opens the next page. Kept here, so they are not leaks.
void *fillers[2 * page / chunk];

void use_up_the_page()
{
	for (void *&filler : fillers) {
		filler = std::malloc(block_size);
		if (reinterpret_cast<std::uintptr_t>(filler) % page == page - chunk + 16) {
			return;
		}
	}
}

} // namespace

int main()
{
	void *library = dlopen(FERROWYN_BLOCK_LIBRARY, RTLD_NOW);
	if (library == nullptr) {
		std::fprintf(stderr, "cannot load %s: %s\n", FERROWYN_BLOCK_LIBRARY, dlerror());
		return 2;
	}
	auto touch_block = reinterpret_cast<char *(*)()>(dlsym(library, "touch_block"));
	if (touch_block == nullptr) {
		std::fprintf(stderr, "%s has no touch_block\n", FERROWYN_BLOCK_LIBRARY);
		return 2;
	}
	use_up_the_page();
	char *block = touch_block();
	// Anywhere else the block would not show the fault this probe is for.
	if (reinterpret_cast<std::uintptr_t>(block) % 4096 != 16) {
		std::fprintf(stderr, "the thread-local block is at %p, not 16 bytes into a page\n", static_cast<void *>(block));
		return 3;
	}
	return 0;
}
