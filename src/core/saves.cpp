// Save names, saving to the current slot, play time text, the autosave thread and when it may run.
#include "core/saves.h"

#include <pthread.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/game_hooks.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "sprock/notifications.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"

std::string save_dir()
{
	return tav::util::get_appdata_dir();
}

std::string save_filename(int slot, const std::string &prefix)
{
	// Slots count from 0 and file names from 1: slot 0 with prefix "save" gives "<dir>/save1.dat".
	return save_dir() + "/" + prefix + std::to_string(slot + 1) + ".dat";
}

std::unique_ptr<tav::util::JSON> load_savegame(int slot, const std::string &prefix)
{
	return velk::load_savegame(save_filename(slot, prefix));
}

namespace {

// The current manual slot, or -1 when there is none (or no game globals).
int current_slot()
{
	Ferrowyn_Globals *game = game_globals();
	int slot = game ? game->save_slot : -1;
	// A slot number outside 0 to num_save_slots-1 is treated as no slot.
	return slot >= 0 && slot < num_save_slots ? slot : -1;
}

} // namespace

bool save()
{
	tav::util::achieve(nullptr);
	int slot = current_slot();
	if (slot < 0) {
		tav::util::errormsg("There is no save slot to save to.\n");
		return false;
	}
	Work_Timer timer(Timed_Work::save);
	return velk::save(save_filename(slot, "save"));
}

bool save_play_time()
{
	int slot = current_slot();
	return slot >= 0 && velk::save_play_time(save_filename(slot, "save"));
}

std::string play_time_to_string(int seconds)
{
	// Seconds are dropped and negatives count as 0. For example, 125 gives "2m", 3700 gives
	// "1:01", and 90061 gives "1:01:01".
	seconds = std::max(0, seconds);
	int days = seconds / 86400;
	int hours = seconds / 3600 % 24;
	int minutes = seconds / 60 % 60;
	if (days > 0) {
		return tav::util::string_printf("%d:%02d:%02d", days, hours, minutes);
	}
	if (hours == 0) {
		return tav::util::string_printf("%dm", minutes);
	}
	return tav::util::string_printf("%d:%02d", hours, minutes);
}

// ---- the autosave thread ----

Autosave_Thread::Autosave_Thread()
{
	thread = std::thread([this] { run(); });
	pthread_setname_np(thread.native_handle(), "autosave_thread");
}

Autosave_Thread::~Autosave_Thread()
{
	{
		// ending is set under the lock so that run cannot miss it between checking it and starting
		// to wait.
		std::lock_guard lock(mutex);
		ending = true;
	}
	wake.notify_all();
	// The thread writes any pending request before it sees ending, so destruction waits for that
	// write to finish.
	thread.join();
}

void Autosave_Thread::request(std::string text, std::string directory, bool wait,
	std::chrono::steady_clock::duration made_in)
{
	std::unique_lock lock(mutex);
	// A new request replaces one not yet taken, so only the newest text is written. The ticket
	// lets a waiter see when its request has been served, even if a later one replaced it.
	pending = Request{std::move(text), std::move(directory), made_in};
	uint64_t ticket = ++requested;
	wake.notify_all();
	if (wait) {
		done.wait(lock, [&] { return served >= ticket; });
	}
}

uint64_t Autosave_Thread::completed() const
{
	std::lock_guard lock(mutex);
	return written;
}

void Autosave_Thread::run()
{
	std::unique_lock lock(mutex);
	for (;;) {
		wake.wait(lock, [&] { return ending || pending.has_value(); });
		if (!pending) {
			return; // ending with nothing left to write
		}
		Request next = std::move(*pending);
		pending.reset();
		// The text taken here is the newest, so it serves every ticket issued so far, including
		// requests it replaced.
		uint64_t covers = requested;
		// The lock is released during the write so request() is not blocked while the file is
		// written.
		lock.unlock();
		bool saved = false;
		try {
			saved = write(next);
		}
		catch (...) {
			// Nothing may end the program from this thread; the earlier autosaves stay as they are.
			tav::util::errormsg("Autosave failed.\n");
		}
		lock.lock();
		// A failure stays recorded until take_failure clears it.
		failed = failed || !saved;
		served = covers;
		// Every write is counted, including failed ones.
		written++;
		done.notify_all();
	}
}

bool Autosave_Thread::take_failure()
{
	std::lock_guard lock(mutex);
	return std::exchange(failed, false);
}

bool Autosave_Thread::write(const Request &request)
{
	const auto began = std::chrono::steady_clock::now();
	auto name = [&](int n) { return request.directory + "/auto" + std::to_string(n) + ".dat"; };
	// The files rotate: the oldest file is removed, each autoN moves to autoN+1, and the new save
	// goes to auto1. With 3 autosaves, auto3 goes away, auto2 becomes auto3 and auto1 becomes
	// auto2.
	std::remove(name(num_autosaves).c_str());
	for (int n = num_autosaves - 1; n >= 1; n--) {
		std::rename(name(n).c_str(), name(n + 1).c_str());
	}
	const bool saved = velk::save(request.text, name(1));
	if (!saved) {
		tav::util::errormsg("Autosave to %s failed.\n", name(1).c_str());
	}
	for (int n = 1; n <= num_autosaves; n++) {
		// A null times argument sets each file's access and change times to now.
		utime(name(n).c_str(), nullptr);
	}
	// The reported duration adds the time the calling thread spent making the text.
	game_hooks().work_done(Timed_Work::save, request.made_in + (std::chrono::steady_clock::now() - began));
	return saved;
}

namespace {

std::unique_ptr<Autosave_Thread> &autosave_thread()
{
	static std::unique_ptr<Autosave_Thread> the_thread;
	return the_thread;
}

} // namespace

void start_autosave_thread()
{
	if (!autosave_thread()) {
		autosave_thread() = std::make_unique<Autosave_Thread>();
	}
}

void autosave(bool wait)
{
	velk::Globals::Instance *instance = velk::globals ? velk::globals->instance.get() : nullptr;
	if (!autosave_thread() || !instance) {
		tav::util::errormsg("There is no game to autosave.\n");
		return;
	}
	// Play time is banked before the game is turned into text, so the save includes the time
	// played so far.
	instance->bank_play_time();
	const auto began = std::chrono::steady_clock::now();
	std::string text = velk::save();
	if (text.empty()) {
		tav::util::errormsg("There is no game in an area to autosave.\n");
		return;
	}
	autosave_thread()->request(std::move(text), save_dir(), wait, std::chrono::steady_clock::now() - began);
}

void end_autosave_thread()
{
	autosave_thread().reset();
}

void report_failed_autosave()
{
	// take_failure clears the flag, so a series of failures gives one notification.
	if (autosave_thread() && autosave_thread()->take_failure()) {
		tav::gfx::add_notification(velk::translate(text_save_failed));
	}
}

bool can_autosave()
{
	velk::Globals *g = velk::globals;
	velk::Globals::Instance *saved = g ? g->instance.get() : nullptr;
	velk::Area *area = g && g->area_game ? g->area_game->get_current_area() : nullptr;
	if (!saved || !area) {
		return false;
	}
	auto *game_saved = dynamic_cast<Ferrowyn_Globals::Instance *>(saved);
	bool in_boat = game_saved && game_saved->boatin;
	// Autosaving needs a party of exactly two, no boat, and no area change pending.
	return can_show_settings(true, true, false, false) && saved->players.size() == 2 && !in_boat &&
		area->get_next_area_name().empty();
}

bool Autosave_Step::run()
{
	if (!can_autosave()) {
		// This step keeps running and tries again on each run until autosaving is allowed; it then
		// starts one save without waiting and ends.
		return true;
	}
	autosave(false);
	return false;
}
