// The screen base class and its transitions; the entry point of the native message box.
#include "sprock/gui.h"

#include <glm/gtc/matrix_transform.hpp>

#include "links.h"
#include "sprock/sprock.h"
#include "wulx3/wulx3.h"

namespace tav::gui {

// Screens run an optional opening or closing transition, timed by a clock that pre_draw starts on
// the first frame or exit restarts on closing. Each frame, draw_back turns elapsed time into
// progress and calls transition_start, which applies a zoom or fade and records it in pending;
// draw_fore calls transition_end to undo that pending change, so whatever is drawn between them is
// transformed. is_transition_out_finished reports when the closing clock has run out.
// transition_zoom maps progress to a scale: enlarging opens from 10 down to 1 (progress 0.5 gives
// 5.5), and shrinking opens from 0 up to 1.
float transition_zoom(bool enlarge, bool opening, float progress)
{
	if (enlarge) {
		return opening ? 1.0f + 9.0f * (1.0f - progress) : 1.0f + 9.0f * progress;
	}
	return opening ? progress : 1.0f - progress;
}

GUI::GUI() = default;

GUI::~GUI()
{
	// The widget tree in gui belongs to the screen and is deleted with it.
	delete gui;
}

void GUI::handle_event(WULX_Event *event)
{
	if (gui == nullptr) {
		return;
	}
	// Focus is read before and after handling, so the widget sound plays only when a focus event
	// actually moved focus, not when focus stayed where it was.
	WULX_Widget *focus_before = gui->get_focus();
	gui->handle_event(event);
	if (event->type == WULX_FOCUS && gui->get_focus() != focus_before) {
		sprock::links::play_widget_sound();
	}
}

void GUI::update() {}

void GUI::update_background() {}

float GUI::transition_progress() const
{
	// The unsigned tick difference is not clamped, so progress goes past 1.0 once the duration has
	// passed; callers test for >= 1.
	Uint32 elapsed = sprock::get_ticks() - transition_start_time;
	return static_cast<float>(elapsed) / static_cast<float>(transition_duration);
}

void GUI::draw_back()
{
	if (!transition) {
		transition_is_in = false;
		return;
	}
	// Closing wins: a screen that exits while still opening animates as closing from then on.
	bool closing = transitioning_out;
	bool opening = transition_is_in && !closing;
	float p = transition_progress();
	if (p >= 1.0f) {
		if (opening) {
			end_opening();
		} else if (closing) {
			// The fully closed look, held until the core removes the screen.
			transition_start(1.0f);
		}
	} else if (opening || closing) {
		// Mid-transition: apply this frame's transform, which draw_fore then undoes.
		transition_start(p);
	}
}

void GUI::draw()
{
	if (gui != nullptr) {
		gui->draw();
	}
}

void GUI::draw_fore()
{
	// Only the states in which draw_back may have set a pending transform call transition_end.
	if (transition && (transition_is_in || transitioning_out)) {
		transition_end();
	}
}

void GUI::resize(tav::util::Size<int> new_size)
{
	if (gui != nullptr) {
		gui->resize(new_size.w, new_size.h);
	}
}

bool GUI::is_fullscreen()
{
	return false;
}

bool GUI::transition_done(bool)
{
	return false;
}

void GUI::transition_start(float progress)
{
	// Anything that is not closing uses the opening curve, so closing plays the same progress in
	// reverse.
	bool opening = !transitioning_out;
	if (enlarge || shrink) {
		scale_transition(transition_zoom(enlarge, opening, progress));
	} else {
		fade_transition(opening ? progress : 1.0f - progress);
	}
}

void GUI::transition_end()
{
	// pending is copied and cleared first, so each applied transform is undone exactly once.
	Pending what = pending;
	pending = Pending::NONE;
	sprock::links::flush_text();
	glm::mat4 modelview, proj;
	sprock::links::get_matrices(modelview, proj);
	// A zoom restores the modelview saved by scale_transition, keeping the current projection.
	if (what == Pending::ZOOM) {
		sprock::links::apply_matrices(saved_modelview, proj);
	} else if (what == Pending::FADE) {
		sprock::links::end_work_image(fade);
	} else {
		sprock::links::apply_matrices(modelview, proj);
	}
}

void GUI::exit()
{
	// The flag is set even with transitions off; is_transition_out_finished then reports true at
	// once.
	transitioning_out = true;
	if (transition) {
		transition_start_time = sprock::get_ticks();
	}
}

void GUI::lost_device() {}

void GUI::found_device() {}

void GUI::transition_in_done() {}

bool GUI::is_transition_out_finished()
{
	if (!transitioning_out) {
		return false;
	}
	if (!transition) {
		return true;
	}
	if (sprock::get_ticks() - transition_start_time < transition_duration) {
		return false;
	}
	// A transition_done that returns true cancels the close: the flag drops and the screen stays.
	// The base version always returns false.
	if (transition_done(false)) {
		transitioning_out = false;
		return false;
	}
	return true;
}

void GUI::pre_draw()
{
	// Only the first call starts the clock.
	if (pre_drawn) {
		return;
	}
	pre_drawn = true;
	// A screen that is already closing keeps the clock exit() started.
	if (!transitioning_out) {
		transition_start_time = sprock::get_ticks();
	}
}

void GUI::advance_opening()
{
	pre_draw();
	if (!transition) {
		transition_is_in = false;
	} else if (transition_is_in && !transitioning_out && transition_progress() >= 1.0f) {
		end_opening();
	}
}

void GUI::end_opening()
{
	transition_is_in = false;
	transition_done(true);
	transition_in_done();
}

void GUI::fade_transition(float progress)
{
	// At most one transform is pending at a time; an earlier one is undone before the new one is
	// applied.
	if (pending != Pending::NONE) {
		transition_end();
	}
	fade = progress;
	sprock::links::begin_work_image();
	pending = Pending::FADE;
}

void GUI::scale_transition(float zoom)
{
	if (pending != Pending::NONE) {
		transition_end();
	}
	using sprock::real_screen_size;
	using sprock::screen_size;
	// Worked example: screen width 320, scale 3, zoom 1 gives k 3 and a 960-wide image; with a
	// real width of 1000, tx = -((960 - 1000) / 2) = 20, which centres it. At zoom 2, k is 6 and
	// tx = -460.
	float k = sprock::scale * zoom;
	int tx = -((static_cast<int>(static_cast<float>(screen_size.w) * k) - real_screen_size.w) / 2);
	int ty = -((static_cast<int>(static_cast<float>(screen_size.h) * k) - real_screen_size.h) / 2);
	// With the d-pad area below, ty also moves up by half the spare height, less the screen
	// offset.
	if (sprock::allow_dpad_below) {
		ty -= static_cast<int>((static_cast<float>(real_screen_size.h) -
		                           static_cast<float>(screen_size.h) * sprock::scale) *
		                           0.5f -
		                       static_cast<float>(sprock::screen_offset.y));
	}
	glm::mat4 proj;
	// The current modelview is kept in saved_modelview for transition_end to put back.
	sprock::links::get_matrices(saved_modelview, proj);
	glm::mat4 modelview = glm::translate(glm::mat4(1.0f), glm::vec3(static_cast<float>(tx), static_cast<float>(ty), 0.0f));
	modelview = glm::scale(modelview, glm::vec3(k, k, 1.0f));
	sprock::links::apply_matrices(modelview, proj);
	pending = Pending::ZOOM;
}

namespace {
internal::Popup_Handler popup_handler = nullptr;
}

void internal::set_popup_handler(Popup_Handler handler)
{
	popup_handler = handler;
}

int popup(std::string title, std::string text, Popup_Type type)
{
	// An installed handler takes every popup; without one, x_popup shows it.
	if (popup_handler) {
		return popup_handler(title, text, type);
	}
	return x_popup(title, text, type);
}

} // namespace tav::gui
