// The dark house: hall, wings, upper floor, stairwell, secret room, save room and basement.
#include "world/regions/dark_house.h"

#include <SDL.h>

#include "battle/boss_encounters.h"
#include "battle/transitions.h"
#include "core/dialogue_step.h"
#include "core/entity_steps.h"
#include "core/globals.h"
#include "core/items.h"
#include "core/optional_resource.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "sprock/cd.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/branch_step.h"
#include "velk/check_positions_step.h"
#include "velk/general.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/give_object_step.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/output.h"
#include "velk/pause_presses_step.h"
#include "velk/play_sound_step.h"
#include "velk/save.h"
#include "velk/set_direction_step.h"
#include "velk/set_integer_step.h"
#include "velk/set_solid_step.h"
#include "velk/slide_entity_step.h"
#include "velk/stop_sound_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/wait_for_integer_step.h"
#include "velk/wait_step.h"
#include "wulx3/event.h"
#include "world/aftermath.h"
#include "world/area_game.h"
#include "world/scene_walk_step.h"
#include "world/script_kit.h"

using tav::util::Point;
using tav::util::Size;

namespace {

using script_kit::make_object;
using script_kit::is_leader;
using script_kit::add_character;
using script_kit::add_npc;
using script_kit::chest_sprite;
using script_kit::hidden_chest;
using script_kit::add_chest;
using script_kit::add_revive;
using script_kit::speech;
using script_kit::say;
using script_kit::pages;
using script_kit::keep_boss_retry_save;
using script_kit::Scene_Animation_Step;

// Texts.
constexpr int text_palla_in_hall = 1192;
// Text ids for velk's translation lookup; the scene dialogue below passes further ids inline.
constexpr int text_wing_greeting = 1194;

// Objects.
constexpr int bolt_scroll = 8;
// Object ids are read together with their object type in make_object, so an armour and a special
// object can share the id 3.
constexpr int rusty_mail = 3;
constexpr int chain_mail = 2;
constexpr int tomahawk = 5;
constexpr int vampire_pendant = 3;

// The darkness seeds of each room.
constexpr int hh1_seeds[2] = {1, 2};
// Each pair is handed to Area_Hooks_Dark_Room and on to make_darkness at every start of that room.
constexpr int hh2_seeds[2] = {3, 4};
constexpr int secret_seeds[2] = {5, 6};
constexpr int save_seeds[2] = {7, 8};
constexpr int hh3_seeds[2] = {9, 10};
constexpr int stairs_seeds[2] = {11, 12};
constexpr int basement_seeds[2] = {13, 14};

// The layer the darkness is drawn after.
constexpr int darkness_layer = 3;
// Lit rooms: the torches' light, a faint tint of a palette colour over the whole screen.
constexpr float torch_radius_tiles = 1.5f;
// The flicker goes to set_torch_light together with the radius of 1.5 tiles.
constexpr float lit_room_flicker = 1.5f;
// A tint takes a tenth of each channel of the palette colour at alpha 25. For example, the colour
// (200, 100, 50) becomes (20, 10, 5, 25).
constexpr float tint_share = 0.1f;
constexpr Uint8 tint_alpha = 25;
constexpr int save_room_tint = 18;
constexpr int basement_tint = 24;

// The gap in the hall's gallery: where the jump starts inside the take-off tile, and how high.
const Point<float> gap_takeoff_offset{-1.0f, 0.0f};
// The arc height handed to Jump_Step for the gap in the gallery.
constexpr float gap_jump_height = 5.0f;

// The upper floor's arrow blinks half a second on, half off; it stands this far (a share of
// the screen's height) above the bottom.
constexpr int arrow_blink_ms = 1000;
// The arrow shows while the tick count mod 1000 is 0 to 499, that is for 500 ms of each second.
constexpr int arrow_shown_ms = 499;
constexpr float arrow_margin_share = 0.05f;
// The leader's column past which the arrow goes.
constexpr int arrow_last_column = 24;
// A restored upper floor on these rows and above has the platform wait on the party's side.
constexpr int upper_level_last_row = 11;
// The platform moves two tiles a second.
constexpr float ride_tiles_per_second = 2.0f;

// Null before the globals exist or when no area game is set.
velk::Area_Game *area_game()
{
	return velk::globals ? velk::globals->area_game : nullptr;
}

Ferrowyn_Area_Game *ferrowyn_area_game()
{
	// Null when the running area game is not Ferrowyn's; the callers check for this.
	return dynamic_cast<Ferrowyn_Area_Game *>(area_game());
}

tav::gfx::Sprite *sprite_of(velk::Map_Entity *entity)
{
	return entity ? entity->get_sprite() : nullptr;
}

tav::audio::MML *jump_sound()
{
	Ferrowyn_Globals *g = game_globals();
	return g ? g->sfx_jump.get() : nullptr;
}

// Waits until the leader and (when there is one) the follower stand still on their tiles.
velk::Step *party_at(velk::Map_Entity *lead, Point<int> lead_tile, velk::Map_Entity *second, Point<int> second_tile,
	velk::Task *task)
{
	// The follower is checked only when there is one, so a party of one waits on the leader alone.
	std::vector<velk::Map_Entity *> entities{lead};
	std::vector<Point<int>> tiles{lead_tile};
	if (second != nullptr) {
		entities.push_back(second);
		tiles.push_back(second_tile);
	}
	return new velk::Check_Positions_Step(entities, tiles, true, task);
}

// A step that waits until the given step is done.
velk::Step *wait_for(velk::Step *step, velk::Task *task)
{
	// The Wait_Step is registered as a monitor of step. This lets another task hold until step has
	// finished, as the follower and platform tasks do after boarding.
	auto *wait = new velk::Wait_Step(task);
	step->add_monitor(wait);
	return wait;
}

// Sets the range of steps between random battles; nothing changes when the globals are missing.
void set_battle_window(int min_steps, int max_steps)
{
	if (velk::globals) {
		velk::globals->min_battle_steps = min_steps;
		velk::globals->max_battle_steps = max_steps;
	}
}

// Does nothing when the area has no tilemap.
void set_solid_zone(velk::Area *area, Point<int> topleft, Size<int> size, bool solid)
{
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	if (map != nullptr) {
		map->set_solid(-1, topleft, size, solid);
	}
}

// The Closer closes the memory stream on every exit, including when the JSON constructor throws.
std::unique_ptr<tav::util::JSON> parse_json(const std::string &text)
{
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	if (rw == nullptr) {
		throw tav::util::LoadError(std::string("cannot read text from memory: ") + SDL_GetError());
	}
	struct Closer {
		SDL_RWops *rw;
		~Closer() { SDL_RWclose(rw); }
	} closer{rw};
	return std::make_unique<tav::util::JSON>(rw);
}

} // namespace

namespace dark_house {

// Edits the saved text of an area the party has left, so that the named entity is gone when the
// area is rebuilt from it. The text is wrapped in braces to parse as one object keyed by the
// quoted area name. Returns false when there is no instance, no stored area, no entities node,
// nothing matched, or the text cannot be read.
bool remove_from_stored_area(const std::string &area_name, const std::string &entity_name)
{
	velk::Globals::Instance *saved = velk::globals ? velk::globals->instance.get() : nullptr;
	if (saved == nullptr) {
		return false;
	}
	auto stored = saved->left_areas.find(area_name);
	if (stored == saved->left_areas.end()) {
		return false;
	}
	try {
		std::unique_ptr<tav::util::JSON> json = parse_json("{ " + stored->second + " }");
		tav::util::JSON::Node *root = json->get_root();
		tav::util::JSON::Node *area = root ? root->find("\"" + area_name + "\"") : nullptr;
		tav::util::JSON::Node *entities = area ? area->find("\"entities\"") : nullptr;
		if (entities == nullptr) {
			tav::util::errormsg("The stored %s holds no entities\n", area_name.c_str());
			return false;
		}
		bool removed = false;
		auto &list = entities->children;
		// Every child whose key is the quoted name is deleted and unlinked, so duplicates are
		// removed too.
		for (auto it = list.begin(); it != list.end();) {
			if ((*it)->key == "\"" + entity_name + "\"") {
				delete *it;
				it = list.erase(it);
				removed = true;
			} else {
				++it;
			}
		}
		// The area node is written back even when nothing matched.
		stored->second = area->to_string(0);
		return removed;
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The stored %s cannot be read (%s); it stays as it is\n", area_name.c_str(),
			e.error_message.c_str());
		return false;
	}
}

} // namespace dark_house

// ---- dark rooms ----

Area_Hooks_Dark_Room::Area_Hooks_Dark_Room(velk::Area *area, int seed_a, int seed_b) :
	Area_Hooks_Ferrowyn(area), seeds{seed_a, seed_b}
{
}

// The darkness is rebuilt on every start, from the room's fixed seeds.
bool Area_Hooks_Dark_Room::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	make_darkness(seeds[0], seeds[1], tav::sprock::black);
	return true;
}

void Area_Hooks_Dark_Room::run()
{
	Area_Hooks_Ferrowyn::run();
	// The darkness drifts once each logic tick.
	drift_darkness();
}

// The radius is set in pixels, 1.5 tiles, for example 24 with 16-pixel tiles. The torches are
// drawn at the offset saved by the last post_draw.
void Area_Hooks_Dark_Room::light_torches(std::vector<Point<float>> torches, std::vector<Point<float>> beams,
	bool light_band)
{
	set_torch_light(torch_radius_tiles * tav::sprock::tile_size, lit_room_flicker);
	draw_torches(tav::sprock::transparent, draw_offset, std::move(torches), std::move(beams), true, 0, light_band);
}

// Washes the whole screen with a dim, mostly transparent tone of the palette colour.
void Area_Hooks_Dark_Room::tint(int palette_entry)
{
	const SDL_Color base = tav::sprock::palette[palette_entry];
	const SDL_Color colour{static_cast<Uint8>(base.r * tint_share), static_cast<Uint8>(base.g * tint_share),
		static_cast<Uint8>(base.b * tint_share), tint_alpha};
	tav::gfx::draw_filled_rectangle(colour, {0.0f, 0.0f}, Size<float>(tav::sprock::screen_size));
}

// The light of a healing spot's torch stands half a tile above it.
std::vector<Point<float>> Area_Hooks_Dark_Room::torches_over(std::initializer_list<const char *> spots) const
{
	std::vector<Point<float>> torches;
	for (const char *spot : spots) {
		const Point<int> tile = place(spot);
		torches.push_back({static_cast<float>(tile.x), tile.y - 0.5f});
	}
	return torches;
}

// Appends the darkness layer, so post_draw is called after that layer as well.
std::vector<int> Area_Hooks_Dark_Room::get_post_draw_layers()
{
	std::vector<int> layers = Area_Hooks_Ferrowyn::get_post_draw_layers();
	layers.push_back(darkness_layer);
	return layers;
}

void Area_Hooks_Dark_Room::post_draw(int layer, Point<float> offset)
{
	Area_Hooks_Ferrowyn::post_draw(layer, offset);
	if (layer == darkness_layer) {
		// Stores the offset so that light_torches draws at the same scroll.
		draw_offset = offset;
		draw_dark(offset);
	}
}

// The default for a room without torches, at full strength. Rooms that override it draw their tint
// and torches instead.
void Area_Hooks_Dark_Room::draw_dark(Point<float> offset)
{
	draw_darkness(offset, 1.0f);
}

// ---- the hall ----

Area_Hooks_HH::Area_Hooks_HH(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&palla);
}

Area_Hooks_HH::~Area_Hooks_HH()
{
	// Turns the camera off when the hall is destroyed, so the camera that followed Palla is not
	// left on.
	if (Ferrowyn_Area_Game *game = ferrowyn_area_game()) {
		game->set_use_camera(false);
	}
}

bool Area_Hooks_HH::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// The first chest is added only on a fresh start. The other two are added whenever no entity
	// with their name is found, loaded or not.
	if (!was_loaded) {
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, bolt_scroll, 1));
	}
	if (area->find_entity("chest2") == nullptr) {
		add_chest(area, "chest2", place("chest2"), make_object(velk::OBJECT_ARMOUR, rusty_mail, 1));
	}
	if (area->find_entity("chest3") == nullptr) {
		add_chest(area, "chest3", place("chest3"), make_object(velk::OBJECT_ITEM, elixir_item, 1));
	}
	// The milestone is set before Palla is added, so she appears in the hall only on the first
	// entry after the pendant woke.
	if (milestone(dark_house::milestone_pendant_woken) && !milestone(dark_house::milestone_palla_in_hall)) {
		set_milestone(dark_house::milestone_palla_in_hall);
		palla = add_character(area, "palla", "palla", place("palla"), velk::DIRECTION_SOUTH);
	}
	return true;
}

void Area_Hooks_HH::centre_camera_on_palla()
{
	Ferrowyn_Area_Game *game = ferrowyn_area_game();
	if (game == nullptr || palla == nullptr) {
		return;
	}
	Point<int> tile = palla->get_position();
	Point<float> offset = palla->get_offset();
	const Size<int> size = palla->get_size();
	// Moves the point to the sprite's centre. For example, a 2×2 Palla shifts by (1, 0) from her
	// tile and offset.
	velk::add_tiles(tile, offset, {size.w * 0.5f, 1.0f - size.h * 0.5f});
	game->set_use_camera(true);
	game->set_camera(area->get_centred_offset(tile, offset, true));
}

void Area_Hooks_HH::started()
{
	if (palla != nullptr) {
		centre_camera_on_palla();
	}
	velk::Map_Entity *lead = party_leader();
	// Only an arrival from the basement changes the solid tiles; other entries keep the map as it
	// is.
	if (lead != nullptr && lead->get_position() == place("basement_arrival")) {
		// Up from the basement the way back east is the jump: the corridor closes, the row
		// above it opens.
		set_solid_zone(area, place("corridor"), place_size("corridor"), true);
		set_solid_zone(area, place("barred_west"), place_size("barred_west"), false);
		set_solid_zone(area, place("barred_east"), place_size("barred_east"), false);
	}
	if (palla != nullptr) {
		play_palla_scene();
	}
	// Set before the base started runs, so the hall's battle range holds from the first step.
	set_battle_window(dark_house::hall_min_steps, dark_house::hall_max_steps);
	Area_Hooks_Ferrowyn::started();
}

void Area_Hooks_HH::play_palla_scene()
{
	// Without a task there is no scene, and scene_playing stays false.
	std::vector<velk::Task *> tasks = add_area_scene(1);
	if (tasks.empty()) {
		return;
	}
	velk::Task *task = tasks.front();
	scene_playing = true;
	auto &steps = task->get_steps();
	// Nobody walks off while Palla speaks: the front door is three rows above the party.
	steps.push_back(new velk::Pause_Presses_Step(true, false, task));
	steps.push_back(new Scene_Walk_Step(palla, place("palla_steps_out"), task));
	// Each jump is preceded by its sound, in order.
	steps.push_back(new velk::Play_Sound_Step(jump_sound(), false, false, 1.0f, task));
	steps.push_back(new Scene_Animation_Step(sprite_of(palla), "jump", task));
	steps.push_back(new velk::Play_Sound_Step(jump_sound(), false, false, 1.0f, task));
	steps.push_back(new Scene_Animation_Step(sprite_of(palla), "jump", task));
	steps.push_back(new velk::Set_Direction_Step(palla, velk::DIRECTION_SOUTH, true, false, task));
	steps.push_back(speech(text_palla, text_palla_in_hall, velk::DIALOGUE_BOTTOM, task));
	// The callback gets this as a void pointer and forwards it to end_palla_leave through the
	// static overload.
	steps.push_back(new velk::Generic_Immediate_Callback_Step(&Area_Hooks_HH::end_palla_leave, this, task));
	// She walks off while the screen fades; the hall's end stops her walk before she goes.
	steps.push_back(new Scene_Walk_Step(palla, place("palla_leaves"), task));
	scenes.keep(tasks);
}

// Trampoline for Generic_Immediate_Callback_Step, which passes the hall as a void pointer.
void Area_Hooks_HH::end_palla_leave(void *hall)
{
	if (hall != nullptr) {
		static_cast<Area_Hooks_HH *>(hall)->end_palla_leave();
	}
}

void Area_Hooks_HH::end_palla_leave()
{
	// Palla is taken out of the stored basement, so she is not found there again.
	dark_house::remove_from_stored_area("hh_basement", "palla");
	velk::Area_Game *game = area_game();
	if (Ferrowyn_Area_Game *ours = ferrowyn_area_game()) {
		// The next fade-out is white, not the default.
		ours->set_next_fadeout_colour(tav::sprock::white);
	}
	if (game != nullptr) {
		// Entities keep moving through the area change, so Palla's last walk goes on during the
		// fade.
		game->set_pause_entity_movement_on_next_area_change(false);
	}
	const std::string palace = dark_house::palace_after_palla;
	// Both party members arrive facing south on the palace's two arrival spots.
	area->set_next_area(palace, {place_in(palace, "hall_arrival"), place_in(palace, "hall_arrival_follower")},
		{velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
}

void Area_Hooks_HH::end()
{
	// Palla's scene ends with the hall: its last walk still holds her.
	scenes.end_all();
	if (palla != nullptr) {
		// Removed here because the cut-off scene no longer finishes her walk.
		area->remove_entity(palla, true);
	}
	if (scene_playing) {
		// The scene held the party's presses until its end, which it no longer reaches.
		scene_playing = false;
		velk::pause_presses(false, false);
	}
	Area_Hooks_Ferrowyn::end();
}

void Area_Hooks_HH::run()
{
	// While Palla is present the camera follows her on every tick.
	Area_Hooks_Ferrowyn::run();
	if (palla != nullptr) {
		centre_camera_on_palla();
	}
}

bool Area_Hooks_HH::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	// Only the leader stepping onto the gap's edge starts the jump. Returning true keeps the
	// ordinary step from happening.
	if (!is_leader(entity) || tile != place("gap_edge")) {
		return false;
	}
	jump_the_gap();
	return true;
}

void Area_Hooks_HH::jump_the_gap()
{
	velk::Map_Entity *lead = party_leader();
	velk::Map_Entity *second = party_follower();
	// Following is switched off so each party member moves in its own task. The callback at the
	// end of the last task turns it back on.
	set_following(nullptr);
	velk::pause_presses(true, false);
	// One task for each party member; they run side by side.
	std::vector<velk::Task *> tasks = add_area_scene(second ? 2 : 1);
	if (tasks.empty()) {
		return;
	}
	const Point<int> takeoff = place("gap_takeoff");
	const Point<int> landing = place("gap_landing");
	auto &leads = tasks[0]->get_steps();
	// Non-solid while walking to the take-off and jumping, so the tiles at the gap do not block
	// the move. Solidity is restored after landing.
	leads.push_back(new velk::Set_Solid_Step(lead, false, tasks[0]));
	leads.push_back(new Scene_Walk_Step(lead, takeoff, tasks[0]));
	leads.push_back(new Jump_Step(lead, gap_takeoff_offset, gap_jump_height, landing, tasks[0]));
	leads.push_back(new Scene_Walk_Step(lead, place("gap_after"), tasks[0]));
	leads.push_back(new velk::Set_Solid_Step(lead, true, tasks[0]));
	// Presses are freed once the leader has walked on past the landing.
	leads.push_back(new velk::Pause_Presses_Step(false, true, tasks[0]));
	if (second == nullptr) {
		// With no follower, the leader's task ends by restoring following. With a follower, the
		// follower's task does this after its own landing.
		leads.push_back(new velk::Generic_Immediate_Callback_Step(set_following, this, tasks[0]));
	} else {
		auto &follows = tasks[1]->get_steps();
		follows.push_back(new velk::Set_Solid_Step(second, false, tasks[1]));
		follows.push_back(new Scene_Walk_Step(second, takeoff, tasks[1]));
		// The follower jumps from the same take-off to the same landing, and does not walk on to
		// gap_after.
		follows.push_back(new Jump_Step(second, gap_takeoff_offset, gap_jump_height, landing, tasks[1]));
		follows.push_back(new velk::Set_Solid_Step(second, true, tasks[1]));
		follows.push_back(new velk::Generic_Immediate_Callback_Step(set_following, this, tasks[1]));
	}
	scenes.keep(tasks);
}

// ---- the wings ----

Area_Hooks_HH_Wing::Area_Hooks_HH_Wing(velk::Area *area, int seed_a, int seed_b) :
	Area_Hooks_Dark_Room(area, seed_a, seed_b)
{
}

void Area_Hooks_HH_Wing::started()
{
	// Set before the dark room's started, as in the hall.
	set_battle_window(dark_house::wing_min_steps, dark_house::wing_max_steps);
	Area_Hooks_Dark_Room::started();
}

// The chests are placed only on a fresh start; a loaded room keeps the ones it had. The hidden
// flag picks the hidden chest sprite.
bool Area_Hooks_HH_Wing::start_with_chests(bool new_game, bool was_loaded, std::string saved,
	const std::vector<Wing_Chest> &chests)
{
	Area_Hooks_Dark_Room::start(new_game, was_loaded, std::move(saved));
	if (was_loaded) {
		return true;
	}
	for (const Wing_Chest &c : chests) {
		add_chest(area, "chest", place(c.place), make_object(c.type, c.id, c.quantity), c.hidden ? hidden_chest : chest_sprite);
	}
	return true;
}

Area_Hooks_HH1::Area_Hooks_HH1(velk::Area *area) : Area_Hooks_HH_Wing(area, hh1_seeds[0], hh1_seeds[1]) {}

bool Area_Hooks_HH1::start(bool new_game, bool was_loaded, std::string saved)
{
	return start_with_chests(new_game, was_loaded, std::move(saved),
		{
			{"chest_potions", velk::OBJECT_ITEM, potion_item, 3},
			{"chest_holy_water", velk::OBJECT_ITEM, holy_water_item, 1},
			{"chest_elixirs", velk::OBJECT_ITEM, elixir_item, 2},
			{"chest_mail_1", velk::OBJECT_ARMOUR, chain_mail, 1},
			{"chest_mail_2", velk::OBJECT_ARMOUR, chain_mail, 1},
			{"hidden_holy_water", velk::OBJECT_ITEM, holy_water_item, 1, true},
			{"hidden_elixir", velk::OBJECT_ITEM, elixir_item, 1, true},
		});
}

void Area_Hooks_HH1::started()
{
	// The greeting is said once per game, on the first entry into this wing.
	if (!milestone(dark_house::milestone_wing_greeting)) {
		set_milestone(dark_house::milestone_wing_greeting);
		say(text_wren, text_wing_greeting);
	}
	Area_Hooks_HH_Wing::started();
}

Area_Hooks_HH2::Area_Hooks_HH2(velk::Area *area) : Area_Hooks_HH_Wing(area, hh2_seeds[0], hh2_seeds[1]) {}

bool Area_Hooks_HH2::start(bool new_game, bool was_loaded, std::string saved)
{
	return start_with_chests(new_game, was_loaded, std::move(saved),
		{
			{"chest_elixir_1", velk::OBJECT_ITEM, elixir_item, 1},
			{"chest_elixir_2", velk::OBJECT_ITEM, elixir_item, 1},
			{"chest_holy_water", velk::OBJECT_ITEM, holy_water_item, 1},
			{"chest_potions", velk::OBJECT_ITEM, potion_item, 5},
		});
}

// ---- the upper floor ----

Area_Hooks_HH3::Area_Hooks_HH3(velk::Area *area) : Area_Hooks_Dark_Room(area, hh3_seeds[0], hh3_seeds[1])
{
	watch(&platform);
}

Area_Hooks_HH3::~Area_Hooks_HH3() = default;

bool Area_Hooks_HH3::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Dark_Room::start(new_game, was_loaded, saved);
	// Both are optional and may be null. A missing arrow draws nothing and has a size of 0.
	arrow_image = load_optional<tav::gfx::Image>("picture", "misc/big_down_arrow.tga");
	platform_sound = load_optional<tav::audio::MML>("sound", "sfx/platform.mml");
	// A loaded room finds the platform by name and may find none. started and on_tile check it for
	// null.
	if (was_loaded) {
		platform = area->find_entity("platform");
	} else {
		platform = add_character(area, "platform", "platform", place("platform_west"), velk::DIRECTION_NONE, 0);
		// The platform is not solid, so the party can walk onto it.
		platform->set_solid(false);
		for (const char *spot : {"revive_1", "revive_2", "revive_3", "revive_4", "revive_5", "revive_6"}) {
			add_revive(area, place(spot));
		}
	}
	// For example, a screen 240 pixels high gives a margin of 12.
	arrow_margin = static_cast<int>(tav::sprock::screen_size.h * arrow_margin_share);
	return true;
}

void Area_Hooks_HH3::started()
{
	// The platform waits at the stop on the party's side, whichever way the party came in (the
	// party stands on its arrival tiles only now).
	velk::Map_Entity *lead = party_leader();
	if (platform != nullptr && lead != nullptr) {
		const Point<int> at = lead->get_position();
		// Rows below 11 mean the bottom stop; otherwise a column past 24 means the east stop, and
		// the rest the west. For example, a leader at (30, 5) finds the platform at the east.
		if (at.y > upper_level_last_row) {
			platform->set_position(place("platform_bottom"));
		} else if (at.x > arrow_last_column) {
			platform->set_position(place("platform_east"));
		} else {
			platform->set_position(place("platform_west"));
		}
		// Clears any part-tile offset, so the platform sits exactly on its stop.
		platform->set_offset({0, 0});
	}
	Area_Hooks_Dark_Room::started();
}

float Area_Hooks_HH3::ride_speed() const
{
	// Pixels per logic tick. With 16-pixel tiles and 60 ticks a second, that is 2 × 16 / 60 ≈
	// 0.53.
	return ride_tiles_per_second * tav::sprock::tile_size / static_cast<float>(tav::sprock::logic_rate);
}

bool Area_Hooks_HH3::on_tile(velk::Map_Entity *entity)
{
	// The base class's handling comes first; if it claims the tile, no ride starts.
	if (Area_Hooks_Dark_Room::on_tile(entity)) {
		return true;
	}
	if (!is_leader(entity) || platform == nullptr) {
		return false;
	}
	const Point<int> at = entity->get_position();
	const bool west = at == place("west_stop");
	const bool east = at == place("east_stop");
	const bool bottom = at == place("bottom_stop");
	if (!west && !east && !bottom) {
		return false;
	}
	if (ignore_next_stop) {
		// The walk off the platform crosses the stop at the far end.
		ignore_next_stop = false;
		return false;
	}
	const Point<int> platform_tile = platform->get_position();
	if (west) {
		// Cleared before each ride east, so only a press during this ride chooses the drop.
		arrow_check = 0;
		velk::pause_presses(true, false);
		ride_east(platform_tile);
	} else if (east) {
		velk::pause_presses(true, false);
		ride_west(platform_tile);
	} else {
		velk::pause_presses(true, false);
		ride_up(platform_tile);
	}
	// Set after every ride, so the stop that the leader walks across on leaving is ignored once.
	ignore_next_stop = true;
	return true;
}

void Area_Hooks_HH3::ride_east(Point<int>)
{
	velk::Map_Entity *lead = party_leader();
	velk::Map_Entity *second = party_follower();
	std::vector<velk::Task *> tasks = add_area_scene(3);
	if (tasks.empty()) {
		return;
	}
	// The leader, the follower and the platform each have a task, run side by side.
	velk::Task *lt = tasks[0], *ft = tasks[1], *pt = tasks[2];
	const float speed = ride_speed();
	velk::Game *game = area_game();

	board(lead, "west_deck_front", second, "west_deck_back", lt);
	auto &leads = lt->get_steps();
	// Shows the arrow once boarding is done. The follower and platform tasks wait on this step, so
	// all three start moving together.
	auto *arrow_step = new velk::Set_Integer_Step(&draw_arrow, 1, lt);
	leads.push_back(arrow_step);
	leads.push_back(new Custom_Slide_Entity_Step(lead, place("crossing_front"), speed, 1, lt));

	// The drop is decided once the leader reaches the middle.
	velk::Branch_Step::Branch on(3), down(3);
	// The choice listed first: carry on to the east stop and get off there. The second goes down
	// to the bottom stop, facing south.
	on[0] = {new velk::Slide_Entity_Step(lead, place("east_deck_front"), speed, nullptr),
		new velk::Stop_Sound_Step(platform_sound.get(), nullptr),
		new Scene_Walk_Step(lead, place("east_off"), nullptr), new velk::Pause_Presses_Step(false, true, nullptr)};
	on[1] = {new velk::Slide_Entity_Step(second, place("east_deck_back"), speed, nullptr)};
	on[2] = {new velk::Slide_Entity_Step(platform, place("platform_east"), speed, nullptr)};
	down[0] = {new velk::Set_Direction_Step(lead, velk::DIRECTION_SOUTH, true, false, nullptr),
		new velk::Slide_Entity_Step(lead, place("bottom_deck_front"), speed, nullptr),
		new velk::Stop_Sound_Step(platform_sound.get(), nullptr),
		new Scene_Walk_Step(lead, place("bottom_off"), nullptr), new velk::Pause_Presses_Step(false, true, nullptr)};
	down[1] = {new velk::Set_Direction_Step(second, velk::DIRECTION_SOUTH, true, false, nullptr),
		new velk::Slide_Entity_Step(second, place("bottom_deck_back"), speed, nullptr)};
	down[2] = {new velk::Slide_Entity_Step(platform, place("platform_bottom"), speed, nullptr)};
	// Without a follower, slot 1 of both choices holds no steps.
	if (second == nullptr) {
		on[1].clear();
		delete down[1][0];
		delete down[1][1];
		down[1].clear();
	}
	// Branch_Step reads arrow_check: it is 0 from the west stop, and handle_event sets it to 1 on
	// a press down or a click on the arrow.
	leads.push_back(new velk::Branch_Step(&arrow_check, game, {on, down}, lt));

	auto &follows = ft->get_steps();
	follows.push_back(wait_for(arrow_step, ft));
	if (second != nullptr) {
		follows.push_back(new Custom_Slide_Entity_Step(second, place("crossing_back"), speed, 1, ft));
	}
	auto &rides = pt->get_steps();
	rides.push_back(wait_for(arrow_step, pt));
	// The platform slides only to the middle before the branch; the chosen branch then moves it
	// on.
	rides.push_back(new Custom_Slide_Entity_Step(platform, place("platform_middle"), speed, 1, pt));
	scenes.keep(tasks);
}

// Walks the party onto the deck, waits until both stand on their spots, and then starts the
// platform sound. The returned wait is what the other tasks hold on.
velk::Step *Area_Hooks_HH3::board(velk::Map_Entity *lead, const char *lead_start, velk::Map_Entity *second,
	const char *second_start, velk::Task *task)
{
	auto &steps = task->get_steps();
	steps.push_back(new Scene_Walk_Step(lead, place(lead_start), task));
	if (second != nullptr) {
		steps.push_back(new Scene_Walk_Step(second, place(second_start), task));
	}
	velk::Step *positions = party_at(lead, place(lead_start), second, place(second_start), task);
	steps.push_back(positions);
	steps.push_back(new velk::Play_Sound_Step(platform_sound.get(), false, true, 1.0f, task));
	return positions;
}

// Each leg may turn the entity before it slides to the leg's place.
void Area_Hooks_HH3::slide_along(velk::Map_Entity *entity, const std::vector<Ride_Leg> &legs, velk::Task *task)
{
	const float speed = ride_speed();
	auto &steps = task->get_steps();
	for (const Ride_Leg &leg : legs) {
		if (leg.facing != velk::DIRECTION_NONE) {
			steps.push_back(new velk::Set_Direction_Step(entity, leg.facing, true, false, task));
		}
		steps.push_back(new velk::Slide_Entity_Step(entity, place(leg.place), speed, task));
	}
}

// After boarding, the leader, the follower and the platform slide their legs side by side. Only
// the leader's task stops the sound, walks off and frees presses.
void Area_Hooks_HH3::ride(const Platform_Ride &ride)
{
	velk::Map_Entity *lead = party_leader();
	velk::Map_Entity *second = party_follower();
	std::vector<velk::Task *> tasks = add_area_scene(3);
	if (tasks.empty()) {
		return;
	}
	velk::Task *lt = tasks[0], *ft = tasks[1], *pt = tasks[2];

	velk::Step *positions = board(lead, ride.lead_start, second, ride.second_start, lt);
	slide_along(lead, ride.lead_legs, lt);
	auto &leads = lt->get_steps();
	leads.push_back(new velk::Stop_Sound_Step(platform_sound.get(), lt));
	leads.push_back(new Scene_Walk_Step(lead, place(ride.lead_off), lt));
	leads.push_back(new velk::Pause_Presses_Step(false, true, lt));

	ft->get_steps().push_back(wait_for(positions, ft));
	if (second != nullptr) {
		slide_along(second, ride.second_legs, ft);
	}
	pt->get_steps().push_back(wait_for(positions, pt));
	slide_along(platform, ride.platform_legs, pt);
	scenes.keep(tasks);
}

void Area_Hooks_HH3::ride_west(Point<int>)
{
	// A ride of one leg each, from the east stop to the west stop.
	ride({"east_deck_start", "east_deck_start_back", {{"west_deck_arrival"}}, "west_off",
		{{"west_deck_arrival_back"}}, {{"platform_west"}}});
}

void Area_Hooks_HH3::ride_up(Point<int>)
{
	// Two legs: up the shaft, then east facing east, ending at the east stop.
	ride({"bottom_deck_start", "bottom_stop", {{"shaft_top_front"}, {"east_deck_front", velk::DIRECTION_EAST}},
		"east_off", {{"shaft_top_back"}, {"east_deck_low", velk::DIRECTION_EAST}},
		{{"platform_middle"}, {"platform_east"}}});
}

Point<int> Area_Hooks_HH3::arrow_topleft() const
{
	const Size<int> screen = tav::sprock::screen_size;
	const Size<int> size = arrow_size();
	// Centred, and raised by the margin above the bottom. For example, a 320×240 screen, a 32×32
	// arrow and a margin of 12 give (144, 196).
	return {screen.w / 2 - size.w / 2, screen.h - arrow_margin - size.h};
}

Size<int> Area_Hooks_HH3::arrow_size() const
{
	return arrow_image ? arrow_image->size : Size<int>{0, 0};
}

void Area_Hooks_HH3::handle_event(WULX_Event *event)
{
	if (event == nullptr) {
		return;
	}
	// A press down on the focus chooses the drop, whether or not the arrow is drawn.
	if (event->type == WULX_FOCUS && event->focus.type == WULX_FOCUS_DOWN) {
		arrow_check = 1;
		return;
	}
	if (event->type == WULX_MOUSE_DOWN && arrow_image) {
		// The mouse point is cut to whole pixels and tested as a 1×1 box against the arrow's box.
		const Point<float> press{static_cast<float>(static_cast<int>(event->mouse.x)),
			static_cast<float>(static_cast<int>(event->mouse.y))};
		const Point<int> topleft = arrow_topleft();
		const Size<int> size = arrow_size();
		if (tav::cd::box_box(press, Size<float>{1, 1}, Point<float>(topleft), Size<float>(size))) {
			arrow_check = 1;
		}
	}
}

void Area_Hooks_HH3::run()
{
	Area_Hooks_Dark_Room::run();
	velk::Map_Entity *lead = party_leader();
	// The arrow goes away once the leader is past column 24.
	if (draw_arrow != 0 && lead != nullptr && lead->get_position().x > arrow_last_column) {
		draw_arrow = 0;
	}
}

void Area_Hooks_HH3::draw_dark(Point<float>)
{
	std::vector<Point<float>> beams;
	for (const char *beam : {"beam_1", "beam_2"}) {
		beams.push_back(Point<float>(place(beam)));
	}
	light_torches(torches_over({"revive_1", "revive_2", "revive_3", "revive_4", "revive_5", "revive_6"}), beams, true);
	// Over the darkness, so that it is seen.
	if (draw_arrow != 0 && arrow_image && velk::Globals::get_ticks() % arrow_blink_ms <= arrow_shown_ms) {
		arrow_image->draw(Point<float>(arrow_topleft()), 0);
	}
}

// ---- the stairwell, the secret room and the save room ----

Area_Hooks_HH_Stairs::Area_Hooks_HH_Stairs(velk::Area *area) :
	Area_Hooks_Dark_Room(area, stairs_seeds[0], stairs_seeds[1])
{
}

Area_Hooks_HH_Secret::Area_Hooks_HH_Secret(velk::Area *area) :
	Area_Hooks_Dark_Room(area, secret_seeds[0], secret_seeds[1])
{
}

bool Area_Hooks_HH_Secret::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Dark_Room::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		// Two chests, each holding one tomahawk, on a fresh start only.
		for (const char *spot : {"chest_west", "chest_east"}) {
			add_chest(area, "chest", place(spot), make_object(velk::OBJECT_WEAPON, tomahawk, 1));
		}
	}
	return true;
}

Area_Hooks_HH_Save::Area_Hooks_HH_Save(velk::Area *area) : Area_Hooks_Dark_Room(area, save_seeds[0], save_seeds[1])
{
}

bool Area_Hooks_HH_Save::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Dark_Room::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		add_revive(area, place("revive_north"));
		add_revive(area, place("revive_south"));
	}
	return true;
}

void Area_Hooks_HH_Save::draw_dark(Point<float>)
{
	// The tint goes under the torch light. The save room has no beams.
	tint(save_room_tint);
	light_torches(torches_over({"revive_north", "revive_south"}), {}, false);
}

// ---- the basement ----

Area_Hooks_HH_Basement::Area_Hooks_HH_Basement(velk::Area *area) :
	Area_Hooks_Dark_Room(area, basement_seeds[0], basement_seeds[1])
{
	watch(&palla);
}

bool Area_Hooks_HH_Basement::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Dark_Room::start(new_game, was_loaded, saved);
	// A loaded basement takes Palla as saved. Once the fight has begun she is set back to lying
	// down.
	if (was_loaded) {
		palla = area->find_entity("palla");
		if (palla != nullptr && milestone(dark_house::milestone_palla_begun)) {
			if (tav::gfx::Sprite *sprite = palla->get_sprite()) {
				sprite->set_animation("lay");
			}
		}
		return true;
	}
	// If she cannot be added the error is logged and Palla stays null; the revive points are
	// placed all the same.
	try {
		palla = add_npc(area, "palla", "Palla", "palla", "palla", place("palla"), velk::DIRECTION_SOUTH);
		palla->set_size(place_size("palla"));
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("Palla cannot be placed: %s\n", e.error_message.c_str());
	}
	for (const char *spot : {"revive_1", "revive_2", "revive_3", "revive_4", "revive_5", "revive_6", "revive_7",
			 "revive_8", "revive_9"}) {
		add_revive(area, place(spot));
	}
	return true;
}

bool Area_Hooks_HH_Basement::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	// The retry save is kept only before the scene has begun, and not during a retry. Returning
	// false lets the step go ahead.
	if (milestone(dark_house::milestone_palla_begun) || velk::globals->retrying_boss || !is_leader(entity) ||
		!in_place("trigger", tile)) {
		return false;
	}
	// A lost battle is fought again from the tile the leader steps from, the way it stepped.
	keep_boss_retry_save(entity->get_position(), tile);
	return false;
}

bool Area_Hooks_HH_Basement::on_tile(velk::Map_Entity *entity)
{
	if (Area_Hooks_Dark_Room::on_tile(entity)) {
		return true;
	}
	// Stepping fully onto the trigger starts the scene, once.
	if (milestone(dark_house::milestone_palla_begun) || !is_leader(entity) ||
	    !in_place("trigger", entity->get_position())) {
		return false;
	}
	play_palla_scene();
	return true;
}

void Area_Hooks_HH_Basement::play_palla_scene()
{
	// These milestones are set before anything else, so the trigger check fails from now on.
	set_milestone(dark_house::milestone_palla_trigger);
	// The follower's walk is the scene's own: it is placed whether it stood, walked or was stopped.
	set_milestone(dark_house::milestone_follower_placed);
	set_milestone(dark_house::milestone_palla_begun);
	// Cleared so that the wait after the battle holds until it becomes 1.
	aftermath::palla_battle_done = 0;
	set_following(nullptr);
	velk::pause_presses(true, false);

	velk::Map_Entity *lead = party_leader();
	velk::Map_Entity *second = party_follower();
	std::vector<velk::Task *> tasks = add_area_scene(second ? 2 : 1);
	if (tasks.empty()) {
		return;
	}
	if (second != nullptr) {
		auto &follows = tasks[1]->get_steps();
		follows.push_back(new Scene_Walk_Step(second, place("brann_before_palla"), tasks[1]));
		follows.push_back(new velk::Generic_Immediate_Callback_Step(set_following, this, tasks[1]));
	}
	velk::Task *task = tasks[0];
	auto &steps = task->get_steps();
	// A local helper that shadows script_kit::say and adds each speech, with its pages, to the
	// leader's task.
	auto say = [&](int speaker, std::initializer_list<int> texts) {
		steps.push_back(speech(speaker, pages(texts), velk::DIALOGUE_BOTTOM, task));
	};
	tav::gfx::Sprite *sprite = sprite_of(palla);
	steps.push_back(new Scene_Walk_Step(lead, place("wren_before_palla"), task));
	// The dialogue starts only when both party members stand in place.
	steps.push_back(party_at(lead, place("wren_before_palla"), second, place("brann_before_palla"), task));
	say(text_wren, {1196});
	say(text_palla, {1198});
	say(text_brann, {1200});
	say(text_palla, {1202});
	say(text_wren, {1204, 1205});
	steps.push_back(new Scene_Animation_Step(sprite, "point_sword", task));
	say(text_palla, {1207, 1208, 1209});
	steps.push_back(new velk::Set_Direction_Step(palla, velk::DIRECTION_SOUTH, true, false, task));
	steps.push_back(new Start_Battle_Step(new Battle_Palla(), task));
	steps.push_back(new velk::Wait_For_Integer_Step(&aftermath::palla_battle_done, 1, task));
	steps.push_back(new Scene_Animation_Step(sprite, "lay", task));
	say(text_palla, {1211});
	say(text_brann, {1213});
	say(text_palla, {1215, 1216, 1217});
	steps.push_back(new velk::Give_Object_Step(make_object(velk::OBJECT_SPECIAL, vampire_pendant, 1),
		velk::DIALOGUE_AUTO, task));
	say(text_wren, {1219});
	say(text_palla, {1221, 1222, 1223, 1224, 1225, 1226});
	say(text_wren, {1228, 1229});
	say(text_brann, {1231, 1232});
	say(text_wren, {1234});
	say(text_palla, {1236, 1237, 1238, 1239});
	say(text_wren, {1241});
	say(text_palla, {1243});
	// Presses are freed before the autosave, at the end of the scene.
	steps.push_back(new velk::Pause_Presses_Step(false, false, task));
	steps.push_back(new Autosave_Step(task));
	scenes.keep(tasks);
}

// The basement's tint, then its torches.
void Area_Hooks_HH_Basement::draw_dark(Point<float>)
{
	tint(basement_tint);
	light_torches(torches_over({"revive_4", "revive_5", "revive_6", "revive_7", "revive_8", "revive_9", "revive_2",
					  "revive_3", "revive_1"}),
		{}, false);
}
