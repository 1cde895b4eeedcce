// The open sea: the ship's route, the sea battles and the sea boss, the captain's orders.
#include "world/regions/voyage.h"

#include <SDL.h>

#include "battle/boss_encounters.h"
#include "battle/encounters.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/optional_resource.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "menus/dialogs.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/generic_callback_step.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/output.h"
#include "velk/save.h"
#include "velk/task.h"
#include "world/area_table.h"
#include "world/encounter_bags.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace {

// Text ids of the orders box: its question, then its three answers in the order the box lists them
// (sail on, drop anchor, turn back), and the captain's reply when the ship is not at an anchorage.
constexpr int text_sail_on = 1277;
constexpr int text_drop_anchor = 1278;
constexpr int text_turn_back = 1279;
constexpr int text_orders = 1280;
constexpr int text_no_anchorage = 1282;

// Loaded without playing when a boss battle is retried, so that the battle has this score to
// return to.
const char *const music_name = "music/boatin.mml";

// The sea's script while the party is on it, or null.
Area_Hooks_Boatin *sea_script()
{
	// The dynamic_cast yields null when the current area runs another script, so a callback that
	// arrives after the area has changed does nothing.
	velk::Area *area = current_area();
	return area ? dynamic_cast<Area_Hooks_Boatin *>(area->get_hooks()) : nullptr;
}

// The orders box's answer.
void orders_answered(void *data)
{
	// A null result, or no sea script, leaves the answer unused and the box's row unread.
	auto *result = static_cast<Choice_Result *>(data);
	if (Area_Hooks_Boatin *sea = sea_script(); sea && result)
		sea->choice(result->choice);
}

// Once the captain's refusal has been read, the orders box opens again, so the party always gets
// to choose.
void no_anchorage_read(void *)
{
	if (Area_Hooks_Boatin *sea = sea_script())
		sea->orders();
}

// Ends the first of the two splashes; the sea script then starts the second.
void first_splash_over(void *)
{
	if (Area_Hooks_Boatin *sea = sea_script())
		sea->first_splash_done();
}

// Ends the second splash; the sea script then starts the boss battle.
void second_splash_over(void *)
{
	if (Area_Hooks_Boatin *sea = sea_script())
		sea->second_splash_done();
}

// Maps a facing to the ship's and wake's animation name; any other direction gives an empty name,
// which show_animation sets if the sprite shows anything else.
std::string stand_animation(velk::Direction facing)
{
	switch (facing) {
	case velk::DIRECTION_NORTH:
		return "stand_n";
	case velk::DIRECTION_EAST:
		return "stand_e";
	case velk::DIRECTION_SOUTH:
		return "stand_s";
	case velk::DIRECTION_WEST:
		return "stand_w";
	default:
		return "";
	}
}

// Sets the animation only when it changes, so that a running one plays on.
void show_animation(tav::gfx::Sprite *sprite, const std::string &name)
{
	if (sprite != nullptr && sprite->get_animation() != name)
		sprite->set_animation(name);
}

// Integer halves are used, so a screen 320 wide and an image 48 wide give x = 160 - 24 = 136; an
// odd leftover pixel goes to the right and bottom.
void draw_centred(tav::gfx::Sprite *sprite)
{
	tav::gfx::Image *image = sprite ? sprite->get_current_image() : nullptr;
	if (image == nullptr)
		return;
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	image->draw(Point<float>(static_cast<float>(screen.w / 2 - image->size.w / 2),
					static_cast<float>(screen.h / 2 - image->size.h / 2)),
		0);
}

} // namespace

namespace {

// A shore's leader and follower places come from the area's table under the two voyage_arrival
// names.
voyage::Shore voyage_arrival(const std::string &area)
{
	return {area, place_in(area, "voyage_arrival"), place_in(area, "voyage_arrival_follower")};
}

} // namespace

namespace voyage {

// The six tiles are read from this area's own table, in the field order of Route.
Route sea_route(const Area_Hooks_Ferrowyn &sea)
{
	return {sea.place("west_mooring"), sea.place("east_mooring"), sea.place("east_turn"), sea.place("east_turn_south"),
		sea.place("west_turn"), sea.place("west_turn_north")};
}

Shore east_shore()
{
	return voyage_arrival("beach_e");
}

Shore west_shore()
{
	return voyage_arrival("beach_w");
}

Shore deck_arrival()
{
	return voyage_arrival("at_sea");
}

// Under way the party leaves the hold onto the open sea, otherwise onto whichever beach the ship
// lies at; leader and follower both come out at that area's hatch.
Shore hold_exit(bool voyage_under_way, bool ship_at_west_beach)
{
	const std::string area = voyage_under_way ? "at_sea" : ship_at_west_beach ? "beach_w" : "beach_e";
	const Point<int> hatch = place_in(area, "hatch");
	return {area, hatch, hatch};
}

// A function-local static, so it outlives the sea area: second_splash_done writes it before the
// boss battle, and started reads it when the battle is retried.
Point<int> &boatin_retry_pos()
{
	static Point<int> pos;
	return pos;
}

// The boss column is tested first, so it wins even when it is a multiple of the spacing. For
// instance, with a spacing of 10 and a last battle column of 40, columns 10, 20, 30 and 40 hold
// battles, while 0 and 50 hold none.
Sea_Event sea_event_at(int x)
{
	if (x == boss_column)
		return Sea_Event::boss;
	if (x >= battle_spacing && x <= last_battle_column && x % battle_spacing == 0)
		return Sea_Event::battle;
	return Sea_Event::none;
}

bool is_anchorage(int x)
{
	for (int column : anchorages)
		if (column == x)
			return true;
	return false;
}

// Eastward before east_reached the ship sails at 0.1; every other case, turning back included,
// sails at 0.2.
float sailing_speed(bool eastward, bool east_reached)
{
	if (eastward && !east_reached)
		return 0.1f;
	return 0.2f;
}

// Eastward the ship heads straight for the east mooring. Westward it goes east_mooring, east_turn,
// east_turn_south, then (by the fallback) west_turn, west_turn_north, west_mooring. It arrives
// only when it already stands on the mooring of its heading.
Route_Step next_route_step(Point<int> at, bool eastward, const Route &route)
{
	if (eastward) {
		if (at == route.east_mooring)
			return {true, at};
		return {false, route.east_mooring};
	}
	if (at == route.west_mooring)
		return {true, at};
	if (at == route.east_mooring)
		return {false, route.east_turn};
	if (at == route.east_turn)
		return {false, route.east_turn_south};
	if (at == route.west_turn)
		return {false, route.west_turn_north};
	if (at == route.west_turn_north)
		return {false, route.west_mooring};
	// Anywhere else, the far lane (among them every other tile of the turning columns).
	return {false, route.west_turn};
}

} // namespace voyage

// The splash's entity pointer is handed to watch.
Area_Hooks_Boatin::Area_Hooks_Boatin(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&splash);
}

// The splash's end callbacks reach the script through the current area, never through a pointer
// kept in the sprite, and the sprite goes with the area's entities.
Area_Hooks_Boatin::~Area_Hooks_Boatin() = default;

// A retry skips the base start and only swaps the score in. The make_unique means a constructor
// that throws leaves the old music in place; it is deleted only after the new one exists.
bool Area_Hooks_Boatin::start(bool new_game, bool was_loaded, std::string saved)
{
	velk::Globals &g = *velk::globals;
	if (g.retrying_boss) {
		// The score becomes current without playing: the boss battle keeps it to return to.
		try {
			auto score = std::make_unique<tav::audio::MML>(music_name, false);
			delete tav::sprock::music;
			tav::sprock::music = score.release();
		}
		catch (const tav::util::Error &e) {
			tav::util::errormsg("The music %s cannot be loaded: %s\n", music_name, e.error_message.c_str());
		}
	}
	else {
		Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	}
	ship_sprite = load_optional<tav::gfx::Sprite>("sprite", "sailship");
	wake_sprite = load_optional<tav::gfx::Sprite>("sprite", "wake");
	// Without story state the facing falls back to direction 0.
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	const std::string facing =
		stand_animation(static_cast<velk::Direction>(voyage_state ? voyage_state->boatin_direction : 0));
	show_animation(ship_sprite.get(), facing);
	show_animation(wake_sprite.get(), facing);

	// Setting boatin_done on a retry keeps on_tile from firing the boss again; the battle starts
	// at once, without splashes.
	if (g.retrying_boss) {
		if (voyage_state)
			voyage_state->boatin_done = true;
		(new Battle_Monster())->start_transition_in();
		boss_battle = true;
	}
	// A fresh area makes the splash hidden at its place; a loaded one finds the saved entity by
	// name.
	if (!was_loaded && area != nullptr) {
		splash = script_kit::add_character(area, "splash", "splash", place("splash"));
		splash->set_visible(false);
	}
	else if (area != nullptr) {
		splash = area->find_entity("splash");
	}
	return true;
}

// The players are hidden so that only the ship and wake drawn in post_draw show, and presses are
// paused while at sea.
void Area_Hooks_Boatin::started()
{
	velk::Area_Game *game = velk::globals->area_game;
	for (int i = 0; game && game->get_player(i); i++)
		game->get_player(i)->set_visible(false);
	velk::pause_presses(true, false);
	velk::Map_Entity *leader = party_leader();
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	if (velk::globals->retrying_boss) {
		if (leader)
			leader->set_position(voyage::boatin_retry_pos());
	}
	else {
		if (leader && voyage_state) {
			leader->set_position(voyage_state->boatin_pos);
			leader->set_direction(static_cast<velk::Direction>(voyage_state->boatin_direction), false, false);
		}
		// At most one area created means the game was loaded straight onto the sea, so the ship
		// waits for orders instead of sailing.
		if (areas_created() <= 1) {
			// Loaded at sea: the captain asks first.
			sailing = false;
			orders();
		}
		else {
			set_path();
		}
	}
	Area_Hooks_Ferrowyn::started();
}

// Undoes started's hiding and pausing, and releases any input still held by an open orders box.
void Area_Hooks_Boatin::end()
{
	velk::Area_Game *game = velk::globals->area_game;
	for (int i = 0; game && game->get_player(i); i++)
		game->get_player(i)->set_visible(true);
	velk::pause_presses(false, false);
	hold_leader_input(false);
	Area_Hooks_Ferrowyn::end();
}

// Stores the leader's tile and facing in the story state, where start and started read them back.
void Area_Hooks_Boatin::remember_ship()
{
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	velk::Map_Entity *leader = party_leader();
	if (voyage_state == nullptr || leader == nullptr)
		return;
	voyage_state->boatin_pos = leader->get_position();
	voyage_state->boatin_direction = leader->get_direction();
}

// The story's boat_w flag stands for eastward here. Short of the mooring it only sets a path to
// the next leg, and run calls again when that path ends. On arrival it moves the party to the
// shore facing south, flips boat_w so that the next voyage runs the other way, and clears boatin
// so that run stops steering.
void Area_Hooks_Boatin::set_path()
{
	velk::Map_Entity *leader = party_leader();
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	if (leader == nullptr || voyage_state == nullptr || area == nullptr)
		return;
	const bool eastward = voyage_state->boat_w;
	leader->set_speed(voyage::sailing_speed(eastward, voyage_state->is_milestone_complete(26)));
	const voyage::Route_Step step =
		voyage::next_route_step(leader->get_position(), eastward, voyage::sea_route(*this));
	if (!step.arrive) {
		if (velk::Map_Entity_Input_Step *input = leader->get_input_step())
			input->set_path(step.target, false, false, false);
		return;
	}
	remember_ship();
	leader->set_speed(voyage::walking_speed);
	const voyage::Shore shore = eastward ? voyage::east_shore() : voyage::west_shore();
	area->set_next_area(shore.area, {shore.leader, shore.follower}, {velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
	voyage_state->boat_w = !eastward;
	voyage_state->boatin = false;
}

void Area_Hooks_Boatin::run()
{
	velk::Map_Entity *leader = party_leader();
	if (leader == nullptr)
		return;
	const std::string facing = stand_animation(leader->get_direction());
	show_animation(ship_sprite.get(), facing);
	show_animation(wake_sprite.get(), facing);
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	velk::Map_Entity_Input_Step *input = leader->get_input_step();
	// The ship stays still while orders are awaited (sailing false), during the boss fight and
	// during the splashes.
	if (sailing && voyage_state && voyage_state->boatin && !boss_battle && !splashing && input &&
		!input->is_following_path())
		set_path();
}

bool Area_Hooks_Boatin::on_tile(velk::Map_Entity *entity)
{
	if (Area_Hooks_Ferrowyn::on_tile(entity))
		return true;
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	// Events fire only for the leader, only on the boat_w heading, and only until the boss is
	// done.
	if (entity == nullptr || entity != party_leader() || voyage_state == nullptr || !voyage_state->boat_w ||
		voyage_state->boatin_done)
		return false;
	const voyage::Sea_Event event = voyage::sea_event_at(entity->get_position().x);
	if (event == voyage::Sea_Event::none)
		return false;
	// The draw happens before the boss test so that the bag advances on every event column.
	const int index = draw_encounter_index(*this); // the sea boss takes its turn from the bag too
	sailing = false;
	entity->set_speed(voyage::walking_speed);
	if (event == voyage::Sea_Event::boss) {
		if (splash != nullptr)
			splash->set_visible(true);
		start_splash(first_splash_over);
		splashing = true;
		return true;
	}
	// A failed draw (index -1) or battle that cannot be made is logged and the captain asks for
	// orders, so the ship never stalls.
	velk::Battle_Game *battle = index >= 0 ? make_encounter(get_table().battles[index]) : nullptr;
	if (battle == nullptr) {
		tav::util::errormsg("The sea battle at column %d cannot be made\n", entity->get_position().x);
		orders();
		return true;
	}
	battle->start_transition_in();
	return true;
}

// Without a splash sprite, done runs at once, so the splash chain and the boss still follow.
void Area_Hooks_Boatin::start_splash(void (*done)(void *))
{
	if (Ferrowyn_Globals *g = game_globals(); g && g->sfx_splash)
		velk::play_sound(g->sfx_splash.get(), false);
	tav::gfx::Sprite *sprite = splash ? splash->get_sprite() : nullptr;
	if (sprite == nullptr) {
		// Without its picture the splash is over at once, so the voyage goes on.
		done(nullptr);
		return;
	}
	sprite->set_animation("only", done, nullptr);
	sprite->reset();
	sprite->start();
}

void Area_Hooks_Boatin::first_splash_done()
{
	start_splash(second_splash_over);
}

void Area_Hooks_Boatin::second_splash_done()
{
	splashing = false;
	if (splash != nullptr)
		splash->set_visible(false);
	// The retry save is taken before boatin_done is set; a retried start sets it again itself.
	velk::Globals &g = *velk::globals;
	g.retry_boss_direction = velk::DIRECTION_NONE;
	g.retry_boss_save = velk::save();
	if (velk::Map_Entity *leader = party_leader())
		voyage::boatin_retry_pos() = leader->get_position();
	if (Ferrowyn_Globals::Instance *voyage_state = story_instance())
		voyage_state->boatin_done = true;
	boss_battle = true;
	(new Battle_Monster())->start_transition_in();
}

void Area_Hooks_Boatin::battle_ended(velk::Battle_Game *battle)
{
	Area_Hooks_Ferrowyn::battle_ended(battle);
	// After the boss the splash entity is removed and sailing resumes without asking the captain.
	if (dynamic_cast<Battle_Monster *>(battle) != nullptr) {
		boss_battle = false;
		if (splash != nullptr)
			area->remove_entity(splash, true);
		sailing = true;
		set_path();
		return;
	}
	velk::Map_Entity *leader = party_leader();
	const int x = leader ? leader->get_position().x : -1;
	// The last battle column sends the party onto the deck, facing north, with the milestone set
	// for the scene there.
	if (x == voyage::last_battle_column) {
		remember_ship();
		if (Ferrowyn_Globals::Instance *voyage_state = story_instance())
			voyage_state->set_milestone_complete(voyage::milestone_deck_after_battle, true);
		const voyage::Shore deck = voyage::deck_arrival();
		area->set_next_area(deck.area, {deck.leader, deck.follower}, {velk::DIRECTION_NORTH, velk::DIRECTION_NORTH});
		return;
	}
	// Winning at an anchorage column records the ship and autosaves before the orders box opens.
	if (voyage::is_anchorage(x)) {
		remember_ship();
		autosave(true);
	}
	orders();
}

// The leader's input is held while the box is open; choice releases it.
void Area_Hooks_Boatin::orders()
{
	remember_ship();
	auto *box = new Positioned_Multiple_Choice_GUI(true, velk::translate(text_orders),
		{velk::translate(text_sail_on), velk::translate(text_drop_anchor), velk::translate(text_turn_back)}, -1, 0, 0, 0,
		0, 0, 0, 0.03f, 0.03f, orders_answered, nullptr, 3, 150, true, 0.0f, nullptr);
	box->resize(tav::sprock::screen_size);
	tav::sprock::guis.push_back(box);
	hold_leader_input(true);
}

void Area_Hooks_Boatin::choice(int row)
{
	hold_leader_input(false);
	velk::Map_Entity *leader = party_leader();
	Ferrowyn_Globals::Instance *voyage_state = story_instance();
	if (leader == nullptr || voyage_state == nullptr)
		return;
	switch (row) {
	case voyage::order_sail_on:
		sailing = true;
		set_path();
		return;
	// At an anchorage the party goes to the deck facing south; elsewhere the captain refuses, and
	// the callback step then reopens the orders.
	case voyage::order_drop_anchor: {
		if (voyage::is_anchorage(leader->get_position().x)) {
			const voyage::Shore deck = voyage::deck_arrival();
			area->set_next_area(deck.area, {deck.leader, deck.follower}, {velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
			return;
		}
		velk::Task *task = add_area_steps([](velk::Task *t) -> std::vector<velk::Step *> {
			return {new velk::Generic_Callback_Step(no_anchorage_read, nullptr, t)};
		});
		// With no task, the reply gets a null step and the orders box is not reopened.
		script_kit::say(text_captain, text_no_anchorage, task ? task->get_steps().front() : nullptr);
		return;
	}
	// Turning back clears boat_w and moves one tile south; when that path ends, run calls
	// set_path, which follows the westward route from there.
	case voyage::order_turn_back: {
		sailing = true;
		voyage_state->boat_w = false;
		leader->set_speed(voyage::sailing_speed(false, true));
		const Point<int> at = leader->get_position();
		if (velk::Map_Entity_Input_Step *input = leader->get_input_step())
			input->set_path({at.x, at.y + 1}, false, false, false);
		return;
	}
	default:
		return;
	}
}

// post_draw is asked for layers 0 and 3 only.
std::vector<int> Area_Hooks_Boatin::get_post_draw_layers()
{
	return {0, 3};
}

void Area_Hooks_Boatin::post_draw(int layer, Point<float>)
{
	// The wake shows only while the leader follows a path, so a ship at rest draws without it; the
	// ship is always drawn.
	if (layer == 0) {
		velk::Map_Entity *leader = party_leader();
		velk::Map_Entity_Input_Step *input = leader ? leader->get_input_step() : nullptr;
		if (input && input->is_following_path())
			draw_centred(wake_sprite.get());
		draw_centred(ship_sprite.get());
		return;
	}
	// During a retry, layer 3 is filled with a palette colour over everything beneath it.
	if (layer == 3 && velk::globals->retrying_boss)
		tav::gfx::clear(tav::sprock::palette[8]);
}

