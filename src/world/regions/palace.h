// Scripts of the palace: its entrance hall, the two torch-lit cellars under it and the
// audience hall above.
//
// The entrance hall ("palace1") has four soldiers and the doors to the village, the cellars and
// the audience hall. In the west cellar ("palaceb1") the Scroll Dealer sells the Cure Scroll and,
// once the dark house's cellar has been found, the Heal Plus Scroll. In the east cellar
// ("palaceb2") two prisoners answer the leader across their bars. In the audience hall
// ("palace2") the first visit is the mayor's audience that opens the village's south road; the
// visit after the dark house's cellar is the scene where the mayor hands over the Vampire
// Pendant and Wren gains the ability "vBolt". The places come from each area's table
// (assets/world/<area>.area); both cellars are lit by world/darkness.h's torchlight.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "world/area_hooks.h"

namespace palace {

// Story milestones the palace reads and sets.
constexpr int milestone_first_audience = 14; // the mayor's audience; the south road is open
constexpr int milestone_cellar_found = 18;   // the dark house's cellar (set there)
constexpr int milestone_pendant_given = 19;  // the Vampire Pendant and vBolt

// What the Scroll Dealer does when spoken to.
enum class Scroll_Offer {
	cure,           // asks whether to buy the Cure Scroll
	heal_plus,      // asks whether to buy the Heal Plus Scroll
	heal_plus_later,// the Heal Plus Scroll is not for sale yet
	nothing_more,   // nothing left to sell
};
// The offer for a party that holds or knows Cure (has_cure) and Heal Plus, with or without the
// dark house's cellar found.
Scroll_Offer scroll_offer(bool has_cure, bool has_heal_plus, bool cellar_found);
// Whether the party holds the scroll (item id) in its bag or a member knows the spell.
bool party_has_scroll_or_spell(int item_id, const std::string &spell);

// The area the audience hall's door leads to, decided when the hall is entered: the dark house
// on the visit after its cellar was found (before the pendant scene is over), else the hall.
std::string audience_hall_exit(bool cellar_found, bool pendant_given);

} // namespace palace

// The entrance hall.
class Area_Hooks_Palace1 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Palace1(velk::Area *area);

	// The music; the four soldiers on a fresh hall.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The next fade goes out in black again (the dark house sends the party here in white), then
	// the autosave rule.
	void started() override;
};

// The west cellar with the Scroll Dealer.
class Area_Hooks_PalaceB1 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_PalaceB1(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The Scroll Dealer's offer (palace::scroll_offer): a question and the sale, or a line.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	std::vector<int> get_post_draw_layers() override;
	// On layer 3: a wash of torchlight colour and the braziers' light.
	void post_draw(int layer, tav::util::Point<float> offset) override;

	velk::Map_Entity *get_dealer() const { return dealer; }

private:
	velk::Map_Entity *dealer = nullptr;
};

// The east cellar with the cells.
class Area_Hooks_PalaceB2 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_PalaceB2(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The leader facing north two tiles below a prisoner, across the bars: the prisoner turns to
	// answer and goes back to what it did when the box closes.
	bool activate_with(velk::Map_Entity *activator) override;
	std::vector<int> get_post_draw_layers() override;
	void post_draw(int layer, tav::util::Point<float> offset) override;

private:
	velk::Map_Entity *prisoners[2] = {nullptr, nullptr};
};

// The audience hall.
class Area_Hooks_Palace2 : public Area_Hooks_Ferrowyn {
public:
	// The door's target is fixed here (palace::audience_hall_exit).
	explicit Area_Hooks_Palace2(velk::Area *area);

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The first audience, or the pendant scene, or nothing; then the autosave rule.
	void started() override;

private:
	void play_first_audience(velk::Map_Entity *leader, velk::Map_Entity *follower);
	void play_pendant_scene(velk::Map_Entity *leader, velk::Map_Entity *follower);

	velk::Map_Entity *mayor = nullptr;
};
