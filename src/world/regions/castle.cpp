// The castle: Mighty Men, the wall walk, the guarded road north, the scroll dealer's gift, the
// shop, the free beds and the queen's audience.
#include "world/regions/castle.h"

#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/inn_step.h"
#include "core/story/area_script.h"
#include "core/story/scroll_steps.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/check_positions_step.h"
#include "velk/delay_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/give_object_step.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/pause_presses_step.h"
#include "velk/play_animation_step.h"
#include "velk/play_sound_step.h"
#include "velk/set_direction_step.h"
#include "velk/shop_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/scene_walk_step.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace {

using script_kit::make_object;
using script_kit::is_leader;
using script_kit::put_on_map;
using script_kit::add_character;
using script_kit::add_npc;
using script_kit::hidden_chest;
using script_kit::add_chest;
using script_kit::speech;
using script_kit::say;

// The kind name every Mighty Man NPC gets as its second constructor argument.
const char *const mighty_man = "Mighty Man";

// Speaker of the guards' refusal and of the shop dealers' greetings.
constexpr int text_mighty_man = 279;
constexpr int text_rest_question = 1262;
constexpr int text_sign = 1556;
constexpr int text_road_barred = 1558;
constexpr int text_dealer_later = 1560;
constexpr int text_dealer_gift = 1562;
constexpr int text_queen = 1570;
constexpr int text_queen_later = 1591;

// Item id of the scroll dealer's one gift.
constexpr int heal_omega_scroll = 15;
// The queen jumps this many times, each jump with the jump sound.
constexpr int jump_count = 2;
// How far the partner's walk lags behind the leader's in the audience.
constexpr int partner_delay_ms = 500;

// The audience's conversation: speaker, line.
const int audience_lines[][2] = {
	{text_queen, 1571}, {text_wren, 1573}, {text_queen, 1575}, {text_brann, 1577}, {text_queen, 1579},
	{text_wren, 1581}, {text_queen, 1583}, {text_wren, 1585}, {text_queen, 1587}, {text_brann, 1589},
};

// Adds a standing Mighty Man to the map at once; the layer, -1 by default, is passed on to
// put_on_map unchanged.
velk::NPC *add_mighty_man(velk::Area *area, const std::string &name, const std::string &sprite,
	const std::string &dialogue, Point<int> tile, velk::Direction facing, int layer = -1)
{
	auto *man = new velk::NPC(name, mighty_man, sprite, dialogue);
	put_on_map(area, man, tile, facing, layer);
	return man;
}

// Makes a wandering Mighty Man but does not place him: the caller must call put_on_map after this.
velk::NPC *add_wandering_mighty_man(const std::string &name, const std::string &sprite,
	const std::string &dialogue, Point<int> home, bool east_west, int distance)
{
	auto *man = new velk::NPC(name, mighty_man, sprite, dialogue);
	// The wandering is set before the character starts: starting makes its input from it.
	man->set_wanders(east_west, east_west, true, true, home, distance);
	return man;
}

velk::Direction facing_of(velk::Map_Entity *entity)
{
	// A null entity gets DIRECTION_NONE, which none of the facing checks here accepts.
	return entity ? entity->get_direction() : velk::DIRECTION_NONE;
}

// Whether the activator is the leader facing north from two tiles south of the entity.
bool addresses_from_two_south(velk::Map_Entity *activator, velk::Map_Entity *entity)
{
	if (!entity || !is_leader(activator) || facing_of(activator) != velk::DIRECTION_NORTH) {
		return false;
	}
	const Point<int> at = activator->get_position();
	const Point<int> there = entity->get_position();
	// Same column, two rows further down: with the entity at (10, 5), only a leader at (10, 7)
	// facing north qualifies.
	return at.x == there.x && at.y == there.y + 2;
}

} // namespace

// ---- the forecourt ----

Area_Hooks_Castle_Front::Area_Hooks_Castle_Front(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Castle_Front::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// Each entity is added only when it is missing, on a fresh or a loaded area alike, so one that
	// is gone is put back on any start.
	if (!area->find_entity("chest")) {
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, 4, 1));
	}
	if (!area->find_entity("mm1")) {
		const Point<int> home = place("mm1");
		// mm1 is the only wanderer here, called with east_west true and distance 4 and placed with
		// no facing; the others stand facing south.
		velk::NPC *man = add_wandering_mighty_man("mm1", "mighty_man", "mm1", home, true, 4);
		put_on_map(area, man, home, velk::DIRECTION_NONE);
	}
	// The last two stand on layer 2, the first two on the default -1; each uses its own name as
	// its dialogue name.
	const struct {
		const char *name, *sprite;
		int layer;
	} standing[] = {
		{"mm2", "mighty_man_short", -1},
		{"mm3", "mighty_man", -1},
		{"mm4", "mighty_man_short", 2},
		{"mm5", "mighty_man_beard", 2},
	};
	for (const auto &man : standing) {
		if (!area->find_entity(man.name)) {
			add_mighty_man(area, man.name, man.sprite, man.name, place(man.name), velk::DIRECTION_SOUTH, man.layer);
		}
	}
	return true;
}

void Area_Hooks_Castle_Front::started()
{
	velk::Map_Entity *leader = party_leader();
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	// Only an arrival on the from_ramparts tile changes the map, and the change comes before the
	// base's started runs.
	if (leader && map && leader->get_position() == place("from_ramparts")) {
		// On the wall walk: along the top of the front wall, not down into the court.
		map->set_solid(-1, place("wall_top_west"), place_size("wall_top_west"), false);
		map->set_solid(-1, place("wall_top_east"), place_size("wall_top_east"), false);
		map->set_solid(-1, place("wall_foot_west"), place_size("wall_foot_west"), true);
		map->set_solid(-1, place("wall_foot_east"), place_size("wall_foot_east"), true);
	}
	Area_Hooks_Ferrowyn::started();
}

bool Area_Hooks_Castle_Front::on_tile(velk::Map_Entity *entity)
{
	// Nothing more happens unless the base reports that the area is changing.
	if (!Area_Hooks_Ferrowyn::on_tile(entity)) {
		return false;
	}
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	// Only the road to desert8 fades the sound effects with the picture.
	if (game && area->get_next_area_name() == "desert8") {
		game->set_sfx_volume_to_zero_next_area_fade(true);
		game->set_fade_sfx_volume(true);
	}
	return true;
}

// ---- the hall and the passage ----

Area_Hooks_Castle_Entrance::Area_Hooks_Castle_Entrance(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Castle_Entrance::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		// The dialogue names (mm6, mm7) differ from the entity names; both men are added on a
		// fresh entry only.
		add_mighty_man(area, "mm1", "mighty_man_blond", "mm6", place("mm1"), velk::DIRECTION_SOUTH);
		add_mighty_man(area, "mm2", "mighty_man", "mm7", place("mm2"), velk::DIRECTION_SOUTH);
	}
	return true;
}

Area_Hooks_Castle_To_Ramparts::Area_Hooks_Castle_To_Ramparts(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

// ---- the yard ----

Area_Hooks_Castle_Back::Area_Hooks_Castle_Back(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&sign);
	watch(&mm1);
	watch(&mm2);
}

bool Area_Hooks_Castle_Back::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// On a loaded area the three pointers are found again by name and nothing is added.
	if (was_loaded) {
		sign = area->find_entity("sign");
		mm1 = area->find_entity("mm1");
		mm2 = area->find_entity("mm2");
		return true;
	}
	// The sign is a character with an empty sprite name, so activate can tell it apart by its
	// pointer.
	sign = add_character(area, "sign", "", place("sign"));
	add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_SPECIAL, 5, 1));
	const Point<int> home = place("mm1");
	// The walker is called with east_west false and distance 2 and placed facing north.
	velk::NPC *walker = add_wandering_mighty_man("mm1", "mighty_man_blond", "mm9", home, false, 2);
	put_on_map(area, walker, home, velk::DIRECTION_NORTH);
	mm1 = walker;
	mm2 = add_mighty_man(area, "mm2", "mighty_man_short", "mm10", place("mm2"), velk::DIRECTION_NORTH);
	return true;
}

bool Area_Hooks_Castle_Back::activate(velk::Map_Entity *, velk::Map_Entity *activated)
{
	// Only the sign answers, whoever activates it, and Wren speaks its text.
	if (activated == nullptr || activated != sign) {
		return false;
	}
	say(text_wren, text_sign);
	return true;
}

bool Area_Hooks_Castle_Back::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	// The road is barred only for the leader, only until the audience milestone is set, and only
	// on the guarded rows.
	if (!is_leader(entity) || milestone(castle::milestone_audience) || !in_place("guarded_rows", tile)) {
		return false;
	}
	for (velk::Map_Entity *guard : {mm1, mm2}) {
		if (guard) {
			// Each guard there turns to the leader, passing whether the guard is moving himself.
			guard->face(entity, guard->is_moving());
		}
	}
	// The leader's current movement is ended before the refusal is spoken.
	if (velk::Map_Entity_Input_Step *input = entity->get_input_step()) {
		input->end_movement();
	}
	say(text_mighty_man, text_road_barred);
	// True only here, for the barred tile; every other tile returns false above.
	return true;
}

// ---- the scroll dealer ----

Area_Hooks_Castle_Scroll_Dealer::Area_Hooks_Castle_Scroll_Dealer(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&scroll_dealer);
}

bool Area_Hooks_Castle_Scroll_Dealer::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		scroll_dealer = area->find_entity("Scroll Dealer");
		return true;
	}
	scroll_dealer = add_character(area, "Scroll Dealer", "scroll_dealer", place("scroll_dealer"));
	return true;
}

bool Area_Hooks_Castle_Scroll_Dealer::activate(velk::Map_Entity *, velk::Map_Entity *activated)
{
	if (activated == nullptr || activated != scroll_dealer) {
		return false;
	}
	// The milestone is read before it is set, so only the first talk ever sees false and gets the
	// gift; every later talk gets only the later line.
	const bool gift_given = milestone(castle::milestone_scroll_gift);
	set_milestone(castle::milestone_scroll_gift);
	add_area_steps([gift_given](velk::Task *task) {
		std::vector<velk::Step *> steps;
		// Presses are paused for the talk and released by the last step.
		steps.push_back(new velk::Pause_Presses_Step(true, false, task));
		if (gift_given) {
			steps.push_back(speech(text_scroll_dealer, text_dealer_later, velk::DIALOGUE_AUTO, task));
		}
		else {
			steps.push_back(speech(text_scroll_dealer, text_dealer_gift, velk::DIALOGUE_AUTO, task));
			// One Heal Omega scroll is given, then a Scroll_Help_Step runs under the dealer's
			// translated name.
			steps.push_back(new velk::Give_Object_Step(make_object(velk::OBJECT_ITEM, heal_omega_scroll, 1),
				velk::DIALOGUE_AUTO, task));
			steps.push_back(new Scroll_Help_Step(velk::translate(text_scroll_dealer), task));
		}
		steps.push_back(new velk::Pause_Presses_Step(false, false, task));
		return steps;
	});
	return true;
}

// ---- the shop ----

namespace {

// One dealer of the shop: entity and sprite names, his greeting text, the kind of ware he sells
// and its id-price pairs.
struct Castle_Dealer {
	const char *name;
	const char *sprite;
	int text;
	velk::Object_Type type;
	std::vector<std::pair<int, int>> wares; // id and price in gold
};

const std::vector<Castle_Dealer> &castle_dealers()
{
	// Order matters: entry i belongs to slot i in start and activate_with (armour, weapons,
	// items).
	static const std::vector<Castle_Dealer> dealers = {
		{"armour_dealer", "mighty_man", 1565, velk::OBJECT_ARMOUR, {{5, 1000}}},
		{"weapons_dealer", "mighty_man_eyepatch", 1567, velk::OBJECT_WEAPON, {{9, 2000}}},
		{"items_dealer", "mighty_man", 1569, velk::OBJECT_ITEM, {{2, 75}, {11, 75}, {16, 100}, {3, 200}, {4, 250}}},
	};
	return dealers;
}

} // namespace

Area_Hooks_Castle_Shop::Area_Hooks_Castle_Shop(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&armour_dealer);
	watch(&weapons_dealer);
	watch(&items_dealer);
}

bool Area_Hooks_Castle_Shop::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// The slots follow castle_dealers' order, and the loop runs over its three entries.
	velk::Map_Entity **slots[] = {&armour_dealer, &weapons_dealer, &items_dealer};
	for (size_t i = 0; i < castle_dealers().size(); i++) {
		const Castle_Dealer &dealer = castle_dealers()[i];
		*slots[i] = was_loaded ? area->find_entity(dealer.name)
							   : add_character(area, dealer.name, dealer.sprite, place(dealer.name), velk::DIRECTION_SOUTH);
	}
	return true;
}

bool Area_Hooks_Castle_Shop::activate_with(velk::Map_Entity *activator)
{
	velk::Map_Entity *const dealers[] = {armour_dealer, weapons_dealer, items_dealer};
	for (size_t i = 0; i < castle_dealers().size(); i++) {
		// The first dealer the leader addresses from two tiles south gets the turn; the dealers
		// after him are not asked.
		if (!addresses_from_two_south(activator, dealers[i])) {
			continue;
		}
		const Castle_Dealer &dealer = castle_dealers()[i];
		std::vector<velk::Object> wares;
		for (const auto &[id, price] : dealer.wares) {
			// Each id-price pair becomes an object with the price as its third field; for example,
			// {2, 75} becomes item 2 at 75 gold.
			wares.push_back(make_object(dealer.type, id, price));
		}
		// dealer refers into the static table, which lives until the program ends, so the
		// reference stays valid after this call; wares is copied into the lambda.
		add_area_steps([&dealer, wares](velk::Task *task) {
			return std::vector<velk::Step *>{new velk::Pause_Presses_Step(true, false, task),
				speech(text_mighty_man, dealer.text, velk::DIALOGUE_BOTTOM, task),
				new velk::Shop_Step(dealer.type, wares, task), new velk::Pause_Presses_Step(false, false, task)};
		});
		return true;
	}
	return false;
}

// ---- the quarters and the cellar ----

Area_Hooks_Castle_Quarters::Area_Hooks_Castle_Quarters(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Castle_Quarters::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		// The quarters' chest is hidden and added on a fresh entry only.
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_ITEM, 16, 1), hidden_chest);
	}
	return true;
}

bool Area_Hooks_Castle_Quarters::faces_bed(Point<int> tile, int direction) const
{
	// Tile and facing pairs from which the leader faces a bed; the two between tiles accept both
	// west and east.
	const struct {
		const char *place;
		int direction;
	} beside_beds[] = {
		{"rest_west_side", velk::DIRECTION_EAST},
		{"rest_west_foot", velk::DIRECTION_NORTH},
		{"rest_between_top", velk::DIRECTION_WEST},
		{"rest_between_top", velk::DIRECTION_EAST},
		{"rest_between", velk::DIRECTION_WEST},
		{"rest_between", velk::DIRECTION_EAST},
		{"rest_east_foot", velk::DIRECTION_NORTH},
		{"rest_east_side_top", velk::DIRECTION_WEST},
		{"rest_east_side", velk::DIRECTION_WEST},
	};
	for (const auto &spot : beside_beds) {
		// For example, the leader on rest_west_foot facing north matches; on the same tile facing
		// east he does not.
		if (tile == place(spot.place) && direction == spot.direction) {
			return true;
		}
	}
	return false;
}

bool Area_Hooks_Castle_Quarters::activate_with(velk::Map_Entity *activator)
{
	// Only the leader, standing beside a bed and facing it, is offered rest.
	if (!is_leader(activator) || !faces_bed(activator->get_position(), facing_of(activator))) {
		return false;
	}
	const Point<int> bed = place("bed");
	add_area_steps([bed](velk::Task *task) {
		// An Inn_Step shows the rest question as a message and is given the bed place.
		return std::vector<velk::Step *>{new Inn_Step(velk::DIALOGUE_MESSAGE, "", velk::translate(text_rest_question),
			"", "", "", 0, bed, task, nullptr)};
	});
	return true;
}

Area_Hooks_Castle_Quarters_Below::Area_Hooks_Castle_Quarters_Below(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Castle_Quarters_Below::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		return true;
	}
	// The chest and the sleeping Mighty Man are added on a fresh entry only.
	add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_WEAPON, 10, 2));
	velk::NPC *sleeper = add_npc(area, "mm1", mighty_man, "mighty_man", "mm8", place("mm1"));
	// The sleeper gets an extra offset of (0, 6) and, when he has a sprite, the "sleep" animation.
	sleeper->set_extra_offset({0, 6});
	if (tav::gfx::Sprite *sprite = sleeper->get_sprite()) {
		sprite->set_animation("sleep");
	}
	return true;
}

// ---- the throne room ----

Area_Hooks_Castle_Throne::Area_Hooks_Castle_Throne(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Castle_Throne::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (was_loaded) {
		return true;
	}
	velk::Map_Entity *queen = add_character(area, "queen", "queen", place("queen"), velk::DIRECTION_SOUTH);
	queen->set_layer(3);
	queen->set_solid(false);
	add_mighty_man(area, "mm11", "mighty_man_short", "mm11", place("mm11"), velk::DIRECTION_SOUTH);
	return true;
}

void Area_Hooks_Castle_Throne::started()
{
	// The audience is queued before the base's started, and only while its milestone is unset.
	if (!milestone(castle::milestone_audience)) {
		play_audience();
	}
	Area_Hooks_Ferrowyn::started();
}

void Area_Hooks_Castle_Throne::play_audience()
{
	velk::Map_Entity *leader = party_leader();
	// Without a leader nothing is queued and the milestone stays unset, so the next started tries
	// again.
	if (leader == nullptr) {
		return;
	}
	velk::Map_Entity *partner = party_follower();
	// Set first, so the audience is never held twice whatever happens while it runs.
	set_milestone(castle::milestone_audience);
	// Following is switched off for the scene and switched back on by the callback near its end.
	set_following(nullptr);
	// Presses are paused now and released by the scene's last step.
	velk::pause_presses(true, false);
	velk::Map_Entity *queen = area->find_entity("queen");
	tav::gfx::Sprite *queen_sprite = queen ? queen->get_sprite() : nullptr;
	Ferrowyn_Globals *g = game_globals();
	tav::audio::Sound *jump = g ? g->sfx_jump.get() : nullptr;

	const std::vector<velk::Task *> tasks = add_area_scene(1);
	velk::Task *scene = tasks[0];
	auto &steps = scene->get_steps();
	steps.push_back(new Scene_Walk_Step(leader, place("before_queen"), scene));
	steps.push_back(new velk::Set_Direction_Step(leader, velk::DIRECTION_NORTH, true, false, scene));
	// Both walkers and their goals go to the position check; the partner reaches beside_leader
	// through his own task below.
	std::vector<velk::Map_Entity *> walkers = {leader};
	std::vector<Point<int>> goals = {place("before_queen")};
	if (partner) {
		walkers.push_back(partner);
		goals.push_back(place("beside_leader"));
	}
	steps.push_back(new velk::Check_Positions_Step(walkers, goals, true, scene));
	// Two rounds of the jump sound and the queen's jump animation, then she stands facing south.
	for (int i = 0; i < jump_count; i++) {
		steps.push_back(new velk::Play_Sound_Step(jump, false, false, 1.0f, scene));
		steps.push_back(new velk::Play_Animation_Step(queen_sprite, "jump", scene));
	}
	steps.push_back(new velk::Play_Animation_Step(queen_sprite, "stand_s", scene));
	for (const auto &line : audience_lines) {
		steps.push_back(speech(line[0], line[1], velk::DIALOGUE_BOTTOM, scene));
	}
	if (partner) {
		steps.push_back(new Scene_Walk_Step(partner, place("close_up"), scene));
	}
	// Static, so the address handed to set_following stays valid when the step runs after this
	// method has returned.
	static int follow = 1;
	steps.push_back(new velk::Generic_Immediate_Callback_Step(set_following, &follow, scene));
	steps.push_back(new velk::Pause_Presses_Step(false, false, scene));

	if (partner) {
		// The partner walks as a task of its own, half a second behind the leader.
		velk::Task *follower = add_scene_task(scene);
		// Half a second's delay, then the walk to beside_leader and a turn north.
		follower->get_steps().push_back(new velk::Delay_Step(partner_delay_ms, follower));
		follower->get_steps().push_back(new Scene_Walk_Step(partner, place("beside_leader"), follower));
		follower->get_steps().push_back(
			new velk::Set_Direction_Step(partner, velk::DIRECTION_NORTH, true, false, follower));
	}
}

bool Area_Hooks_Castle_Throne::activate_with(velk::Map_Entity *activator)
{
	// The queen is looked up on every call; when she is missing, the address test fails.
	if (!addresses_from_two_south(activator, area->find_entity("queen"))) {
		return false;
	}
	// Addressed from two tiles south, the queen answers with her later line.
	say(text_queen, text_queen_later);
	return true;
}
