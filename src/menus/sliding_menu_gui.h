// The sliding menu frame: the full-screen panel of the settings menu and the save-slot screen.
//
// The panel drops down over whatever is on screen when it opens and goes back up when the
// subclass closes it, 250 ms each on the game clock (so a slide freezes while the game is
// mini-paused). It draws an opaque background, a decorated bottom edge (seen only while it
// slides), a caption at the top and a darker panel behind the subclass's list. Only subclasses
// are made: they build the widget tree, set `list` and start the slide out themselves.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <string>

#include "sprock/geometry.h"
#include "sprock/gui.h"
#include "velk/clock.h"

namespace tav::gfx {
class Font;
}
class Widget_List;

class Sliding_Menu_GUI : public tav::gui::GUI {
public:
	static constexpr velk::Ticks slide_duration = 250;

	~Sliding_Menu_GUI() override;

	// Ends a slide in once its time is over; ends a slide out by leaving the stack.
	void update() override;
	// The panel (moved by the slide), its bottom edge, the list's backing and the widget tree.
	void draw() override;
	// The caption, then the unshifted matrices back for everything drawn later.
	void draw_fore() override;

	void set_caption(std::string new_caption) { caption = std::move(new_caption); }
	const std::string &get_caption() const { return caption; }
	// Where the caption is drawn (centred at the top).
	tav::util::Rectangle<int> caption_box() const;
	// Sets both slide flags; the slide's start time stays. (false, false) shows the panel at rest.
	void set_fading(bool in, bool out);
	// Starts sliding up out of view; the screen leaves the stack when the slide ends.
	void start_sliding_out();
	bool is_sliding() const { return sliding_in || sliding_out; }
	bool is_sliding_in() const { return sliding_in; }
	bool is_sliding_out() const { return sliding_out; }
	// Whenever the panel stands still (it has no opening transition): not while it slides.
	bool takes_presses() const override { return !is_transitioning_out() && !is_sliding(); }
	Widget_List *get_list() const { return list; }

	// How far the panel is moved up (a negative y offset) elapsed ms into a slide, for a screen
	// height h and a shadow image height shadow_h: the whole panel and its edge above the screen
	// at the start of a slide in, decelerating into place; sliding out is the reverse.
	static float slide_offset(bool in, velk::Ticks elapsed, int h, int shadow_h);

protected:
	Sliding_Menu_GUI();

	// Milliseconds since the current slide began (never negative).
	velk::Ticks slide_elapsed() const;

	// The subclass's list; the widget tree owns it. Set before the first draw.
	Widget_List *list = nullptr;
	bool sliding_in = true;
	bool sliding_out = false;
	velk::Ticks slide_start = 0;
	SDL_Color background_colour;
	glm::mat4 slide_modelview{1.0f};
	glm::mat4 slide_projection{1.0f};
	std::string caption;

private:
	// The bold font, or the main font for a caption too wide for it.
	tav::gfx::Font *caption_font() const;
};
