// One map of the world while the party is in it: its tile map, the entities on it in drawing
// order, its script, the System in which its entities move, and a requested change of area.
#pragma once

#include <SDL.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "sprock/json.h"
#include "sprock/tilemap.h"
#include "velk/general.h"

class WULX_Event;

namespace velk {

class Area_Hooks;
class Battle_Game;
class Map_Entity;
class System;

// True when a is drawn before b: higher on the map first; on one spot the leader last.
bool entity_y_compare(Map_Entity *a, Map_Entity *b);

class Area {
public:
	// Which tile layers a draw covers.
	enum Layer_Spec {
		LAYERS_ALL = 0,
		LAYERS_LOWER = 1, // 0 up to and including the middle layer
		LAYERS_UPPER = 2, // the layers above the middle layer
	};

	// "--start--" names the first area of a new game.
	explicit Area(std::string name);
	// An area stored earlier: the name is the node's key without quotes; the node is kept, not
	// owned, for start.
	explicit Area(tav::util::JSON::Node *node);
	// Deletes every entity still in the list, the tile map and the script, then takes the
	// movement System out of its game and deletes it.
	virtual ~Area();

	Area(const Area &) = delete;
	Area &operator=(const Area &) = delete;

	// Makes the movement System (in the area game), reads the tile map "<name>.map" and gives
	// the party its input steps. Throws tav::util::Error when the map cannot be read.
	virtual bool start();
	// The area's save text: its entities (without the party unless include_party) and the
	// script's own text. Names and the script's text lose the characters the save text cannot
	// hold (quotes, backslashes, control characters).
	std::string save(bool include_party);
	// The lower, upper or all tile layers with the entities, centred on the leader.
	virtual void draw(Layer_Spec spec);
	// The same at a map offset in pixels.
	virtual void draw(tav::util::Point<float> offset, Layer_Spec spec);
	// One logic tick of the script.
	virtual void run();
	virtual void lost_device();
	virtual void found_device();
	virtual void resize(tav::util::Size<int> new_size);
	virtual void handle_event(WULX_Event *event);

	// ---- entities ----
	// The area owns the entity from now on.
	void add_entity(Map_Entity *entity);
	// Tells the script, then unlinks the entity, and deletes it when destroy is set. An entity
	// that is not in the area is left alone.
	void remove_entity(Map_Entity *entity, bool destroy);
	Map_Entity *find_entity(const std::string &name);
	// The first entity in list order whose footprint covers the tile, solid, visible or not.
	Map_Entity *entity_on_tile(tav::util::Point<int> tile);
	std::list<Map_Entity *> &get_entities() { return entities; }
	// The footprints of the solid entities not in ignore, for movement and path finding.
	std::vector<tav::util::Rectangle<int>> get_entity_solids(const std::vector<Map_Entity *> &ignore);
	// Walking entities show their standing animation.
	void set_entities_standing();
	// The party's input Tasks go last in party order, then the party's movement Tasks.
	void order_player_input_steps();
	// Takes the leader's input step out of its Task without deleting it.
	void disconnect_player_input_step();

	// ---- drawing ----
	// The pixel offset that puts tile + offset (in tiles) at the screen's centre; with clamp a
	// map smaller than the screen is centred and a larger one never shows past its edges.
	tav::util::Point<float> get_centred_offset(tav::util::Point<int> tile, tav::util::Point<float> offset,
		bool clamp);
	// The offset at which draw(Layer_Spec) would centre the map on the entity's footprint.
	tav::util::Point<float> get_camera_offset(Map_Entity *entity);
	// Drawn over the whole screen after the area while its alpha is not 0.
	void set_overlay_colour(SDL_Color colour) { overlay_colour = colour; }
	SDL_Color get_overlay_colour() const { return overlay_colour; }

	// ---- the action key ----
	// Activates the first entity on the tile the activator faces, then tells the script.
	void activate_with(Map_Entity *activator);

	// ---- the script ----
	// The area owns the script; a non-null one is started and registers its animated tiles.
	void set_hooks(Area_Hooks *hooks);
	Area_Hooks *get_hooks() { return hooks.get(); }
	bool on_tile(Map_Entity *entity);
	bool try_tile(Map_Entity *entity, tav::util::Point<int> tile);
	std::vector<tav::util::A_Star::Way_Point> get_way_points(tav::util::Point<int> tile);
	bool is_corner_portal(tav::util::Point<int> tile);
	bool has_battles();
	// A battle owned by the caller, or null.
	Battle_Game *get_random_battle();
	bool can_save();
	void dialogue_done(Map_Entity *entity);
	void battle_ended(Battle_Game *battle);
	// The area becomes the current one: the script notes the zones under the leader first.
	void started();
	// The party is leaving.
	void end();

	// ---- area changes ----
	// A fade to another area, with one tile and direction per party member.
	void set_next_area(std::string name, std::vector<tav::util::Point<int>> positions,
		std::vector<Direction> directions);
	// A scroll to another area, with the leader's tile and direction.
	void set_next_area(std::string name, tav::util::Point<int> position, Direction direction);
	std::string get_next_area_name() const { return next_area_name; }
	std::vector<tav::util::Point<int>> get_next_area_positions() const { return next_area_positions; }
	std::vector<Direction> get_next_area_directions() const { return next_area_directions; }
	bool get_next_area_scrolls_in() const { return next_area_scrolls_in; }
	// Drops a requested change (one that could not be carried out) and lets the entities move.
	void clear_next_area();

	const std::string &get_name() const { return name; }
	tav::gfx::Tilemap *get_tilemap() { return tilemap.get(); }
	System *get_entity_movement_system() { return entity_movement_system; }
	// (layers - 1) / 2; 0 without a tile map.
	int get_middle_layer() const;
	bool is_new_game() const { return new_game; }
	bool was_loaded() const { return loaded; }
	bool exit_gameplay() const { return exit_gameplay_flag; }
	void set_exit_gameplay(bool value) { exit_gameplay_flag = value; }
	const std::string &get_hook_state() const { return hook_state; }

protected:
	// The tile layers first .. last (inclusive; none when last < first) at the map offset.
	virtual void draw_tile_layers(int first, int last, tav::util::Point<float> offset);
	// The overlay over the whole virtual screen.
	virtual void draw_overlay(SDL_Color colour);

private:
	// Makes the movement System and appends it to the area game.
	void create_entity_movement_system();
	// The entities of a new game (the party) or of the stored text. Throws tav::util::LoadError
	// when the stored current area of a loaded game lacks a party member.
	void build_entities(bool first_area);
	// The leader gets a player input step (first area) or takes its step along, and each
	// follower gets an input step of its own.
	void give_party_input_steps(bool first_area);

	std::string name;
	System *entity_movement_system = nullptr;
	std::unique_ptr<tav::gfx::Tilemap> tilemap;
	std::list<Map_Entity *> entities;
	std::string next_area_name;
	std::vector<tav::util::Point<int>> next_area_positions;
	std::vector<Direction> next_area_directions;
	bool next_area_scrolls_in = false;
	bool exit_gameplay_flag = false;
	std::unique_ptr<Area_Hooks> hooks;
	tav::util::JSON::Node *stored_node = nullptr;
	SDL_Color overlay_colour = {0, 0, 0, 0};
	bool new_game = false;
	bool loaded = false;
	std::string hook_state;
};

} // namespace velk
