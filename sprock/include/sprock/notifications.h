// Three small drawing services: on-screen notifications (a queue of short texts shown one
// after another in the top-right corner), the nine-patch frame, and fancy text whose letters
// squeeze to the left and spread out again.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "sprock/geometry.h"

namespace tav::gfx {

class Image;

using tav::util::Point;
using tav::util::Size;

// Appends a text; when the queue was empty its time starts now.
void add_notification(std::string text);
// The text shown now, or "" when the queue is empty.
std::string get_current_notification();
// Drops the text shown now; the next one's time starts now.
void cancel_current_notification();
// Draws the front notification with the main font and drops it once its time is over.
void draw_notifications();
// Drops the front notification once its time is over, drawn or not (the platform's update does,
// once a logic tick: a loop that skips frames does not keep a text for ever).
void expire_notifications();

void draw_9patch(Image *image, Point<int> position, Size<int> size);
void draw_9patch_tinted(SDL_Color tint, Image *image, Point<int> position, Size<int> size);

// Draws text with the main font; in the second half of every two seconds each letter slides
// to the left edge and back.
void fancy_draw(SDL_Color colour, std::string text, Point<int> position);
// Restarts the fancy-text animation at its calm phase.
void reset_fancy_draw();

namespace internal {

// The clock of notifications and fancy text (SDL_GetTicks unless a test sets another;
// null restores it).
void set_notification_clock(Uint32 (*clock)());
// Empties the queue and sets the notification and fancy-text times to 0 (graphics start).
void clear_notifications();

// How the front notification looks `t` ms after it began (t at most D), at clock `now`.
struct Notification_Look {
	int alpha = 0;
	int y = 0;      // top of the text
	int margin = 0; // from the right edge
};
Notification_Look notification_look(int t, Uint32 now, int duration, int fade, Size<int> screen);

// The lines a notification is shown in: one, or two split at the last space that leaves a
// first line no wider than max_width (one when there is no such space).
std::vector<std::string> split_notification(const std::string &text, float max_width,
	const std::function<int(const std::string &)> &width);

// One region of a nine-patch: a cell of the image and where it goes; repeated regions tile
// the cell over dest_size, the others are drawn once at the cell's size.
struct Nine_Patch_Region {
	Point<int> source;
	Point<int> dest;
	Size<int> dest_size;
	bool repeat = false;
};
// The regions, corners first; regions of no area are left out.
std::vector<Nine_Patch_Region> nine_patch_regions(int image_width, Point<int> position, Size<int> size);

// How far along its offset letter i of a fancy text of n bytes stands at phase p (0 .. 1999):
// 1 is its place, 0 the left edge.
float fancy_factor(unsigned p, int n, int i);

} // namespace internal

} // namespace tav::gfx
