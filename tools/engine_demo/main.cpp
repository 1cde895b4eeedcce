// The engine demo: the engine started on the game's starter data, with a plain title screen.
#include <cstdio>

#include "demo_globals.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "velk/main.h"

int main(int argc, char **argv)
{
	try {
		// If static setup fails, the program exits with 1 before any settings are made.
		tav::sprock::static_start_all(0);
	}
	catch (const tav::util::Error &e) {
		std::fprintf(stderr, "engine_demo: %s\n", e.error_message.c_str());
		return 1;
	}
	tav::sprock::argc = argc;
	tav::sprock::argv = argv;
	tav::sprock::window_title = "Ferrowyn (engine demo)";
	tav::sprock::game_name = "Ferrowyn";
	tav::sprock::organization_name = "Tavrosk";
	tav::sprock::tile_size = 12;
	int status = 0;
	try {
		// When start fails, the static state is ended here, because the later cleanup is skipped
		// by the early return.
		if (!velk::start({144, 81})) {
			tav::sprock::static_end();
			return 1;
		}
		// The demo globals are created after start and before the translation is loaded and the
		// main loop runs.
		velk::globals = new demo::Demo_Globals();
		velk::globals->load_translation();
		velk::go();
	}
	catch (const tav::util::Error &e) {
		std::fprintf(stderr, "engine_demo: %s\n", e.error_message.c_str());
		status = 1;
	}
	// Cleanup runs after the loop ends or after an error.
	velk::end();
	tav::sprock::static_end();
	return status;
}
