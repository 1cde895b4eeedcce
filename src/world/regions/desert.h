// The desert between the eastern beach and the castle: a maze of eight screens ("desert1" to
// "desert8"). On each screen one edge leads on and the others lead back to the first, which a
// remark of Brann's points out. The wind blows all the while with gusts at random pauses,
// random battles come sooner than elsewhere, three screens hold a chest, and on the last a
// druid gives the party the ice ability. The edges, places and encounters come from each
// area's table (assets/world/desert<n>.area).
#pragma once

#include <string>

#include "velk/clock.h"
#include "world/area_hooks.h"

namespace desert {

// Set while the party is in the desert and has not come back to its start by a right way:
// arriving in desert1 with it set brings the remark.
constexpr int milestone_in_desert = 29;
// Random battles in the desert: every 16 to 33 steps.
constexpr int min_battle_steps = 16;
constexpr int max_battle_steps = 33;
// The longest pause between the end of one gust and the next.
constexpr int max_gust_pause_ms = 10000;

// The three wind sounds: the loop and the two gusts (2 and 3).
class Wind_Sounds {
public:
	virtual ~Wind_Sounds() = default;
	virtual bool loop_playing() = 0;
	virtual void start_loop() = 0;
	virtual void play_gust(int gust) = 0;
	// Whether a gust has ended since it was last played or stopped.
	virtual bool gust_ended() = 0;
	// Stops both gusts, which also forgets that one ended.
	virtual void stop_gusts() = 0;
};

// The game's own wind samples ("wind1" to "wind3"), played through the effect pause.
Wind_Sounds &game_wind_sounds();

// The desert's wind: a loop and gusts that follow one another, each 0 to 10000 ms after the
// end of the one before, never two at once. One wind blows for every desert screen, so a gust
// that is waiting for its time still comes on the next screen.
class Wind {
public:
	// Entering a screen: when the loop is not sounding (the party came from outside the desert
	// or a game was loaded) the loop starts with one gust. True when it started them.
	bool enter(Wind_Sounds &sounds, velk::Ticks now);
	// Every tick: a gust that ended schedules the next one; a scheduled one plays when due.
	void tick(Wind_Sounds &sounds, velk::Ticks now);

	bool is_gust_pending() const { return gust_pending; }
	velk::Ticks get_next_gust_time() const { return next_gust; }

private:
	void play_gust(Wind_Sounds &sounds);

	bool gust_pending = false;
	velk::Ticks next_gust = 0;
};

Wind &the_wind();

} // namespace desert

// What every desert screen does: the wind, the battle window, and an exit that leads back into
// the same screen keeping what the party took there.
class Area_Hooks_Desert : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Desert(velk::Area *area);

	void started() override;
	void run() override;
	// The exits; an exit from this screen into itself first stores the screen as it is, so that
	// the screen it leads into is the one the party leaves (cactus fruit taken stays taken).
	bool on_tile(velk::Map_Entity *entity) override;

protected:
	// Whether entering from outside the desert shortens the random battles' window.
	virtual bool sets_battle_window() const { return false; }
	// Whether this screen marks the party as inside the desert when it is made.
	void mark_in_desert();
};

class Area_Hooks_Desert1 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert1(velk::Area *area);
	// Brann's remark when the party has come back here by a wrong turn; then the wind.
	void started() override;
	// Leaving for the beach fades the effects (and the wind) with the screen.
	bool on_tile(velk::Map_Entity *entity) override;

protected:
	bool sets_battle_window() const override { return true; }
};

class Area_Hooks_Desert2 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert2(velk::Area *area);
	// The chest on a fresh screen.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Leaving by the last row is no wrong turn: no remark in desert1.
	bool on_tile(velk::Map_Entity *entity) override;
};

class Area_Hooks_Desert3 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert3(velk::Area *area);
};

class Area_Hooks_Desert4 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert4(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

class Area_Hooks_Desert5 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert5(velk::Area *area);
};

class Area_Hooks_Desert6 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert6(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

class Area_Hooks_Desert7 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert7(velk::Area *area);
};

class Area_Hooks_Desert8 : public Area_Hooks_Desert {
public:
	explicit Area_Hooks_Desert8(velk::Area *area);
	// The druid on a fresh screen; on a stored one the druid it holds.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Leaving for the castle fades the effects (and the wind) with the screen.
	bool on_tile(velk::Map_Entity *entity) override;
	// The druid gives the ice ability once; afterwards he has one line.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;

protected:
	bool sets_battle_window() const override { return true; }

private:
	velk::Map_Entity *druid = nullptr;
};

// The druid's gift: "vIce" first among the abilities, the level-up sound and the notice.
void give_vice(void *data);
