// Notifications, the nine-patch and fancy text.
#include "sprock/notifications.h"

#include <algorithm>

#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/utf8.h"

namespace tav::gfx {

namespace {

std::vector<std::string> notifications;
// Time at which the front notification became current. It is set when a notification enters an
// empty queue and again each time the front is dropped, so later entries wait their turn before
// their display time starts.
Uint32 notification_start_time = 0;
// Reference time for the 2000 ms cycle in fancy_draw. It is set by reset_fancy_draw and cleared by
// clear_notifications.
Uint32 fancy_draw_start = 0;
// When non-null, this replaces SDL_GetTicks as the time source for every timer in this file, so
// tests can drive the timing.
Uint32 (*clock_fn)() = nullptr;

Uint32 now()
{
	return clock_fn != nullptr ? clock_fn() : SDL_GetTicks();
}

void drop_front()
{
	if (!notifications.empty()) {
		notifications.erase(notifications.begin());
	}
	// The timer restarts even when the queue has just become empty. That is harmless, because
	// add_notification resets it when the next entry arrives.
	notification_start_time = now();
}

SDL_Color premultiplied(SDL_Color colour, int alpha)
{
	return {(Uint8)(colour.r * alpha / 255), (Uint8)(colour.g * alpha / 255), (Uint8)(colour.b * alpha / 255),
		(Uint8)alpha};
}

} // namespace

// ---- the queue ----

void internal::set_notification_clock(Uint32 (*clock)())
{
	clock_fn = clock;
}

void internal::clear_notifications()
{
	notifications.clear();
	notification_start_time = 0;
	fancy_draw_start = 0;
}

void add_notification(std::string text)
{
	if (notifications.empty()) {
		notification_start_time = now();
	}
	notifications.push_back(std::move(text));
}

std::string get_current_notification()
{
	return notifications.empty() ? std::string() : notifications.front();
}

void expire_notifications()
{
	// Subtracting as unsigned and then casting gives the right elapsed time even when the tick
	// counter wraps.
	if (!notifications.empty() && (int)(now() - notification_start_time) >= tav::sprock::notification_duration) {
		drop_front();
	}
}

void cancel_current_notification()
{
	if (!notifications.empty()) {
		drop_front();
	}
}

internal::Notification_Look internal::notification_look(int t, Uint32 time, int duration, int fade,
	Size<int> screen)
{
	Notification_Look look;
	// Both values are 5% of the screen. For a 640x480 screen, y is 24 and margin is 32.
	look.y = (int)((float)screen.h * 0.05f);
	look.margin = (int)((float)screen.w * 0.05f);
	float d = (float)duration, f = (float)fade, tf = (float)t;
	auto fade_in = [&] {
		float r = tf / f;
		// The fade-in is quadratic. For example, with tf 250 and f 500, r is 0.5, which gives
		// alpha 63.
		return (int)(r * r * 255.0f);
	};
	// Worked example of the fade-out, with duration 3000, fade 500 and t 2750: ratio is 0.5 and
	// out is 0.25. The y value 24 becomes 18, and alpha becomes 255 minus 63, which is 192.
	if (tf < d - f) {
		look.y += (int)((time / 500) % 2); // a one-pixel bob every half second
		look.alpha = (fade > 0 && tf < f) ? fade_in() : 255;
	}
	else {
		// Fading out while sliding up to the top edge.
		float ratio = fade > 0 ? (tf - (d - f)) / f : 1.0f;
		float out = ratio * ratio;
		look.y -= (int)((float)look.y * out);
		// If fade is longer than half the duration, the two phases overlap, and the fade-in takes
		// precedence while tf is below f.
		look.alpha = (fade > 0 && tf < f) ? fade_in() : 255 - (int)(out * 255.0f);
	}
	look.alpha = std::clamp(look.alpha, 0, 255);
	return look;
}

std::vector<std::string> internal::split_notification(const std::string &text, float max_width,
	const std::function<int(const std::string &)> &width)
{
	if ((float)width(text) <= max_width || text.empty()) {
		return {text};
	}
	// The search walks backward from the end, looking for the last space whose prefix fits. The
	// result has at most two lines, and the remainder is not measured again.
	size_t search = text.size() - 1;
	while (true) {
		size_t space = text.rfind(' ', search);
		if (space == std::string::npos) {
			return {text}; // no usable space: one line
		}
		std::string first = text.substr(0, space);
		if ((float)width(first) <= max_width) {
			return {first, text.substr(space + 1)};
		}
		// A space at index 0 is the last possible candidate. Stopping here keeps the size_t search
		// from wrapping below zero.
		if (space == 0) {
			return {text};
		}
		search = space - 1;
	}
}

void draw_notifications()
{
	if (notifications.empty()) {
		return;
	}
	const int duration = tav::sprock::notification_duration;
	const int fade = tav::sprock::notification_fade_duration;
	Uint32 time = now();
	// t is held within 0 to duration, so a clock that jumps backward or a negative duration cannot
	// push the look functions out of range.
	int t = std::clamp((int)(time - notification_start_time), 0, std::max(duration, 0));
	Font *font = tav::sprock::font;
	if (font != nullptr) {
		Size<int> screen = tav::sprock::screen_size;
		internal::Notification_Look look = internal::notification_look(t, time, duration, fade, screen);
		// Colours are premultiplied. The box is black scaled by alpha, and the text is white
		// scaled by alpha, so both fade together.
		SDL_Color box = premultiplied(tav::sprock::black, look.alpha);
		Uint8 a = (Uint8)look.alpha;
		SDL_Color text_colour{a, a, a, a};
		int line_height = font->get_height();
		std::vector<std::string> lines = internal::split_notification(notifications.front(),
			0.9f * (float)screen.w, [&](const std::string &s) { return font->get_text_width(s, true); });
		int widest = 0;
		for (const std::string &line : lines) {
			widest = std::max(widest, font->get_text_width(line, true));
		}
		// The lines are right-aligned to the widest one, a margin in from the right edge. The box
		// adds 3 px of padding on every side.
		int x = screen.w - widest - look.margin;
		int n = (int)lines.size();
		draw_filled_rectangle(box, {(float)(x - 3), (float)(look.y - 3)},
			{(float)(widest + 6), (float)(n * line_height + 6)});
		for (int i = 0; i < n; i++) {
			fancy_draw(text_colour, lines[(size_t)i], {x, look.y + i * line_height});
		}
	}
	// A notification expires after the full duration even when no font is set, so the queue still
	// advances.
	if (t >= duration) {
		drop_front();
	}
}

// ---- nine-patch ----

std::vector<internal::Nine_Patch_Region> internal::nine_patch_regions(int image_width, Point<int> p,
	Size<int> size)
{
	// The corner size c comes from the image width on both axes. For example, a width of 24 gives
	// c 8 and e 16, and a size of 100x40 gives an inner area of 84x24.
	int c = image_width / 3;
	int e = image_width - c;
	int inner_w = size.w - 2 * c, inner_h = size.h - 2 * c;
	std::vector<Nine_Patch_Region> all = {
		{{0, 0}, p, {c, c}, false},
		{{e, 0}, {p.x + size.w - c, p.y}, {c, c}, false},
		{{e, e}, {p.x + size.w - c, p.y + size.h - c}, {c, c}, false},
		{{0, e}, {p.x, p.y + size.h - c}, {c, c}, false},
		{{c, 0}, {p.x + c, p.y}, {inner_w, c}, true},
		{{0, c}, {p.x, p.y + c}, {c, inner_h}, true},
		{{e, c}, {p.x + size.w - c, p.y + c}, {c, inner_h}, true},
		{{c, e}, {p.x + c, p.y + size.h - c}, {inner_w, c}, true},
		{{c, c}, {p.x + c, p.y + c}, {inner_w, inner_h}, true},
	};
	std::vector<Nine_Patch_Region> regions;
	for (const Nine_Patch_Region &r : all) {
		// Regions with a non-positive destination are skipped. For example, a size narrower than
		// 2c drops the top and bottom edges and the centre.
		if (r.dest_size.w > 0 && r.dest_size.h > 0) {
			regions.push_back(r);
		}
	}
	return regions;
}

void draw_9patch(Image *image, Point<int> position, Size<int> size)
{
	draw_9patch_tinted(tav::sprock::white, image, position, size);
}

void draw_9patch_tinted(SDL_Color tint, Image *image, Point<int> position, Size<int> size)
{
	if (image == nullptr) {
		return;
	}
	int c = image->size.w / 3;
	if (c <= 0) {
		return;
	}
	// All nine draws share one batch, which end_batch closes.
	image->start_batch(false);
	for (const internal::Nine_Patch_Region &r : internal::nine_patch_regions(image->size.w, position, size)) {
		Point<float> source(r.source), dest(r.dest);
		if (r.repeat) {
			image->stretch_region_tinted_repeat(tint, source, {c, c}, dest, r.dest_size);
		}
		else {
			image->draw_region_tinted(tint, source, {c, c}, dest);
		}
	}
	image->end_batch();
}

// ---- fancy text ----

float internal::fancy_factor(unsigned p, int n, int i)
{
	if (p < 1000) {
		return 1.0f;
	}
	// Later letters get a longer period; in floating point so long texts still divide.
	float period = 1000.0f / (float)std::max(1, n + 1 - i);
	float e = (float)(p - 1000) / period;
	if (e > 2.0f) {
		return 1.0f;
	}
	if (e >= 1.0f) {
		return (e - 1.0f) * (e - 1.0f);
	}
	return (1.0f - e) * (1.0f - e);
}

void reset_fancy_draw()
{
	fancy_draw_start = now();
}

void fancy_draw(SDL_Color colour, std::string text, Point<int> position)
{
	Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	// p cycles through 0 to 1999. During the first half the text is drawn whole, and during the
	// second half it is animated.
	unsigned p = (unsigned)(now() - fancy_draw_start) % 2000u;
	int n = (int)text.size();
	Point<float> at(position);
	if (p < 1000 || n < 2) {
		font->draw(colour, text, at, true, false);
		return;
	}
	// Letter by letter; a colour code is applied, not drawn, and each letter stands at the
	// place the pen would give it, so the two halves of the period line up.
	SDL_Color current = colour;
	std::string before;
	int pos = 0, i = 0;
	while ((size_t)pos < text.size() && text[(size_t)pos] != '\0') {
		int start = pos;
		unsigned c = tav::util::utf8_char_next(text, pos);
		// A '|' and the two characters after it form a colour code. They still count toward i, so
		// letter indices stay in step with n.
		if (c == '|') {
			if ((size_t)pos >= text.size()) {
				break; // a cut-off code ends the text
			}
			unsigned high = tav::util::utf8_char_next(text, pos);
			if ((size_t)pos >= text.size()) {
				break;
			}
			unsigned low = tav::util::utf8_char_next(text, pos);
			current = tav::sprock::palette[internal::colour_code_index(high, low)];
			before += text.substr((size_t)start, (size_t)(pos - start));
			i += 3;
			continue;
		}
		std::string letter = text.substr((size_t)start, (size_t)(pos - start));
		// The offset is the measured width of everything before this letter plus 1. When f is 1,
		// the letter lands where a whole-string draw would put it.
		int offset = before.empty() ? 0 : font->get_text_width(before, true) + 1;
		float f = internal::fancy_factor(p, n, i);
		font->draw(current, letter, {at.x + (float)offset * f, at.y}, true, false);
		before += letter;
		i++;
	}
}

} // namespace tav::gfx
