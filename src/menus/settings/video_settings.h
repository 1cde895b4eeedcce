// The video settings screen: the window sizes that fit the desktop and the display's fullscreen
// modes in one list under two headings. A picked row takes effect at once (the window is made
// anew); config.ini gets it when the screen is left.
#pragma once

#include <string>
#include <vector>

#include "menus/settings/settings_screen.h"
#include "sprock/geometry.h"

// Window sizes offered, largest first: whole multiples of the 144 x 81 view, 40 down to 5 times.
const std::vector<tav::util::Size<int>> &candidate_window_sizes();
// The candidates no wider than 144 * scale and no taller than 81 * scale.
std::vector<tav::util::Size<int>> fitting_window_sizes(int scale);
// The modes at least four times the view (576 x 324), in their order.
std::vector<tav::util::Size<int>> usable_fullscreen_modes(const std::vector<tav::util::Size<int>> &modes);
// A size row's text: three spaces, width, "x", height.
std::string video_size_row(tav::util::Size<int> size);
// Remakes the window at that size, in a window or in exclusive fullscreen, as a picked row does;
// config.ini gets it only when the settings are saved.
void apply_window_size(tav::util::Size<int> size, bool fullscreen);

class Video_Settings_GUI : public Settings_Screen {
public:
	// The caller pushes it onto the screen stack.
	Video_Settings_GUI();
	~Video_Settings_GUI() override;

	void update() override;
	// The graphics were made anew: the rows are rebuilt for the new display state.
	void found_device() override;

	// Builds the rows, then selects the current size.
	void set_text();
	// Selects the row of the window's size (among the fullscreen rows in exclusive fullscreen),
	// the first heading when no row matches.
	void set_selected();

	const std::vector<tav::util::Size<int>> &get_window_sizes() const { return window_sizes; }
	const std::vector<tav::util::Size<int>> &get_fullscreen_modes() const { return fullscreen_modes; }

private:
	// Applies the size of row r (a window size or a fullscreen mode) and makes the window anew.
	void pick(int row);

	std::vector<tav::util::Size<int>> window_sizes;
	std::vector<tav::util::Size<int>> fullscreen_modes;
};
