// The demo's title screen.
#include "title_gui.h"

#include "demo_globals.h"
#include "sprock/font.h"
#include "sprock/mml.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "wulx3/event.h"

namespace demo {

namespace {

// Demo texts in text/<language>.utf8.
constexpr int text_title_line = 9003;
constexpr int text_new_game = 9004;
constexpr int text_quit = 9005;
constexpr int text_continue = 9006;
// These indices match the order of ids in draw.
constexpr int choice_new_game = 0;
constexpr int choice_continue = 1;
constexpr int choice_quit = 2;
constexpr int num_choices = 3;

} // namespace

Title_GUI::Title_GUI(Demo_Globals *owner) : owner(owner) {}

void Title_GUI::handle_event(WULX_Event *event)
{
	const velk::Globals &g = *velk::globals;
	// Non-key events give key 0 here, so only focus and joystick events can move or act.
	int key = event->type == WULX_KEY_DOWN ? event->keyboard.code : 0;
	bool up = key == g.key_u || (event->type == WULX_FOCUS && event->focus.type == WULX_FOCUS_UP);
	bool down = key == g.key_d || (event->type == WULX_FOCUS && event->focus.type == WULX_FOCUS_DOWN);
	bool action = key == g.key_b1 || (event->type == WULX_JOY_DOWN && event->joystick.button == g.joy_b1);
	bool back = key == g.key_b2 || (event->type == WULX_JOY_DOWN && event->joystick.button == g.joy_b2);
	if ((up || down) && tav::sprock::widget_mml)
		tav::sprock::widget_mml->play(false);
	if (up)
		choice = (choice + num_choices - 1) % num_choices;
	if (down)
		choice = (choice + 1) % num_choices;
	if (back)
		choice = choice_quit;
	if (!action && !back)
		return;
	// New game and Continue close the title only when the globals call succeeds; on failure the
	// title stays on screen.
	if (choice == choice_new_game && !is_transitioning_out() && owner->start_new_game()) {
		exit();
		return;
	}
	if (choice == choice_continue && !is_transitioning_out() && owner->continue_game()) {
		exit();
		return;
	}
	if (choice == choice_quit && !is_transitioning_out()) {
		owner->choose_quit();
		exit();
	}
}

void Title_GUI::draw()
{
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	// The background is drawn first, so with no font the screen is just the night colour.
	tav::gfx::draw_filled_rectangle(palette_colour(night), {0, 0}, tav::util::Size<float>(screen));
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr)
		return;
	const float centre = screen.w / 2.0f;
	const int line = font->get_height() + 2;
	// The name sits three lines above the centre and the subtitle two lines above; the choices run
	// from the centre downward.
	font->draw(palette_colour(gold), "Ferrowyn", {centre, (float)(screen.h / 2 - 3 * line)}, true, true);
	font->draw(palette_colour(text_white), velk::translate(text_title_line), {centre, (float)(screen.h / 2 - 2 * line)},
		true, true);
	const int ids[] = {text_new_game, text_continue, text_quit};
	for (int i = 0; i < num_choices; i++) {
		SDL_Color colour = palette_colour(i == choice ? jade : text_white);
		std::string text = velk::translate(ids[i]);
		if (i == choice)
			text = "> " + text + " <";
		font->draw(colour, text, {centre, (float)(screen.h / 2 + i * line)}, true, true);
	}
}

} // namespace demo
