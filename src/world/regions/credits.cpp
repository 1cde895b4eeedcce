// The ending credits: their lines, their clock and their drawing.
#include "world/regions/credits.h"

#include <algorithm>
#include <cstdint>

#include "core/general.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// The credits' texts in order; 0 is a blank line.
constexpr int blank = 0;
// Appended after the layout with a leading "^", so it is always the last line of the list.
constexpr int text_studio_line = 1642;

// Each entry: a run of blank lines (count) or one text.
struct Credits_Entry {
	// A text id passed to velk::translate, or blank for an empty line.
	int text;
	// How many lines this entry makes; the text entries all use 1.
	int count;
};

// The counts add up to 77 lines; with the studio line the list has credits::num_lines (78). Index
// credits::logo_line (74) is the first of the closing three blanks, so the logo is drawn over
// empty rows.
const Credits_Entry credits_layout[] = {
	{blank, 4}, {1685, 1}, {1686, 1}, {blank, 1}, {1687, 1}, {blank, 4}, {1688, 1}, {blank, 1}, {1689, 1},
	{1690, 1}, {blank, 4}, {1691, 1}, {blank, 1}, {1692, 1}, {blank, 4}, {1693, 1}, {blank, 1}, {1694, 1},
	{1755, 1}, {blank, 4}, {1695, 1}, {blank, 1}, {1696, 1}, {blank, 4}, {1697, 1}, {1738, 1}, {blank, 1},
	{1698, 1}, {blank, 4}, {1756, 1}, {blank, 1}, {1757, 1}, {1758, 1}, {1759, 1}, {blank, 4}, {1724, 1},
	{blank, 1}, {1725, 1}, {blank, 4}, {1745, 1}, {blank, 1}, {1748, 1}, {1753, 1}, {blank, 4}, {blank, 3},
};

} // namespace

namespace credits {

// Expands each entry into count lines, translating texts in the current language.
std::vector<std::string> credits_lines()
{
	std::vector<std::string> lines;
	for (const Credits_Entry &e : credits_layout) {
		for (int i = 0; i < e.count; i++) {
			// A blank stays an empty string: draw_credits gives it a row but draws no text for it.
			lines.push_back(e.text == blank ? std::string() : velk::translate(e.text));
		}
	}
	lines.push_back("^" + velk::translate(text_studio_line));
	return lines;
}

} // namespace credits

// ---- the clock ----

void Credits_Roll::begin(velk::Ticks now)
{
	// Only an idle roll starts. No phase leads back to idle, so a second call, or a call during
	// the roll, changes nothing.
	if (phase != Phase::idle) {
		return;
	}
	phase = Phase::fading_in;
	start_time = now;
}

void Credits_Roll::tick(velk::Ticks now, int screen_height, int line_height)
{
	switch (phase) {
	case Phase::idle:
	case Phase::done:
		return;
	case Phase::fading_in:
		// The fade-in's length is measured from begin's time, not counted in ticks.
		if (now - start_time >= credits::fade_in_ms) {
			phase = Phase::scrolling;
			// Reached only once, because the phase has moved past fading_in before the next tick.
			if (on_shown) {
				on_shown();
			}
		}
		return;
	case Phase::scrolling: {
		// The scroll advances only here, 0.2 pixels a tick, so its speed follows the logic rate
		// and not the frame rate.
		scroll_ticks++;
		// The last line's top comes to rest a little above the middle of the screen.
		const float goal = static_cast<float>(line_height * credits::num_lines) +
						   static_cast<float>(screen_height - 5 * line_height) * 0.5f + 4.0f;
		// With line_height 10 and screen_height 240, goal = 780 + 95 + 4 = 879 pixels. At 0.2
		// pixels a tick that is reached after 4395 ticks.
		if (-get_scroll() >= goal) {
			phase = Phase::holding;
			scroll_end_time = now;
		}
		return;
	}
	case Phase::holding:
		// Both the hold and the fade-out are timed from scroll_end_time.
		if (now - scroll_end_time >= credits::hold_ms) {
			phase = Phase::fading_out;
		}
		return;
	case Phase::fading_out:
		// The roll ends hold_ms + fade_out_ms (10 s) after the scroll stopped. on_end runs once,
		// as the phase leaves fading_out for good.
		if (now - scroll_end_time >= credits::hold_ms + credits::fade_out_ms) {
			phase = Phase::done;
			if (on_end) {
				on_end();
			}
		}
		return;
	}
}

float Credits_Roll::get_black(velk::Ticks now) const
{
	switch (phase) {
	case Phase::idle:
	case Phase::scrolling:
	case Phase::holding:
		return 0.0f;
	case Phase::fading_in:
		// Rises from 0 to 1 across the fade-in; for example 2500 ms after begin it gives 0.5.
		return std::clamp(static_cast<float>(now - start_time) / credits::fade_in_ms, 0.0f, 1.0f);
	case Phase::fading_out:
		// The fade-out's ramp starts hold_ms after the scroll ended, so it is 0 at the end of the
		// hold and 1 at done.
		return std::clamp(
			static_cast<float>(now - scroll_end_time - credits::hold_ms) / credits::fade_out_ms, 0.0f, 1.0f);
	case Phase::done:
		return 1.0f;
	}
	return 0.0f;
}

// During the fade-out the music falls as the black rises, so sound and picture fade together;
// before it the music stays at full share.
float Credits_Roll::get_music_share(velk::Ticks now) const
{
	if (phase == Phase::fading_out || phase == Phase::done) {
		return 1.0f - get_black(now);
	}
	return 1.0f;
}

// ---- drawing ----

namespace {

// The image drawing flags: mirrored left to right, upside down.
constexpr int flip_horizontally = 1;
constexpr int flip_vertically = 2;

// Tiles the side image down the left edge and a mirrored copy down the right, and the top/bottom
// image across the top and a flipped copy along the bottom. A zero size would make the loop step 0
// and never end, so such images are skipped.
void draw_gradients(tav::gfx::Image *side, tav::gfx::Image *top_bottom, Size<int> screen)
{
	if (side && side->size.h > 0) {
		side->start_batch();
		for (int y = 0; y < screen.h; y += side->size.h) {
			side->draw(Point<float>(0, static_cast<float>(y)));
			side->draw(Point<float>(static_cast<float>(screen.w - side->size.w), static_cast<float>(y)),
				flip_horizontally);
		}
		side->end_batch();
	}
	if (top_bottom && top_bottom->size.w > 0) {
		top_bottom->start_batch();
		for (int x = 0; x < screen.w; x += top_bottom->size.w) {
			top_bottom->draw(Point<float>(static_cast<float>(x), 0));
			top_bottom->draw(Point<float>(static_cast<float>(x), static_cast<float>(screen.h - top_bottom->size.h)),
				flip_vertically);
		}
		top_bottom->end_batch();
	}
}

} // namespace

int credits_line_height()
{
	// Without a font the height falls back to 8, giving 10.
	return (tav::sprock::font ? tav::sprock::font->get_height() : 8) + 2;
}

void draw_credits(const Credits_Roll &roll, const std::vector<std::string> &lines, velk::Ticks now,
	tav::gfx::Image *logo, tav::gfx::Image *side_gradient, tav::gfx::Image *top_bottom_gradient)
{
	const Size<int> screen = tav::sprock::screen_size;
	tav::gfx::clear(tav::sprock::black);
	draw_gradients(side_gradient, top_bottom_gradient, screen);

	tav::gfx::Font *font = tav::sprock::font;
	// The bold font is used only when the globals exist; otherwise the "^" line keeps the main
	// font.
	tav::gfx::Font *bold = velk::globals ? velk::globals->bold_font.get() : nullptr;
	const float scroll = roll.get_scroll();
	// The side gradient's width also serves as the height of the fade zones at the top and the
	// bottom; with no side image nothing fades.
	const int band = side_gradient ? side_gradient->size.w : 0;
	// Every line keeps its place in the list: each is as high as its font and 2 pixels more.
	for (size_t i = 0; i < lines.size() && font; i++) {
		std::string text = lines[i];
		tav::gfx::Font *use = font;
		SDL_Color colour = tav::sprock::palette[21];
		// The "^" marker is stripped; the line is drawn in white, and in bold only when the bold
		// text is narrower than the screen.
		if (!text.empty() && text[0] == '^') {
			text.erase(0, 1);
			colour = tav::sprock::white;
			if (bold && bold->get_text_width(text) < screen.w) {
				use = bold;
			}
		}
		const int h = use->get_height();
		// Line i starts screen.h below the top and moves up with the scroll; each row is h + 2
		// high. For example, with screen.h 240, scroll -100, i 5 and h 8, y = 240 - 100 + 50 =
		// 190.
		const float y = static_cast<float>(screen.h) + scroll + static_cast<float>(i) * (h + 2);
		// Lines fully below the screen, or more than their height plus 5 pixels above it, are
		// skipped.
		if (y < -5.0f - h || y >= screen.h) {
			continue;
		}
		float fade = 1.0f;
		if (band > 0) {
			// For example, with band 16 and y + h = 8, fade = 0.5 as the line leaves through the
			// top zone.
			if (y + h <= band) {
				fade = (y + h) / band;
			}
			else if (y >= screen.h - band) {
				// For example, with screen.h 240 and band 16, a line at y 232 gets (16 - 8) / 16 =
				// 0.5.
				fade = (band - (y - (screen.h - band))) / band;
			}
		}
		if (text.empty()) {
			continue;
		}
		// The text is centred on the screen's middle column at height y.
		use->draw(make_translucent(colour, std::clamp(fade, 0.0f, 1.0f)), text, Point<float>(screen.w / 2.0f, y), true, true);
	}
	if (logo) {
		// The logo follows the same scroll, logo_line rows down, using the main font's row height.
		const int line_height = credits_line_height();
		logo->draw(Point<float>(static_cast<float>(screen.w / 2 - logo->size.w / 2),
			static_cast<float>(screen.h) + scroll + static_cast<float>(line_height * credits::logo_line)));
	}
	// The batched text is flushed first, so the black rectangle below covers it.
	tav::gfx::Font::end_batches();

	const float black = roll.get_black(now);
	// Black is drawn here only from fading_out on; the fade-in's black is not drawn by this
	// function.
	if (roll.get_phase() >= Credits_Roll::Phase::fading_out && black > 0.0f) {
		tav::gfx::draw_filled_rectangle(make_translucent(tav::sprock::black, black), Point<float>(0, 0),
			Size<float>(static_cast<float>(screen.w), static_cast<float>(screen.h)));
	}
}
