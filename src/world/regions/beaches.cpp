// The western and eastern beaches.
#include "world/regions/beaches.h"

#include <algorithm>

#include "core/dialogue_step.h"
#include "core/items.h"
#include "core/question_step.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "core/story/scroll_steps.h"
#include "core/story/ship.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/pause_presses_step.h"
#include "velk/set_direction_step.h"
#include "velk/shop_step.h"
#include "velk/task.h"
#include "world/area_game.h"
#include "world/regions/desert.h"
#include "world/regions/ship_crew.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace {

using script_kit::make_object;
using script_kit::add_chest;
using script_kit::add_character;
using script_kit::add_npc;
using script_kit::say;
using script_kit::speech;
using script_kit::is_leader;

// Texts of the beaches; the speakers and the other texts used here come from the included headers.
constexpr int text_not_yet = 1259;
constexpr int text_sail_back_west = 1286;
constexpr int text_east_greeting_a = 1284;
constexpr int text_east_greeting_b = 1285;
constexpr int text_ice_scroll_offer = 1294;
constexpr int text_east_weapons_greeting = 1296;
constexpr int text_east_armour_greeting = 1298;

// The captain's first talk at the western beach: who speaks which line, in order.
const std::pair<int, int> first_talk[] = {
	{text_wren, 1245},
	{text_captain, 1247},
	{text_brann, 1249},
	{text_captain, 1251},
	{text_wren, 1253},
	{text_captain, 1255},
	{text_brann, 1257},
};

// Ware ids and prices for the eastern dealers; for a ware the price travels in make_object's third
// argument, where chests put a count.
constexpr int long_sword = 7;
constexpr int long_sword_price = 1000;
constexpr int plate_mail = 4;
constexpr int plate_mail_price = 500;

// The captain's question; his step acts on the answer (set sail, or stay with his reply).
void ask_captain(int stay_or_sail_text)
{
	// The task holds only the captain's step, and the question is pointed at that step so it
	// receives the answer.
	velk::Task *task = add_area_steps([](velk::Task *t) -> std::vector<velk::Step *> { return {new Captain_Step(t)}; });
	// Without a task the question is not asked at all.
	if (task == nullptr)
		return;
	// The answers are offered in order: the given sailing text first, text_not_yet second.
	do_question(speaker_tag(text_captain), velk::translate(text_captain_question), velk::DIALOGUE_SPEECH,
		{velk::translate(stay_or_sail_text), velk::translate(text_not_yet)}, task->get_steps().front());
}

void ask_about_boatin_callback(void *data)
{
	// The script of the area the talk began in; the talk keeps the party in it.
	velk::Area *area = current_area();
	auto *script = area ? dynamic_cast<Area_Hooks_Beach_W *>(area->get_hooks()) : nullptr;
	// The pointer is used only when it is the current area's script, so a callback that fires
	// after the party has left the beach does nothing.
	if (script != nullptr && data == script)
		script->ask_about_boatin();
}

} // namespace

namespace beaches {

bool offers_ice_scroll()
{
	velk::Globals::Instance *saved = velk::globals ? velk::globals->instance.get() : nullptr;
	if (saved == nullptr)
		return false;
	// The inventory is searched for the scroll; a found index ends the offer.
	if (saved->inventory.find(make_object(velk::OBJECT_ITEM, ice_scroll_item, 1)) >= 0)
		return false;
	// Only the first two players are asked: with three saved players, the third one's spells never
	// count.
	const size_t members = std::min<size_t>(saved->players.size(), 2);
	for (size_t i = 0; i < members; i++) {
		const std::vector<std::string> spells = saved->players[i].base.get_spells();
		if (std::find(spells.begin(), spells.end(), "Ice") != spells.end())
			return false;
	}
	return true;
}

} // namespace beaches

// ---- the western beach ----

Area_Hooks_Beach_W::Area_Hooks_Beach_W(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&captain);
}

Area_Hooks_Beach_W::~Area_Hooks_Beach_W() = default;

bool Area_Hooks_Beach_W::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// The chest is added on a fresh entry only, not after loading.
	if (!was_loaded)
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, elixir_item, 1));
	if (milestone(beaches::milestone_ship_at_west_beach)) {
		// The ship entity tells whether the crew already exists: when it is missing, ship and crew
		// are added and the returned captain is kept; when it is present, the captain is found by
		// name.
		if (area->find_entity("sailship_low") == nullptr)
			captain = ship_crew::add_ship_and_crew(*this);
		else
			captain = area->find_entity("captain");
		// The captain may be missing, so he is turned east only when found.
		if (captain != nullptr)
			captain->set_direction(velk::DIRECTION_EAST, true, false);
		return true;
	}
	// No ship at the pier: the gangway leads nowhere.
	captain = nullptr;
	// Without the ship the captain is cleared so activate finds nobody to talk to, and the
	// one-tile gangway place becomes solid.
	if (tav::gfx::Tilemap *map = area->get_tilemap())
		map->set_solid(-1, place("gangway"), {1, 1}, true);
	return true;
}

void Area_Hooks_Beach_W::end()
{
	// The party's swaying stops before the base ends the area.
	ship_crew::stop_party_swaying();
	Area_Hooks_Ferrowyn::end();
}

bool Area_Hooks_Beach_W::activate(velk::Map_Entity *activator, velk::Map_Entity *activated)
{
	// Only the leader talking to the captain counts; a null activated is refused first, since
	// captain itself may be null.
	if (!is_leader(activator) || activated == nullptr || activated != captain)
		return false;
	captain->set_direction(velk::DIRECTION_SOUTH, true, false);
	// Later talks skip the introduction and go straight to the question.
	if (milestone(beaches::milestone_captain_met)) {
		ask_about_boatin();
		return true;
	}
	// Set before the talk is queued, so an activation while the talk runs already counts as a
	// later one.
	set_milestone(beaches::milestone_captain_met, true);
	add_area_steps([this](velk::Task *task) {
		std::vector<velk::Step *> steps;
		for (const auto &[who, line] : first_talk)
			steps.push_back(speech(who, line, velk::DIALOGUE_BOTTOM, task));
		// The question comes after the last line, through a callback that carries this script for
		// the check in ask_about_boatin_callback.
		steps.push_back(new velk::Generic_Immediate_Callback_Step(ask_about_boatin_callback, this, task));
		return steps;
	});
	return true;
}

void Area_Hooks_Beach_W::ask_about_boatin()
{
	ask_captain(text_set_sail);
}

void Area_Hooks_Beach_W::run()
{
	// Each tick the crew's sway is given the y of the shore row.
	ship_crew::sway_crew(area, place("shore_row").y);
}

bool Area_Hooks_Beach_W::is_corner_portal(Point<int> tile)
{
	// Only the hatch tile counts as a corner portal.
	return tile == place("hatch");
}

// ---- the eastern beach ----

Area_Hooks_Beach_E::Area_Hooks_Beach_E(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	// The desert flag is cleared as soon as the script is made, before start runs.
	set_milestone(desert::milestone_in_desert, false);
	watch(&captain);
	watch(&scroll_dealer);
	watch(&weapons_dealer);
	watch(&armour_dealer);
}

Area_Hooks_Beach_E::~Area_Hooks_Beach_E() = default;

bool Area_Hooks_Beach_E::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// A loaded area keeps its entities, so they are found by name; on a fresh entry all are added,
	// the druid without a pointer, since activate does not handle it.
	if (was_loaded) {
		captain = area->find_entity("captain");
		scroll_dealer = area->find_entity("Scroll Dealer");
		weapons_dealer = area->find_entity("weapons_dealer");
		armour_dealer = area->find_entity("armour_dealer");
	}
	else {
		scroll_dealer = add_character(area, "Scroll Dealer", "scroll_dealer", place("scroll_dealer"));
		weapons_dealer = add_character(area, "weapons_dealer", "druid", place("weapons_dealer"));
		armour_dealer = add_character(area, "armour_dealer", "druid", place("armour_dealer"));
		add_npc(area, "Druid", "Druid", "druid", "druid", place("druid"), velk::DIRECTION_SOUTH);
		captain = ship_crew::add_ship_and_crew(*this);
	}
	if (captain != nullptr)
		captain->set_direction(velk::DIRECTION_EAST, true, false);
	return true;
}

void Area_Hooks_Beach_E::started()
{
	// The first arrival saves the game as it came ashore; that one autosave is enough (a second
	// one straight after would only push an older autosave out of the rotation).
	if (!milestone(beaches::milestone_east_reached)) {
		// The autosave happens only when more than one area has been created; the milestone and
		// greeting come either way.
		if (areas_created() > 1) {
			autosave(true);
			autosaved_on_arrival = true;
		}
		set_milestone(beaches::milestone_east_reached, true);
		// The greeting's two texts are shown as pages, with no step after them.
		velk::globals->do_dialogue(speaker_tag(text_captain), script_kit::pages({text_east_greeting_a, text_east_greeting_b}),
			velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM, nullptr);
	}
	// After an arrival autosave the base's started is skipped, and the flag is never cleared here,
	// so later calls on this script skip it too.
	if (!autosaved_on_arrival)
		Area_Hooks_Ferrowyn::started();
}

void Area_Hooks_Beach_E::end()
{
	ship_crew::stop_party_swaying();
	Area_Hooks_Ferrowyn::end();
}

bool Area_Hooks_Beach_E::on_tile(velk::Map_Entity *entity)
{
	const bool changing = Area_Hooks_Ferrowyn::on_tile(entity);
	// Only an exit toward desert1 fades the sound effects; other exits change area as the base
	// decides.
	if (changing && area->get_next_area_name() == "desert1") {
		if (velk::Area_Game *game = velk::globals->area_game) {
			game->set_sfx_volume_to_zero_next_area_fade(true);
			game->set_fade_sfx_volume(true);
		}
	}
	return changing;
}

bool Area_Hooks_Beach_E::activate(velk::Map_Entity *activator, velk::Map_Entity *activated)
{
	if (activated == nullptr)
		return false;
	if (activated == captain) {
		// Only the leader may talk to the captain; the dealers answer anyone.
		if (!is_leader(activator))
			return false;
		captain->set_direction(velk::DIRECTION_SOUTH, true, false);
		ask_captain(text_sail_back_west);
		return true;
	}
	if (activated == scroll_dealer) {
		// Without the offer the dealer says only his nothing-more line.
		if (!beaches::offers_ice_scroll()) {
			say(text_scroll_dealer, text_dealer_nothing_more);
			return true;
		}
		Buy_Scroll_Step *purchase = nullptr;
		// purchase is filled inside the step builder and then handed to the question, so the yes
		// or no answer reaches the purchase step; presses are paused around it.
		velk::Task *task = add_area_steps([&purchase](velk::Task *t) -> std::vector<velk::Step *> {
			purchase = new Buy_Scroll_Step(beaches::ice_scroll_item, beaches::ice_scroll_price, t);
			return {new velk::Pause_Presses_Step(true, false, t), purchase, new velk::Pause_Presses_Step(false, false, t)};
		});
		// Without a task no question is asked, yet the activation still counts as handled.
		if (task != nullptr)
			do_question(speaker_tag(text_scroll_dealer), velk::translate(text_ice_scroll_offer), velk::DIALOGUE_SPEECH,
				yes_no_answers(), purchase);
		return true;
	}
	if (activated == weapons_dealer || activated == armour_dealer) {
		open_shop(activated, activated == weapons_dealer);
		return true;
	}
	return false;
}

void Area_Hooks_Beach_E::open_shop(velk::Map_Entity *dealer, bool weapons)
{
	// The dealer turns to the leader when there is one, and the last queued step turns him south
	// again.
	if (velk::Map_Entity *leader = party_leader())
		dealer->face(leader, false);
	const velk::Object_Type type = weapons ? velk::OBJECT_WEAPON : velk::OBJECT_ARMOUR;
	const velk::Object ware = weapons ? make_object(velk::OBJECT_WEAPON, long_sword, long_sword_price)
									  : make_object(velk::OBJECT_ARMOUR, plate_mail, plate_mail_price);
	const int greeting = weapons ? text_east_weapons_greeting : text_east_armour_greeting;
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new velk::Pause_Presses_Step(true, false, task),
			speech(text_druid, greeting, velk::DIALOGUE_BOTTOM, task),
			new velk::Shop_Step(type, {ware}, task), new velk::Pause_Presses_Step(false, false, task),
			new velk::Set_Direction_Step(dealer, velk::DIRECTION_SOUTH, true, false, task)};
	});
}

void Area_Hooks_Beach_E::run()
{
	ship_crew::sway_crew(area, place("shore_row").y);
}

bool Area_Hooks_Beach_E::is_corner_portal(Point<int> tile)
{
	return tile == place("hatch");
}
