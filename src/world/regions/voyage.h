// Scripts of the voyage: the open sea sailed across ("boatin"), the ship's deck at anchor
// ("at_sea"), its hold ("below_deck") and the captain's cabin ("captains_quarters").
//
// On the open sea the party is the ship: its members are hidden, the leader's entity sails along
// the route segment by segment and the ship and its wake are drawn at the screen's centre. The
// eastward trip meets a sea battle every 30 columns up to column 300 (the last one leads onto the
// deck), the sea boss rises at column 360 once, and after each ordinary battle the captain asks
// for orders: sail on, drop anchor (at the anchorages only) or turn back. On deck the party may
// fish from the rail and ask the captain to sail on; the hold has bunks to rest in and two
// merchants; the way up leads wherever the ship lies. The places come from each area's table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "world/area_hooks.h"

namespace tav::gfx {
class Sprite;
}

namespace voyage {

// Story milestone: the battle at column 300 led onto the deck.
constexpr int milestone_deck_after_battle = 28;

// Sea battles on the eastward trip come at the columns 30, 60 ... 300; the sea boss at 360.
constexpr int battle_spacing = 30;
constexpr int last_battle_column = 300;
constexpr int boss_column = 360;
// Where the captain agrees to drop anchor.
constexpr int anchorages[] = {120, 150, 180, 270};

// What happens when the leader comes onto column x of the sea on an eastward trip before the
// sea boss has risen.
enum class Sea_Event { none, battle, boss };
Sea_Event sea_event_at(int x);
bool is_anchorage(int x);

// The ship's speed in tiles a tick: eastward 0.1 until the eastern shore has been reached once
// (then 0.2), westward always 0.2; 0.05 is the walking speed the leader gets back at stops.
float sailing_speed(bool eastward, bool east_reached);
constexpr float walking_speed = 0.05f;

// The sea's route, from its table: the western mooring (a new game's ship lies there), the
// eastern one, the turn about past the eastern one and the turn in at the western end.
struct Route {
	tav::util::Point<int> west_mooring, east_mooring, east_turn, east_turn_south, west_turn, west_turn_north;
};
Route sea_route(const Area_Hooks_Ferrowyn &sea);

// The next segment of the route from the ship's tile: the target, or arrival at a shore. The
// eastward trip sails straight to the eastern mooring; the westward one turns about at the east
// end and keeps to the far lane until it turns in at the west end.
struct Route_Step {
	bool arrive = false;
	tav::util::Point<int> target;
};
Route_Step next_route_step(tav::util::Point<int> at, bool eastward, const Route &route);

// Where a voyage puts the party: the area and the leader's and the follower's tiles.
struct Shore {
	std::string area;
	tav::util::Point<int> leader, follower;
};
Shore east_shore();
Shore west_shore();
Shore deck_arrival();

// Where the ship was when the sea boss rose, for the whole program's run: a retried sea-boss
// battle (which reloads the game saved just before it) starts from there.
tav::util::Point<int> &boatin_retry_pos();

// The captain's orders: the rows in order.
enum Order { order_sail_on = 0, order_drop_anchor = 1, order_turn_back = 2 };

// Where the way up from the hold leads: the deck while a voyage is under way, else the beach
// where the ship lies.
Shore hold_exit(bool voyage_under_way, bool ship_at_west_beach);

} // namespace voyage

// The open sea.
class Area_Hooks_Boatin : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Boatin(velk::Area *area);
	~Area_Hooks_Boatin() override;

	// The music (held unplayed while a lost sea-boss battle is retried), the ship and its wake,
	// the retried battle, and on a fresh sea the sea boss's splash (hidden).
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The party becomes the ship: hidden, its presses held; the ship goes to its saved tile and
	// sails on, or shows the orders when the game was loaded here.
	void started() override;
	// The party shows again and gets its presses back.
	void end() override;
	// The sea battles and the sea boss, on the eastward trip.
	bool on_tile(velk::Map_Entity *entity) override;
	// The ship (and its wake while it sails) at the screen's centre; the screen blacked out
	// behind a retried boss battle.
	void post_draw(int layer, tav::util::Point<float> offset) override;
	std::vector<int> get_post_draw_layers() override;
	bool has_battles() override { return true; }
	// No random battles: the sea's battles come by column.
	velk::Battle_Game *get_random_battle() override { return nullptr; }
	// The ship faces the leader's way; while sailing, the next segment when the last has ended.
	void run() override;
	// After a sea battle: on to the deck at column 300, else the orders (autosaved first at an
	// anchorage); after the sea boss the ship sails on.
	void battle_ended(velk::Battle_Game *battle) override;

	// The next route segment from the leader's tile, or the arrival at a shore.
	void set_path();
	// The captain's orders box; it cannot be dismissed.
	void orders();
	// Carries out an order (voyage::Order).
	void choice(int row);
	// The ends of the sea boss's two splashes.
	void first_splash_done();
	void second_splash_done();

	bool is_sailing() const { return sailing; }
	bool is_boss_battle() const { return boss_battle; }
	bool is_splashing() const { return splashing; }
	tav::gfx::Sprite *get_ship_sprite() const { return ship_sprite.get(); }
	tav::gfx::Sprite *get_wake_sprite() const { return wake_sprite.get(); }

private:
	void remember_ship();
	void start_splash(void (*done)(void *));

	std::unique_ptr<tav::gfx::Sprite> ship_sprite;
	std::unique_ptr<tav::gfx::Sprite> wake_sprite;
	velk::Map_Entity *splash = nullptr;
	bool sailing = true;
	bool boss_battle = false;
	bool splashing = false;
};

// The deck at anchor.
class Area_Hooks_At_Sea : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_At_Sea(velk::Area *area);
	~Area_Hooks_At_Sea() override;

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// An autosave on entering from another area (the usual rule refuses during a voyage); after
	// the battle at column 300 without the Rune, the captain's warning.
	void started() override;
	void end() override;
	// Arriving at the rail casts a line.
	bool on_tile(velk::Map_Entity *entity) override;
	// Stepping over the rail casts a line instead.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	// The captain answers anyone: sail on, turn back or stay.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	// Everyone on deck turns with the ship.
	void run() override;
	bool is_corner_portal(tav::util::Point<int> tile) override;

	// The fishing question, unless fishing is under way.
	void maybe_cast();
	void talk_to_captain();
	// The fishing step has ended: the rail asks again.
	void fishing_done() { fishing = false; }
	bool is_fishing() const { return fishing; }

private:
	velk::Map_Entity *captain = nullptr;
	bool fishing = false;
};

// The ship's hold.
class Area_Hooks_Below_Deck : public Area_Hooks_Ferrowyn {
public:
	// The way up, chosen from the voyage state as the party comes down.
	explicit Area_Hooks_Below_Deck(velk::Area *area);
	~Area_Hooks_Below_Deck() override;

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// An autosave on entering from another area, even during a voyage.
	void started() override;
	// The merchants open their shops to the leader from any side.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	// The leader facing a bunk from beside it: a free rest.
	bool activate_with(velk::Map_Entity *activator) override;

private:
	velk::Map_Entity *item_merchant = nullptr;
	velk::Map_Entity *weapons_merchant = nullptr;
};

// The captain's cabin.
class Area_Hooks_Captains_Quarters : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Captains_Quarters(velk::Area *area);
	~Area_Hooks_Captains_Quarters() override;

	// The music; a fresh cabin's chest of three Apples.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};
