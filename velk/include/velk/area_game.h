// The Game that runs the current area: its map, entities and scripts, area changes and the
// pauses for the menu and shops.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "sprock/json.h"
#include "velk/clock.h"
#include "velk/game.h"
#include "velk/general.h"
#include "velk/inventory.h"

namespace velk {

class Area;
class Area_Hooks;
class Battle_Game;
class Map_Entity;

class Area_Game : public Game {
public:
	// The platform's sound-effect volume now is the one restored after fades.
	Area_Game();
	// Deletes the current area and the one being changed to (and with them their entities), and
	// any party member standing in neither, as during a scroll.
	~Area_Game() override;

	// Events reach the Systems unless the game pauses for the menu or a shop, then the area.
	void handle_event(WULX_Event *event) override;
	// One tick: a scroll or fade under way, else the area, the pause for the menu or a shop, the
	// start of a requested area change; false once the area ends play or a game over has
	// lasted the globals' game-over delay.
	bool run() override;
	void draw_fore() override;
	void lost_device() override;
	void found_device() override;
	void resize(tav::util::Size<int> new_size) override;

	// ---- what the game supplies ----
	// The script of an area, or null for an area without one.
	virtual Area_Hooks *get_area_hooks(const std::string &name, Area *area);
	// A loaded game's area (started and with its script) becomes the current one. Without an
	// area the new game's first area is made, started and given its script; false when it
	// cannot be started.
	virtual bool start_area(Area *area);
	// The menu and shop games; null ends the pause at once.
	virtual Game *create_menu();
	virtual Game *create_shop(Object_Type type, std::vector<Object> objects);
	// The game's own kinds of stored entity; null for the engine's kinds.
	virtual Map_Entity *create_entity(const std::string &type, tav::util::JSON::Node *node);
	// A party member's map entity for a new game.
	virtual Map_Entity *create_player(const std::string &name);
	virtual Area *create_area(const std::string &name);
	// The name a new game's first area ("--start--") takes, and so its map: "start".
	virtual std::string get_first_area_name() const { return "start"; }
	virtual Area *create_area(tav::util::JSON::Node *node);
	// Passed on to the current area and its script.
	virtual void battle_ended(Battle_Game *battle);

	// ---- the party ----
	Area *get_current_area() { return area; }
	// The party member's entity (0 the leader), or null for an index outside the party.
	Map_Entity *get_player(int index) const;
	std::vector<Map_Entity *> get_players() const { return players; }
	void set_players(std::vector<Map_Entity *> list) { players = std::move(list); }
	// Grows the list with nulls up to the index.
	void set_player(int index, Map_Entity *entity);
	// Unlinks the party's entities from the current area without deleting them.
	void remove_player_from_current_area();

	// ---- the menu and shops ----
	// The menu opens once the pause delay has passed.
	void start_menu();
	void start_shop(Object_Type type, std::vector<Object> objects);
	// Area play pauses: the music turns down, the play time so far is banked and the entities
	// stand.
	void start_pause();
	// Area play goes on: the music comes back up and play time counts again.
	void end_pause();
	void end_menu() { end_pause(); }
	void end_shop() { end_pause(); }
	bool is_pausing() const { return pausing; }
	bool is_paused() const { return paused; }

	// ---- area changes ----
	bool changing_areas() const { return scrolling || fading; }
	// True until the new area has taken over: the whole of a scroll and the first half of a fade.
	// From a fade's middle on the party stands in the new area, which can then be saved.
	bool leaving_area() const { return scrolling || (fading && !fade_switched); }
	bool is_scrolling() const { return scrolling; }
	bool is_fading() const { return fading; }
	// The area being changed to, null when none.
	Area *get_next_area() { return next_area; }
	// How far a scroll has gone, in screens (one axis reaches 1 at its end).
	tav::util::Point<float> get_scroll_offset() const { return scroll_offset; }
	// The fade's level at game-clock time now: 1 at both ends, 0 in the middle.
	float get_fade_level(Ticks now) const;
	float get_fade_level() const;
	bool is_fade_switched() const { return fade_switched; }
	int get_fade_time() const { return fade_time; }

	void set_gameover(bool value);
	bool is_gameover() const { return gameover; }

	void set_pause_entity_movement_on_next_area_change(bool value) { pause_entity_movement = value; }
	bool get_pause_entity_movement_on_next_area_change() const { return pause_entity_movement; }
	// The next fade silences sound effects (kept until set again).
	void set_sfx_volume_to_zero_next_area_fade(bool value) { zero_sfx_next_fade = value; }
	// The next fade also fades the sound-effect volume down and back up.
	void set_fade_sfx_volume(bool value) { fade_sfx_volume = value; }

protected:
	int pause_delay = 250;
	int fade_time = 2000;
	Ticks pause_start = 0;
	Ticks pause_end = 0;
	bool pausing = false;
	bool paused = false;
	Area *area = nullptr;
	Area *next_area = nullptr;
	std::vector<tav::util::Point<int>> next_positions;
	std::vector<Direction> next_directions;
	bool scrolling = false;
	bool fading = false;
	tav::util::Point<float> scroll_offset;
	tav::util::Point<float> scroll_step;
	bool gameover = false;
	Ticks gameover_time = 0;
	Ticks fade_start = 0;
	bool fade_switched = false;
	bool menu_requested = false;
	Object_Type shop_type = OBJECT_NONE;
	std::vector<Object> shop_objects;
	std::vector<Map_Entity *> players; // owned by the area they stand in
	bool pause_entity_movement = true;
	float saved_sfx_volume = 1.0f;
	bool zero_sfx_next_fade = false;
	bool fade_sfx_volume = false;

	// The current area's request, seen in the tick it was made: builds and starts the next area
	// and sets up the scroll or fade.
	virtual void begin_area_change(Ticks now);

private:
	bool run_scroll();
	bool run_fade(Ticks now);
	// The next area from its stored text when the party was there before, else fresh by name.
	Area *make_next_area(const std::string &name);
	// Puts every member in the next area; the leader on tile position 0 (or per member).
	void move_party_to_next_area(bool per_member_tiles);
	// The old area ends, is stored as text and deleted; the next one becomes current.
	void swap_areas();
	// Followers start a scroll just behind the member ahead of them.
	void place_followers_for_scroll(Direction direction);
	// A next area that could not be started: the change is dropped and play goes on.
	void abandon_area_change();

	// The parsed stored texts that the current and next areas were built from.
	std::unique_ptr<tav::util::JSON> area_json;
	std::unique_ptr<tav::util::JSON> next_area_json;
};

// The globals' area game; null without globals or while no area is played.
Area_Game *current_area_game();
// The party's leader (player 0) on the area being played, or null.
Map_Entity *current_leader();

} // namespace velk
