// The dialogue box: a speaker tag and a text in a banded box, revealed letter by letter two lines
// a page, paged with the action key, freezing the map while it is open.
//
// Scripts, battles and the globals' do_dialogue make it; the steps that wait on it are its
// monitors and get its done signal once, after the last page.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/globals.h"
#include "velk/step.h"

namespace tav::gfx {
class Sprite;
}
namespace velk {
class Game;
class System;
class Task;
} // namespace velk

class Dialogue_Step : public velk::Step {
public:
	// Milliseconds a character takes to appear in speech.
	static constexpr int reveal_delay = 50;
	// Milliseconds the box takes to slide in and to fade out.
	static constexpr int transition_time = 250;

	// tag is drawn unchanged (callers append the engine's tag ending); text is already translated.
	Dialogue_Step(std::string tag, std::string text, velk::Dialogue_Type type, velk::Dialogue_Position position,
		velk::Task *task, bool darken);
	~Dialogue_Step() override;

	bool run() override;
	void handle_event(WULX_Event *event) override;
	void draw_fore() override;
	void start() override;

	// With false the last page only sends the done signal; whoever waits calls dismiss().
	void set_dismissable(bool value) { dismissable = value; }
	// Gives the map back and lets the box fade out on its own.
	void dismiss();

	// Top or bottom once started.
	velk::Dialogue_Position get_position() const { return position; }
	const std::string &get_tag() const { return tag; }
	const std::string &get_text() const { return text; }
	bool is_dismissed() const { return dismissed; }
	bool is_done() const { return done; }
	// Characters (code points) of the text already paged past.
	int get_offset() const { return offset; }

	// The box's layout in virtual-screen pixels: inner height, the gap a bottom box is moved up
	// by, its top, the screen margins and where the text starts. Null outputs are skipped.
	static void get_positions(int *h, int *gap, int *y, tav::util::Size<int> *margins,
		tav::util::Point<int> *text_position, velk::Dialogue_Position position);

private:
	// The characters of the current page that fit and whether all of it is revealed.
	int measure_page(bool &revealed);
	// Where the box stands when the position is automatic and no battle runs.
	velk::Dialogue_Position automatic_position() const;
	void freeze_map();
	void thaw_map();
	int revealed_time() const;

	std::string tag;
	std::string text;
	velk::Dialogue_Type type;
	velk::Dialogue_Position position;
	velk::Ticks reveal_start = -1;
	velk::Ticks open_time = 0;
	int offset = 0;
	int tag_width = 0;
	tav::util::Point<int> text_position = {0, 0};
	bool dismissed = false;
	velk::System *movement_system = nullptr;
	bool movement_was_paused = false;
	std::vector<tav::gfx::Sprite *> stopped_sprites;
	velk::Ticks dismiss_time = 0;
	bool dismissable = true;
	bool in_battle = false;
	int draw_counter = 0;
	bool done = false;
	bool darken = false;
	// The map was frozen by start and is not yet given back.
	bool frozen = false;
};

// A box in a new System and Task of game, whose done signal reaches monitor (may be null) and
// every step waiting for the next dialogue (the globals' list, emptied). Null without a game.
Dialogue_Step *add_dialogue_box(velk::Game *game, std::string tag, std::string text, velk::Dialogue_Type type,
	velk::Dialogue_Position position, velk::Step *monitor, bool darken);

// Code points in a UTF-8 text.
int utf8_length(const std::string &text);
// The text from the code point `from` on.
std::string utf8_tail(const std::string &text, int from);
