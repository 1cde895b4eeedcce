// An arrow read back from the game's frames.
#include "arrow_ink.h"

#include <algorithm>
#include <vector>

namespace game_test {

namespace {

// The ink inside its bounds, rows from the top.
class Ink_Mask {
public:
	// Copies the cells of in, row by row, out of a mask box_w wide; in must lie inside that mask.
	Ink_Mask(const std::vector<bool> &ink, int box_w, tav::util::Rectangle<int> in) : w(in.w), h(in.h)
	{
		for (int y = in.y; y < in.y + in.h; y++) {
			for (int x = in.x; x < in.x + in.w; x++) {
				cells.push_back(ink[static_cast<size_t>(y * box_w + x)]);
			}
		}
	}

	bool at(int x, int y) const { return cells[static_cast<size_t>(y * w + x)]; }

	bool mirrored_top_to_bottom() const
	{
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				if (at(x, y) != at(x, h - 1 - y)) {
					return false;
				}
			}
		}
		return true;
	}

	bool mirrored_left_to_right() const
	{
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				if (at(x, y) != at(w - 1 - x, y)) {
					return false;
				}
			}
		}
		return true;
	}

	int in_column(int x) const
	{
		int n = 0;
		for (int y = 0; y < h; y++) {
			n += at(x, y) ? 1 : 0;
		}
		return n;
	}

	int in_row(int y) const
	{
		int n = 0;
		for (int x = 0; x < w; x++) {
			n += at(x, y) ? 1 : 0;
		}
		return n;
	}

	// A sideways arrow mirrors top to bottom but not left to right, and its tip column holds less
	// ink than its tail. Column counts 1 then 5 give "left". Both symmetries, or neither, give
	// "unclear", and so do equal end counts.
	std::string pointing() const
	{
		const bool across = mirrored_top_to_bottom(), upright = mirrored_left_to_right();
		if (across && !upright) {
			const int first = in_column(0), last = in_column(w - 1);
			return first < last ? "left" : last < first ? "right" : "unclear";
		}
		if (upright && !across) {
			const int first = in_row(0), last = in_row(h - 1);
			return first < last ? "up" : last < first ? "down" : "unclear";
		}
		return "unclear";
	}

private:
	int w, h;
	std::vector<bool> cells;
};

} // namespace

// Ink is every pixel that differs between the two captures of the box, and pixels past the end of
// without are never ink. The result is the ink's tight bounds on screen with a direction, or a
// zero-size box at the box's corner marked "none".
Arrow_Ink arrow_ink(const Screen_Box &with, const Screen_Box &without)
{
	const tav::util::Rectangle<int> box = with.box;
	std::vector<bool> ink(with.pixels.size());
	// These start past the far edges, so the first ink pixel sets all four; right still at -1
	// means nothing differed.
	int left = box.w, top = box.h, right = -1, bottom = -1;
	for (int y = 0; y < box.h; y++) {
		for (int x = 0; x < box.w; x++) {
			const size_t i = static_cast<size_t>(y * box.w + x);
			ink[i] = i < without.pixels.size() && !(with.pixels[i] == without.pixels[i]);
			if (ink[i]) {
				left = std::min(left, x);
				top = std::min(top, y);
				right = std::max(right, x);
				bottom = std::max(bottom, y);
			}
		}
	}
	if (right < 0) {
		return {{box.x, box.y, 0, 0}, "none"};
	}
	const tav::util::Rectangle<int> in{left, top, right - left + 1, bottom - top + 1};
	return {{box.x + left, box.y + top, in.w, in.h}, Ink_Mask(ink, box.w, in).pointing()};
}

} // namespace game_test
