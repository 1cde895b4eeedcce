// Scripts of the riverside village: the square, the inn, the shops and the houses.
//
// The village ("riverside") is the hub of the early game: its guards greet the party once when
// it first comes down the forest road, and keep the south road shut until the mayor's first
// audience opens it. The inn's night is free, the dealers sell across their counters, the
// lumberjack's father trades his sons' rings for two scrolls, and the houses hold their
// residents and hidden chests. The places come from each area's table (assets/world/<area>.area).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sprock/geometry.h"
#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/step.h"
#include "world/area_hooks.h"

namespace village {

// Story milestones the village sets or reads.
constexpr int milestone_guards_greeted = 12; // the north guards' greeting was given
constexpr int milestone_rings_returned = 13; // the woodsman has his sons' rings
constexpr int milestone_south_road_open = 14; // the mayor's first audience opened the south road
constexpr int milestone_captain_sailed = 20;  // the captain has left for his ship

// A ware of a dealer: the object and its unit price in gold.
struct Ware {
	velk::Object_Type type;
	int id;
	int price;
};

// A dealer behind a counter: his name and sprite on the map, his greeting (speaker and text
// ids), the kind of objects he sells and his wares in the order the shop lists them.
struct Dealer {
	std::string name;
	std::string sprite;
	int speaker;
	int greeting;
	velk::Object_Type shop_type;
	std::vector<Ware> wares;
};

const std::vector<Dealer> &item_shop_dealers();
const std::vector<Dealer> &equipment_shop_dealers();

// Whether the entity is the leader, facing north, two tiles south of the tile in its column:
// across a counter from whoever stands there.
bool faces_across_counter(velk::Map_Entity *entity, tav::util::Point<int> across);

// Where the two north guards stand beside a leader on the greeting row: the tiles below the
// leader and its east neighbour, or its west neighbour and below it when the leader stands in
// the second guard's column.
std::pair<tav::util::Point<int>, tav::util::Point<int>> guards_meeting_tiles(tav::util::Point<int> leader,
	int second_guard_column, int meeting_row);

} // namespace village

// The village itself.
class Area_Hooks_Riverside : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Riverside(velk::Area *area);

	// The music every time; on a fresh area the six guards, Coro and the two signs, else finds
	// them by name.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The exits, then the north guards' greeting on the leader's first step onto the greeting row.
	bool on_tile(velk::Map_Entity *entity) override;
	// Until the south road is open the leader cannot step into the south gate: the guards step
	// in and say so, every time.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	// The signs are read; everyone else answers for themselves.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;

private:
	void play_greeting(tav::util::Point<int> leader_tile);
	void play_south_gate_refusal();

	static constexpr int num_soldiers = 6;
	velk::Map_Entity *soldiers[num_soldiers] = {};
	velk::Map_Entity *signs[2] = {};
	// The last step of the south gate's scene while it runs (null once it is over).
	velk::Step_Handle<velk::Step> south_scene;
};

// The inn's ground floor: the innkeeper behind the counter gives a free night.
class Area_Hooks_Riverside_Inn : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Riverside_Inn(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The leader facing the innkeeper across the counter starts the night at the inn.
	bool activate_with(velk::Map_Entity *activator) override;

private:
	velk::Map_Entity *innkeep = nullptr;
};

// The inn's upper floor with its two hidden chests.
class Area_Hooks_Riverside_Inn_Upper : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Riverside_Inn_Upper(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

// A shop of the village: dealers behind a counter, each greeting the leader who faces him across
// it and opening his wares.
class Area_Hooks_Riverside_Shop : public Area_Hooks_Ferrowyn {
public:
	Area_Hooks_Riverside_Shop(velk::Area *area, const std::vector<village::Dealer> &dealers);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	bool activate_with(velk::Map_Entity *activator) override;

	// The character of the shop's dealer row `index`, or null.
	velk::Map_Entity *get_dealer(size_t index) const;

private:
	const std::vector<village::Dealer> &dealers;
	std::vector<velk::Map_Entity *> dealer_entities;
};

class Area_Hooks_Riverside_Item_Shop : public Area_Hooks_Riverside_Shop {
public:
	explicit Area_Hooks_Riverside_Item_Shop(velk::Area *area);
};

class Area_Hooks_Riverside_Equipment_Shop : public Area_Hooks_Riverside_Shop {
public:
	explicit Area_Hooks_Riverside_Equipment_Shop(velk::Area *area);
};

// The lumberjack's father, who wants his sons' rings back.
class Area_Hooks_Lumberjacks_Dads : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Lumberjacks_Dads(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Talking to the father: his line for the rings the party holds, or the reward for both.
	// Always false (he has no answer of his own).
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;

private:
	void say_and_turn_back(const std::string &text, Reset_Anim_Data *record);
	void give_reward(Reset_Anim_Data *record);

	velk::Map_Entity *dad = nullptr;
};

// Coro's house: nobody at home.
class Area_Hooks_Coros : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Coros(velk::Area *area);
};

// Moryt's house: Moryt and a hidden Elixir.
class Area_Hooks_Moryts : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Moryts(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

// The captain's house, ground floor: the captain paces slowly until he leaves for his ship.
class Area_Hooks_Captains1 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Captains1(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;

private:
	velk::Map_Entity *captain = nullptr;
};

// The captain's loft: hidden gold and the chart on the table.
class Area_Hooks_Captains2 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Captains2(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The leader facing the chart table from its spot reads the chart.
	bool activate_with(velk::Map_Entity *activator) override;
};

// The house of the woman and the little girl.
class Area_Hooks_Womans : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Womans(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
};
