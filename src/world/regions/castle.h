// The castle north of the desert, home of the queen and her Mighty Men: the forecourt
// ("castle_front") with its wall walk, the hall ("castle_entrance"), the passage up to the
// ramparts ("castle_to_ramparts"), the yard behind the castle ("castle_back") whose guards bar
// the road north until the queen has received the party, the scroll dealer's hut, the shop, the
// guests' quarters with their free beds and the cellar below, and the throne room where the
// queen's audience opens the road. The places come from each area's table
// (assets/world/castle_<room>.area).
#pragma once

#include <string>

#include "sprock/geometry.h"
#include "world/area_hooks.h"

namespace castle {

// The queen has received the party: the road north is open.
constexpr int milestone_audience = 31;
// The scroll dealer has given his welcome gift.
constexpr int milestone_scroll_gift = 30;

} // namespace castle

// The forecourt.
class Area_Hooks_Castle_Front : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Front(velk::Area *area);
	// The music; the chest and the five Mighty Men, each only when the forecourt lacks it.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Arriving on the wall walk opens the top of the front wall beside the gate and closes the
	// court's row below it; then the autosave rule.
	void started() override;
	// Leaving for the desert silences the effects while the desert is built.
	bool on_tile(velk::Map_Entity *entity) override;
};

// The hall.
class Area_Hooks_Castle_Entrance : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Entrance(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

// The passage to the ramparts: its exits and music only.
class Area_Hooks_Castle_To_Ramparts : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_To_Ramparts(velk::Area *area);
};

// The yard behind the castle.
class Area_Hooks_Castle_Back : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Back(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The sign by the road north.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	// Until the queen's audience the guards turn the leader back from the rows of the road north.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;

private:
	velk::Map_Entity *sign = nullptr;
	velk::Map_Entity *mm1 = nullptr;
	velk::Map_Entity *mm2 = nullptr;
};

// The scroll dealer's hut.
class Area_Hooks_Castle_Scroll_Dealer : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Scroll_Dealer(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The first talk gives a Heal Omega Scroll and offers to explain scrolls; later talks one line.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;

private:
	velk::Map_Entity *scroll_dealer = nullptr;
};

// The shop.
class Area_Hooks_Castle_Shop : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Shop(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// A dealer sells to the leader facing him from across the counter, two tiles south.
	bool activate_with(velk::Map_Entity *activator) override;

private:
	velk::Map_Entity *armour_dealer = nullptr;
	velk::Map_Entity *weapons_dealer = nullptr;
	velk::Map_Entity *items_dealer = nullptr;
};

// The guests' quarters.
class Area_Hooks_Castle_Quarters : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Quarters(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Facing a bed from beside it offers a free night's rest.
	bool activate_with(velk::Map_Entity *activator) override;
	// Whether the leader on that tile facing that way faces one of the beds.
	bool faces_bed(tav::util::Point<int> tile, int direction) const;
};

// The cellar below the quarters.
class Area_Hooks_Castle_Quarters_Below : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Quarters_Below(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
};

// The throne room.
class Area_Hooks_Castle_Throne : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Castle_Throne(velk::Area *area);
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The queen's audience on the first entry; then the autosave rule.
	void started() override;
	// The queen's line for the leader facing her from two tiles in front.
	bool activate_with(velk::Map_Entity *activator) override;

private:
	void play_audience();
};
