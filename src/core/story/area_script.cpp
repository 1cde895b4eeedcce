// New script work in the area game and the small lookups the story steps share.
#include "core/story/area_script.h"

#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/system.h"
#include "velk/task.h"

std::vector<velk::Task *> add_area_scene(int tasks)
{
	std::vector<velk::Task *> made;
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game == nullptr)
		return made;
	auto *system = new velk::System(game);
	for (int i = 0; i < tasks; i++) {
		auto *task = new velk::Task(system);
		system->get_tasks().push_back(task);
		made.push_back(task);
	}
	game->get_systems().push_back(system);
	return made;
}

velk::Task *add_scene_task(velk::Task *task)
{
	auto *added = new velk::Task(task->get_system());
	task->get_system()->get_tasks().push_back(added);
	return added;
}

velk::Task *add_area_steps(const std::function<std::vector<velk::Step *>(velk::Task *)> &make)
{
	std::vector<velk::Task *> tasks = add_area_scene(1);
	if (tasks.empty())
		return nullptr;
	for (velk::Step *step : make(tasks.front()))
		tasks.front()->get_steps().push_back(step);
	return tasks.front();
}

velk::Area *current_area()
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_current_area() : nullptr;
}

velk::Map_Entity *party_entity(int index)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_player(index) : nullptr;
}

Ferrowyn_Globals::Instance *story_instance()
{
	return velk::globals ? dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get()) : nullptr;
}

std::string speaker_tag(const std::string &speaker)
{
	return speaker + (velk::globals ? velk::globals->tag_end() : std::string(": "));
}

std::string speaker_tag(int text_id)
{
	return speaker_tag(velk::translate(text_id));
}
