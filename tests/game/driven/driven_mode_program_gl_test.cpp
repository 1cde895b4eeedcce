// The real program with its state dump on and the real clock, driven with keys sent to its window
// as a player's X server delivers them: the dump only watches, so the game takes keys as it does
// for a player. A direction held for a second in the first area of a new game walks the leader on
// at the walking speed while the game clock runs, not one tile with the clock held.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "build_paths.h"
#include "dumped_program_test.h"
#include "program_start.h"

namespace {

using namespace std::chrono_literals;
using test_support::Program_State;
using Dump_Values = Program_State::Values;

// The party walks 0.05 tiles a logic tick at 60 ticks a second.
constexpr double tiles_a_second = 3.0;

class Driven_Program_GL : public test_support::Dumped_Program_Test {
protected:
	// Started with the dump on and the real clock, up to the title taking presses.
	::testing::AssertionResult start_to_the_title()
	{
		pid = test_support::start_game_program({{test_support::game_program(), "+windowed", "+width", "576",
													"+height", "324", "+state-dump", dump},
			home.path(), test_support::binary_dir()});
		if (pid <= 0)
			return ::testing::AssertionFailure() << "the program did not start";
		if (!wait_for_title())
			return ::testing::AssertionFailure() << "no title in a window";
		return ::testing::AssertionSuccess();
	}

	// Taps the key until the dump shows done: again when the game clock has run on 1.5 s without
	// it (the tap came when the game could not take it), so a slow machine gets no second tap.
	::testing::AssertionResult tap_until(KeySym key, const std::function<bool(const Dump_Values &)> &done)
	{
		for (int tap = 0; tap < 20; tap++) {
			if (done(state.read()))
				return ::testing::AssertionSuccess();
			const long long tapped_at = Program_State::number(state.read(), "time");
			window.send(test_support::key(key));
			if (!state.wait_for([&](const Dump_Values &v) {
					return done(v) || Program_State::number(v, "time") >= tapped_at + 1500;
				}))
				break;
		}
		if (done(state.read()))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "the game never got there; its dump: " << dump_text();
	}

	// Waits for a dialogue box to show and confirms it until it has gone.
	::testing::AssertionResult read_box()
	{
		if (!state.wait_for([](const Dump_Values &v) { return Program_State::value(v, "dialogue") != "-"; }))
			return ::testing::AssertionFailure() << "no box showed; the dump: " << dump_text();
		return tap_until(XK_Return, [](const Dump_Values &v) { return Program_State::value(v, "dialogue") == "-"; });
	}

	// A dump written after this moment.
	Dump_Values fresh_dump() const
	{
		const long long since = Program_State::number(state.read(), "loop_time");
		Dump_Values values;
		state.wait_for([&](const Dump_Values &v) {
			values = v;
			return Program_State::number(v, "loop_time") > since;
		});
		return values;
	}

	std::string dump_text() const { return test_support::read_file(dump).value_or("(no dump)"); }
};

// The leader's tile: x, y.
std::pair<int, int> tile_of(const Dump_Values &values)
{
	std::istringstream tile(Program_State::value(values, "tile"));
	std::pair<int, int> xy{-1, -1};
	tile >> xy.first >> xy.second;
	return xy;
}

// The dump's key figures: presses taken, those not taken, keys down now.
struct Held_Keys_Line {
	long long presses = -1, not_taken = -1;
	int held = -1;
};
Held_Keys_Line held_keys_line(const Dump_Values &values)
{
	std::istringstream keys(Program_State::value(values, "keys"));
	Held_Keys_Line line;
	keys >> line.presses >> line.not_taken >> line.held;
	return line;
}

TEST_F(Driven_Program_GL, ADirectionHeldASecondWalksOnAtTheWalkingSpeedWhileTheGameClockRuns)
{
	ASSERT_TRUE(start_to_the_title());
	ASSERT_TRUE(tap_until(XK_Return, [](const Dump_Values &v) { return Program_State::value(v, "area") == "start"; }));
	ASSERT_TRUE(read_box()) << "Brann's line";
	ASSERT_TRUE(read_box()) << "the control hint";
	// One step east once the party is free, from the new game's tile (2, 11): the row is open
	// to x 13.
	ASSERT_TRUE(tap_until(XK_Right, [](const Dump_Values &v) {
		return tile_of(v).first > 2 && Program_State::value(v, "moving") == "0";
	}));
	const Dump_Values before = fresh_dump();
	const auto pressed_at = std::chrono::steady_clock::now();
	window.press(XK_Right);
	std::this_thread::sleep_for(1s);
	const Dump_Values during = state.read();
	const auto read_during = std::chrono::steady_clock::now();
	window.release(XK_Right);
	const double held_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed_at).count();
	Dump_Values after;
	ASSERT_TRUE(state.wait_for([&](const Dump_Values &v) {
		after = v;
		return held_keys_line(v).presses > held_keys_line(before).presses && held_keys_line(v).held == 0 &&
			   Program_State::value(v, "moving") == "0";
	})) << dump_text();

	// The game clock ran on through the hold as the real clock did (dumps come every 100 ms).
	const double real_ms = std::chrono::duration<double, std::milli>(read_during - pressed_at).count();
	const long long game_ms = Program_State::number(during, "time") - Program_State::number(before, "time");
	EXPECT_NEAR(static_cast<double>(game_ms), real_ms, 300.0);
	// A step begins at the press and at each arrival while the key is down: a second's hold walks
	// three or four tiles; one of slack either way for the moments the key takes to arrive.
	const int steps_begun = static_cast<int>(std::ceil(held_ms * tiles_a_second / 1000.0));
	const int walked = tile_of(after).first - tile_of(before).first;
	EXPECT_GE(walked, steps_begun - 1) << "held " << held_ms << " ms";
	EXPECT_LE(walked, steps_begun + 1) << "held " << held_ms << " ms";
	EXPECT_EQ(tile_of(after).second, 11);
}

} // namespace
