// The per-area script interface: the hooks the engine calls during area play, the exits every
// area shares (scroll zones at the edges, fade zones at doors) and the bag of random battles.
#pragma once

#include <string>
#include <vector>

#include "sprock/a_star.h"
#include "sprock/geometry.h"
#include "velk/general.h"

class WULX_Event;

namespace velk {

class Area;
class Battle_Game;
class Map_Entity;

class Area_Hooks {
public:
	// Walking off an edge into the next area.
	struct Scroll_Zone {
		tav::util::Point<int> position; // top-left tile
		tav::util::Size<int> size;		// in tiles
		std::string area;
		tav::util::Point<int> destination; // where the zone's top-left tile leads
		Direction direction;			   // of travel into the next area
	};

	// A door that fades to another area.
	struct Fade_Zone {
		tav::util::Point<int> position;
		tav::util::Size<int> size;
		std::string area;
		std::vector<tav::util::Point<int>> destinations; // one per party member
		std::vector<Direction> directions;				 // one per party member
	};

	explicit Area_Hooks(Area *area);
	virtual ~Area_Hooks();

	Area_Hooks(const Area_Hooks &) = delete;
	Area_Hooks &operator=(const Area_Hooks &) = delete;

	// The script's text from when the area was last stored ("" for a new one).
	virtual bool start(bool new_game, bool was_loaded, std::string saved);
	virtual void started();
	virtual void end();
	// After an entity finished a step onto a tile; true when that started something. The base
	// takes the leader through the shared exits.
	virtual bool on_tile(Map_Entity *entity);
	// Before an entity steps onto a tile; true when the script took over and the step is off.
	virtual bool try_tile(Map_Entity *entity, tav::util::Point<int> tile);
	// True when the script handled the activation (the entity's own is skipped).
	virtual bool activate(Map_Entity *activator, Map_Entity *activated);
	virtual bool activate_with(Map_Entity *activator);
	virtual void pre_draw(int layer, tav::util::Point<float> offset);
	virtual void post_draw(int layer, tav::util::Point<float> offset);
	virtual std::vector<int> get_pre_draw_layers();
	virtual std::vector<int> get_post_draw_layers();
	virtual void remove_entity(Map_Entity *entity);
	virtual void lost_device();
	virtual void found_device();
	// The script's state for the area's save text: no double quotes or backslashes.
	virtual std::string save();
	virtual bool has_battles();
	// The battle to start (the caller owns it), or null.
	virtual Battle_Game *get_random_battle();
	virtual bool can_save();
	virtual void dialogue_done(Map_Entity *entity);
	// Registers the script's tile animations with the area's tile map.
	virtual void set_animated_tiles();
	virtual void run();
	virtual void resize(tav::util::Size<int> new_size);
	virtual void handle_event(WULX_Event *event);
	virtual void battle_ended(Battle_Game *battle);
	virtual std::vector<tav::util::A_Star::Way_Point> get_way_points(tav::util::Point<int> tile);
	// A corner of a door that a planned path may turn through without entering it.
	virtual bool is_corner_portal(tav::util::Point<int> tile);

	// Every scroll zone holding the tile, in list order.
	std::vector<Scroll_Zone *> get_scroll_zones(tav::util::Point<int> tile);
	// The first fade zone holding the tile, or null.
	Fade_Zone *get_fade_zone(tav::util::Point<int> tile);
	// Notes the zones the leader stands in as the area starts: they lead nowhere until left.
	void set_player_start_zones();

	// ---- the random-battle bag ----
	// Inserts a type at a random place; a type that just came last is kept off the front two.
	void insert_rand_battle_type(int type);
	// Inserts the type once or twice.
	void gen_rand_battle_type(int type);
	// Refills the bag with every type from 0 to count - 1 once or twice, in random order, and
	// returns the entry that will be taken first; -1 (bag empty) when there is none.
	int gen_rand_battle_table(int count);

	Area *get_area() { return area; }
	std::vector<Scroll_Zone> &get_scroll_zone_list() { return scroll_zones; }
	std::vector<Fade_Zone> &get_fade_zone_list() { return fade_zones; }
	std::vector<int> &get_rand_battle_bag() { return rand_battle_bag; }
	int get_last_rand_battle_type() const { return last_rand_battle_type; }

protected:
	static bool zone_holds(tav::util::Point<int> position, tav::util::Size<int> size, tav::util::Point<int> tile);

	Area *area;
	std::vector<Scroll_Zone> scroll_zones;
	std::vector<Fade_Zone> fade_zones;
	std::vector<int> rand_battle_bag;
	int last_rand_battle_type = -1;
	// Indexes into scroll_zones; the zone lists are filled before the area starts.
	std::vector<size_t> start_scroll_zones;
	// Index into fade_zones, or -1.
	int start_fade_zone = -1;

private:
	// The leader's fade change: the other entities stop, a frame is drawn, the change is asked.
	void start_fade(Fade_Zone *zone);
	bool start_scroll(Scroll_Zone *zone, tav::util::Point<int> leader_tile);
	bool is_start_scroll_zone(const Scroll_Zone *zone) const;
	size_t index_of(const Scroll_Zone *zone) const { return static_cast<size_t>(zone - scroll_zones.data()); }
};

} // namespace velk
