// Screens: the base class of everything on the platform's screen stack, with its
// opening and closing transitions; and the native message box.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "sprock/geometry.h"

class WULX;
class WULX_Widget;
class WULX_Event;

namespace tav::gui {

// A screen on tav::sprock::guis. Its creator pushes it; the platform core hands
// the top screen events and every screen a tick, and deletes a screen once its
// closing transition has ended. Transitions are off unless a subclass turns
// them on: then the screen fades (or zooms) in over 200 ms from its first tick
// or draw, whichever comes first, and out over 200 ms from exit(). The opening
// ends on the logic tick, so a loop that draws no frame still opens screens.
class GUI {
public:
	static constexpr Uint32 transition_duration = 200;

	// The screen's widget manager (null until a subclass makes one); owned.
	WULX *gui = nullptr;
	// The focused widget while another screen covers this one.
	WULX_Widget *saved_focus = nullptr;

	GUI();
	virtual ~GUI();
	GUI(const GUI &) = delete;
	GUI &operator=(const GUI &) = delete;

	// Passes the event to the widget manager; a focus move plays the widget sound.
	virtual void handle_event(WULX_Event *event);
	// Once per tick while on top.
	virtual void update();
	// Once per tick while covered.
	virtual void update_background();
	// Drives this frame's transition.
	virtual void draw_back();
	// Draws the widget tree.
	virtual void draw();
	// Finishes this frame's transition.
	virtual void draw_fore();
	virtual void resize(tav::util::Size<int> new_size);
	// True for a screen that covers the whole screen: nothing below it is drawn.
	virtual bool is_fullscreen();
	// Called with true when the opening transition has ended (the result is
	// ignored) and with false when the closing one has run its time: returning
	// true then cancels the closing.
	virtual bool transition_done(bool opening);
	virtual void transition_start(float progress);
	virtual void transition_end();
	// Starts closing.
	virtual void exit();
	// The OpenGL context is about to go, and is back.
	virtual void lost_device();
	virtual void found_device();
	// Once, when the opening transition has ended.
	virtual void transition_in_done();

	void set_transition(bool on) { transition = on; }
	void use_enlarge_transition(bool on) { enlarge = on; }
	void use_shrink_transition(bool on) { shrink = on; }
	bool is_transitioning_out() const { return transitioning_out; }
	bool is_transitioning_in() const { return transition_is_in; }
	// Whether a press given now would reach what the screen shows: not before its first frame
	// or while it opens or closes; a screen that holds presses back for more (a slide, an
	// answer given) says so too.
	virtual bool takes_presses() const { return !transition_is_in && !transitioning_out; }
	// True once the closing transition has ended (at once without transitions).
	bool is_transition_out_finished();
	// Called before each frame's draw_back; the first call starts the opening.
	void pre_draw();
	// Once a logic tick while the screen is drawn: starts the opening like pre_draw and
	// ends it once its time is over, whether or not a frame is drawn.
	void advance_opening();
	// This frame is drawn into the work image and shown at opacity progress.
	void fade_transition(float progress);
	// This frame is drawn zoom times its size about the middle of the window.
	void scale_transition(float zoom);

protected:
	bool transition = false;
	bool transition_is_in = true;
	bool transitioning_out = false;
	Uint32 transition_start_time = 0;
	bool enlarge = false;
	bool shrink = false;
	glm::mat4 saved_modelview{1.0f};
	float fade = 1.0f;
	bool pre_drawn = false;

	// Transition progress 0 to 1 (may exceed 1) since transition_start_time.
	float transition_progress() const;

private:
	void end_opening();

	enum class Pending { NONE, FADE, ZOOM };
	// What transition_end has to undo this frame.
	Pending pending = Pending::NONE;
};

// The zoom factor of a screen's zoom transition at progress p (0 to 1):
// enlarging opens from 10 down to 1 and closes from 1 up to 10; shrinking opens
// from 0 up to 1 and closes from 1 down to 0.
float transition_zoom(bool enlarge, bool opening, float progress);

// ---- the native message box ----
// A fixed underlying type: a value outside the list is still a value, handled as unknown.
enum Popup_Type : int {
	OK = 0,    // one button, "OK"
	YESNO = 1, // "Yes" and "No"
};

// Shows a modal message box and waits for a choice: 0 for "OK" or "Yes", 1 for
// "No", -1 when nothing could be shown (the text is logged). "^" separates
// lines; at most five are shown.
int popup(std::string title, std::string text, Popup_Type type);
// The X11 box behind popup. Opens its own connection to the display, so it
// also works when graphics never started.
int x_popup(std::string title, std::string text, Popup_Type type);

namespace internal {
// Replaces the message box (tests that must never wait for a player); null restores it.
using Popup_Handler = int (*)(const std::string &title, const std::string &text, Popup_Type type);
void set_popup_handler(Popup_Handler handler);

// The lines a message box shows: split at "^", trimmed, empty ones skipped,
// ending at the first empty piece; at most five.
std::vector<std::string> popup_lines(const std::string &text);

// Where everything of a message box goes, in X11 pixels.
struct Popup_Layout {
	int width = 0, height = 0;
	int line_height = 0;
	std::vector<tav::util::Point<int>> text_positions; // left end of each baseline
	std::vector<tav::util::Rectangle<int>> buttons;
	std::vector<tav::util::Point<int>> label_positions;
};
// text_widths: each line's width; label_widths: each button label's width.
Popup_Layout popup_layout(const std::vector<int> &text_widths, const std::vector<int> &label_widths, int ascent,
	int descent);
// The button under (x, y), or -1.
int popup_button_at(const Popup_Layout &layout, int x, int y);
} // namespace internal

} // namespace tav::gui
