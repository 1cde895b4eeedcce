// The ending credits that the mountain pass's script runs once Gayan is beaten: the picture fades
// to black over five seconds and the credits music starts; 78 lines and the studio's logo scroll
// up 0.2 pixels a tick between gradient borders; the last line stays five seconds; music and
// picture fade out over five more, and the game quits to the title screen.
//
// Credits_Roll is the sequence's clock and state. Every change of state happens in its tick (the
// area script's run), once: frames only draw what the state says, so a slow machine that skips
// frames, or one that draws a frame twice between ticks, neither changes the timing nor repeats
// the end (the achievement, the quit).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "velk/clock.h"

namespace tav::gfx {
class Image;
}

namespace credits {

constexpr int fade_in_ms = 5000;
constexpr int hold_ms = 5000;
constexpr int fade_out_ms = 5000;
constexpr float scroll_per_tick = 0.2f;
// The logo takes the place of this line; the list has this many lines.
constexpr int logo_line = 74;
constexpr int num_lines = 78;
// Achievements: the credits began in a game played through (not loaded, not a boss retry), and
// the credits have ended.
constexpr int achievement_credits_started = 8;
constexpr int achievement_credits_ended = 9;

// The credits' lines in the current language: blanks, translated names and roles, and last the
// studio's line marked with a leading "^" (drawn in the bold font when it fits).
std::vector<std::string> credits_lines();

} // namespace credits

class Credits_Roll {
public:
	enum class Phase { idle, fading_in, scrolling, holding, fading_out, done };

	// The fade to black starts at the game-clock time now.
	void begin(velk::Ticks now);
	// One logic tick at game-clock time now, for a screen screen_height pixels high whose lines
	// are line_height apart: moves the scroll and makes each change of phase once. The changes
	// call the hooks below.
	void tick(velk::Ticks now, int screen_height, int line_height);

	Phase get_phase() const { return phase; }
	bool is_running() const { return phase != Phase::idle; }
	// The credits cover the screen (the fade to black is over).
	bool is_shown() const { return phase >= Phase::scrolling; }
	// How far the lines have moved up, in pixels (0 or negative).
	float get_scroll() const { return -credits::scroll_per_tick * static_cast<float>(scroll_ticks); }
	int get_scroll_ticks() const { return scroll_ticks; }
	// The black drawn over the map while fading in, or over the credits while fading out: 0 to 1.
	float get_black(velk::Ticks now) const;
	// The share of the credits music's volume left: 1 until the fade out, then down to 0.
	float get_music_share(velk::Ticks now) const;
	velk::Ticks get_start_time() const { return start_time; }
	velk::Ticks get_scroll_end_time() const { return scroll_end_time; }

	// What the changes of phase do; each runs at most once per roll.
	std::function<void()> on_shown; // the credits music starts
	std::function<void()> on_end;   // music stopped, achievement, quit to the title

private:
	Phase phase = Phase::idle;
	velk::Ticks start_time = 0;
	velk::Ticks scroll_end_time = 0;
	int scroll_ticks = 0;
};

// Draws the credits over the whole screen: black, the side and top/bottom gradients, the lines
// that are on screen (dimmed where they enter a gradient) and the logo, then the fade out's black.
// The images may be null (they are then left out).
void draw_credits(const Credits_Roll &roll, const std::vector<std::string> &lines, velk::Ticks now,
	tav::gfx::Image *logo, tav::gfx::Image *side_gradient, tav::gfx::Image *top_bottom_gradient);

// The line height of the credits: the main font's height and 2 pixels.
int credits_line_height();
