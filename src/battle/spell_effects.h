// The effect step a spell or vampire ability plays on one target, placed from the target's current frame.
#pragma once

#include <string>

namespace velk {
class Battle_Entity;
class Step;
class Task;
} // namespace velk

// A new effect step in task for the named spell on the target, or null for a name without an effect (the
// caller then goes straight on).
velk::Step *make_spell_effect(const std::string &name, velk::Battle_Entity *target, velk::Task *task);
