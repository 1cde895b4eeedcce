// The Game that runs the current area: its map, entities and scripts, area changes and the
// pauses for the menu and shops.
#pragma once

#include <vector>

#include "velk/clock.h"
#include "velk/game.h"

namespace velk {

class Area;
class Map_Entity;

class Area_Game : public Game {
public:
	Area_Game() = default;
	// Deletes the current area and with it the entities still in it.
	~Area_Game() override;

	// Events reach the Systems unless the game pauses for the menu or a shop, then the area.
	void handle_event(WULX_Event *event) override;
	// The area's script and, unless paused, the Systems; false once a game over has lasted the
	// globals' game-over delay.
	bool run() override;

	// A loaded game's area, started and with its script, becomes the current one.
	virtual bool start_area(Area *area);

	Area *get_current_area() { return area; }
	// The party member's entity (0 the leader), or null for an index outside the party.
	Map_Entity *get_player(int index) const;
	std::vector<Map_Entity *> get_players() const { return players; }
	void set_players(std::vector<Map_Entity *> list) { players = std::move(list); }
	// Grows the list with nulls up to the index.
	void set_player(int index, Map_Entity *entity);

	// The menu opens once the pause delay has passed.
	void start_menu();
	// Area play pauses: the music turns down, the play time so far is banked and the entities
	// stand.
	void start_pause();
	bool is_pausing() const { return pausing; }
	bool is_paused() const { return paused; }

	void set_gameover(bool value);
	bool is_gameover() const { return gameover; }

	void set_pause_entity_movement_on_next_area_change(bool value) { pause_entity_movement = value; }
	bool get_pause_entity_movement_on_next_area_change() const { return pause_entity_movement; }

protected:
	int pause_delay = 250;
	Ticks pause_start = 0;
	bool pausing = false;
	bool paused = false;
	Area *area = nullptr;
	bool gameover = false;
	Ticks gameover_time = 0;
	bool menu_requested = false;
	std::vector<Map_Entity *> players; // owned by the area they stand in
	bool pause_entity_movement = true;
};

} // namespace velk
