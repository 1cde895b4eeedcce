// The numbers of the battle screen: where the stat panels and the indicator box stand, the enemy names
// counted for the left panel, the colours of the panel rows, the background frame and where the status
// marks and the selection arrow go. Pure functions of their inputs, so they are checked without a window.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"

namespace battle_panels {

// Palette entries of the boxes and rows.
constexpr int box_fill_top = 24;
constexpr int box_fill_bottom = 22;
constexpr int box_inner_border = 24;
constexpr int box_outer_border = 27;
constexpr int text_shadow = 24;
constexpr int row_highlighted = 13;
constexpr int row_their_turn = 11;
constexpr int row_plain = 20;
constexpr int row_low_health = 9;

struct Layout {
	int mx = 0; // side margin
	int my = 0; // top and bottom margin
	int pw = 0; // width of one panel (the two share the screen's width)
	int lh = 0; // the font's line height
	int ph = 0; // panel height: two lines
	int py = 0; // panel top

	int line_y(int line) const { return py + 2 + line * (lh + 1); }
	// The left edge of the party panel.
	int party_x() const { return mx + pw; }
};

Layout layout(tav::util::Size<int> screen, int line_height);

struct Name_Count {
	std::string name;
	int count = 0;
};

// Every enemy name once with how often it appears, names in ascending order.
std::vector<Name_Count> count_names(const std::vector<std::string> &names);

// The palette entry of an enemy panel row.
int enemy_row_colour(bool highlighted, bool their_turn);
// The palette entry of a party panel row: low health (15 % of the maximum or below) shows in entry 9.
int party_row_colour(bool highlighted, bool their_turn, int hp, int max_hp);

// The background frame shown at now for frames shown delay ms each since start (0 for a still picture).
int background_frame(velk::Ticks now, velk::Ticks start, int delay, int frames);

// Where a status mark of mark_size goes over a fighter drawn at pos whose sprite bounds run from tl to br:
// centred (poison) or on the top edge (blindness).
tav::util::Point<int> status_mark_position(tav::util::Point<int> pos, tav::util::Point<int> tl,
	tav::util::Point<int> br, tav::util::Size<int> mark_size, bool top_edge);

// The offset of the selection arrow from a fighter's decoration point: half a tile out, raised to the top
// of the fighter's frame when the arrow is taller.
tav::util::Point<int> selection_arrow_offset(int tile_size, int frame_h, int arrow_h);

// The left edge of the indicator box for a text text_w wide: at the left margin when flagged, else against
// the right margin.
int indicator_x(bool flag, int text_w, int screen_w, int mx);

// Whether the screen shows the fade colour after a lost battle: only once the whole delay has passed.
bool gameover_screen_shown(bool gameover, velk::Ticks now, velk::Ticks gameover_time, int delay);

} // namespace battle_panels
