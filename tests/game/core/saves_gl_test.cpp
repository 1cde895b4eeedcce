// An autosave that cannot be written, in the whole game: the player is told once, with the notice
// a failed save from the menu shows, and no file is left half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "area_play.h"
#include "beat_loop.h"
#include "core/saves.h"
#include "sprock/notifications.h"

namespace {

// With the autosave thread, as the program starts it.
class Saves_GL : public game_test::Play_Window {
protected:
	void SetUp() override
	{
		Play_Window::SetUp();
		start_autosave_thread();
	}
	void TearDown() override
	{
		end_autosave_thread();
		Play_Window::TearDown();
	}
};

TEST_F(Saves_GL, AFailedAutosaveIsToldOnce)
{
	const std::string notice = "The game could not be saved.";
	int times_shown = 0;
	bool showing = false;
	int ticks_after = 0;
	// Counts each time the notice comes to the front of the queue.
	auto watch = [&] {
		const bool now = tav::gfx::get_current_notification() == notice;
		if (now && !showing) {
			times_shown++;
		}
		showing = now;
	};
	std::vector<game_test::Beat> beats = {
		game_test::start_new_game(),
		game_test::close_boxes(),
		game_test::opening_over(),
		{game_test::area_plays,
			[] {
				while (!tav::gfx::get_current_notification().empty()) {
					tav::gfx::cancel_current_notification();
				}
				// A folder where the new auto1.dat is written first: the file cannot be made.
				std::filesystem::create_directories(save_filename(0, "auto") + ".tmp");
				autosave(true);
			}},
		{[&] {
			 watch();
			 return showing;
		 },
			[] {}},
		// Shown once: taken off the screen, it does not come back.
		{[&] {
			 watch();
			 return true;
		 },
			[] { tav::gfx::cancel_current_notification(); }},
		{[&] {
			 watch();
			 return ++ticks_after > 120;
		 },
			[] {}},
	};
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 8000), expected) << "the notice did not show";
	EXPECT_EQ(times_shown, 1);
	EXPECT_FALSE(std::filesystem::exists(save_filename(0, "auto")));
}

} // namespace
