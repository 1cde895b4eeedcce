// The steps that decide where map entities walk: keys, a game pad's stick, hat and buttons,
// mouse and touch clicks and scripted A* paths for the party, with what happens at the end of
// every tile (the area's tile hooks, step counting, poison, random battles); the leader's back
// key; wandering and looking-around characters.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/general.h"
#include "velk/step.h"

class WULX_Event;

namespace tav::gfx {
class Tilemap;
}

namespace velk {

class Map_Entity;
class System;
class Tile_Movement_Step;

class Map_Entity_Input_Step : public Step {
public:
	// Reads the other axis of a game pad's stick now, -1 to 1.
	using Axis_Reader = float (*)(int joystick_id, int axis);

	// Makes the entity's movement step in a Task of its own in this step's System.
	Map_Entity_Input_Step(Map_Entity *entity, Task *task);
	// Leaves the entity alone; its movement step goes with its own Task.
	~Map_Entity_Input_Step() override;

	// A tile of the entity's walk has ended (sent by the movement step).
	void done_signal(Step *step) override;

	void create_movement_step();
	// Moves the step into a new Task of another area's System, with a new movement step; a
	// path in progress ends (its monitors are told) and every link is dropped.
	void reset(System *system);
	// The input rules for keys, the pad and clicks.
	void manual_handle_event(WULX_Event *event);
	// Turns a change of the stick's or hat's digital state into key releases and presses: the
	// first replaces the event, the others are pushed onto the platform's queue.
	void handle_joy(WULX_Event *event, int new_x, int new_y, int old_x, int old_y);
	// Asks the area about the tile ahead, then moves or stops.
	void start_moving(Direction direction);
	// With at_tile_end the entity stops at the end of its tile (nothing else changes);
	// otherwise at once: standing animation, path ended, with release_stick the presses
	// forgotten, with stop_followers the leader's followers stopped too.
	void end_movement(bool at_tile_end, bool release_stick, bool stop_followers);
	// What scripts call: the rest of the path is dropped and the entity stops at the end of
	// the tile it is walking through, or at once when it stands still.
	void end_movement();
	// Plans an A* path to goal and starts walking it; false when nothing was started.
	bool set_path(tav::util::Point<int> goal, bool interruptible, bool check_solids, bool allow_out_of_bounds);
	// Appends a tile to a path being followed and returns the new length; 0 without a path.
	int add_to_path(tav::util::Point<int> tile);
	// The direction to the path's next tile, which is taken off; none (and the path emptied)
	// when that tile is the current one.
	Direction path_next(tav::util::Point<int> current);
	// The path's last tile while one is followed, else (-1, -1).
	tav::util::Point<int> get_path_goal() const;
	const std::list<tav::util::Point<int>> &get_path() const { return path; }
	// The most recently pressed direction still held; ties go left, right, up, down.
	Direction latest() const;
	// Presses every stashed direction key again.
	void repeat_pressed();
	// Releases the stick and the hat.
	void joy_axis_up();
	// True when from and to are different tiles on one row or column and every tile between
	// them, both included, is solid or has an entity on it.
	bool all_solid(tav::gfx::Tilemap *map, tav::util::Point<int> from, tav::util::Point<int> to);

	// The remembered held direction keys that repeat_pressed presses again, in the order
	// left, right, up, down; left comes first, before right.
	void set_stash(bool left, bool right, bool up, bool down);
	// Forgets every press and the stash.
	void clear();
	void pause_presses(bool paused) { presses_paused = paused; }
	bool are_presses_paused() const { return presses_paused; }
	bool is_moving() const;
	bool is_following_path() const { return following_path; }
	Tile_Movement_Step *get_movement_step() const;
	Map_Entity *get_entity() const { return entity; }

	// Ends the step with its movement step, which never touch the entity again (it is being
	// deleted, or left behind in an area the party leaves); a path's monitors are told the walk
	// is over.
	void abandon();
	bool is_path_interruptible() const { return path_interruptible; }

	// True when no party member has hp above 0.
	static bool party_all_dead();
	static void mini_pause();
	// The stick's digital state on one axis with hysteresis: starting needs the activate
	// threshold, holding the deactivate threshold.
	static int JOYF_TO_I(float value, float previous);
	// null restores the reading of the pad itself.
	static void set_axis_reader(Axis_Reader reader);
	// Path searches made so far (diagnostics).
	static std::uint64_t path_searches;

protected:
	// The area's way points for the entity's tile, the solids of the other entities (the
	// leader's followers left out) and the map; the path from the entity's tile, or empty.
	std::list<tav::util::Point<int>> find_path(tav::util::Point<int> goal, bool check_solids,
		bool allow_out_of_bounds);
	// A click at a virtual-screen point.
	void handle_click(float x, float y);
	void handle_key_down(int code);
	void handle_key_up(int code);
	// The stick's axis event in the stick's state; none built leaves the event as it is.
	void handle_stick(WULX_Event *event);
	void handle_hat(WULX_Event *event);
	// After a finished tile of the leader: the step count, poison and random battles. True when
	// a battle started.
	bool count_leader_step();
	void apply_poison();
	// Nothing happened on the tile: the walk goes on along the path or the held keys, or ends.
	void continue_walk(bool stop_followers);

	Map_Entity *entity;
	std::list<tav::util::Point<int>> path;
	bool following_path = false;
	bool stop_after_tile = false;
	bool menu_after_tile = false;
	bool path_interruptible = true;
	bool presses_paused = false;
	bool mini_pause_after_tile = false;

private:
	enum Key { KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_COUNT };
	// The direction binding a key code is, or KEY_COUNT.
	static Key key_of(int code);
	static int code_of(Key key);
	static Direction direction_of(Key key);
	void push_key(WULX_Event *event, bool &first, int code, bool down);
	bool alive() const { return entity != nullptr; }

	bool pressed[KEY_COUNT] = {};
	Ticks press_times[KEY_COUNT] = {};
	bool held[KEY_COUNT] = {};
	Step_Handle<Tile_Movement_Step> movement_step;
	float stick_x = 0, stick_y = 0;
	int hat_x = 0, hat_y = 0;
	bool in_end_movement = false;
};

// The leader's input: the back key opens the menu or the quit question; everything else goes to
// the input rules unless input is paused.
class Player_Input_Step : public Map_Entity_Input_Step {
public:
	Player_Input_Step(Map_Entity *entity, Task *task);

	void handle_event(WULX_Event *event) override;

	void set_input_paused(bool paused) { input_paused = paused; }
	bool is_input_paused() const { return input_paused; }

private:
	bool input_paused = false;
};

// A character walking at random, a tile at a time, within a distance of its home tile.
class Wander_Input_Step : public Map_Entity_Input_Step {
public:
	// A negative distance counts as 0.
	Wander_Input_Step(Map_Entity *entity, bool can_left, bool can_right, bool can_up, bool can_down,
		tav::util::Point<int> home, int max_dist, Task *task);

	bool run() override;

	// The tile to walk to from p.
	tav::util::Point<int> choose_target(tav::util::Point<int> p);
	int get_current_choice() const { return current_choice; }
	int get_allowed_count() const { return allowed_count; }

private:
	bool target_blocked(tav::util::Point<int> target);

	bool can_wander[4]; // left, right, up, down
	bool walking = false;
	int allowed_count = 0;
	int current_choice = -1;
	int ticks = 0;
	tav::util::Point<int> home;
	int max_distance = 0;
};

// A standing character that turns to a random direction every 5 seconds.
class Look_Around_Input_Step : public Map_Entity_Input_Step {
public:
	Look_Around_Input_Step(Map_Entity *entity, std::vector<Direction> excluded, Task *task);

	bool run() override;

private:
	int ticks = 0;
	std::vector<Direction> excluded;
};

} // namespace velk
