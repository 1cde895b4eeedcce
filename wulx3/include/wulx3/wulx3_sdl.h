// Conversion of SDL events into widget events.
#pragma once

#include <SDL_events.h>

#include "wulx3/event.h"

// The widget event for an SDL event; types the library does not know become WULX_UNKNOWN.
// Mouse events that SDL synthesises from touches are dropped (WULX_UNKNOWN): the finger events
// themselves carry the touch.
WULX_Event wulx_sdl_convert_event(SDL_Event *event);

// An SDL stick position (-32768 to 32767) as -1 to 1, exactly as conversion computes it, so that
// code comparing against converted events gets equal values.
float wulx_sdl_axis_value(int raw);

// The (x, y) direction of an SDL hat value, y down being +1. Returns false and gives (0, 0) for a
// value that is no hat position.
bool wulx_sdl_hat_direction(int hat_value, int *x, int *y);
