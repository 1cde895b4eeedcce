// The game's spell rules, known to the engine only by spell name.
#pragma once

#include <string>
#include <vector>

namespace velk {

class Base_Stats;
class Battle_Entity;
class Step;

// Abstract: the game implements every operation; the globals own the one instance.
// The engine itself asks only get_cost, to keep spell lists in order.
class Spell_Interface {
public:
	virtual ~Spell_Interface() = default;
	virtual bool is_white_magic(std::string name) = 0;
	virtual bool can_cast_in_menus(std::string name) = 0;
	// Whether the spell may target a whole side.
	virtual bool can_multi(std::string name) = 0;
	// Magic points; the game answers an unknown name with 0.
	virtual int get_cost(std::string name) = 0;
	virtual std::vector<int> use(std::string name, std::vector<Base_Stats *> targets, float multiplier) = 0;
	virtual void play_sound(std::string name) = 0;
	// Starts the spell's effect; callback(data) runs when it ends. Returns the steps started.
	virtual std::vector<Step *> start_effect(std::string name, std::vector<Battle_Entity *> targets,
	                                         void (*callback)(void *), void *data) = 0;
};

} // namespace velk
