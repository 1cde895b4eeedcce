// New script work in the area game and the small lookups the story steps share.
#include "core/story/area_script.h"

#include "core/general.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"

std::vector<velk::Task *> add_area_scene(int tasks)
{
	// Without globals, add_scene receives a null game.
	return add_scene(velk::globals ? velk::globals->area_game : nullptr, tasks);
}

velk::Task *add_scene_task(velk::Task *task)
{
	// The new task belongs to the same system as the given task and is appended to that system's
	// task list.
	auto *added = new velk::Task(task->get_system());
	task->get_system()->get_tasks().push_back(added);
	return added;
}

velk::Task *add_area_steps(const std::function<std::vector<velk::Step *>(velk::Task *)> &make)
{
	// Asks for exactly one task; nullptr when none could be added.
	std::vector<velk::Task *> tasks = add_area_scene(1);
	if (tasks.empty())
		return nullptr;
	// make receives the new task, and its steps are appended in the order it returns them.
	for (velk::Step *step : make(tasks.front()))
		tasks.front()->get_steps().push_back(step);
	return tasks.front();
}

velk::Area *current_area()
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_current_area() : nullptr;
}

namespace {

velk::Map_Entity *party_entity(int index)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_player(index) : nullptr;
}

} // namespace

velk::Map_Entity *party_leader()
{
	return party_entity(0);
}

velk::Map_Entity *party_follower()
{
	return party_entity(1);
}

void hold_leader_input(bool hold)
{
	velk::Map_Entity *leader = party_leader();
	// Pauses or resumes the task that runs the leader's input step; this does nothing when there
	// is no leader, no input step or no task.
	velk::Map_Entity_Input_Step *input = leader ? leader->get_input_step() : nullptr;
	if (input && input->get_task())
		input->get_task()->set_paused(hold);
}

Ferrowyn_Globals::Instance *story_instance()
{
	// dynamic_cast gives nullptr when the instance is not the story's type.
	return velk::globals ? dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get()) : nullptr;
}

std::string speaker_tag(const std::string &speaker)
{
	// Falls back to ": " when there are no globals.
	return speaker + (velk::globals ? velk::globals->tag_end() : std::string(": "));
}

std::string speaker_tag(int text_id)
{
	return speaker_tag(velk::translate(text_id));
}

void say_tagged(const std::string &tag, const std::string &text, velk::Step *monitor)
{
	// Without globals no dialogue is shown and the monitor step is not used.
	if (velk::globals) {
		velk::globals->do_dialogue(tag, text, velk::DIALOGUE_SPEECH, velk::DIALOGUE_AUTO, monitor);
	}
}
