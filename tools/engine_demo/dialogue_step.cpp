// The demo's dialogue box.
#include "dialogue_step.h"

#include "demo_globals.h"
#include "sprock/font.h"
#include "sprock/mml.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/task.h"
#include "wulx3/event.h"

namespace demo {

std::vector<std::string> dialogue_pages(const std::string &text)
{
	std::vector<std::string> pages;
	size_t start = 0;
	while (true) {
		size_t end = text.find('^', start);
		pages.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return pages;
}

Dialogue_Step::Dialogue_Step(std::string tag, std::string text, velk::Task *task) :
	velk::Step(task), tag(std::move(tag)), pages(dialogue_pages(text))
{
}

bool Dialogue_Step::run()
{
	// Recorded on the first run, and read through is_started by dialogue_active.
	started = true;
	if (page < pages.size())
		return true;
	// Once the page index has passed the last page, the step sends its done signal and reports
	// finished.
	send_done_signal();
	return false;
}

void Dialogue_Step::handle_event(WULX_Event *event)
{
	// An action is a non-repeated key press of key_b1, a press of joystick button joy_b1, or any
	// mouse button numbered 1 or higher.
	bool action = (event->type == WULX_KEY_DOWN && !event->keyboard.is_repeat &&
	                  event->keyboard.code == velk::globals->key_b1) ||
	              (event->type == WULX_JOY_DOWN && event->joystick.button == velk::globals->joy_b1) ||
	              (event->type == WULX_MOUSE_DOWN && event->mouse.button >= 1);
	// Turning the page stops at pages.size(); that value is what makes run finish.
	if (action && page < pages.size()) {
		page++;
		if (velk::globals->button_sound)
			velk::globals->button_sound->play(false);
	}
}

void Dialogue_Step::draw_fore()
{
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr || page >= pages.size())
		return;
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	const int line = font->get_height() + 1;
	const float top = (float)(screen.h - 3 * line - 6);
	tav::gfx::draw_filled_rectangle(palette_colour(window_ink), {2.0f, top}, {(float)screen.w - 4, (float)(3 * line + 4)});
	tav::gfx::draw_rectangle(palette_colour(text_white), {2.5f, top + 0.5f}, {(float)screen.w - 5, (float)(3 * line + 3)}, 1);
	bool full = false;
	int lines = 0, widest = 0;
	SDL_Color white = palette_colour(text_white);
	int indent = 0;
	// The speaker's name shows only on the first page, in gold. The page text's first line is
	// indented by the name's width.
	if (page == 0 && !tag.empty()) {
		font->draw(palette_colour(gold), tag, {5.0f, top + 2}, true);
		indent = font->get_text_width(tag);
	}
	// Each page is wrapped into the screen width minus the margins, with at most three lines.
	font->draw_wrapped(white, pages[page], {5.0f, top + 2}, screen.w - 10, line, 3, 1 << 30, 0, false, full, lines,
		widest, true, false, indent);
}

} // namespace demo
