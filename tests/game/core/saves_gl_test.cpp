// Saves in the whole game: an autosave that cannot be written is told to the player once, with the
// notice a failed save from the menu shows, and no file is left half written; a save to a slot, an
// autosave and a load from the title each tell the program's hooks their time as what they are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "area_play.h"
#include "beat_loop.h"
#include "core/game_hooks.h"
#include "core/globals.h"
#include "core/saves.h"
#include "menus/title_gui.h"
#include "sprock/notifications.h"
#include "velk/area_game.h"
#include "velk/globals.h"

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

// Hooks that write down each save or load timed, from whichever thread tells them, installed for
// their life.
class Timed_Work_Recorder : public Game_Hooks {
public:
	Timed_Work_Recorder() { install_game_hooks(this); }
	~Timed_Work_Recorder() override { install_game_hooks(nullptr); }
	Timed_Work_Recorder(const Timed_Work_Recorder &) = delete;
	Timed_Work_Recorder &operator=(const Timed_Work_Recorder &) = delete;

	void work_done(Timed_Work work, std::chrono::steady_clock::duration) override
	{
		std::lock_guard lock(mutex);
		told.push_back(work == Timed_Work::save ? "save" : "load");
	}
	std::vector<std::string> seen() const
	{
		std::lock_guard lock(mutex);
		return told;
	}

private:
	mutable std::mutex mutex;
	std::vector<std::string> told;
};

TEST_F(Saves_GL, ASaveAnAutosaveAndALoadAreEachTimedAsWhatTheyAre)
{
	Timed_Work_Recorder recorder;
	Title_GUI title;
	ASSERT_TRUE(title.go(-1, false, false)) << "no new game";
	game->save_slot = 0;
	ASSERT_TRUE(save());
	EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"save"}));
	autosave(true);
	EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"save", "save"}));
	// Back on the title, the game saved to the slot is loaded.
	delete velk::globals->area_game;
	velk::globals->area_game = nullptr;
	velk::globals->instance.reset();
	Title_GUI loader;
	ASSERT_TRUE(loader.go(0, true, false)) << "the saved game did not load";
	EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"save", "save", "load"}));
}

} // namespace
