// The game's ship: the captain's answer to "set sail?", the rocking ship, and the sailors on its
// deck, who turn with it about its rotation centre.
#pragma once

#include <string>

#include "sprock/geometry.h"
#include "sprock/json.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/step.h"

namespace tav::gfx {
class Image;
}

// The captain's question (a text id) and its answer that sets sail.
constexpr int text_captain_question = 1261;
constexpr int text_set_sail = 1258;

// Answers the captain's question (the step to signal of do_question, the captain as speaker):
// answer 0 sets sail, answer 1 turns back while the party is on the boat trip, anything else
// is refused.
class Captain_Step : public velk::Step {
public:
	explicit Captain_Step(velk::Task *task);
	~Captain_Step() override;

	bool run() override;
	void done_signal(velk::Step *step) override;

private:
	bool done = false;
};

// The party boards: the boat trip begins, the captain faces east and the party fades to the
// area "boatin". A plain callback (data unused).
void weigh_anchor(void *data);
// As weigh_anchor, sailing back east.
void turn(void *data);

// The ship's picture, rocking with the game clock about a point four fifths down the picture.
// Drawn whether or not it is marked visible, without the entity's extra offset.
class Sail_Ship : public velk::Map_Entity {
public:
	explicit Sail_Ship(std::string name);
	explicit Sail_Ship(tav::util::JSON::Node *node);
	~Sail_Ship() override;

	void draw(tav::util::Point<float> camera) override;
	std::string save() override;
};

// The map pixel a ship entity turns about: the point (W / 2, 4 H / 5) of its current picture,
// W x H, with the picture standing on the entity's tile (whole pixels, the offset left out);
// the tile's bottom-left corner without a picture.
tav::util::Point<float> ship_rotation_centre(const velk::Map_Entity *ship);

// What turns a figure on the deck with the ship: the map pixel it turns about, and whether it
// turns (it does while on board). Not saved: the area's script sets it again while the area runs.
class Deck_Pivot {
public:
	void set_pivot(tav::util::Point<float> p) { pivot = p; }
	void set_use_pivot(bool on) { use_pivot = on; }
	tav::util::Point<float> get_pivot() const { return pivot; }
	bool uses_pivot() const { return use_pivot; }

protected:
	// The picture at the map pixel place, turned by the ship's angle about the pivot when it turns.
	void draw_on_deck(tav::gfx::Image *image, tav::util::Point<float> camera, tav::util::Point<float> place) const;

private:
	tav::util::Point<float> pivot{0.0f, 0.0f};
	bool use_pivot = false;
};

// A sailor on the deck, turning with the ship. A party member drawn as a sailor wears its status
// mark, unturned.
class Sailor : public velk::Map_Entity, public Deck_Pivot {
public:
	explicit Sailor(std::string name);
	explicit Sailor(tav::util::JSON::Node *node);
	~Sailor() override;

	void draw(tav::util::Point<float> camera) override;
	std::string save() override;
};

// A sailor one can talk to: a character whose picture turns with the ship like a Sailor's. It is
// drawn even when not marked visible.
class Sailor_NPC : public velk::NPC, public Deck_Pivot {
public:
	// name, speaker tag, sprite name, dialogue name: as for a character.
	Sailor_NPC(std::string name, std::string tag, std::string sprite_name, std::string dialogue_name);
	explicit Sailor_NPC(tav::util::JSON::Node *node);
	~Sailor_NPC() override;

	void draw(tav::util::Point<float> camera) override;
	// Its own type first, then the character's text (which has a "type" of its own): readers
	// take the first.
	std::string save() override;
};
