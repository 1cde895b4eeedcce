// The numbers of the battle screen.
#include "battle/battle_panels.h"

#include <map>

#include "core/general.h"

namespace battle_panels {

// The margins are 3 % of each screen side, truncated, and the two panels share the width left
// between the side margins, two lines plus padding high, resting on the bottom margin. For
// example, a 320x180 screen with line height 8 gives mx 9, my 5, pw 151, ph 26 and py 149.
Layout layout(tav::util::Size<int> screen, int line_height)
{
	Layout l;
	l.mx = static_cast<int>(static_cast<float>(screen.w) * 0.03f);
	l.my = static_cast<int>(static_cast<float>(screen.h) * 0.03f);
	l.pw = (screen.w - 2 * l.mx) / 2;
	l.lh = line_height;
	l.ph = (line_height + 5) * 2;
	l.py = screen.h - l.ph - l.my;
	return l;
}

std::vector<Name_Count> count_names(const std::vector<std::string> &names)
{
	// The map merges repeated names and keeps them in ascending order; no names give an empty
	// list.
	std::map<std::string, int> counts;
	for (const std::string &name : names)
		counts[name]++;
	std::vector<Name_Count> list;
	for (const auto &[name, count] : counts)
		list.push_back({name, count});
	return list;
}

int enemy_row_colour(bool highlighted, bool their_turn)
{
	if (highlighted)
		return row_highlighted;
	return their_turn ? row_their_turn : row_plain;
}

int party_row_colour(bool highlighted, bool their_turn, int hp, int max_hp)
{
	if (highlighted)
		return row_highlighted;
	// A highlighted row wins over the acting fighter's row, and only a row that is neither shows
	// the low-health entry.
	if (their_turn)
		return row_their_turn;
	return hp_warning_value(hp, max_hp) <= 0 ? row_low_health : row_plain;
}

int background_frame(velk::Ticks now, velk::Ticks start, int delay, int frames)
{
	// Without this guard a delay or frame count of 0 would divide by zero.
	if (delay <= 0 || frames <= 0)
		return 0;
	// A clock still before start counts as frame 0. For example, delay 250, 4 frames and 1300
	// elapsed give 1300/250 = 5, and 5 % 4 gives frame 1.
	const velk::Ticks elapsed = now >= start ? now - start : 0;
	return static_cast<int>((elapsed / static_cast<velk::Ticks>(delay)) % static_cast<velk::Ticks>(frames));
}

tav::util::Point<int> status_mark_position(tav::util::Point<int> pos, tav::util::Point<int> tl,
	tav::util::Point<int> br, tav::util::Size<int> mark_size, bool top_edge)
{
	const int w = br.x - tl.x;
	const int h = br.y - tl.y;
	// For example, pos (100,50), tl (2,4), br (30,36) and an 8x8 mark give x 112, and y 66 centred
	// or 54 on the top edge.
	const int x = pos.x + tl.x + w / 2 - mark_size.w / 2;
	const int y = top_edge ? pos.y + tl.y : pos.y + tl.y + h / 2 - mark_size.h / 2;
	return {x, y};
}

tav::util::Point<int> selection_arrow_offset(int tile_size, int frame_h, int arrow_h)
{
	// A 32-pixel arrow beside a 24-pixel frame gets y -8, which lifts it by the difference.
	return {tile_size / 2, arrow_h > frame_h ? frame_h - arrow_h : 0};
}

int indicator_x(bool flag, int text_w, int screen_w, int mx)
{
	// For example, text 40 wide on a 320 screen with margin 9 puts the box at 320 - 47 - 9 = 264.
	return flag ? mx : screen_w - (text_w + 7) - mx;
}

bool gameover_screen_shown(bool gameover, velk::Ticks now, velk::Ticks gameover_time, int delay)
{
	// The comparison is inclusive, so the colour shows from the very tick the delay ends.
	return gameover && now >= gameover_time + static_cast<velk::Ticks>(delay);
}

} // namespace battle_panels
