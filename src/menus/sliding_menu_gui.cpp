// The sliding menu frame: the slide on the game clock, the panel and its bottom edge, the caption.
#include "menus/sliding_menu_gui.h"

#include <algorithm>

#include "core/globals.h"
#include "menus/widgets/list.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// The bottom edge: four one-pixel lines in these palette colours, top to bottom.
constexpr int edge_colours[] = {13, 14, 15, 16};
constexpr int background_palette_entry = 24;
constexpr int list_backing_palette_entry = 25;

// Null without game globals; shadow_height then gives 0, so offsets and the edge drawing work
// without the image.
tav::gfx::Image *bottom_shadow()
{
	Ferrowyn_Globals *game = game_globals();
	return game ? game->bottom_shadow.get() : nullptr;
}

int shadow_height()
{
	tav::gfx::Image *image = bottom_shadow();
	return image ? image->size.h : 0;
}

} // namespace

// The clock starts here and sliding_in starts true, so the slide in begins when the screen is
// made.
Sliding_Menu_GUI::Sliding_Menu_GUI()
	: slide_start(velk::Globals::get_ticks()), background_colour(tav::sprock::palette[background_palette_entry])
{
}

Sliding_Menu_GUI::~Sliding_Menu_GUI() = default;

void Sliding_Menu_GUI::set_fading(bool in, bool out)
{
	sliding_in = in;
	sliding_out = out;
}

void Sliding_Menu_GUI::start_sliding_out()
{
	sliding_in = false;
	sliding_out = true;
	slide_start = velk::Globals::get_ticks();
}

velk::Ticks Sliding_Menu_GUI::slide_elapsed() const
{
	// Clamped so a clock that has moved back never gives a negative time.
	return std::max<velk::Ticks>(0, velk::Globals::get_ticks() - slide_start);
}

float Sliding_Menu_GUI::slide_offset(bool in, velk::Ticks elapsed, int h, int shadow_h)
{
	// p is the fraction of the slide done, from 0 to 1; a slide in reverses it so the offset
	// shrinks toward 0.
	float p = std::min(1.0f, static_cast<float>(std::max<velk::Ticks>(0, elapsed)) / slide_duration);
	if (in) {
		p = 1.0f - p;
	}
	// h 240, shadow 8, slide in at 125 ms: p = 1 - 0.5 = 0.5 and the offset is -(240 + 4 + 8) *
	// 0.25 = -63. At 0 ms it is -252, the whole panel and edge above view.
	return -(h + 4 + shadow_h) * p * p;
}

void Sliding_Menu_GUI::update()
{
	if (!is_sliding()) {
		return;
	}
	if (slide_elapsed() < slide_duration) {
		return;
	}
	if (sliding_out) {
		// Calls exit only once, even though update keeps running until the screen leaves.
		if (!is_transitioning_out()) {
			exit();
		}
	} else {
		sliding_in = false;
	}
}

void Sliding_Menu_GUI::draw()
{
	const int w = tav::sprock::screen_size.w;
	const int h = tav::sprock::screen_size.h;
	tav::gfx::Image *shadow = bottom_shadow();
	const int s = shadow_height();

	if (is_sliding()) {
		const float d = slide_offset(sliding_in, slide_elapsed(), h, s);
		// Saves the unshifted matrices first; draw_fore sets them back after the caption.
		tav::gfx::get_matrices(slide_modelview, slide_projection);
		glm::mat4 moved = glm::translate(slide_modelview, glm::vec3(0.0f, d, 0.0f));
		tav::gfx::set_matrices(moved, slide_projection);
		tav::gfx::update_projection();
	}

	tav::gfx::draw_filled_rectangle(background_colour, {0.0f, 0.0f}, {static_cast<float>(w), static_cast<float>(h)});
	// These rows lie at y = h to h + 3, just below the screen, so they show only while the panel
	// is moved up; the shadow follows at h + 4.
	for (int i = 0; i < 4; i++) {
		tav::gfx::draw_filled_rectangle(tav::sprock::palette[edge_colours[i]], {0.0f, static_cast<float>(h + i)},
			{static_cast<float>(w), 1.0f});
	}
	if (shadow != nullptr) {
		shadow->stretch_region({0.0f, 0.0f}, shadow->size, {0.0f, static_cast<float>(h + 4)}, {w, s});
	}
	if (list != nullptr) {
		// Drawn before the widget tree, so the list's rows appear on this backing.
		tav::gfx::draw_filled_rectangle(tav::sprock::palette[list_backing_palette_entry],
			{static_cast<float>(list->get_x()), static_cast<float>(list->get_y())},
			{static_cast<float>(list->get_width()), static_cast<float>(list->get_height())});
	}
	tav::gui::GUI::draw();
}

tav::gfx::Font *Sliding_Menu_GUI::caption_font() const
{
	// The bold font is used when globals exist and have one.
	tav::gfx::Font *font = velk::globals && velk::globals->bold_font ? velk::globals->bold_font.get() : nullptr;
	// A caption too wide for the bold font falls back to the narrower main font.
	if (font == nullptr || font->get_text_width(caption) >= tav::sprock::screen_size.w) {
		font = tav::sprock::font;
	}
	return font;
}

tav::util::Rectangle<int> Sliding_Menu_GUI::caption_box() const
{
	tav::gfx::Font *font = caption_font();
	if (font == nullptr) {
		return {};
	}
	const int w = font->get_text_width(caption);
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	// Centred across the width, 5% of the height down: screen 320 wide with a caption 100 wide
	// gives x 110.
	return {screen.w / 2 - w / 2, static_cast<int>(screen.h * 0.05f), w, font->get_height()};
}

void Sliding_Menu_GUI::draw_fore()
{
	const int w = tav::sprock::screen_size.w;
	// The caption is drawn before the matrices are restored below, so it moves with the panel
	// during a slide.
	if (tav::gfx::Font *font = caption_font()) {
		font->enable_shadow(tav::sprock::black, tav::gfx::Font::DROP_SHADOW);
		font->draw(tav::sprock::white, caption, {static_cast<float>(w / 2), static_cast<float>(caption_box().y)}, true,
			true);
		font->disable_shadow();
		tav::gfx::Font::end_batches();
	}
	if (is_sliding()) {
		// Restores what draw saved, so later screens and widget foregrounds are drawn unshifted.
		tav::gfx::set_matrices(slide_modelview, slide_projection);
		tav::gfx::update_projection();
	}
	tav::gui::GUI::draw_fore();
}
