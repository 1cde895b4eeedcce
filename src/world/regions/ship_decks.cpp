// The ship's deck at anchor, its hold and the captain's cabin.
#include "core/dialogue_step.h"
#include "core/inn_step.h"
#include "core/instance.h"
#include "core/question_step.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "core/story/fishing.h"
#include "core/story/ship.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/generic_callback_step.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/pause_presses_step.h"
#include "velk/shop_step.h"
#include "velk/task.h"
#include "world/regions/ship_crew.h"
#include "world/regions/voyage.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace {

using script_kit::make_object;
using script_kit::is_leader;
using script_kit::say;
using script_kit::speech;

// Text ids handed to translate, say or speech.
constexpr int text_merchant = 92;
constexpr int text_sail_back = 1270;
constexpr int text_stay = 1271;
constexpr int text_after_battle = 1268;
constexpr int text_fishing_question = 1276;
constexpr int text_bunk_question = 1262;
constexpr int text_deck_weapons_greeting = 1264;
constexpr int text_deck_items_greeting = 1266;

// rune_special is an OBJECT_SPECIAL id; started() plays the after-battle line only while the bag
// lacks it. apple_item is what the cabin's chest holds, three of it.
constexpr int rune_special = 6;
constexpr int apple_item = 9;

// The deck's script while the party is on it, or null.
Area_Hooks_At_Sea *deck_script()
{
	// Null when there is no current area or its hooks are not Area_Hooks_At_Sea, for example once
	// the party has left the deck.
	velk::Area *area = current_area();
	return area ? dynamic_cast<Area_Hooks_At_Sea *>(area->get_hooks()) : nullptr;
}

// Runs after the fishing step, through the Generic_Callback_Step that maybe_cast creates with a
// null argument. It reaches the deck only if that deck is still the current area.
void fishing_over(void *)
{
	if (Area_Hooks_At_Sea *deck = deck_script())
		deck->fishing_done();
}

// Every merchant is a plain Sailor with the "sailor" sprite, facing west.
velk::Map_Entity *add_merchant(velk::Area *area, const char *name, Point<int> tile)
{
	auto *merchant = new Sailor(name);
	script_kit::set_sprite(merchant, "sailor");
	script_kit::put_on_map(area, merchant, tile, velk::DIRECTION_WEST);
	return merchant;
}

// The tiles beside the bunks from which the leader, facing a bunk, may lie down.
struct Bunk_Side {
	Point<int> tile;
	velk::Direction facing;
};
// Eight entries. A tile may appear twice with opposite facings: at (2,2) the leader can face west
// or east. activate_with needs both the tile and the facing of one entry to match.
const Bunk_Side bunk_sides[] = {
	{{1, 4}, velk::DIRECTION_NORTH},
	{{3, 4}, velk::DIRECTION_NORTH},
	{{2, 2}, velk::DIRECTION_WEST},
	{{2, 2}, velk::DIRECTION_EAST},
	{{2, 3}, velk::DIRECTION_WEST},
	{{2, 3}, velk::DIRECTION_EAST},
	{{4, 2}, velk::DIRECTION_WEST},
	{{4, 3}, velk::DIRECTION_WEST},
};

} // namespace

// ---- the deck at anchor ----

Area_Hooks_At_Sea::Area_Hooks_At_Sea(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	// The ship areas each turn rocking on in their constructor: the deck, the hold and the cabin.
	set_ship_rocking(true);
	watch(&captain);
}

Area_Hooks_At_Sea::~Area_Hooks_At_Sea() = default;

bool Area_Hooks_At_Sea::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// On a loaded game the crew already exists, so only the captain is looked up by name.
	// Otherwise the whole ship and crew are created and the captain is the first entity returned.
	// Either path can leave captain null, which is checked before each use.
	captain = was_loaded ? area->find_entity("captain") : ship_crew::add_ship_and_crew(*this);
	if (captain != nullptr)
		captain->set_direction(velk::DIRECTION_EAST, true, false);
	return true;
}

void Area_Hooks_At_Sea::started()
{
	// The usual autosave refuses during a voyage, so coming on deck saves here; that one autosave
	// is all (the usual rule would only ever repeat it).
	const bool entered = areas_created() > 1;
	if (entered)
		autosave(true);
	// Plays at most once for each time the milestone is set. The milestone is cleared before the
	// captain speaks, and only when the rune is not in the bag. Example: milestone set and no
	// rune, so it is cleared, the captain turns south and says text_after_battle. On the next
	// entry the milestone is false and nothing plays.
	Ferrowyn_Globals::Instance *saved = story_instance();
	if (saved && saved->is_milestone_complete(voyage::milestone_deck_after_battle) &&
		saved->inventory.find(make_object(velk::OBJECT_SPECIAL, rune_special, 1)) < 0) {
		saved->set_milestone_complete(voyage::milestone_deck_after_battle, false);
		if (captain != nullptr)
			captain->set_direction(velk::DIRECTION_SOUTH, true, false);
		say(text_captain, text_after_battle);
	}
	// Only when areas_created() is 1 or less does the base started() run; otherwise the autosave
	// above is the only save.
	if (!entered)
		Area_Hooks_Ferrowyn::started();
}

void Area_Hooks_At_Sea::end()
{
	// The party's sailors stop pivoting before the base end runs, so they do not keep turning
	// about this ship in the next area.
	ship_crew::stop_party_swaying();
	Area_Hooks_Ferrowyn::end();
}

bool Area_Hooks_At_Sea::on_tile(velk::Map_Entity *entity)
{
	// The base hooks come first; the rail only counts when they have not handled the tile.
	if (Area_Hooks_Ferrowyn::on_tile(entity))
		return true;
	// Standing on "rail" and trying to step onto "over_the_rail" both lead to the same fishing
	// offer; each path returns true.
	if (is_leader(entity) && entity->get_position() == place("rail")) {
		maybe_cast();
		return true;
	}
	return false;
}

bool Area_Hooks_At_Sea::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	if (Area_Hooks_Ferrowyn::try_tile(entity, tile))
		return true;
	if (is_leader(entity) && tile == place("over_the_rail")) {
		maybe_cast();
		return true;
	}
	return false;
}

void Area_Hooks_At_Sea::maybe_cast()
{
	// While a cast is pending, a second trigger does nothing; there is also no offer when no area
	// game exists.
	if (fishing)
		return;
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game == nullptr)
		return;
	fishing = true;
	// Two tasks: the first runs the Fishing_Step, and the second holds a callback that monitors
	// it, so fishing_over runs after the cast. The yes/no question is handed the cast step as its
	// last argument. The code indexes tasks[0] and tasks[1] without checking the vector's size.
	const std::vector<velk::Task *> tasks = add_area_scene(2);
	velk::Task *fishing_task = tasks[0];
	auto *cast = new Fishing_Step(fishing_task);
	fishing_task->get_steps().push_back(cast);
	velk::Task *after_task = tasks[1];
	auto *after = new velk::Generic_Callback_Step(fishing_over, nullptr, after_task);
	after_task->get_steps().push_back(after);
	cast->add_monitor(after);
	do_question("", velk::translate(text_fishing_question), velk::DIALOGUE_SPEECH,
		yes_no_answers(), cast);
}

bool Area_Hooks_At_Sea::activate(velk::Map_Entity *, velk::Map_Entity *activated)
{
	// Only the captain answers; he turns south toward the party before the question.
	if (activated == nullptr || activated != captain)
		return false;
	captain->set_direction(velk::DIRECTION_SOUTH, true, false);
	talk_to_captain();
	return true;
}

void Area_Hooks_At_Sea::talk_to_captain()
{
	// Captain_Step is created first so the question can be handed it; when no task can be added,
	// nothing is asked.
	velk::Task *task = add_area_steps([](velk::Task *t) -> std::vector<velk::Step *> { return {new Captain_Step(t)}; });
	if (task == nullptr)
		return;
	// Three answers in this order: set sail, sail back, stay.
	do_question(speaker_tag(text_captain), velk::translate(text_captain_question), velk::DIALOGUE_SPEECH,
		{velk::translate(text_set_sail), velk::translate(text_sail_back), velk::translate(text_stay)},
		task->get_steps().front());
}

// A shore_row of -1 makes every row from 0 up count as on board, so every sailor on deck, the
// party included, pivots with the ship.
void Area_Hooks_At_Sea::run()
{
	// Everyone on deck is on board: no row stands ashore.
	ship_crew::sway_crew(area, -1);
}

// Only the "hatch" tile is a corner portal here.
bool Area_Hooks_At_Sea::is_corner_portal(Point<int> tile)
{
	return tile == place("hatch");
}

// ---- the hold ----

Area_Hooks_Below_Deck::Area_Hooks_Below_Deck(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	set_ship_rocking(true);
	watch(&item_merchant);
	watch(&weapons_merchant);
	Ferrowyn_Globals::Instance *saved = story_instance();
	// The ladder's target is fixed once, at construction, from the save. boatin counts as false
	// and boat_w as true when there is no save. The 1x1 zone at "ladder" sends the leader and
	// follower to up's two tiles, both facing south.
	const voyage::Shore up = voyage::hold_exit(saved && saved->boatin, saved == nullptr || saved->boat_w);
	fade_zones.push_back(Fade_Zone{place("ladder"), {1, 1}, up.area, {up.leader, up.follower},
		{velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH}});
}

Area_Hooks_Below_Deck::~Area_Hooks_Below_Deck() = default;

bool Area_Hooks_Below_Deck::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		// A loaded hold already has its merchants, so only the pointers are restored by name; a
		// fresh one creates both.
		item_merchant = area->find_entity("item_merchant");
		weapons_merchant = area->find_entity("weapons_merchant");
		return true;
	}
	item_merchant = add_merchant(area, "item_merchant", place("item_merchant"));
	weapons_merchant = add_merchant(area, "weapons_merchant", place("weapons_merchant"));
	return true;
}

void Area_Hooks_Below_Deck::started()
{
	// Coming down saves the game even during a voyage, when the usual rule refuses; that one
	// autosave is all (outside a voyage the usual rule would only repeat it).
	if (areas_created() > 1)
		autosave(true);
	else
		Area_Hooks_Ferrowyn::started();
}

bool Area_Hooks_Below_Deck::activate(velk::Map_Entity *activator, velk::Map_Entity *activated)
{
	// Only the leader can open a shop.
	if (!is_leader(activator) || activated == nullptr)
		return false;
	velk::Object_Type type = velk::OBJECT_NONE;
	std::vector<velk::Object> wares;
	int greeting = 0;
	// Each merchant has his own object type, greeting and ware list. Any other entity falls
	// through to false.
	if (activated == weapons_merchant) {
		type = velk::OBJECT_WEAPON;
		greeting = text_deck_weapons_greeting;
		wares = {make_object(velk::OBJECT_WEAPON, 5, 150), make_object(velk::OBJECT_WEAPON, 6, 800)};
	}
	else if (activated == item_merchant) {
		type = velk::OBJECT_ITEM;
		greeting = text_deck_items_greeting;
		wares = {make_object(velk::OBJECT_ITEM, 10, 5), make_object(velk::OBJECT_ITEM, 1, 20),
			make_object(velk::OBJECT_ITEM, 2, 30), make_object(velk::OBJECT_ITEM, 11, 50),
			make_object(velk::OBJECT_ITEM, 4, 100), make_object(velk::OBJECT_ITEM, 3, 100)};
	}
	else {
		return false;
	}
	// The scene pauses presses, shows the greeting at the bottom, opens the shop, then turns
	// presses back on, in that order.
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new velk::Pause_Presses_Step(true, false, task),
			speech(text_merchant, greeting, velk::DIALOGUE_BOTTOM, task),
			new velk::Shop_Step(type, wares, task), new velk::Pause_Presses_Step(false, false, task)};
	});
	return true;
}

bool Area_Hooks_Below_Deck::activate_with(velk::Map_Entity *activator)
{
	if (!is_leader(activator))
		return false;
	const Point<int> at = activator->get_position();
	const velk::Direction facing = activator->get_direction();
	// True only when tile and facing match the same entry. Example: the leader at (2,3) facing
	// east matches, but at (2,3) facing north does not.
	bool beside_a_bunk = false;
	for (const Bunk_Side &side : bunk_sides)
		beside_a_bunk = beside_a_bunk || (side.tile == at && side.facing == facing);
	if (!beside_a_bunk)
		return false;
	const Point<int> bed = place("bed");
	// One Inn_Step asking text_bunk_question, with empty strings for the other texts, 0, and the
	// "bed" place as the destination.
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new Inn_Step(velk::DIALOGUE_MESSAGE, "", velk::translate(text_bunk_question), "", "", "", 0, bed, task,
			nullptr)};
	});
	return true;
}

// ---- the captain's cabin ----

Area_Hooks_Captains_Quarters::Area_Hooks_Captains_Quarters(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	// Rocking, as on the deck and in the hold.
	set_ship_rocking(true);
}

Area_Hooks_Captains_Quarters::~Area_Hooks_Captains_Quarters() = default;

bool Area_Hooks_Captains_Quarters::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// A loaded cabin keeps its chest from the save. A fresh one gets a chest holding three of
	// apple_item.
	if (was_loaded)
		return true;
	script_kit::add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, apple_item, 3));
	return true;
}
