// The script base: the area's table, cactus chests, the entering autosave, the ship's rocking
// view, watched entities and scenes.
#include "world/area_hooks.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/area_factory.h"
#include "world/area_game.h"
#include "world/encounter_bags.h"
#include "world/script_kit.h"
#include "world/script_places.h"
#include "world/sheet_animations.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// The cactus on the tile sheet: fresh maps may grow a fruit chest on it.
const Point<int> cactus_sheet_tile{8, 11};
// Item number of the fruit each cactus chest holds; make_object below gives a count of 1.
constexpr int cactus_fruit_item = 17;

} // namespace

// A torch lights a radius of one tile and a beam two tiles until a script calls set_torch_light.
// The table is read before any chests are placed, and chests are placed only when the area was not
// restored from stored state.
Area_Hooks_Ferrowyn::Area_Hooks_Ferrowyn(velk::Area *area)
    : velk::Area_Hooks(area), torch_radius(static_cast<float>(tav::sprock::tile_size)),
      beam_radius(2.0f * tav::sprock::tile_size)
{
	read_table();
	if (area && !area->was_loaded()) {
		place_cactus_chests();
	}
}

Area_Hooks_Ferrowyn::~Area_Hooks_Ferrowyn() = default;

void Area_Hooks_Ferrowyn::read_table()
{
	if (!area) {
		return;
	}
	// For example, an area named "desert1" reads "misc/world/desert1.area".
	const std::string file = "misc/world/" + area->get_name() + ".area";
	std::string text;
	try {
		text = tav::util::load_text(file);
	} catch (const tav::util::Error &) {
		tav::util::debugmsg("No table for area '%s'\n", area->get_name().c_str());
		return;
	}
	try {
		// set_table runs only after a whole parse succeeds, so a bad file leaves the table and its
		// zones as they were.
		set_table(world::parse_area_table(text));
	} catch (const world::Area_Table_Error &e) {
		// The data build checks every table, so only a hand-edited data folder gets here.
		tav::util::errormsg("%s:%d: %s\n", file.c_str(), e.line, e.what());
	}
}

void Area_Hooks_Ferrowyn::add_zone(const world::Area_Exit &exit, std::vector<Scroll_Zone> &edges,
                                   std::vector<Fade_Zone> &doors)
{
	// A scrolling edge keeps only the first destination and the first direction; a door keeps all
	// of them.
	if (exit.scroll) {
		edges.push_back({exit.position, exit.size, exit.area, exit.destinations.front(),
		                 static_cast<velk::Direction>(exit.directions.front())});
		return;
	}
	Fade_Zone zone{exit.position, exit.size, exit.area, exit.destinations, {}};
	for (int d : exit.directions) {
		zone.directions.push_back(static_cast<velk::Direction>(d));
	}
	doors.push_back(zone);
}

bool Area_Hooks_Ferrowyn::open_script_exit(const std::string &to_area)
{
	const world::Area_Exit *found = nullptr;
	// The first script exit in table order whose area matches is used.
	for (const world::Area_Exit &exit : table.script_exits) {
		if (exit.area == to_area) {
			found = &exit;
			break;
		}
	}
	if (!found) {
		tav::util::errormsg("The table of area %s has no script exit to %s\n", area ? area->get_name().c_str() : "?",
		                    to_area.c_str());
		return false;
	}
	// It takes the place of an exit over the same zone, the table's own or one opened before.
	auto same_zone = [found](const auto &zone) { return zone.position == found->position && zone.size == found->size; };
	// The list is walked backwards so each erase leaves the indices still to visit unchanged. The
	// table count drops only when the erased zone lay in the table's prefix. For example, with 3
	// table doors, erasing index 1 leaves 2, while erasing index 4 (a script's door) leaves 3.
	for (long i = static_cast<long>(fade_zones.size()) - 1; i >= 0; i--) {
		if (same_zone(fade_zones[i])) {
			fade_zones.erase(fade_zones.begin() + i);
			table_fade_zones -= i < table_fade_zones ? 1 : 0;
		}
	}
	for (long i = static_cast<long>(scroll_zones.size()) - 1; i >= 0; i--) {
		if (same_zone(scroll_zones[i])) {
			scroll_zones.erase(scroll_zones.begin() + i);
			table_scroll_zones -= i < table_scroll_zones ? 1 : 0;
		}
	}
	// The opened exit is appended after the table's prefix, so it counts as a script zone, and a
	// later set_table keeps it.
	add_zone(*found, scroll_zones, fade_zones);
	return true;
}

void Area_Hooks_Ferrowyn::set_table(world::Area_Table new_table)
{
	// The table's zones stand first in the lists: the base reads it before a script adds its own.
	scroll_zones.erase(scroll_zones.begin(), scroll_zones.begin() + table_scroll_zones);
	// Only the old table's prefix is removed, so the zones a script added stay.
	fade_zones.erase(fade_zones.begin(), fade_zones.begin() + table_fade_zones);
	table = std::move(new_table);
	std::vector<Scroll_Zone> edges;
	std::vector<Fade_Zone> doors;
	for (const world::Area_Exit &exit : table.exits) {
		add_zone(exit, edges, doors);
	}
	// The counts are taken from the new table alone, before insertion, so they mark the new
	// prefix.
	table_scroll_zones = static_cast<long>(edges.size());
	table_fade_zones = static_cast<long>(doors.size());
	// Inserting at the front puts the table zones ahead of the script zones, keeping the prefix
	// rule that open_script_exit and set_table rely on.
	scroll_zones.insert(scroll_zones.begin(), edges.begin(), edges.end());
	fade_zones.insert(fade_zones.begin(), doors.begin(), doors.end());
}

void Area_Hooks_Ferrowyn::place_cactus_chests()
{
	tav::gfx::Tilemap *map = area->get_tilemap();
	if (!map) {
		return;
	}
	const Size<int> size = map->get_size();
	const int layers = map->get_num_layers();
	for (int layer = 0; layer < layers; layer++) {
		for (int y = 0; y < size.h; y++) {
			for (int x = 0; x < size.w; x++) {
				Point<int> sheet;
				bool solid = false;
				// Tiles that cannot be read, and every tile but the cactus, are skipped.
				if (!map->get_tile(layer, {x, y}, sheet, solid) || sheet != cactus_sheet_tile) {
					continue;
				}
				// A cactus grows a fruit only when rand(0, 1) gives 0; one that loses moves on to
				// the next tile of the row.
				if (tav::util::rand(0, 1) != 0) {
					continue;
				}
				// Chests are named "cactus0", "cactus1", and so on from this script's own counter,
				// and each is set on the map's top layer.
				script_kit::add_chest(area, "cactus" + std::to_string(cactus_count++), {x, y},
				                      script_kit::make_object(velk::OBJECT_ITEM, cactus_fruit_item, 1), "cactus_fruit",
				                      layers - 1);
				// The break ends only this row of this layer; the next row and the other layers
				// are still scanned.
				break; // at most one fruit a row
			}
		}
	}
}

// A failure to play the music is logged and start still answers true, so the area opens in
// silence.
bool Area_Hooks_Ferrowyn::start(bool, bool, std::string)
{
	const std::string music = area ? area_music(area->get_name()) : "";
	if (music.empty()) {
		return true;
	}
	try {
		tav::audio::play_music(music);
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("The music %s cannot be played: %s\n", music.c_str(), e.error_message.c_str());
	}
	return true;
}

void Area_Hooks_Ferrowyn::started()
{
	// For example, the first area after a load gives 1 and is not saved, while walking into the
	// next area gives 2 and saves.
	if (areas_created() > 1 && can_autosave()) {
		autosave(true);
	}
}

bool Area_Hooks_Ferrowyn::on_tile(velk::Map_Entity *entity)
{
	return velk::Area_Hooks::on_tile(entity);
}

// ---- the rocking view ----

std::vector<int> Area_Hooks_Ferrowyn::get_pre_draw_layers()
{
	// The rocking view wraps the whole map: pre_draw turns the view at layer 0, and post_draw
	// undoes it after the last layer.
	if (!ship_rocking) {
		return {};
	}
	return {0};
}

std::vector<int> Area_Hooks_Ferrowyn::get_post_draw_layers()
{
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	if (!ship_rocking || !map) {
		return {};
	}
	return {map->get_num_layers() - 1};
}

void Area_Hooks_Ferrowyn::pre_draw(int layer, Point<float>)
{
	if (!ship_rocking || layer != 0) {
		return;
	}
	// The matrices are stored so that post_draw can restore them exactly.
	tav::gfx::get_matrices(saved_modelview, saved_projection);
	const Size<int> screen = tav::sprock::screen_size;
	const glm::vec3 centre(screen.w / 2.0f, screen.h / 2.0f, 0.0f);
	// Translating to the centre, rotating about z and translating back turns the map about the
	// screen centre. On a 640 by 360 screen, that centre is (320, 180).
	glm::mat4 turned = glm::translate(saved_modelview, centre);
	turned = glm::rotate(turned, get_ship_angle(), glm::vec3(0.0f, 0.0f, 1.0f));
	turned = glm::translate(turned, -centre);
	tav::gfx::set_matrices(turned, saved_projection);
	tav::gfx::update_projection();
}

void Area_Hooks_Ferrowyn::post_draw(int layer, Point<float>)
{
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	// The matrices are restored only after the last layer, so every layer between is drawn turned.
	if (!ship_rocking || !map || layer != map->get_num_layers() - 1) {
		return;
	}
	tav::gfx::set_matrices(saved_modelview, saved_projection);
	tav::gfx::update_projection();
}

// ---- entities and scenes ----

void Area_Hooks_Ferrowyn::watch(velk::Map_Entity **pointer)
{
	// Null pointers and duplicates are ignored, so each pointer appears once in the list.
	if (pointer && std::find(watched.begin(), watched.end(), pointer) == watched.end()) {
		watched.push_back(pointer);
	}
}

void Area_Hooks_Ferrowyn::remove_entity(velk::Map_Entity *entity)
{
	// Every watched pointer to the entity becomes null; the list itself keeps its entries.
	for (velk::Map_Entity **pointer : watched) {
		if (*pointer == entity) {
			*pointer = nullptr;
		}
	}
}

velk::Task *Area_Hooks_Ferrowyn::add_scene()
{
	// Asks for one task; an empty answer means there is no area game, and the scene is null.
	std::vector<velk::Task *> tasks = add_area_scene(1);
	return tasks.empty() ? nullptr : tasks.front();
}

// ---- the table ----

namespace {

// The table's place of that name; a name the area's script does not declare, or the table lacks,
// is logged.
const world::Area_Place *find_in(const world::Area_Table &table, const std::string &area_name,
                                 const std::string &name)
{
	// An undeclared name is logged but still looked up, so it works if the table has it.
	if (!world::script_asks_for(area_name, name)) {
		// The data build checks only the declared names against the tables.
		tav::util::errormsg("A script asks area %s for the place %s, which world/script_places.cpp does not "
		                    "declare\n",
		                    area_name.c_str(), name.c_str());
	}
	const world::Area_Place *p = table.find(name);
	if (!p) {
		tav::util::errormsg("The table of area %s names no place %s\n", area_name.c_str(), name.c_str());
	}
	return p;
}

} // namespace

// The other area's table is loaded and parsed again on each call. Read errors and parse errors are
// both logged and give (0, 0).
Point<int> place_in(const std::string &area_name, const std::string &name)
{
	try {
		const world::Area_Table table =
		    world::parse_area_table(tav::util::load_text("misc/world/" + area_name + ".area"));
		const world::Area_Place *p = find_in(table, area_name, name);
		return p ? p->position : Point<int>{0, 0};
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("The table of area %s cannot be read: %s\n", area_name.c_str(), e.error_message.c_str());
	} catch (const world::Area_Table_Error &e) {
		tav::util::errormsg("The table of area %s is bad on line %d: %s\n", area_name.c_str(), e.line, e.what());
	}
	return {0, 0};
}

const world::Area_Place *Area_Hooks_Ferrowyn::find_place(const std::string &name) const
{
	// Without an area there is no name to log with, so the table is searched without any log
	// lines.
	if (!area) {
		return table.find(name);
	}
	return find_in(table, area->get_name(), name);
}

Point<int> Area_Hooks_Ferrowyn::place(const std::string &name) const
{
	const world::Area_Place *p = find_place(name);
	return p ? p->position : Point<int>{0, 0};
}

Size<int> Area_Hooks_Ferrowyn::place_size(const std::string &name) const
{
	const world::Area_Place *p = find_place(name);
	// A missing place counts as one tile in size.
	return p ? p->size : Size<int>{1, 1};
}

bool Area_Hooks_Ferrowyn::in_place(const std::string &name, Point<int> tile) const
{
	const world::Area_Place *p = find_place(name);
	// A missing place holds no tile.
	return p && zone_holds(p->position, p->size, tile);
}

void Area_Hooks_Ferrowyn::set_animated_tiles()
{
	if (table.animated_tiles) {
		// A null tilemap is passed when there is no area.
		add_sheet_animations(area ? area->get_tilemap() : nullptr);
	}
}

// ---- random encounters ----

bool Area_Hooks_Ferrowyn::has_battles()
{
	return table.has_battles;
}

velk::Battle_Game *Area_Hooks_Ferrowyn::get_random_battle()
{
	return draw_random_battle(*this);
}

// ---- shared callbacks ----

void set_following(void *data)
{
	// The pointer serves only as a flag, and its target is never read.
	set_party_following(data != nullptr);
}

void reset_anim(void *data)
{
	// A null record does nothing. Otherwise the record is freed even when its entity is null, so
	// each record is used for one call only.
	auto *record = static_cast<Reset_Anim_Data *>(data);
	if (!record) {
		return;
	}
	if (record->entity) {
		record->entity->set_direction(static_cast<velk::Direction>(record->direction), true, record->moving);
	}
	delete record;
}

int areas_created()
{
	// When the globals are null, or the area game is not a Ferrowyn_Area_Game, the dynamic_cast
	// yields null and the count is 0.
	auto *game = velk::globals ? dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game) : nullptr;
	return game ? game->get_num_areas_created() : 0;
}
