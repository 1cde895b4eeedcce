// Loads a library, touches its thread-local block (the allocator gives it the first chunk of a
// fresh page, 16 bytes in), then exits: the leak check at exit must finish, so the status is 0.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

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
	char *block = touch_block();
	// Anywhere else the block would not show the fault this probe is for.
	if (reinterpret_cast<std::uintptr_t>(block) % 4096 != 16) {
		std::fprintf(stderr, "the thread-local block is at %p, not 16 bytes into a page\n", static_cast<void *>(block));
		return 3;
	}
	return 0;
}
