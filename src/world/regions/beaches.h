// Scripts of the western and eastern beaches, the two shores the captain's ship sails between.
//
// The western beach lies south of the village: once the story brings the ship there (milestone
// 20) the captain, his crew and the ship lie at its pier; the captain's first talk introduces
// the voyage and every talk asks whether to sail. The eastern beach lies at the desert's edge:
// the ship is always there, a scroll dealer, two dealers and a druid keep a small market, and the
// first arrival brings the captain's greeting and faster eastward sailing from then on. On both,
// the crew on board sway with the ship. The places come from each area's table.
#pragma once

#include <string>

#include "sprock/geometry.h"
#include "world/area_hooks.h"

namespace beaches {

// Story milestones of the shores.
constexpr int milestone_ship_at_west_beach = 20; // the ship lies at the western beach
constexpr int milestone_captain_met = 25;		 // the captain's first talk
constexpr int milestone_east_reached = 26;		 // the first arrival at the eastern beach

// The eastern dealers' wares: the Ice Scroll (item 14) for 1000 gold, the Long Sword (weapon 7)
// for 1000 and the Plate Mail (armour 4) for 500.
constexpr int ice_scroll_item = 14;
constexpr int ice_scroll_price = 1000;

// Whether the scroll dealer offers the Ice Scroll: while nobody carries one and neither party
// member knows the spell "Ice".
bool offers_ice_scroll();

} // namespace beaches

// The western beach.
class Area_Hooks_Beach_W : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Beach_W(velk::Area *area);
	~Area_Hooks_Beach_W() override;

	// The music; a fresh beach's chest; with the ship here, its crew (made once, found on later
	// entries) with the captain facing east; without it the gangway closed.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	void end() override;
	// The captain, talked to by the leader: the first talk once, then always the question.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	// The crew on board turn with the ship.
	void run() override;
	bool is_corner_portal(tav::util::Point<int> tile) override;

	// The captain's question whether to sail; the answer goes to the captain's step.
	void ask_about_boatin();

private:
	velk::Map_Entity *captain = nullptr;
};

// The eastern beach.
class Area_Hooks_Beach_E : public Area_Hooks_Ferrowyn {
public:
	// Clears the desert's flag: the beach is out of the desert.
	explicit Area_Hooks_Beach_E(velk::Area *area);
	~Area_Hooks_Beach_E() override;

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The first arrival: an autosave before the captain's greeting (milestone 26), then the
	// usual autosave rule.
	void started() override;
	void end() override;
	// The exits; leaving north into the desert fades the sound effects out with the picture.
	bool on_tile(velk::Map_Entity *entity) override;
	// The captain (to the leader), the scroll dealer and the two dealers (to anyone).
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	void run() override;
	bool is_corner_portal(tav::util::Point<int> tile) override;

private:
	void open_shop(velk::Map_Entity *dealer, bool weapons);

	velk::Map_Entity *captain = nullptr;
	velk::Map_Entity *scroll_dealer = nullptr;
	velk::Map_Entity *weapons_dealer = nullptr;
	velk::Map_Entity *armour_dealer = nullptr;
	bool autosaved_on_arrival = false;
};
