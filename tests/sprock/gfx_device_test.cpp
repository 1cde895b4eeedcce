// Without a window: following a turned display (the size asked for and the arguments of the
// restart), drawing the screen stack, and telling the screens of a resize and a lost device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "wulx3/wulx3.h"

using tav::util::Size;
namespace internal = tav::gfx::internal;

// Each case gives the new display mode, the current window size and the supported modes, and the
// size the window should then ask for. The turned window wins only when the mode is portrait or
// square, the window is landscape and the window size is in the supported list. For example, mode
// 1080x1920 with window 1920x1080 asks for 1080x1920. With window 1600x900, which is not in the
// list, it falls back to the mode itself.
TEST(Device, a_turned_display_asks_for_the_window_turned_when_that_is_a_mode)
{
	// Every case uses this list, so it alone decides whether a window size counts as a mode.
	const std::vector<Size<int>> landscape_modes{{1920, 1080}, {1280, 720}};
	struct Case {
		const char *what;
		Size<int> mode, window;
		std::vector<Size<int>> supported;
		Size<int> wanted;
	};
	const Case cases[] = {
		{"turned to portrait, window size supported", {1080, 1920}, {1920, 1080}, landscape_modes, {1080, 1920}},
		{"turned, window size not a mode", {1080, 1920}, {1600, 900}, landscape_modes, {1080, 1920}},
		{"same orientation, other size", {1280, 720}, {1920, 1080}, landscape_modes, {1280, 720}},
		{"unchanged", {1920, 1080}, {1920, 1080}, landscape_modes, {1920, 1080}},
		{"a square mode counts as portrait", {1000, 1000}, {1920, 1080}, landscape_modes, {1080, 1920}},
	};
	for (const Case &c : cases) {
		// Streaming the case text names the failing row, since the loop shares one test.
		EXPECT_EQ(internal::turned_display_size(c.mode, c.window, c.supported), c.wanted) << c.what;
	}
}

// A restart is expected only when a previous mode is known, the mode differs from it and the mode
// differs from the window. The mode 1920x1080 after 1280x720 with a 1920x1080 window is therefore
// not a restart.
TEST(Device, a_full_screen_frame_restarts_only_when_the_display_mode_changed_to_another_size)
{
	// {-1, -1} stands for "no mode seen yet", which the first case uses.
	const Size<int> unknown{-1, -1};
	struct Case {
		const char *what;
		Size<int> mode, last, window;
		bool restart;
		Size<int> wanted;
	};
	const Case cases[] = {
		{"the first frame only records the mode", {1080, 1920}, unknown, {1920, 1080}, false, {}},
		{"an unchanged mode", {1920, 1080}, {1920, 1080}, {1920, 1080}, false, {}},
		{"turned to portrait", {1080, 1920}, {1920, 1080}, {1920, 1080}, true, {1080, 1920}},
		{"another mode of the same size as the window", {1920, 1080}, {1280, 720}, {1920, 1080}, false, {}},
		{"a smaller mode", {1280, 720}, {1920, 1080}, {1920, 1080}, true, {1280, 720}},
	};
	for (const Case &c : cases) {
		// Starting from {0, 0} keeps the output value defined in the cases where the function may
		// leave it untouched.
		Size<int> wanted{0, 0};
		// The supported modes come from a callable rather than a vector. `wanted` is an output
		// that is checked only when a restart is expected.
		bool restart = internal::display_restart_size(c.mode, c.last, c.window,
			[] { return std::vector<Size<int>>{{1920, 1080}, {1280, 720}}; }, wanted);
		EXPECT_EQ(restart, c.restart) << c.what;
		if (c.restart) {
			EXPECT_EQ(wanted, c.wanted) << c.what;
		}
	}
}

// Any existing +width or +height is removed together with its value, and other arguments keep
// their order. +width, +height and +fullscreen are then appended. In the third case, a trailing
// +height with no value is dropped. The existing +fullscreen stays, and a second one is still
// appended.
TEST(Device, the_restart_arguments_replace_the_window_size)
{
	struct Case {
		std::vector<std::string> args, expected;
	};
	const Case cases[] = {
		{{"game"}, {"game", "+width", "1080", "+height", "1920", "+fullscreen"}},
		{{"game", "+width", "1920", "+scale", "2", "+height", "1080"},
			{"game", "+scale", "2", "+width", "1080", "+height", "1920", "+fullscreen"}},
		{{"game", "+fullscreen", "+height"}, {"game", "+fullscreen", "+width", "1080", "+height", "1920", "+fullscreen"}},
	};
	for (const Case &c : cases) {
		// The size {1080, 1920} turns into "+width 1080 +height 1920".
		EXPECT_EQ(internal::restart_arguments(c.args, {1080, 1920}), c.expected);
	}
}

namespace {

// A screen that writes down what it is asked to do.
class Logging_Screen : public tav::gui::GUI {
public:
	// `log` is held by reference, so the vector must outlive the screen. Screen_Stack declares
	// `log` before `screens`, so the screens are destroyed first.
	Logging_Screen(std::string name, std::vector<std::string> &log, bool fullscreen = false)
		: name(std::move(name)), log(log), fullscreen(fullscreen)
	{
	}
	void draw_back() override { log.push_back(name + " back"); }
	void draw() override { log.push_back(name + " draw"); }
	void draw_fore() override { log.push_back(name + " fore"); }
	// draw_guis consults this flag on the top screen only, to decide whether the screens below are
	// skipped.
	bool is_fullscreen() override { return fullscreen; }
	void resize(Size<int> size) override
	{
		// The size is logged as WxH, for example "laid out resize 160x90".
		log.push_back(name + " resize " + std::to_string(size.w) + "x" + std::to_string(size.h));
	}
	void lost_device() override { log.push_back(name + " lost"); }
	void found_device() override { log.push_back(name + " found"); }

private:
	std::string name;
	std::vector<std::string> &log;
	bool fullscreen;
};

// Puts screens on the platform's stack for one test.
struct Screen_Stack : ::testing::Test {
	std::vector<std::string> log;
	// The fixture owns the screens, while the platform stack only holds raw pointers to them.
	std::vector<std::unique_ptr<Logging_Screen>> screens;

	Logging_Screen *push(const std::string &name, bool fullscreen = false)
	{
		screens.push_back(std::make_unique<Logging_Screen>(name, log, fullscreen));
		// The screen goes on the top of the global stack, since later pushes end up at the back.
		tav::sprock::guis.push_back(screens.back().get());
		return screens.back().get();
	}
	// The stack must be emptied here, because the screens it points at are freed with the fixture.
	void TearDown() override { tav::sprock::guis.clear(); }
};

} // namespace

TEST_F(Screen_Stack, draw_guis_draws_bottom_up_unless_the_top_covers_the_screen)
{
	tav::gfx::draw_guis(); // an empty stack draws nothing
	EXPECT_TRUE(log.empty());

	push("menu");
	push("box");
	tav::gfx::draw_guis();
	EXPECT_EQ(log, (std::vector<std::string>{"menu back", "menu draw", "menu fore", "box back", "box draw",
		"box fore"}));

	log.clear();
	// A full-screen screen on top hides everything below it, so only its three calls appear.
	push("map", true);
	tav::gfx::draw_guis();
	EXPECT_EQ(log, (std::vector<std::string>{"map back", "map draw", "map fore"}));

	// Only the top counts: a full-screen screen below another is drawn with the rest.
	log.clear();
	push("note");
	tav::gfx::draw_guis();
	// Four screens with three draw calls each give 12 entries.
	EXPECT_EQ(log.size(), 12u);
	EXPECT_EQ(log.front(), "menu back");
	EXPECT_EQ(log.back(), "note fore");
}

TEST_F(Screen_Stack, screens_hear_of_a_lost_and_found_device_bottom_first)
{
	push("menu");
	push("box", true);
	// Every screen hears of the loss, full-screen or not, bottom first. All the losses come before
	// any of the finds because the two calls are made in that order.
	tav::gfx::internal::screens_lost_device();
	tav::gfx::internal::screens_found_device();
	EXPECT_EQ(log, (std::vector<std::string>{"menu lost", "box lost", "menu found", "box found"}));
}

TEST_F(Screen_Stack, only_screens_with_a_widget_manager_are_resized)
{
	push("plain");
	Logging_Screen *laid_out = push("laid out");
	// Giving this screen a widget manager is what makes it receive the resize. The "plain" screen
	// has none and logs nothing.
	laid_out->gui = new WULX(new WULX_Widget(1.0f, 1.0f), 144, 81);
	tav::gfx::internal::resize_screens({160, 90});
	EXPECT_EQ(log, (std::vector<std::string>{"laid out resize 160x90"}));
}
