// The revive spot: a place on the map that restores the whole party when the leader uses it.
#pragma once

#include <string>

#include "sprock/json.h"
#include "velk/map_entity.h"

class Revive_Entity : public velk::Map_Entity {
public:
	// Named "revive", solid, one tile, no sprite until the area's script gives it one.
	Revive_Entity();
	// From an area's save text.
	explicit Revive_Entity(tav::util::JSON::Node *node);
	~Revive_Entity() override;

	// Every member: full HP and MP, no status; with the holy water's sound (not restarted while
	// it still plays).
	void activate(velk::Map_Entity *activator) override;
	std::string save() override;

	// The item whose use sound the spot plays.
	static constexpr int sound_item = 3;
};
