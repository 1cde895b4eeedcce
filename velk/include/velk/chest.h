// Treasure chests: gold or one object (with a quantity), opened once, announced in a dialogue box.
#pragma once

#include <string>

#include "sprock/json.h"
#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"

namespace velk {

class Chest : public Map_Entity {
public:
	// An object chest; an empty sprite name gives no sprite. milestone -1 sets none.
	Chest(std::string name, std::string sprite_name, Object contents, int milestone,
	      Dialogue_Position position);
	// A gold chest (gold above 0; otherwise it opens as a chest of nothing).
	Chest(std::string name, std::string sprite_name, int gold, int milestone, Dialogue_Position position);
	// From an area's save text: the entity members and the chest's own. Contents that name no
	// valid object leave the chest holding nothing.
	explicit Chest(tav::util::JSON::Node *node);

	// Opens the chest when its contents fit in the inventory: adds them (or the gold), sets the
	// milestone, plays the chest sound, shows "open" and the found message. Contents that do
	// not fit leave it closed with the no-room message. An open chest does nothing.
	void activate(Map_Entity *activator) override;
	// The chest members, then the entity's.
	std::string save() override;

	bool is_open() const { return open; }
	const Object &get_contents() const { return contents; }
	int get_gold_amount() const { return gold_amount; }
	int get_milestone() const { return milestone; }
	Dialogue_Position get_dialogue_position() const { return dialogue_position; }
	// Whether opening counts in the instance's chests_opened (not for objects handed over by
	// scripts).
	void set_counts_as_chest(bool value) { counts_as_chest = value; }

private:
	// The found message in the current language.
	std::string found_message() const;

	bool open = false;
	Object contents;
	int gold_amount = -1;
	int milestone = -1;
	Dialogue_Position dialogue_position = DIALOGUE_AUTO;
	bool counts_as_chest = true;
};

// A new sprite of the folder "gfx/sprites/<name>" through the installed sprite functions; null
// for an empty name. Throws tav::util::Error when it cannot be loaded.
tav::gfx::Sprite *new_named_sprite(const std::string &name);

} // namespace velk
