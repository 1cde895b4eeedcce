// What the story steps share: new script work in the area game, the game's saved instance and the
// speaker tags of their boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/instance.h"

namespace velk {
class Area;
class Map_Entity;
class Step;
class Task;
} // namespace velk

// A new scene: a System of the area game with that many Tasks, which run side by side, each its
// steps in order. The tasks in order, or none when no area game runs.
std::vector<velk::Task *> add_area_scene(int tasks);
// One more task of the scene the task belongs to, after its others.
velk::Task *add_scene_task(velk::Task *task);
// A new scene of one Task with the steps make(task) builds; the Task, or null (and make never
// called) when no area game runs.
velk::Task *add_area_steps(const std::function<std::vector<velk::Step *>(velk::Task *)> &make);

// The area the party is in, or null.
velk::Area *current_area();
// The party's leader (member 0) and follower (member 1) in the area game, or null.
velk::Map_Entity *party_leader();
velk::Map_Entity *party_follower();

// Pauses or resumes the leader's input task: while a box of a scene is up the back binding is
// the box's alone, and a press reaching the leader would also open the quit question over it.
void hold_leader_input(bool hold);

// The game's saved instance, or null when the instance is not the game's (or none runs).
Ferrowyn_Globals::Instance *story_instance();

// The speakers of the story's boxes: the text ids of their names, the party's two members first.
constexpr int text_wren = 0;
constexpr int text_brann = 1;
constexpr int text_captain = 87;
constexpr int text_mayor = 90;
constexpr int text_palla = 91;
constexpr int text_druid = 93;
constexpr int text_innkeeper = 1086;
constexpr int text_scroll_dealer = 1111;
constexpr int text_gayan = 1645;

// The translated text followed by the engine's tag ending.
std::string speaker_tag(int text_id);
std::string speaker_tag(const std::string &speaker);
// A spoken line outside a scene, under the tag, at the automatic place; monitor (may be null)
// hears when it is closed. Nothing without the engine's globals.
void say_tagged(const std::string &tag, const std::string &text, velk::Step *monitor);
