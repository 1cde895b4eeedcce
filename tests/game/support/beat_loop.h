// The engine's real loop driven by a test's script of beats, on test clocks: every loop
// iteration moves the engine's clock and the platform's (screen transitions, input repeats,
// notices) on by one logic tick, so the loop runs one tick an iteration and a screen comes in
// over the same ticks whatever the machine's speed. Once a tick the next beat acts when it is ready (and at least a
// few ticks after the one before); keys go through SDL's queue (test::push_key).
//
//     size_t done = game_test::run_beats({
//         {title_is_top, [] { start_new_game(); }},
//         {area_plays, [] { test::push_key(SDLK_RIGHT); }},
//     });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Dialogue_Step;
namespace velk {
class Game;
class Loop_Services;
} // namespace velk

namespace game_test {

// One beat of a script: wait until ready() holds, then act().
struct Beat {
	std::function<bool()> ready;
	std::function<void()> act;
};

// Runs the beats in order, closing the window after the last one or after limit ticks; on_frame
// (when given) runs before each frame is shown, with the frame in the back buffer. The number
// of beats that acted.
size_t run_beats(std::vector<Beat> beats, std::int64_t limit = 6000, std::function<void()> on_frame = {});

// The same with the beat loop's services wrapped in others (driven mode's, for one).
using Services_Wrapper = std::function<std::unique_ptr<velk::Loop_Services>(velk::Loop_Services &beat_services)>;
size_t run_beats_wrapped(const Services_Wrapper &wrap, std::vector<Beat> beats, std::int64_t limit = 6000,
	std::function<void()> on_frame = {});

// For a loop's once-a-tick hook: each call lets the next beat act once it is ready and at least a
// few ticks after the one before, and is true once all have acted; done counts those that have.
// The beats and done must outlive the hook.
std::function<bool()> play_in_order(const std::vector<Beat> &beats, size_t &done);

// The beats, then more.
std::vector<Beat> then(std::vector<Beat> first, const std::vector<Beat> &more);

// Logic ticks the running loop has run.
std::int64_t ticks_run();

// A beat that is ready once this many ticks have passed since it was first asked.
Beat wait_ticks(int ticks);

// The dialogue boxes queued in area mode.
std::vector<Dialogue_Step *> dialogues();
// The dialogue boxes queued in a game (a battle's opening lines, for one); none for null.
std::vector<Dialogue_Step *> dialogues_of(velk::Game *game);

// While a dialogue box is queued: the action key every few ticks, as a player reads and confirms
// the boxes; true while one is queued.
bool confirming_boxes();

// A beat that confirms every dialogue box shown (the action key every few ticks) and is ready
// once none has shown for a while.
Beat close_boxes();

} // namespace game_test
