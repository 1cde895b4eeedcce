// The video settings screen: window sizes and fullscreen modes, applied at once.
#include "menus/settings/video_settings.h"

#include <algorithm>

#include "core/launcher.h"
#include "core/settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/widgets/list.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "wulx3/wulx3.h"

using tav::util::Size;

namespace {

constexpr int text_window_heading = 1544;
constexpr int text_fullscreen_heading = 1545;

// The view the window sizes are checked against; it is also the size passed to gfx::restart.
constexpr Size<int> view{144, 81};

} // namespace

const std::vector<Size<int>> &candidate_window_sizes()
{
	// Kept largest first, because fitting_window_sizes only drops entries from the front.
	static const std::vector<Size<int>> sizes = {{5120, 2880}, {3840, 2160}, {2560, 1440}, {1920, 1080},
		{1440, 810}, {1280, 720}, {960, 540}, {640, 360}};
	return sizes;
}

std::vector<Size<int>> fitting_window_sizes(int scale)
{
	std::vector<Size<int>> sizes = candidate_window_sizes();
	// Because every candidate is smaller than the one before it, the first one that fits ends the
	// loop. For example, scale 10 allows 1440x810: 5120x2880 down to 1920x1080 are dropped and
	// 1440x810 and below stay. A scale of 0 or less empties the list.
	while (!sizes.empty() && (sizes.front().w > view.w * scale || sizes.front().h > view.h * scale)) {
		sizes.erase(sizes.begin());
	}
	return sizes;
}

std::vector<Size<int>> usable_fullscreen_modes(const std::vector<Size<int>> &modes)
{
	std::vector<Size<int>> usable;
	for (const Size<int> &mode : modes) {
		// Keeps the modes at least 576x324 in both dimensions, with the input's order and any
		// repeats left as they are.
		if (mode.w >= view.w * 4 && mode.h >= view.h * 4) {
			usable.push_back(mode);
		}
	}
	return usable;
}

std::string video_size_row(Size<int> size)
{
	// set_selected compares this exact text with the list items, so the rows and the search must
	// both be built by this function.
	return "   " + std::to_string(size.w) + "x" + std::to_string(size.h);
}

Video_Settings_GUI::Video_Settings_GUI() : Settings_Screen(Settings_GUI::row_name(Settings_GUI::VIDEO))
{
	// Made one row high; build_list_tree resizes it.
	auto *rows = new Widget_List(0.9f, 1);
	build_list_tree(rows);
	rows->set_disabled_text_colour(tav::sprock::palette[11]);
	rows->set_disabled_text_shadow_colour(tav::sprock::black);
	set_text();
}

Video_Settings_GUI::~Video_Settings_GUI() = default;

void Video_Settings_GUI::set_text()
{
	// Clears the disabled flags of the old rows first, so a heading position from an earlier build
	// does not stay disabled on a size row.
	for (int row = 0; row < list->get_size(); row++) {
		list->set_disabled(row, false);
	}
	std::vector<std::string> items = {velk::translate(text_window_heading)};
	window_sizes = fitting_window_sizes(tav::gfx::get_max_comfortable_scale(view));
	for (const Size<int> &size : window_sizes) {
		items.push_back(video_size_row(size));
	}
	items.push_back(velk::translate(text_fullscreen_heading));
	fullscreen_modes = usable_fullscreen_modes(tav::gfx::get_supported_video_modes());
	for (const Size<int> &mode : fullscreen_modes) {
		items.push_back(video_size_row(mode));
	}
	list->set_items(items);
	// Row 0 is the window heading and row n+1 is the fullscreen heading, where n is the number of
	// window sizes. For example, with 3 window sizes, rows 1 to 3 are sizes, row 4 is the heading
	// and the modes start at row 5.
	list->set_disabled(0, true);
	list->set_disabled(static_cast<int>(window_sizes.size()) + 1, true);
	set_selected();
}

void Video_Settings_GUI::set_selected()
{
	const std::string current = video_size_row(tav::sprock::real_screen_size);
	const int n = static_cast<int>(window_sizes.size());
	// Only the window rows are searched, or only the fullscreen rows in real fullscreen, because
	// the same size text can appear in both groups.
	int first = 1, last = n;
	if (tav::gfx::is_real_fullscreen()) {
		first = n + 2;
		last = list->get_size() - 1;
	}
	// When no row matches, row 0, the window heading, stays selected.
	int selected = 0;
	for (int row = first; row <= last; row++) {
		if (list->get_item(row) == current) {
			selected = row;
			break;
		}
	}
	list->set_selected(selected);
	const int visible = list->visible_rows();
	int top = 0;
	if (list->get_size() > visible) {
		// Centres the selection within the visible rows, clamped to the list. For example, with 12
		// rows, 5 visible and row 10 selected, 10 - 2 = 8 is clamped to 12 - 5 = 7.
		top = std::min(std::max(0, selected - visible / 2), list->get_size() - visible);
	}
	list->set_top(top);
}

void Video_Settings_GUI::found_device()
{
	Settings_Screen::found_device();
	set_text();
}

void Video_Settings_GUI::update()
{
	Settings_Screen::update();
	if (in_transition()) {
		return;
	}
	const int row = list->pressed();
	if (row >= 0) {
		pick(row);
	}
}

void apply_window_size(Size<int> size, bool fullscreen)
{
	Settings &s = settings();
	// The two force flags are always opposites. The sprock arguments are rebuilt from the settings
	// before the graphics restart.
	s.force_windowed = !fullscreen;
	s.force_fullscreen = fullscreen;
	s.force_screen_size = size;
	delete_sprock_args();
	set_sprock_args(false);
	tav::gfx::restart(view.w, view.h, true, -1, -1);
}

void Video_Settings_GUI::pick(int row)
{
	const int n = static_cast<int>(window_sizes.size());
	// top is read before the size is applied, because rebuilding the rows for the new display runs
	// set_selected, which moves top.
	const int top = list->get_top();
	if (row >= 1 && row <= n) {
		apply_window_size(window_sizes[row - 1], false);
	}
	else if (row >= n + 2 && row - n - 2 < static_cast<int>(fullscreen_modes.size())) {
		apply_window_size(fullscreen_modes[row - n - 2], true);
	}
	else {
		return; // a heading
	}
	// The rows were rebuilt for the new display; the picked row stays where the player left it.
	if (row < list->get_size()) {
		list->set_selected(row);
		list->set_top(std::min(top, std::max(0, list->get_size() - list->visible_rows())));
	}
}
