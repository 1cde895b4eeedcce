// The base of every area script: the area's table of exits and named places, cactus-fruit
// chests on fresh maps, the autosave on entering an area, the rocking view on board the ship
// and the random encounters drawn from a bag.
//
// The factory (world/area_factory.h) builds one script object per area whenever the engine
// creates or restores that area; the area owns it. An area script derives from
// Area_Hooks_Ferrowyn and follows one pattern: its exits come from its table (read here), and
// those the story opens from the table's script exits (open_script_exit); `start` plays the
// area's music and, for a fresh area only, creates its characters and chests; the base registers
// the sheet's animated tiles when the table says animated_tiles; `started` runs when the area
// becomes current (the base autosaves). Scenes are made with add_area_scene (core/story/
// area_script.h) or add_scene; those that must end with the area are kept in an Area_Scenes.
#pragma once

#include <SDL.h>
#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/area_hooks.h"
#include "world/area_table.h"

namespace tav::gfx {
class Image;
}
namespace velk {
class Step;
class System;
class Task;
} // namespace velk

class Area_Hooks_Ferrowyn : public velk::Area_Hooks {
public:
	// Reads the area's table and appends its exits; on a fresh area (not restored from its
	// stored state) places the cactus-fruit chests.
	explicit Area_Hooks_Ferrowyn(velk::Area *area);
	~Area_Hooks_Ferrowyn() override;

	// Plays the area's region music (world/area_factory.h). Scripts that override it call it
	// first, then create their entities unless was_loaded.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Autosaves (when allowed) unless this is the first area after a new game, a load or a retry.
	void started() override;
	bool on_tile(velk::Map_Entity *entity) override;
	// The rocking view on board: the map turns about the screen centre from layer 0 on.
	void pre_draw(int layer, tav::util::Point<float> offset) override;
	void post_draw(int layer, tav::util::Point<float> offset) override;
	std::vector<int> get_pre_draw_layers() override;
	std::vector<int> get_post_draw_layers() override;
	// Forgets every watched pointer to the entity before it goes.
	void remove_entity(velk::Map_Entity *entity) override;
	// Forgets the torchlight's work image and the darkness images; found_device remakes the
	// darkness (world/darkness.h).
	void lost_device() override;
	void found_device() override;
	// Registers the sheet's animated tiles with the map when the table says animated_tiles.
	void set_animated_tiles() override;

	// The random encounters of the area's table (world/encounter_bags.h).
	bool has_battles() override;
	velk::Battle_Game *get_random_battle() override;
	// Whether the area lets a random battle start now, besides the table's calm places; scripts
	// with story conditions answer here.
	virtual bool battles_allowed_now() { return true; }

	// ---- the area's table ----
	// The table read from misc/world/<area>.area (empty when the area has none).
	const world::Area_Table &get_table() const { return table; }
	// Takes the table in place of the one before, and its exits in place of that table's (a
	// script's own zones stay).
	void set_table(world::Area_Table new_table);
	// The named tile's (or zone's or entity's) top-left tile. The names a script asks for are
	// declared in world/script_places.cpp, and the data build refuses a table that lacks one; a
	// name not declared, or missing all the same (a hand-edited data folder), is logged, and a
	// missing one gives (0, 0).
	tav::util::Point<int> place(const std::string &name) const;
	tav::util::Size<int> place_size(const std::string &name) const;
	// Whether the tile lies in the named zone.
	bool in_place(const std::string &name, tav::util::Point<int> tile) const;
	// Opens the table's script exit into that area (a "script_exit" line): it takes the place of
	// any exit over the same zone. False, and logged, when the table has none.
	bool open_script_exit(const std::string &to_area);

	// ---- scenes ----
	// A new scene of one Task (add_area_scene, core/story/area_script.h), or null without an area
	// game; the steps are appended to the task in order.
	velk::Task *add_scene();
	// Keeps *pointer pointing at its entity only while the entity is in the area: once the area
	// removes it, *pointer becomes null. The pointer must live as long as this script.
	void watch(velk::Map_Entity **pointer);

	void set_ship_rocking(bool rocking) { ship_rocking = rocking; }

	// ---- darkness and torchlight (world/darkness.h, world/darkness.cpp) ----
	// Makes the two darkness images of a dark room (base alpha 0.25 and 0) and sets their
	// drifts to (0, 0) and (128, 64); they are made again after a lost device.
	void make_darkness(int seed_a, int seed_b, SDL_Color colour);
	bool has_darkness() const { return darkness_images[0] != nullptr; }
	// One tick of the darkness drifting: image A by (0.04, 0.02), image B the other way.
	void drift_darkness();
	// Both darkness images over the whole screen, for a map drawn at offset.
	void draw_darkness(tav::util::Point<float> offset, float alpha);
	// The darkness (or, without use_darkness, a wash of colour) with holes of light round the
	// torches and beams (map tiles), drawn at twice the resolution; callers pass depth 0.
	void draw_torches(SDL_Color colour, tav::util::Point<float> offset, std::vector<tav::util::Point<float>> torches,
	                  std::vector<tav::util::Point<float>> beams, bool use_darkness, int depth, bool light_band);
	// One beam of light: a disc at `to` and, with cone, the cone from the row of `from` down to it.
	void draw_beam(tav::util::Point<float> from, tav::util::Point<float> to, float radius, bool cone);
	tav::util::Point<float> get_darkness_offset(int image) const { return darkness_offsets[image & 1]; }
	// The seed the darkness image (0 or 1) is made from; 0 in a room without darkness.
	int get_darkness_seed(int image) const { return darkness_recipe ? darkness_recipe->seeds[image & 1] : 0; }

protected:
	// The torches' light for the next draw_torches: a torch's radius in pixels and how far it
	// flickers.
	void set_torch_light(float radius, float flicker)
	{
		torch_radius = radius;
		torch_flicker = flicker;
	}

private:
	// The table's place of that name (see place).
	const world::Area_Place *find_place(const std::string &name) const;

	// What a dark room's darkness is made from, kept to make it again after a lost device.
	struct Darkness_Recipe {
		int seeds[2];
		SDL_Color colour;
	};

	void read_table();
	// The engine's edge or door for a table's exit, added to the list of its kind.
	static void add_zone(const world::Area_Exit &exit, std::vector<Scroll_Zone> &edges, std::vector<Fade_Zone> &doors);
	void place_cactus_chests();

	// The state is private, so that a script's own file constant of the same name can never be
	// hidden by one of these: the compiler refuses such a name instead of quietly using the member.
	float torch_radius;
	float torch_flicker = 1.0f;
	float beam_radius;
	std::unique_ptr<tav::gfx::Image> torch_work_image;
	tav::util::Size<int> work_size{0, 0}; // the screen size torch_work_image was made for
	std::unique_ptr<tav::gfx::Image> darkness_images[2];
	tav::util::Point<float> darkness_offsets[2];
	std::optional<Darkness_Recipe> darkness_recipe; // none outside the dark rooms
	bool ship_rocking = false;
	glm::mat4 saved_modelview{1.0f};
	glm::mat4 saved_projection{1.0f};
	world::Area_Table table;

	int cactus_count = 0;
	long table_scroll_zones = 0; // the first zones of each list came from the table
	long table_fade_zones = 0;
	std::vector<velk::Map_Entity **> watched;
};

// The tile named in another area's table; (0, 0), with a line in the log, when it names none. A
// name not declared in world/script_places.cpp is logged too.
tav::util::Point<int> place_in(const std::string &area_name, const std::string &name);

// ---- callbacks for the engine's callback steps, shared by the scripts ----

// The second party member follows the leader again when data is not null, stops when it is.
void set_following(void *data);

// The record reset_anim takes (made with new; reset_anim deletes it).
struct Reset_Anim_Data {
	bool moving = false;
	int direction = 0; // a velk::Direction
	velk::Map_Entity *entity = nullptr;
};
// Turns the entity to the direction with its walk (moving) or stand animation, then frees the
// record: the end of a one-shot animation.
void reset_anim(void *data);

// The area-mode game's count of areas made, or 0 when the area game is not the game's own.
int areas_created();
