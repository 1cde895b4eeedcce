// The dark house north of the village: the hall ("hh") with its doors, chests, the hole the
// party jumps across and Palla's visit once the palace has woken the pendant; the two dark
// wings ("hh1", "hh2") with their battles, chests and Wren's greeting; the upper floor ("hh3")
// with the platform over the chasm; the old stairwell, the secret room and the save room; and
// the basement ("hh_basement"), where Palla waits, fights the party and gives them the
// pendant. The places come from each area's table (assets/world/<area>.area).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/inventory.h"
#include "velk/step.h"
#include "world/area_hooks.h"
#include "world/area_scenes.h"

namespace tav::audio {
class MML;
}
namespace tav::gfx {
class Image;
}
namespace velk {
class Area_Game;
}

namespace dark_house {

// Story milestones of the house.
constexpr int milestone_wing_greeting = 15;	// Wren's line on the first entry to the first wing
constexpr int milestone_palla_begun = 18;	// the basement's scene has begun (the trigger is spent)
constexpr int milestone_pendant_woken = 19;	// the palace scene that lets Palla come to the hall
constexpr int milestone_palla_in_hall = 20;	// Palla has come to the hall (once)
constexpr int milestone_palla_trigger = 36; // the leader has stepped in front of Palla
constexpr int milestone_follower_placed = 38;

// The random-battle step window of the hall and of the wings.
constexpr int hall_min_steps = 25;
constexpr int hall_max_steps = 50;
constexpr int wing_min_steps = 31;
constexpr int wing_max_steps = 62;

// Where the party goes when Palla leaves the hall.
constexpr const char *palace_after_palla = "palace1";

// Takes every entity of that name out of the area's stored state (the text the area is
// restored from when the party comes back); true when one was there. A stored text that cannot
// be read is logged and left as it is.
bool remove_from_stored_area(const std::string &area_name, const std::string &entity_name);

} // namespace dark_house

// What every dark room of the house shares: its music, two drifting darkness images made from
// its seeds, and their drawing over the map after layer 3.
class Area_Hooks_Dark_Room : public Area_Hooks_Ferrowyn {
public:
	Area_Hooks_Dark_Room(velk::Area *area, int seed_a, int seed_b);

	// The music, then the darkness (also for a restored room).
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The darkness drifts one tick.
	void run() override;
	std::vector<int> get_post_draw_layers() override;
	void post_draw(int layer, tav::util::Point<float> offset) override;

protected:
	// Layer 3's drawing: the darkness alone unless a room lights it.
	virtual void draw_dark(tav::util::Point<float> offset);
	// The darkness with the light of torches (map tiles) and beams, for the map as now drawn.
	void light_torches(std::vector<tav::util::Point<float>> torches, std::vector<tav::util::Point<float>> beams,
		bool light_band);
	// A faint wash of the palette colour over the screen.
	void tint(int palette_entry);
	// The torches half a tile above the named healing spots.
	std::vector<tav::util::Point<float>> torches_over(std::initializer_list<const char *> spots) const;

private:
	int seeds[2];
	tav::util::Point<float> draw_offset;
};

// The hall.
class Area_Hooks_HH : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_HH(velk::Area *area);
	~Area_Hooks_HH() override;

	// The music; the first chest on a fresh hall, the other two whenever they are missing; and
	// Palla, once, after the palace scene.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The camera on Palla and her scene; coming up from the basement closes the corridor and
	// opens the row above it; the battle window; the autosave.
	void started() override;
	// Palla never stays in the hall's stored state.
	void end() override;
	// The leader's step onto the hole's edge jumps the party across instead.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	// The view follows Palla while she is here.
	void run() override;

	// Takes Palla out of the stored basement, then a white fade to the palace.
	void end_palla_leave();
	static void end_palla_leave(void *hall);

	velk::Map_Entity *get_palla() const { return palla; }

private:
	void centre_camera_on_palla();
	void play_palla_scene();
	void jump_the_gap();

	velk::Map_Entity *palla = nullptr;
	Area_Scenes scenes;
	bool scene_playing = false;
};

// A wing: darkness, chests, battles and the step window.
class Area_Hooks_HH_Wing : public Area_Hooks_Dark_Room {
public:
	Area_Hooks_HH_Wing(velk::Area *area, int seed_a, int seed_b);
	void started() override;

protected:
	// A wing's chest: its named place, what it holds, and whether it is hidden.
	struct Wing_Chest {
		const char *place;
		velk::Object_Type type;
		int id;
		int quantity;
		bool hidden = false;
	};
	// Starts the wing; a new visit (not a loaded one) puts its chests out.
	bool start_with_chests(bool new_game, bool was_loaded, std::string saved, const std::vector<Wing_Chest> &chests);
};

class Area_Hooks_HH1 : public Area_Hooks_HH_Wing {
public:
	explicit Area_Hooks_HH1(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Wren's greeting on the first entry ever, then as every wing.
	void started() override;
};

class Area_Hooks_HH2 : public Area_Hooks_HH_Wing {
public:
	explicit Area_Hooks_HH2(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

// The upper floor with the platform.
class Area_Hooks_HH3 : public Area_Hooks_Dark_Room {
public:
	explicit Area_Hooks_HH3(velk::Area *area);
	~Area_Hooks_HH3() override;

	// The music, the darkness, the arrow and the platform's sound; the platform and the six
	// healing spots on a fresh floor; on a restored one the platform waits on the party's side.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The platform waits at the stop on the party's side: below when it came in below, else
	// east or west of the middle.
	void started() override;
	// The exits; then the leader's arrival on a stop starts its ride (unless the arrival ends
	// the ride before).
	bool on_tile(velk::Map_Entity *entity) override;
	// A down press or a tap on the arrow asks the platform to drop.
	void handle_event(WULX_Event *event) override;
	// The darkness drifts; the arrow goes once the leader is past the middle.
	void run() override;

	velk::Map_Entity *get_platform() const { return platform; }
	bool is_arrow_shown() const { return draw_arrow != 0; }
	bool is_drop_asked() const { return arrow_check != 0; }
	// The arrow's top-left on the screen (it stands at the bottom centre).
	tav::util::Point<int> arrow_topleft() const;
	tav::util::Size<int> arrow_size() const;

protected:
	void draw_dark(tav::util::Point<float> offset) override;

private:
	// A slide to a named place, the entity first turned to face a direction where one is given.
	struct Ride_Leg {
		const char *place;
		velk::Direction facing = velk::DIRECTION_NONE;
	};
	// A plain ride: the party walks to its places on the platform, all ride their legs together
	// (the platform's sound plays while the leader rides), and the leader walks off.
	struct Platform_Ride {
		const char *lead_start;
		const char *second_start;
		std::vector<Ride_Leg> lead_legs;
		const char *lead_off;
		std::vector<Ride_Leg> second_legs;
		std::vector<Ride_Leg> platform_legs;
	};

	void ride_east(tav::util::Point<int> platform_tile);
	void ride_west(tav::util::Point<int> platform_tile);
	void ride_up(tav::util::Point<int> platform_tile);
	void ride(const Platform_Ride &ride);
	// The walk onto the platform and the platform's sound; returns the step that waits until the
	// party stands in place.
	velk::Step *board(velk::Map_Entity *lead, const char *lead_start, velk::Map_Entity *second,
		const char *second_start, velk::Task *task);
	void slide_along(velk::Map_Entity *entity, const std::vector<Ride_Leg> &legs, velk::Task *task);
	float ride_speed() const;

	velk::Map_Entity *platform = nullptr;
	std::unique_ptr<tav::gfx::Image> arrow_image;
	std::unique_ptr<tav::audio::MML> platform_sound;
	Area_Scenes scenes;
	bool ignore_next_stop = false;
	int arrow_margin = 0;
	int draw_arrow = 0;
	int arrow_check = 0;
};

class Area_Hooks_HH_Stairs : public Area_Hooks_Dark_Room {
public:
	explicit Area_Hooks_HH_Stairs(velk::Area *area);
};

class Area_Hooks_HH_Secret : public Area_Hooks_Dark_Room {
public:
	explicit Area_Hooks_HH_Secret(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

class Area_Hooks_HH_Save : public Area_Hooks_Dark_Room {
public:
	explicit Area_Hooks_HH_Save(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	bool can_save() override { return true; }

protected:
	void draw_dark(tav::util::Point<float> offset) override;
};

// The basement, where Palla waits.
class Area_Hooks_HH_Basement : public Area_Hooks_Dark_Room {
public:
	explicit Area_Hooks_HH_Basement(velk::Area *area);

	// The music and darkness; Palla and the nine healing spots on a fresh basement; a restored
	// one shows Palla lying once her scene has begun.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Keeps the save a lost battle with Palla is fought again from, taken before the leader's
	// step onto the row in front of her, with that step's direction. Never refuses a move.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	// The exits; then the leader's arrival on the row starts Palla's scene.
	bool on_tile(velk::Map_Entity *entity) override;

	velk::Map_Entity *get_palla() const { return palla; }

protected:
	void draw_dark(tav::util::Point<float> offset) override;

private:
	void play_palla_scene();

	velk::Map_Entity *palla = nullptr;
	Area_Scenes scenes;
};
