// The engine's entry points: start, the main loop, end.
#pragma once

#include "sprock/geometry.h"
#include "velk/main_loop.h"

namespace velk {

// Sets up the platform and the engine; false (after a message box) when it cannot start.
bool start(tav::util::Size<int> virtual_screen);
// Runs the main loop until the game is over.
bool go();
// Deletes the games, the screens and the globals, then stops the platform.
void end();

} // namespace velk
