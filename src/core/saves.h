// Save files: the names of the five manual slots and the five rotating autosaves, loading a slot,
// play time as the save slots show it, and the autosave thread.
//
// An autosave is built as text on the main thread (the live game is never read from another
// thread) and handed to the autosave thread, which rotates auto1..auto5 and writes auto1.dat
// through the engine's atomic save writer, so a crash at any moment leaves every earlier save
// whole.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sprock/json.h"
#include "velk/step.h"

constexpr int num_save_slots = 5;
// The notice of a save or an autosave that could not be written (a translation id).
constexpr int text_save_failed = 1438;
constexpr int num_autosaves = 5;

// The settings folder, where the saves lie.
std::string save_dir();
// save_dir() + "/" + prefix + (slot + 1) + ".dat": "save" for manual slots 0 to 4, "auto" for
// the autosaves (slot 0 the newest).
std::string save_filename(int slot, const std::string &prefix);
// The parsed save text of a slot; throws as velk::load_savegame does for a missing or damaged file.
std::unique_ptr<tav::util::JSON> load_savegame(int slot, const std::string &prefix);

// Saves the game in progress to the current manual slot (the globals' save_slot); false (logged)
// when there is no slot or nothing to save, or the file cannot be written. The file is replaced
// whole or not at all.
bool save();
// Adds the play time since the last banking to the current slot's file; false without a slot.
bool save_play_time();

// Play time as the save slots show it: "7m" under an hour, "3:07" under a day, "1:03:07" from a
// day on (days, hours, minutes); seconds are never shown.
std::string play_time_to_string(int seconds);

// The thread that writes autosaves. Requests carry the finished save text; while one waits, a
// newer request replaces it, so one save is made for any number of requests that come meanwhile.
class Autosave_Thread {
public:
	Autosave_Thread();
	// Writes a request still waiting, then ends the thread and joins it.
	~Autosave_Thread();
	Autosave_Thread(const Autosave_Thread &) = delete;
	Autosave_Thread &operator=(const Autosave_Thread &) = delete;

	// Rotates the autosaves of directory (auto5.dat removed, auto4 to auto5 ... auto1 to auto2)
	// and writes text to auto1.dat. With wait, returns once that is done. made_in is how long the
	// text took to build (for the figures of a timed run).
	void request(std::string text, std::string directory, bool wait,
		std::chrono::steady_clock::duration made_in = {});
	// How many autosaves have been written (or failed) so far.
	uint64_t completed() const;
	// Whether an autosave failed since the last call: each failure is reported once.
	bool take_failure();

private:
	struct Request {
		std::string text;
		std::string directory;
		std::chrono::steady_clock::duration made_in{};
	};

	void run();
	// False when auto1.dat could not be written.
	static bool write(const Request &request);

	mutable std::mutex mutex;
	std::condition_variable wake;
	std::condition_variable done;
	std::optional<Request> pending;
	uint64_t requested = 0; // requests made
	uint64_t served = 0;	// requests covered by the saves written so far
	uint64_t written = 0;	// saves finished
	bool ending = false;
	bool failed = false; // an autosave failed and the player has not been told yet
	std::thread thread;
};

// Starts the one autosave thread of the program (named "autosave_thread").
void start_autosave_thread();
// Saves the game in progress to auto1.dat on the autosave thread after banking its play time;
// with wait, returns once the file is written. Nothing (logged) without a game in an area.
void autosave(bool wait);
// Ends the autosave thread after any autosave still waiting; before the engine ends.
void end_autosave_thread();
// Tells the player, with the notice of a failed save, when an autosave has failed since the
// last call; on the main thread, once a loop iteration.
void report_failed_autosave();

// Whether an autosave may be made now: the settings could open (no dialogue, inn, screen or
// waiting key press), the party has both members, it is not in the boat and no area change is
// under way.
bool can_autosave();

// A script step that waits, tick after tick, until an autosave is allowed, then asks for one and
// ends. The save text is made at once, so the script may go on while the thread writes it.
class Autosave_Step : public velk::Step {
public:
	explicit Autosave_Step(velk::Task *task) : Step(task) {}
	bool run() override;
};
