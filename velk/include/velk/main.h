// The engine's entry points: start, the main loop, end.
#pragma once

#include "sprock/geometry.h"
#include "velk/main_loop.h"

namespace velk {

// Sets up the platform and the engine; false (after a message box) when it cannot start.
bool start(tav::util::Size<int> virtual_screen);
// Runs the main loop until the game is over; true in every way it ends.
bool go();
// The same loop on other services: a test wraps the platform's to watch the frames.
bool go(Loop_Services &services);
// What go uses: the real event queue, screen stack, drawing and on-screen controller.
Loop_Services &get_platform_loop_services();
// The loop while it runs, else null.
const Main_Loop *get_running_loop();
// Deletes the games, the screens and the globals, then stops the platform.
void end();

} // namespace velk
